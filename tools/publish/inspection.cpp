#include "tools/publish/inspection.h"

#include <array>

#include "tools/publish/format_traps.h"
#include "tools/publish/quoted.h"
#include "utils/date_time.h"
#include "utils/info_file.h"
#include "utils/path_placeholders.h"

namespace trevalle::publish {
namespace {

// Index 0 (the application folder) is given by the user.
constexpr std::array<std::string_view, 13> kTypicalFolders = {
    "",
    "C:\\Users\\<user>\\Desktop\\",
    "C:\\Users\\<user>\\Documents\\",
    "C:\\Users\\<user>\\Pictures\\",
    "C:\\Users\\<user>\\AppData\\Roaming\\",
    "C:\\Program Files\\",
    "C:\\Windows\\",
    "C:\\Windows\\system32\\",
    "C:\\Users\\<user>\\AppData\\Local\\Temp\\",
    "C:\\Windows\\HELP\\",
    "C:\\Windows\\MEDIA\\",
    "C:\\Windows\\CURSORS\\",
    "C:\\Users\\<user>\\AppData\\Local\\Temp\\Updater FONTS\\",
};

std::string NumberReason(const VersionDecision& d, const LocalVersion& local) {
  std::string reason = "\"#version\" " + Quoted(d.remote) + " against local " + Quoted(local.number) + ": ";
  const VersionComparison& c = d.comparison;
  switch (c.by) {
    case VersionComparison::By::equal:
      return reason + "all four components are equal";
    case VersionComparison::By::component:
      return reason + "component " + std::to_string(c.component + 1) + " decides (" +
             (c.result > 0 ? "greater" : "smaller") + ")";
    case VersionComparison::By::bytes:
      break;
  }
  const auto byteAt = [](const std::string& text, std::size_t i) {
    return i < text.size() ? std::to_string(static_cast<unsigned char>(text[i])) : std::string("end");
  };
  return reason + "a component is not a number (or is -1), so the texts are compared byte by byte: " +
         (c.result == 0 ? std::string("no difference")
                        : "at byte " + std::to_string(c.byteOffset + 1) + ", " + byteAt(d.remote, c.byteOffset) +
                              " against " + byteAt(local.number, c.byteOffset) + " gives " +
                              std::to_string(c.result));
}

std::string DateReason(const VersionDecision& d, const LocalVersion& local) {
  std::string reason = "\"#date\" " + (d.remoteDateRead ? FormatVersionDate(d.remoteDate)
                                                        : Quoted(d.remote) + " (unreadable: counts as today, " +
                                                              FormatVersionDate(d.remoteDate) + ")");
  reason += " against local " + (d.localDateRead ? FormatVersionDate(d.localDate)
                                                 : Quoted(local.date) + " (unreadable: counts as today, " +
                                                       FormatVersionDate(d.localDate) + ")");
  if (d.remoteDate > d.localDate) return reason + ": later";
  return reason + (d.remoteDate == d.localDate ? ": the same day (not newer)" : ": earlier");
}

}  // namespace

std::string ExampleFolder(int index, const std::string& appFolder) {
  if (index != 0) return std::string(kTypicalFolders.at(static_cast<std::size_t>(index)));
  return appFolder.empty() || appFolder.back() != '\\' ? appFolder + "\\" : appFolder;
}

Inspection Inspect(std::string_view text, const InspectOptions& options) {
  Inspection result;
  TkxStringList files;
  const std::vector<FileKeyRead> read = BuildFileList(text, files);
  std::vector<std::string> keyOfEntry(static_cast<std::size_t>(files.Count()));
  for (const FileKeyRead& r : read) {
    if (r.added) keyOfEntry[static_cast<std::size_t>(r.index)] = r.key;
  }
  for (int i = 0; i < files.Count(); ++i) {
    InspectedLine line;
    line.key = keyOfEntry[static_cast<std::size_t>(i)];
    line.line = files[i];
    line.url = files.NamePart(i);
    line.target = files.ValuePart(i);
    if (options.appFolder && !line.target.empty()) {
      line.expanded = ExpandPathPlaceholders(
          line.target, [&](int index) { return ExampleFolder(index, *options.appFolder); });
    }
    result.files.push_back(std::move(line));
  }

  result.decision = DecideVersion(text, options.local, options.today);
  result.reason = options.local.control == byNumber ? NumberReason(result.decision, options.local)
                                                    : DateReason(result.decision, options.local);
  result.available = IsReleaseAvailable(result.decision.newer, files);
  if (result.decision.newer && !result.available) result.reason += "; but there is no file line";
  result.message = ReadUpgradeMessage(text);
  result.methodValue = GetInfoValue(text, "#method", false);
  result.method = UpgradeMethodFromValue(result.methodValue);
  result.warnings = FindFormatTraps(text, options.local.control, read, files);
  return result;
}

}  // namespace trevalle::publish
