/*
 * Builds the text of a JSON object by appending members to one string. The Add functions first
 * call Name, which writes the comma and the key, and then append the value; they return the object
 * itself so that calls can be chained. Text in keys and values goes through JsonString, which
 * escapes it.
 */
#include "tools/fetch/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trevalle {
namespace {

// Length of the valid UTF-8 sequence at the start of `text`, 0 if none.
std::size_t Utf8SequenceLength(std::string_view text) {
  // Reads the first byte unchecked, so text must not be empty; JsonString's loop condition sees to
  // that.
  const auto lead = static_cast<unsigned char>(text[0]);
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads from 0xF5 up lie beyond
  // U+10FFFF, so these give 0, as does a stray continuation byte.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                                     : 0;
  // A sequence cut off by the end of the text counts as invalid.
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// A template so that a float is written with the digits a float needs: 0.1f gives "0.1", but
// widened to double it would give "0.10000000149011612".
template <class Number>
std::string ShortestText(Number number) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(number)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text[0];
    const std::size_t length = Utf8SequenceLength(text);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (length == 0 || static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      // A valid sequence is copied whole, and continue skips the one-byte step below, which would
      // cut into the next character.
      json.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    text.remove_prefix(1);
  }
  return json + "\"";
}

void JsonLine::Name(std::string_view name) {
  if (!members_.empty()) members_ += ",";
  members_ += JsonString(name) + ":";
}

JsonLine& JsonLine::Add(std::string_view name, std::string_view text) {
  Name(name);
  members_ += JsonString(text);
  return *this;
}

// Callers convert to int64_t explicitly, because a plain int would fit the integer, floating-point
// and bool overloads equally well and not compile.
JsonLine& JsonLine::Add(std::string_view name, std::int64_t number) {
  Name(name);
  members_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, double number) {
  Name(name);
  members_ += ShortestText(number);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, float number) {
  Name(name);
  members_ += ShortestText(number);
  return *this;
}

// A bare string literal would prefer this overload to the string_view one, which is why the class
// also has one for const char*.
JsonLine& JsonLine::Add(std::string_view name, bool value) {
  Name(name);
  members_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::AddNull(std::string_view name) {
  Name(name);
  members_ += "null";
  return *this;
}

// The value is inserted unescaped, which is how one JsonLine's Text() becomes a nested object in
// another.
JsonLine& JsonLine::AddRaw(std::string_view name, std::string_view json) {
  Name(name);
  members_ += json;
  return *this;
}

}  // namespace trevalle
