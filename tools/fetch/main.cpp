// trevalle-fetch: one transfer through the HTTP component, every event
// printed as one JSON object per line.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/resume_policy.h"
#include "http/win/custom_http.h"
#include "utils/win/file_times.h"
#include "tools/fetch/fetch_options.h"
#include "tools/fetch/json_line.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// The worker-thread events print from the worker, the others from the main
// thread.
std::mutex gPrintLock;

// The line and its newline go out in one write under the lock, so events from two threads cannot
// mix within a line. The flush lets a program reading through a pipe see an event when it happens,
// not when the buffer fills.
void Print(const JsonLine& line) {
  const std::lock_guard lock(gPrintLock);
  const std::string text = line.Text() + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

JsonLine Event(std::string_view name) { return JsonLine().Add("event", name); }

// Takes the Unicode command line, because main's own argv is limited to the process's ANSI code
// page. The loop starts at 1 to leave out the program name.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  // CommandLineToArgvW returns the array and its strings as one block, so a single LocalFree
  // releases them, after the strings have been copied.
  LocalFree(wide);
  return args;
}

// Runs one transfer and turns the component's callbacks into printed lines. The callbacks capture
// this, so the object has to stay where it was constructed. They also steer the run: they set
// completed_, schedule a resume and count down the login tries.
class Fetch {
 public:
  explicit Fetch(const FetchOptions& options) : options_(options), authTries_(options.AuthTries) {
    Configure();
    BindEvents();
  }

  // Runs the transfer to its outcome (with --resume auto, through its
  // breaks); whether it completed.
  bool Run() {
    // A request that could not be started leaves nothing to wait for.
    if (!Start()) return false;
    // resumeAt_ keeps the loop alive during the pause after a break, when no transfer may be
    // active.
    while (http_.TransferActive() || http_.IsBusy() || resumeAt_) {
      // Waits on no handles, only for messages, and at most 50 ms, so that the end of a pause or
      // of the transfer is noticed even if no message arrives. The queue is then emptied
      // completely, because the wait wakes only for new messages.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      // The next request is started from this loop and not from the handler that reported the
      // break, and only once the component is no longer busy with the old one.
      if (resumeAt_ && std::chrono::steady_clock::now() >= *resumeAt_ && !http_.IsBusy()) {
        // Cleared before the request, so that a break reported while it starts can set a new time
        // without losing it.
        resumeAt_.reset();
        // The position is worked out afresh from the file's present size, since the broken attempt
        // may have added bytes. The 0 is the open end, as in "FROM-".
        if (!Request(ResumePosition(SizeOnDisk(), http_.TransferBufferSize()), 0)) return false;
      }
    }
    // Only OnTransferComplete sets this, so a declined, aborted or given-up transfer counts as not
    // completed.
    return completed_;
  }

 private:
  // Optional settings are assigned only when they were given, which leaves the component's own
  // defaults in force otherwise. Since PostData is optional, an empty --post is still passed on.
  // The buffer size must be set before Start, which uses it for the resume position.
  void Configure() {
    http_.URL = options_.URL;
    http_.OutputFileName = options_.OutputFile;
    http_.Proxy = options_.Proxy;
    http_.HTTPUsername = options_.Username;
    http_.HTTPPassword = options_.Password;
    http_.Range = options_.Range;
    http_.Timeouts = options_.Timeouts;
    http_.RequestHeaders = options_.Headers;
    http_.SendStreamHeaders = options_.SendHeaders;
    if (options_.BufferSize) http_.SetTransferBufferSize(*options_.BufferSize);
    if (options_.PostData) http_.PostData = *options_.PostData;
    if (options_.Method) http_.RequestMethod = *options_.Method;
    if (!options_.Agent.empty()) http_.Agent = options_.Agent;
    if (options_.CacheOptions) http_.TransferCacheOptions = *options_.CacheOptions;
    if (options_.InternetOptions) http_.InternetOptions = *options_.InternetOptions;
    // Comes after the assignment from --cache-options, which would otherwise overwrite these two
    // changes.
    if (options_.NoCacheWrite) {
      // A temporary file is asked for by coCreateTempFilesIfCantCache: the
      // library keeps a copy of the body for it all the same.
      http_.TransferCacheOptions.insert(TkxCacheOption::coNoCacheWrite);
      http_.TransferCacheOptions.erase(TkxCacheOption::coCreateTempFilesIfCantCache);
    }
    // Likewise after --internet-options: the three flags are added to whatever bits were given
    // there.
    if (options_.IgnoreCertificates) {
      using enum TkxInternetOption;
      for (auto option : {ioIgnoreCertificateInvalid, ioIgnoreCertificateDateInvalid,
                          ioIgnoreUnknownCertificateAuthority}) {
        http_.InternetOptions.insert(option);
      }
    }
  }

