#include "http/status_text.h"

namespace trevalle {

std::string_view InternetStatusText(std::uint32_t status) {
  static constexpr struct {
    std::uint32_t status;
    std::string_view text;
  } kTexts[] = {
      {10, "Resolving name"},        {11, "Name resolved"},
      {20, "Connecting to server"},  {21, "Connected"},
      {30, "Sending Request"},       {31, "Request sent"},
      {40, "Receiving response"},    {41, "Response received"},
      {42, "CTL Response received"}, {43, "Prefetch"},
      {50, "Closing connection"},    {51, "Connection closed"},
      {60, "Handle created"},        {70, "Handle closing"},
      {100, "Request complete"},     {110, "Redirect"},
      {120, "Intermediate response"}, {200, "State change"},
  };
  for (const auto& entry : kTexts) {
    if (entry.status == status) return entry.text;
  }
  return "Unknown status";
}

}  // namespace trevalle
