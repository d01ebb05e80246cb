#pragma once
// trevalle-publish keygen: a new key pair in two files.
#include <string>
#include <vector>

namespace trevalle::publish {

inline constexpr const char* kKeygenUsage = "keygen KEYNAME   (writes KEYNAME.private, owner only, and KEYNAME.public)";

// Exit code: 0 when both files were written, 1 when they could not be (an
// existing file is never replaced), 2 for arguments that are not valid.
int RunKeygen(const std::vector<std::string>& arguments);

}  // namespace trevalle::publish
