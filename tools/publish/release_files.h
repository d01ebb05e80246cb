#pragma once
// Where the tool finds a release file on the local disk: in a folder laid
// out like the server, under the part of the URL after the base URL, or by
// the URL's last path segment when no base URL is given.
#include <optional>
#include <string>
#include <string_view>

namespace trevalle::publish {

// The local path of `url`: `folder` + "/" + the URL's path below `baseUrl`
// (or its last segment), without query or fragment, with %XX escapes
// decoded. Nothing, with `error` set, when the URL does not name a file
// there (it ends with "/", lies outside the base URL, or climbs out of the
// folder with "..").
std::optional<std::string> LocalReleaseFile(std::string_view url, const std::string& folder,
                                            const std::optional<std::string>& baseUrl, std::string& error);

}  // namespace trevalle::publish
