#pragma once
// File names taken from download addresses.
#include <string>
#include <string_view>

namespace trevalle {

// The text after the address's last "/", "\" or ":" (with a query part it
// keeps that part); empty when the address ends with "/".
std::string FileNameFromURL(std::string_view url);

}  // namespace trevalle