  std::uint64_t SizeOnDisk() const {
    // A negative size counts as 0; cast directly, -1 would become 18446744073709551615 and pass
    // for a huge file.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(GetFileSize64(options_.OutputFile), 0));
  }

  // Common path of first and resumed requests. The starting position is recorded before ReadRange,
  // because the headers handler reads it through resume_.From() to tell whether this is a resumed
  // request.
  bool Request(std::uint32_t from, std::uint32_t to) {
    resume_.RequestStarted(from);
    http_.ReleaseTransfer();
    return http_.ReadRange(from, to);
  }

  // After a break with --resume auto: the pause before the next request,
  // or false when the file is given up.
  bool ResumeAfterBreak() {
    // The policy gets the present file size and answers with a pause or with nothing. Here only
    // the time is noted; Run sends the request. Without a pause resumeAt_ stays empty, so Run's
    // loop can end with completed_ still false.
    const auto pause = resume_.Broken(SizeOnDisk());
    if (pause) resumeAt_ = std::chrono::steady_clock::now() + *pause;
    return pause.has_value();
  }

  // Picks the kind of request in a fixed order: --resume auto comes first, even if a file to send
  // was named, then a plain read with the given positions, and last the POST of a file.
  bool Start() {
    if (options_.ResumeAuto) return Request(ResumePosition(SizeOnDisk(), http_.TransferBufferSize()), 0);
    if (options_.SendFile.empty()) return Request(options_.ResumeFrom, options_.ResumeTo);
    // The name is widened so that characters outside the ANSI code page still work, and binary
    // mode keeps line ends unchanged.
    std::ifstream file(std::filesystem::path(Widen(options_.SendFile)), std::ios::binary);
    if (!file) {
      Print(Event("error").Add("message", "cannot read " + options_.SendFile));
      return false;
    }
    // Reads the whole file into memory before sending, so its size is bounded by memory. The extra
    // parentheses keep the line from being parsed as a function declaration.
    std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return http_.PostStream(std::make_unique<TkxMemoryStream>(std::move(body)));
  }

  // Adds the body to an outcome event as a nested object, for example
  // "DataStream":{"Size":5,"Text":"hello"}. Without --show-body, or when the stream offers no
  // memory bytes, only Size appears; without a stream the member is null.
  JsonLine& AddStream(JsonLine& line, TkxStream* stream) {
    if (stream == nullptr) return line.AddNull("DataStream");
    JsonLine described;
    described.Add("Size", static_cast<std::int64_t>(stream->Size()));
    if (options_.ShowBody) {
      if (const std::string* bytes = stream->MemoryBytes()) described.Add("Text", *bytes);
    }
    return line.AddRaw("DataStream", described.Text());
  }

