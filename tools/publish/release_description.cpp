#include "tools/publish/release_description.h"

#include <algorithm>

#include "utils/ascii_text.h"
#include "utils/info_file.h"

namespace trevalle::publish {
namespace {

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string JoinedMessage(const ReleaseDescription& d) {
  std::string message;
  for (const std::string& line : d.messageLines) message += (message.empty() ? "" : "\r\n") + line;
  return message;
}

std::string FileLine(const ReleaseDescription::File& file) {
  return file.target.empty() ? file.url : file.url + "=" + file.target;
}

class DescriptionParser {
 public:
  std::optional<ReleaseDescription> Parse(std::string_view text, std::string& error) {
    std::vector<std::pair<std::size_t, std::string>> filePaths;
    for (std::size_t start = 0; start < text.size(); ++lineNumber_) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string_view line = Trimmed(text.substr(start, end - start));
      start = end + 1;
      if (line.empty() || line.front() == '#') continue;
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return Fail(error, "expected \"name: value\"");
      const std::string name(Trimmed(line.substr(0, colon)));
      const std::string value(Trimmed(line.substr(colon + 1)));
      if (HasControlCharacter(value)) return Fail(error, "a value cannot hold a tab or other control character");
      if (name == "message") {
        if (value.find('}') != std::string::npos) return Fail(error, "a message cannot hold \"}\", which ends it");
        description_.messageLines.push_back(value);
        continue;
      }
      if (value.empty()) return Fail(error, "\"" + name + "\" has no value");
      if (name == "file") {
        filePaths.emplace_back(lineNumber_, value);
      } else if (auto* slot = Single(name)) {
        if (*slot) return Fail(error, "\"" + name + "\" is given twice");
        *slot = value;
      } else {
        return Fail(error, "unknown name \"" + name + "\" (known: version, date, method, base-url, message, file)");
      }
    }
    for (const auto& [number, value] : filePaths) {
      lineNumber_ = number;
      if (!AddFile(value, error)) return std::nullopt;
    }
    if (description_.files.empty()) {
      error = "the description has no \"file\" line; a release needs at least one";
      return std::nullopt;
    }
    return std::move(description_);
  }

 private:
  std::optional<std::string>* Single(const std::string& name) {
    if (name == "version") return &description_.version;
    if (name == "date") return &description_.date;
    if (name == "method") return &description_.method;
    if (name == "base-url") return &description_.baseUrl;
    return nullptr;
  }

  std::nullopt_t Fail(std::string& error, const std::string& why) const {
    error = "line " + std::to_string(lineNumber_) + ": " + why;
    return std::nullopt;
  }

  bool AddFile(std::string_view value, std::string& error) {
    const std::size_t equals = value.find('=');
    const std::string path(Trimmed(value.substr(0, equals)));
    const std::string target(equals == std::string_view::npos ? "" : Trimmed(value.substr(equals + 1)));
    if (path.empty()) {
      Fail(error, "a file needs a path or URL before \"=\"");
      return false;
    }
    std::string url = path;
    if (path.find("://") == std::string::npos) {
      if (!description_.baseUrl) {
        Fail(error, "the file " + path + " needs a base-url line");
        return false;
      }
      const std::string& base = *description_.baseUrl;
      url = base + (base.back() == '/' || path.front() == '/' ? "" : "/") + path;
    }
    description_.files.push_back({url, target});
    return true;
  }

  ReleaseDescription description_;
  std::size_t lineNumber_ = 1;
};

}  // namespace

std::optional<ReleaseDescription> ParseReleaseDescription(std::string_view text, std::string& error) {
  return DescriptionParser().Parse(text, error);
}

std::string InfoFileText(const ReleaseDescription& d) {
  std::string text;
  if (d.version) text += "#version=" + *d.version + "\r\n";
  if (d.date) text += "#date=" + *d.date + "\r\n";
  if (!d.messageLines.empty()) text += "#message={" + JoinedMessage(d) + "}\r\n";
  if (d.method) text += "#method=" + *d.method + "\r\n";
  for (std::size_t i = 0; i < d.files.size(); ++i) {
    text += "#url" + std::to_string(i + 1) + "=" + FileLine(d.files[i]) + "\r\n";
  }
  return text;
}

std::string MisreadByTheEngine(const ReleaseDescription& d, std::string_view infoText) {
  const auto differs = [&](const char* key, bool braced, const std::string& expected) -> std::string {
    const std::string read = GetInfoValue(infoText, key, braced);
    if (read == expected) return {};
    return std::string("the engine would read \"") + key + "\" as \"" + read + "\" instead of \"" + expected +
           "\" (does a value hold another key?)";
  };
  for (const std::string& problem :
       {differs("#version", false, d.version.value_or("")), differs("#date", false, d.date.value_or("")),
        differs("#message", true, JoinedMessage(d)), differs("#method", false, d.method.value_or(""))}) {
    if (!problem.empty()) return problem;
  }
  TkxStringList files;
  BuildFileList(infoText, files);
  for (std::size_t i = 0; i < d.files.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index >= files.Count() || files[index] != FileLine(d.files[i])) {
      return "the engine would not read file " + std::to_string(i + 1) + " as " + FileLine(d.files[i]) +
             " (a URL cannot hold \"=\"; lines that differ only in case count as one)";
    }
  }
  if (files.Count() != static_cast<int>(d.files.size())) return "the engine would read more files than described";
  return {};
}

}  // namespace trevalle::publish
