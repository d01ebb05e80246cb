#pragma once
// The folders a target's placeholders stand for, at their core: one rule
// for the engine (utils/special_folders.h) and Swaplet, without allocation
// and without the C++ library's run time.
#include <string_view>

#include "handoff/names.h"

namespace trevalle::special_folder_text {

// Appends `folder` and a backslash unless it ends with one (an empty
// folder becomes a single backslash).
template <typename Text>
void AppendFolder(Text& out, std::string_view folder) {
  out.append(folder.data(), folder.size());
  if (folder.empty() || folder.back() != '\\') out.append("\\", 1);
}

// Appends the folder of special folder index `index`: 0 the application
// folder, 1 to 4 the user's Desktop, Personal, My Pictures and AppData,
// 5 "Program Files" on the Windows drive, 6 Windows, 7 system,
// 8 temporary, 9 to 11 the Windows HELP, MEDIA and CURSORS folders, 12 the
// fonts folder of the program's hand-off, 13 nothing; any other index the
// application folder. `sources` gives the folders these are made of
// (appFolder, windowsFolder, systemFolder, tempFolder and handOffFolder,
// each ending with a backslash, and userShellFolder(value name), a value
// of the user's "Shell Folders" key as it stands), each as anything a
// string_view can be made of.
template <typename Text, typename Sources>
void AppendSpecialFolder(Text& out, int index, const Sources& sources) {
  const auto append = [&](const auto& folder) {
    const std::string_view view(folder);
    out.append(view.data(), view.size());
  };
  const auto appendBelowWindows = [&](std::string_view name) {
    append(sources.windowsFolder());
    AppendFolder(out, name);
  };
  switch (index) {
    case 1:
    case 2:
    case 3:
    case 4: {
      constexpr std::string_view kNames[] = {"Desktop", "Personal", "My Pictures", "AppData"};
      const auto folder = sources.userShellFolder(kNames[index - 1]);
      AppendFolder(out, std::string_view(folder));
      return;
    }
    case 5: {
      const auto windows = sources.windowsFolder();
      const std::string_view view(windows);
      out.append(view.data(), view.size() < 3 ? view.size() : 3);
      AppendFolder(out, "Program Files");
      return;
    }
    case 6:
      append(sources.windowsFolder());
      return;
    case 7:
      append(sources.systemFolder());
      return;
    case 8:
      append(sources.tempFolder());
      return;
    case 9:
      appendBelowWindows("HELP");
      return;
    case 10:
      appendBelowWindows("MEDIA");
      return;
    case 11:
      appendBelowWindows("CURSORS");
      return;
    case 12:
      append(sources.handOffFolder());
      AppendFolder(out, hand_off::kFontsFolderName);
      return;
    case 13:
      return;
    default:
      append(sources.appFolder());
      return;
  }
}

// Whether special folder `index` comes from the user's own settings (the
// "Shell Folders" key, the TEMP variable): any program of the user can
// point it anywhere.
constexpr bool IsUserSetFolder(int index) { return (index >= 1 && index <= 4) || index == 8; }

}  // namespace trevalle::special_folder_text
