#pragma once
#include <filesystem>
#include <string>

namespace trevalle::test {

// The file's version resource as "major.minor", or empty when it has none.
std::string FileVersionOf(const std::filesystem::path& path);

}  // namespace trevalle::test
