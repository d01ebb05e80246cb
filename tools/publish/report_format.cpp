#include "tools/publish/report_format.h"

#include "tools/publish/json_text.h"
#include "tools/publish/quoted.h"
#include "utils/url.h"

namespace trevalle::publish {
namespace {

const char* MethodName(TkvUpgradeMethod method) {
  switch (method) {
    case umUseExternalSetup:
      return "external setup";
    case umRedirectToURL:
      return "open the web page of the first file line";
    default:
      return "self-upgrade";
  }
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }
const char* TrueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string FormatInspectionText(const Inspection& inspection, const InspectOptions& options) {
  std::string out = "File lines (" + std::to_string(inspection.files.size()) + "):\n";
  int number = 0;
  for (const InspectedLine& line : inspection.files) {
    out += "  " + std::to_string(++number) + ". " + line.key + ": " + Quoted(line.line) + "\n";
    out += "       URL:    " + Quoted(line.url) + "\n";
    if (line.target.empty()) {
      out += "       target: none (downloaded into the temporary folder as " + Quoted(FileNameFromURL(line.url)) +
             ")\n";
    } else {
      out += "       target: " + Quoted(line.target) + "\n";
    }
    if (line.expanded) out += "       local:  " + Quoted(*line.expanded) + "\n";
  }
  if (options.appFolder) {
    out += "  (placeholders other than %current% are shown with the folders of a typical system)\n";
  }
  out += std::string("Version (by ") + (options.local.control == byNumber ? "number" : "date") +
         "): " + (inspection.decision.newer ? "newer" : "not newer") + "\n";
  out += "  " + inspection.reason + "\n";
  out += std::string("Release available: ") + YesNo(inspection.available) + "\n";
  out += "Message: " + (inspection.message.empty() ? std::string("none") : Quoted(inspection.message)) + "\n";
  out += "Method: " + std::to_string(static_cast<int>(inspection.method)) + " (" + MethodName(inspection.method) +
         ")";
  if (!inspection.methodValue.empty()) out += ", from \"#method\" " + Quoted(inspection.methodValue);
  out += "\n";
  if (!inspection.available) {
    out += "  (the engine reads the message and the method only when a release is available)\n";
  }
  out += "Warnings (" + std::to_string(inspection.warnings.size()) + "):\n";
  for (const std::string& warning : inspection.warnings) out += "  - " + warning + "\n";
  if (inspection.signature) out += FormatSignatureText(*inspection.signature);
  return out;
}

std::string FormatInspectionJson(const Inspection& inspection, const InspectOptions& options) {
  std::string out = "{\n  \"files\": [";
  const char* separator = "\n";
  for (const InspectedLine& line : inspection.files) {
    out += separator;
    out += "    {\"key\": " + JsonString(line.key) + ", \"line\": " + JsonString(line.line) +
           ", \"url\": " + JsonString(line.url) + ", \"target\": " + JsonString(line.target);
    if (line.expanded) out += ", \"expanded\": " + JsonString(*line.expanded);
    out += "}";
    separator = ",\n";
  }
  out += inspection.files.empty() ? "],\n" : "\n  ],\n";
  out += std::string("  \"version_control\": ") + (options.local.control == byNumber ? "\"number\"" : "\"date\"") +
         ",\n";
  out += "  \"remote_version\": " + JsonString(inspection.decision.remote) + ",\n";
  out += std::string("  \"newer\": ") + TrueFalse(inspection.decision.newer) + ",\n";
  out += "  \"reason\": " + JsonString(inspection.reason) + ",\n";
  out += std::string("  \"available\": ") + TrueFalse(inspection.available) + ",\n";
  out += "  \"message\": " + JsonString(inspection.message) + ",\n";
  out += "  \"method\": " + std::to_string(static_cast<int>(inspection.method)) + ",\n";
  out += "  \"warnings\": [";
  separator = "\n";
  for (const std::string& warning : inspection.warnings) {
    out += separator;
    out += "    " + JsonString(warning);
    separator = ",\n";
  }
  out += inspection.warnings.empty() ? "]" : "\n  ]";
  if (inspection.signature) out += ",\n  \"signature\": " + FormatSignatureJson(*inspection.signature);
  out += "\n}\n";
  return out;
}

}  // namespace trevalle::publish
