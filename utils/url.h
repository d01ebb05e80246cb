#pragma once
// The file name of a download address: one rule for the name a release
// file gets in the temporary folder, for the publisher's report of it, and
// for the name the questions and windows show.
#include <string>
#include <string_view>

namespace trevalle {

// The address without "scheme://" and host, then the text after its last
// "/", "\" or ":", up to a "?" or "#" in that text. Escapes stay as
// written. "http://host/dl/setup.exe?x=1" gives "setup.exe",
// "http://host/get?f=dir/a.zip" "a.zip"; an address that ends with "/" or
// names only a host gives "".
std::string FileNameFromURL(std::string_view url);

}  // namespace trevalle
