#pragma once
// Folder placeholders in the local targets of the info file's file lines.
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace trevalle {

// In the order they are tried; a placeholder's index is the special folder
// index that resolves it.
inline constexpr std::array<std::string_view, 13> kPathPlaceholders = {
    "%current%", "%desktop%", "%mydocuments%", "%mypictures%", "%appdata%",
    "%programfiles%", "%windows%", "%system%", "%temp%", "%help%",
    "%media%", "%cursors%", "%fonts%"};

// The folder (ending with a backslash) of a special folder index; asked only
// for the placeholders a target holds, and for index 0, the application
// folder, when it is put in front.
using SpecialFolderLookup = std::function<std::string(int index)>;

// Replaces every placeholder (without regard to case) by its folder, in the
// table's order; then a result of three characters or more whose second
// character is not ":" gets the application folder put in front.
std::string ExpandPathPlaceholders(std::string_view target, const SpecialFolderLookup& folder);

}  // namespace trevalle
