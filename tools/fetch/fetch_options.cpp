/*
 * Turns the words of the command line into a filled FetchOptions, or into a message about the
 * first word that does not fit. ParseFetchOptions walks the words once and looks them up in two
 * tables built on first use: switches that set a bool, and options whose handler takes the next
 * word as its value. The handlers share one Parser, writing the setting into its options or the
 * reason for a refusal into its error. Parsing ends at the first refusal, so a handler starts with
 * an empty error, and several of them rely on that.
 */
#include "tools/fetch/fetch_options.h"

#include <charconv>
#include <functional>
#include <map>

namespace trevalle {
namespace {

// Accepts plain decimal digits only, and the whole text must be used up. from_chars skips no
// spaces and takes no plus sign, and for an unsigned type no minus sign either. So "12x" fails
// because parsing stops before the end, "" fails for lack of digits, and "4294967296" fails
// because it overflows 32 bits.
std::optional<std::uint32_t> Number(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "FROM-TO" or "FROM-" (TO 0).
std::optional<std::pair<std::uint32_t, std::uint32_t>> ByteRange(std::string_view text) {
  // The first dash splits the text: "100-199" gives {100, 199} and "100-" gives {100, 0}. "-500"
  // is refused because Number gets an empty FROM, and "1-2-3" because "2-3" is not a number.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto from = Number(text.substr(0, dash));
  const std::string_view toText = text.substr(dash + 1);
  // An empty TO has to be caught here, since Number would refuse it. The price is that "100-" and
  // "100-0" give the same pair.
  const auto to = toText.empty() ? std::optional<std::uint32_t>(0) : Number(toText);
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

// State of one parse. A handler that returns false must have set error, because ParseFetchOptions
// returns that text as the whole result.
struct Parser {
  FetchOptions options;
  std::string error;

  // On failure target keeps its old value, so a caller may pass a field of options directly, as
  // the timeouts do, or a local that it copies on success.
  bool SetNumber(std::uint32_t& target, std::string_view text, std::string_view option) {
    const auto value = Number(text);
    if (!value) error = std::string(option) + ": not a number: " + std::string(text);
    if (value) target = *value;
    return value.has_value();
  }
};

using Handler = std::function<bool(Parser&, std::string_view value)>;

// Maps an option to the handler for its value. The keys view string literals and the handlers
// capture nothing, so the table can live for the whole run. A new option needs a row here and a
// line in FetchUsage.
const std::map<std::string_view, Handler>& OptionsWithValue() {
  using enum TkxHTTPAccessType;
  static const std::map<std::string_view, Handler> table = {
      {"-o", [](Parser& p, std::string_view v) { p.options.OutputFile = v; return true; }},
      {"--access",
       [](Parser& p, std::string_view v) {
         const std::map<std::string_view, TkxHTTPAccessType> kinds = {
             {"preconfig", atPreconfig}, {"direct", atDirect}, {"proxy", atUseProxy}};
         const auto found = kinds.find(v);
         if (found == kinds.end()) p.error = "--access: preconfig, direct or proxy";
         if (found != kinds.end()) p.options.Proxy.AccessType = found->second;
         return found != kinds.end();
       }},
      {"--proxy",
       [](Parser& p, std::string_view v) {
         // The last colon separates the port, so a host that contains colons stays whole:
         // "[::1]:8080" gives "[::1]" and 8080.
         const std::size_t colon = v.rfind(':');
         std::uint32_t port = 0;
         if (colon == std::string_view::npos || !p.SetNumber(port, v.substr(colon + 1), "--proxy")) {
           // Without a colon SetNumber never ran and error is still empty, so the expected form is
           // reported. With a bad port, as in "host:abc", SetNumber's more exact message is kept.
           if (p.error.empty()) p.error = "--proxy: HOST:PORT";
           return false;
         }
         // Naming a proxy also selects proxy access. The later word wins: "--access direct --proxy
         // h:80" ends with the proxy, the reverse order with direct access.
         p.options.Proxy.AccessType = atUseProxy;
         p.options.Proxy.ProxyServer = v.substr(0, colon);
         p.options.Proxy.ProxyPort = static_cast<std::int32_t>(port);
         return true;
       }},
      {"--proxy-bypass", [](Parser& p, std::string_view v) { p.options.Proxy.ProxyBypass = v; return true; }},
      {"--proxy-user", [](Parser& p, std::string_view v) { p.options.Proxy.ProxyUsername = v; return true; }},
      {"--proxy-password",
       [](Parser& p, std::string_view v) { p.options.Proxy.ProxyPassword = v; return true; }},
      {"--user", [](Parser& p, std::string_view v) { p.options.Username = v; return true; }},
      {"--password", [](Parser& p, std::string_view v) { p.options.Password = v; return true; }},
      {"--range",
       [](Parser& p, std::string_view v) {
         const auto range = ByteRange(v);
         if (!range) p.error = "--range: FROM-[TO]";
         if (range) p.options.Range = {range->first, range->second};
         return range.has_value();
       }},
      {"--resume",
       [](Parser& p, std::string_view v) {
         // The assignment yields true, which is also the handler's result. ResumeFrom and ResumeTo
         // stay as they are.
         if (v == "auto") return p.options.ResumeAuto = true;
         // A bare number gets the dash that ByteRange insists on: "500" becomes "500-" and gives
         // {500, 0}. The temporary string may die after this statement because ByteRange returns
         // numbers, not views into it.
         const auto range = v.find('-') == std::string_view::npos ? ByteRange(std::string(v) + "-") : ByteRange(v);
         if (!range) p.error = "--resume: FROM[-TO] or auto";
         if (range) std::tie(p.options.ResumeFrom, p.options.ResumeTo) = *range;
         return range.has_value();
       }},
      {"--buffer",
       [](Parser& p, std::string_view v) {
         std::uint32_t size = 0;
         if (p.SetNumber(size, v, "--buffer")) p.options.BufferSize = size;
         // An empty error means success here, since no earlier option can have left a message
         // behind.
         return p.error.empty();
       }},
      {"--connect-timeout",
       [](Parser& p, std::string_view v) { return p.SetNumber(p.options.Timeouts.ConnectTimeout, v, "--connect-timeout"); }},
      {"--receive-timeout",
       [](Parser& p, std::string_view v) { return p.SetNumber(p.options.Timeouts.ReceiveTimeout, v, "--receive-timeout"); }},
      {"--send-timeout",
       [](Parser& p, std::string_view v) { return p.SetNumber(p.options.Timeouts.SendTimeout, v, "--send-timeout"); }},
      {"--post", [](Parser& p, std::string_view v) { p.options.PostData = std::string(v); return true; }},
      {"--send-file", [](Parser& p, std::string_view v) { p.options.SendFile = v; return true; }},
      {"--send-headers", [](Parser& p, std::string_view v) { p.options.SendHeaders = v; return true; }},
      {"--method",
       [](Parser& p, std::string_view v) {
         using enum TkxHTTPRequestMethod;
         const std::map<std::string_view, TkxHTTPRequestMethod> methods = {
             {"auto", rmAuto}, {"get", rmGet}, {"post", rmPost}};
         const auto found = methods.find(v);
         if (found == methods.end()) p.error = "--method: auto, get or post";
         if (found != methods.end()) p.options.Method = found->second;
         return found != methods.end();
       }},
      {"--header", [](Parser& p, std::string_view v) { p.options.Headers.emplace_back(v); return true; }},
      {"--agent", [](Parser& p, std::string_view v) { p.options.Agent = v; return true; }},
      {"--cache-options",
       [](Parser& p, std::string_view v) {
         std::uint32_t bits = 0;
         if (p.SetNumber(bits, v, "--cache-options")) {
           p.options.CacheOptions = TkxCacheOptions::FromBits(static_cast<std::uint8_t>(bits));
         }
         return p.error.empty();
       }},
      {"--internet-options",
       [](Parser& p, std::string_view v) {
         std::uint32_t bits = 0;
         if (p.SetNumber(bits, v, "--internet-options")) {
           p.options.InternetOptions = TkxInternetOptions::FromBits(static_cast<std::uint16_t>(bits));
         }
         return p.error.empty();
       }},
      {"--auth-tries",
       [](Parser& p, std::string_view v) {
         std::uint32_t tries = 0;
         if (p.SetNumber(tries, v, "--auth-tries")) p.options.AuthTries = static_cast<int>(tries);
         return p.error.empty();
       }},
      {"--progress",
       [](Parser& p, std::string_view v) {
         using enum ProgressOutput;
         const std::map<std::string_view, ProgressOutput> kinds = {
             {"print", kPrint}, {"silent", kSilent}, {"none", kUnbound}};
         const auto found = kinds.find(v);
         if (found == kinds.end()) p.error = "--progress: print, silent or none";
         if (found != kinds.end()) p.options.Progress = found->second;
         return found != kinds.end();
       }},
      {"--abort-after",
       [](Parser& p, std::string_view v) {
         std::uint32_t bytes = 0;
         if (p.SetNumber(bytes, v, "--abort-after")) p.options.AbortAfter = bytes;
         return p.error.empty();
       }},
  };
  return table;
}

// Maps a switch to the bool member it sets. The member pointers let one line in ParseFetchOptions
// serve the whole table, so a new switch needs only a field, a row and its usage line.
const std::map<std::string_view, bool FetchOptions::*>& Switches() {
  static const std::map<std::string_view, bool FetchOptions::*> table = {
      {"--decline", &FetchOptions::Decline},
      {"--no-cache-write", &FetchOptions::NoCacheWrite},
      {"--insecure", &FetchOptions::IgnoreCertificates},
      {"--show-body", &FetchOptions::ShowBody},
      {"--abort-delete", &FetchOptions::AbortDelete},
      {"--abort-now", &FetchOptions::AbortImmediately},
  };
  return table;
}

}  // namespace

// Words are matched whole, so "--range=0-99" is an unknown option and the value has to be a word
// of its own. Options and the URL may come in any order.
std::variant<FetchOptions, std::string> ParseFetchOptions(const std::vector<std::string_view>& args) {
  Parser parser;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (const auto sw = Switches().find(arg); sw != Switches().end()) {
      parser.options.*(sw->second) = true;
    } else if (const auto option = OptionsWithValue().find(arg); option != OptionsWithValue().end()) {
      // Checked before the index moves on, so that an option at the very end is reported instead
      // of reading past the list.
      if (i + 1 == args.size()) return std::string(arg) + " needs a value";
      // The next word is consumed as the value whatever it looks like: "--agent --decline" sets
      // the agent to "--decline" and does not decline the body.
      if (!option->second(parser, args[++i])) return parser.error;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return "unknown option " + std::string(arg);
    } else if (parser.options.URL.empty()) {
      // A lone "-" also arrives here, since the test for unknown options wants more than one
      // character. An empty URL string stands for "none yet".
      parser.options.URL = arg;
    } else {
      return "more than one URL: " + std::string(arg);
    }
  }
  if (parser.options.URL.empty()) return std::string("no URL given");
  // The options own copies of their text, so the result does not depend on the caller's argument
  // strings.
  return parser.options;
}

// The view refers to a string literal and stays valid for the whole run. The defaults are spelled
// out as text, so changing one, such as AuthTries, means changing it here too.
std::string_view FetchUsage() {
  return "usage: trevalle-fetch URL [-o FILE] [options]\n"
         "Fetches URL through the update engine's HTTP component and prints each of its\n"
         "events as one JSON object per line. Exit code 0 when the transfer completed.\n"
         "  -o FILE                 write the body to FILE (default: into memory)\n"
         "  --access KIND           preconfig (default), direct or proxy\n"
         "  --proxy HOST:PORT       use this proxy (access proxy)\n"
         "  --proxy-bypass LIST     hosts reached without the proxy (default 127.0.0.1;)\n"
         "  --proxy-user U, --proxy-password P   proxy login (also the answer to a 407)\n"
         "  --user U, --password P  HTTP login (also the answer to a 401)\n"
         "  --auth-tries N          answer a 401 or 407 with \"try again\" N times (default 1)\n"
         "  --range FROM-[TO]       the Range setting\n"
         "  --resume FROM[-TO]      resume positions (a file output keeps its first FROM bytes)\n"
         "  --resume auto           go on from what FILE holds, and again after each break\n"
         "                          (3 tries in a row without new bytes, pauses 0.5, 1, 2 s)\n"
         "  --buffer N              bytes per block (255 to 2147483647, default 4096)\n"
         "  --connect-timeout MS, --receive-timeout MS, --send-timeout MS\n"
         "  --post DATA             form body (a POST)\n"
         "  --send-file FILE        send FILE block by block as the body of a POST\n"
         "  --send-headers TEXT     headers sent with --send-file\n"
         "  --method auto|get|post  request method (default auto)\n"
         "  --header 'Name: value'  an extra request header (repeatable)\n"
         "  --agent TEXT            user agent\n"
         "  --decline               decline the body in the headers handler\n"
         "  --cache-options N       cache option bits (default 38)\n"
         "  --no-cache-write        no cache copy of the body: adds coNoCacheWrite and drops\n"
         "                          coCreateTempFilesIfCantCache (which makes a copy anyway)\n"
         "  --internet-options N    internet option bits (default 32)\n"
         "  --insecure              ignore invalid, expired and unknown certificates\n"
         "  --progress print|silent|none   progress events printed (default), handled\n"
         "                          without printing, or not handled at all\n"
         "  --show-body             print a memory body in the outcome event\n"
         "  --abort-after N         abort once N bytes were read\n"
         "  --abort-delete          ... deleting the output file\n"
         "  --abort-now             ... at once rather than at the next checkpoint\n";
}

}  // namespace trevalle