  // Must run before Start so that no event is missed. Handlers may run on the worker thread, so
  // their output goes through Print and its lock.
  void BindEvents() {
    http_.OnRequestPrepared = [](TkxCustomHTTP&, HINTERNET) { Print(Event("OnRequestPrepared")); };
    http_.OnConnectionStatus = [](TkxCustomHTTP&, std::int32_t status, const std::string& text) {
      Print(Event("OnConnectionStatus").Add("InternetStatus", std::int64_t{status}).Add("StatusText", text));
    };
    http_.OnRedirecting = [](TkxCustomHTTP&, const std::string& url) {
      Print(Event("OnRedirecting").Add("NewURL", url));
    };
    http_.OnResponseHeaders = [this](TkxCustomHTTP&, std::int32_t status, const std::string& raw,
                                     const std::string& type, const std::string& language,
                                     const std::string& encoding, std::int32_t length,
                                     const std::string& location, double date, double lastModified,
                                     double expires, const std::string& etag, bool& continueDownload) {
      // Set before the event is printed, so ContinueDownload shows the decision taken here.
      if (options_.Decline) continueDownload = false;
      // A request from position 0 is no resume and prints no such line. Otherwise the line comes
      // just before OnResponseHeaders and has "resume" as its key instead of "event".
      if (resume_.From() != 0) {
        // What the server made of a resumed request.
        JsonLine decision;
        decision.Add("file", options_.OutputFile)
            .Add("from", std::int64_t{resume_.From()})
            .Add("status", std::int64_t{status})
            .Add("decision", DecisionText(DecisionFor(status)));
        Print(JsonLine().AddRaw("resume", decision.Text()));
      }
      Print(Event("OnResponseHeaders")
                .Add("StatusCode", std::int64_t{status})
                .Add("RawHeaders", raw)
                .Add("ContentType", type)
                .Add("ContentLanguage", language)
                .Add("ContentEncoding", encoding)
                .Add("ContentLength", std::int64_t{length})
                .Add("Location", location)
                .Add("Date", date)
                .Add("LastModified", lastModified)
                .Add("Expires", expires)
                .Add("ETag", etag)
                .Add("ContinueDownload", continueDownload));
    };
    // With "none" both progress handlers stay unassigned. The --abort-after check sits inside the
    // receive handler, so it works with "print" and "silent".
    if (options_.Progress != ProgressOutput::kUnbound) {
      http_.OnReceiveProgress = [this](TkxCustomHTTP& sender, const std::string& type, std::int32_t size,
                                       std::int32_t read, std::int32_t elapsed, std::int32_t left,
                                       std::uint8_t percents, float rate, TkxStream*) {
        if (options_.Progress == ProgressOutput::kPrint) {
          Print(Event("OnReceiveProgress")
                    .Add("ContentType", type)
                    .Add("FileSize", std::int64_t{size})
                    .Add("BytesRead", std::int64_t{read})
                    .Add("ElapsedTime", std::int64_t{elapsed})
                    .Add("EstimatedTimeLeft", std::int64_t{left})
                    .Add("PercentsDone", std::int64_t{percents})
                    .Add("TransferRate", rate));
        }
        // aborted_ limits this to one Abort call, even if more progress is reported before the
        // transfer stops. With a limit of 10000 and reports at 4096, 8192 and 12288 bytes, the
        // third one aborts.
        if (options_.AbortAfter && !aborted_ && static_cast<std::uint32_t>(read) >= *options_.AbortAfter) {
          aborted_ = true;
          sender.Abort(options_.AbortDelete, options_.AbortImmediately);
        }
      };
      http_.OnSendProgress = [this](TkxCustomHTTP&, std::int32_t size, std::int32_t sent, std::int32_t elapsed,
                                    std::int32_t left, std::uint8_t percents, float rate) {
        if (options_.Progress != ProgressOutput::kPrint) return;
        Print(Event("OnSendProgress")
                  .Add("DataSize", std::int64_t{size})
                  .Add("BytesSent", std::int64_t{sent})
                  .Add("ElapsedTime", std::int64_t{elapsed})
                  .Add("EstimatedTimeLeft", std::int64_t{left})
                  .Add("PercentsDone", std::int64_t{percents})
                  .Add("TransferRate", rate));
      };
    }
    http_.OnPasswordRequired = [this](TkxCustomHTTP&, const std::string& realm, bool& tryAgain) {
      // Without a user name the test stops early and uses up no try. With the default of 1 the
      // first request gets "try again" and the second does not. The count is shared with the proxy
      // handler below. No login is handed over here, since Configure has already set it.
      tryAgain = !options_.Username.empty() && authTries_-- > 0;
      Print(Event("OnPasswordRequired").Add("Realm", realm).Add("TryAgain", tryAgain));
    };
    http_.OnProxyAuthenticationRequest = [this](TkxCustomHTTP&, std::string& user, std::string& password,
                                                bool& tryAgain) {
      tryAgain = !options_.Proxy.ProxyUsername.empty() && authTries_-- > 0;
      // The proxy login is filled in only for a retry; otherwise the component's own values stay,
      // and the event prints that user name.
      if (tryAgain) {
        user = options_.Proxy.ProxyUsername;
        password = options_.Proxy.ProxyPassword;
      }
      Print(Event("OnProxyAuthenticationRequest").Add("ProxyUsername", user).Add("TryAgain", tryAgain));
    };
    http_.OnTransferComplete = [this](TkxCustomHTTP&, const std::string& type, std::int32_t total,
                                      TkxStream* stream) {
      completed_ = true;
      JsonLine line = Event("OnTransferComplete");
      line.Add("ContentType", type).Add("TotalBytes", std::int64_t{total});
      Print(AddStream(line, stream));
    };
    http_.OnConnectionBroken = [this](TkxCustomHTTP&, const std::string& type, std::int32_t size,
                                      std::int32_t transferred, TkxStream* stream) {
      JsonLine line = Event("OnConnectionBroken");
      line.Add("ContentType", type)
          .Add("TransferSize", std::int64_t{size})
          .Add("BytesTransferred", std::int64_t{transferred});
      Print(AddStream(line, stream));
      // Runs after the event is printed. Its result is not needed, because Run sees from resumeAt_
      // whether another try is due.
      if (options_.ResumeAuto) ResumeAfterBreak();
    };
    http_.OnHTTPStatusError = [this](TkxCustomHTTP&, std::int32_t status, TkxStream* stream) {
      JsonLine line = Event("OnHTTPStatusError");
      line.Add("StatusCode", std::int64_t{status});
      Print(AddStream(line, stream));
    };
    http_.OnOutputFileError = [](TkxCustomHTTP&, const std::string& file, std::int32_t code,
                                 const std::string& reason) {
      JsonLine line = Event("OnOutputFileError");
      line.Add("FileName", file).Add("ErrorCode", std::int64_t{code}).Add("Reason", reason);
      Print(line);
    };
    // Makes a handler for events that carry no data. It keeps only the pointer to the name, so the
    // name must be a string literal or live as long as the handler.
    const auto notify = [](const char* name) { return [name](TkxCustomHTTP&) { Print(Event(name)); }; };
    http_.OnServerCertificate = [](TkxCustomHTTP&, const TkxServerCertificate& certificate) {
      Print(Event("OnServerCertificate")
                .Add("Subject", certificate.Subject)
                .Add("Issuer", certificate.Issuer)
                .Add("ValidFrom", certificate.ValidFrom)
                .Add("ValidTo", certificate.ValidTo));
    };
    http_.OnSecurityFailure = [](TkxCustomHTTP&, std::uint32_t code, const std::string& reason) {
      Print(Event("OnSecurityFailure").Add("ErrorCode", std::int64_t{code}).Add("Reason", reason));
    };
    http_.OnNothingToTransfer = notify("OnNothingToTransfer");
    http_.OnTransferDeclined = notify("OnTransferDeclined");
    http_.OnNoResponse = notify("OnNoResponse");
    http_.OnTransferUnfinished = notify("OnTransferUnfinished");
    http_.OnTransferAborted = notify("OnTransferAborted");
  }

