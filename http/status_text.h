#pragma once
// The fixed English texts of the network library's status notifications.
#include <cstdint>
#include <string_view>

namespace trevalle {

// "Unknown status" for a number the table does not name.
std::string_view InternetStatusText(std::uint32_t status);

}  // namespace trevalle
