#pragma once
// One JSON object on one line, built member by member, as trevalle-fetch
// prints each event.
#include <cstdint>
#include <string>
#include <string_view>

namespace trevalle {

class JsonLine {
 public:
  JsonLine& Add(std::string_view name, std::string_view text);
  JsonLine& Add(std::string_view name, const char* text) { return Add(name, std::string_view(text)); }
  JsonLine& Add(std::string_view name, std::int64_t number);
  JsonLine& Add(std::string_view name, double number);
  JsonLine& Add(std::string_view name, float number);
  JsonLine& Add(std::string_view name, bool value);
  JsonLine& AddNull(std::string_view name);
  // `json` is already a JSON value.
  JsonLine& AddRaw(std::string_view name, std::string_view json);
  std::string Text() const { return "{" + members_ + "}"; }

 private:
  void Name(std::string_view name);
  std::string members_;
};

// `text` as a JSON string, quotes included; bytes that are not valid UTF-8
// are written as \u00XX so the line stays valid.
std::string JsonString(std::string_view text);

}  // namespace trevalle