  // A reference, not a copy: the options must outlive this object, as the parse result in main
  // does.
  const FetchOptions& options_;
  TkxCustomHTTP http_;
  FileResume resume_;
  // Set while a resumed request waits for its pause to end, empty otherwise.
  std::optional<std::chrono::steady_clock::time_point> resumeAt_;
  int authTries_;
  bool aborted_ = false;
  bool completed_ = false;
};

}  // namespace
}  // namespace trevalle::win

// Exit code 2 means the command line was refused, 1 that the transfer did not complete or an
// exception ended it, and 0 that it completed.
int main() {
  using namespace trevalle;
  const std::vector<std::string> args = win::Arguments();
  // These views point into args, which therefore has to stay alive and unchanged while they are
  // parsed.
  const std::vector<std::string_view> views(args.begin(), args.end());
  const auto parsed = ParseFetchOptions(views);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    // Messages go to stderr, which leaves stdout to the JSON lines. The usage text is a
    // string_view, so it is printed with an explicit length.
    std::fprintf(stderr, "trevalle-fetch: %s\n%.*s", error->c_str(), static_cast<int>(FetchUsage().size()),
                 FetchUsage().data());
    return 2;
  }
  // Construction is inside the try as well, so an exception thrown while the settings are applied
  // is reported in the same way.
  try {
    win::Fetch fetch(std::get<FetchOptions>(parsed));
    return fetch.Run() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trevalle-fetch: %s\n", error.what());
    return 1;
  }
}
