#pragma once
// The texts of every language by string id, packed into the program at build
// time as one compressed UTF-8 resource (dialogs/texts/pack_texts.py) and
// expanded to UTF-16 once, so every script shows whatever the system's code
// page.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevalle::win {

class TextTable {
 public:
  // The table packed into `module`; empty when it has none or it is damaged.
  static TextTable FromModule(HMODULE module);
  // This program's own table, expanded on first use.
  static const TextTable& Program();

  // The text with string id `id`; empty when there is none.
  std::wstring_view Find(unsigned id) const;

 private:
  std::vector<std::pair<std::uint16_t, std::wstring>> texts_;  // in id order
};

}  // namespace trevalle::win
