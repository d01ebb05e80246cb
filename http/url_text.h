#pragma once
// Text rules for the addresses the component fetches.
#include <string>
#include <string_view>

namespace trevalle {

// Puts "http://" in front of an address that has no "://".
std::string WithDefaultScheme(std::string_view url);

// Replaces bytes below 32, bytes from 128 on, and the characters space, #,
// %, *, +, < and > by "%" and two upper-case hexadecimal digits; "?", "&",
// "=" and "/" stay.
std::string EncodeURLQuery(std::string_view text);

// The local path of a "file" address's path part: a "/" before a drive
// letter is dropped, every "/" becomes "\".
std::string LocalPathFromURLPath(std::string_view path);

}  // namespace trevalle
