#include "tools/publish/inspect_command.h"

#include "tools/publish/key_files.h"
#include "tools/publish/platform.h"
#include "tools/publish/report_format.h"

namespace trevalle::publish {

std::optional<InspectRequest> ParseInspectArguments(const std::vector<std::string>& arguments, double today,
                                                    std::string& error) {
  InspectRequest request;
  request.options.today = today;
  std::optional<std::string> localDate;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> const std::string* {
      if (i + 1 < arguments.size()) return &arguments[++i];
      error = argument + " needs a value";
      return nullptr;
    };
    if (argument == "--json") {
      request.json = true;
    } else if (argument == "--by") {
      const std::string* by = value();
      if (!by) return std::nullopt;
      if (*by != "number" && *by != "date") {
        error = "--by takes \"number\" or \"date\", not \"" + *by + "\"";
        return std::nullopt;
      }
      request.options.local.control = *by == "number" ? byNumber : byDate;
    } else if (argument == "--local-version") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      request.options.local.number = *v;
    } else if (argument == "--local-date") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      localDate = *v;
    } else if (argument == "--today") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      const auto date = TryParseVersionDate(*v);
      if (!date) {
        error = "--today takes a date as MM/DD/YYYY, not \"" + *v + "\"";
        return std::nullopt;
      }
      request.options.today = *date;
    } else if (argument == "--key") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      request.keyFile = *v;
    } else if (argument == "--app-folder") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      request.options.appFolder = *v;
    } else if (argument.size() > 1 && argument.front() == '-') {
      error = "unknown option " + argument;
      return std::nullopt;
    } else if (request.infoFile.empty()) {
      request.infoFile = argument;
    } else {
      error = "more than one info file: " + request.infoFile + ", " + argument;
      return std::nullopt;
    }
  }
  if (request.infoFile.empty()) {
    error = "no info file given";
    return std::nullopt;
  }
  request.options.local.date = localDate ? *localDate : FormatVersionDate(request.options.today);
  return request;
}

int RunInspect(const std::vector<std::string>& arguments) {
  std::string error;
  const auto request = ParseInspectArguments(arguments, Today(), error);
  if (!request) {
    WriteError("trevalle-publish inspect: " + error + "\nusage: trevalle-publish " + kInspectUsage + "\n");
    return 2;
  }
  const auto bytes = ReadWholeFile(request->infoFile, error);
  if (!bytes) {
    WriteError("trevalle-publish inspect: cannot read " + request->infoFile + ": " + error + "\n");
    return 1;
  }
  std::optional<EcdsaPublicKey> key;
  if (request->keyFile && !(key = ReadPublicKeyFile(*request->keyFile, error))) {
    WriteError("trevalle-publish inspect: " + error + "\n");
    return 1;
  }
  const std::string text = SystemCodePageToUtf8(*bytes);
  Inspection inspection = Inspect(text, request->options);
  inspection.signature = CheckSignatureState(*bytes, text, key);
  WriteOutput(request->json ? FormatInspectionJson(inspection, request->options)
                            : FormatInspectionText(inspection, request->options));
  return 0;
}

}  // namespace trevalle::publish
