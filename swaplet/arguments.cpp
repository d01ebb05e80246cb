#include "swaplet/arguments.h"

namespace trevalle::swaplet {
namespace {

template <typename CharT>
class ArgumentReader {
 public:
  ArgumentReader(const CharT* text, std::size_t length) : text_(text), end_(EndOf(text, length)) {}

  // Writes the next argument to `out` unless it is null (room suffices: an
  // argument never holds more characters than it takes from the text).
  // Returns its length; 0 means there are no more arguments.
  std::size_t Next(CharT* out) {
    SkipSeparatorsAndEmptyQuotes();
    std::size_t count = 0;
    auto take = [&] {
      if (out) out[count] = text_[pos_];
      ++count;
      ++pos_;
    };
    while (pos_ < end_ && !IsSeparator(text_[pos_])) {
      if (text_[pos_] != '"') {
        take();
        continue;
      }
      ++pos_;
      while (pos_ < end_ && text_[pos_] != '"') take();
      if (pos_ < end_) ++pos_;
    }
    return count;
  }

 private:
  static std::size_t EndOf(const CharT* text, std::size_t length) {
    std::size_t end = 0;
    while (end < length && text[end] != 0) ++end;
    return end;
  }
  static bool IsSeparator(CharT c) { return static_cast<unsigned long>(c) <= 32; }

  void SkipSeparatorsAndEmptyQuotes() {
    for (;;) {
      while (pos_ < end_ && IsSeparator(text_[pos_])) ++pos_;
      if (pos_ + 1 < end_ && text_[pos_] == '"' && text_[pos_ + 1] == '"') {
        pos_ += 2;
      } else {
        return;
      }
    }
  }

  const CharT* text_;
  std::size_t end_;
  std::size_t pos_ = 0;
};

template <typename CharT>
void Clear(SwapletArguments<CharT>& out) {
  out.hasArguments = false;
  out.setupMode = false;
  out.targetPathLength = 0;
  out.restartParamsLength = 0;
  out.targetPath[0] = 0;
  out.restartParams[0] = 0;
}

}  // namespace

template <typename CharT>
bool ParseSwapletCommandLine(const CharT* text, std::size_t length, SwapletArguments<CharT>& out) {
  Clear(out);
  if (length > kMaxCommandLine) return false;

  // Join every argument after the program, each followed by one space; the
  // joined text is built in targetPath and cut down below. It never outgrows
  // the text: each argument is preceded there by at least one separator.
  ArgumentReader<CharT> reader(text, length);
  CharT* joined = out.targetPath;
  reader.Next(nullptr);  // the program itself
  std::size_t joinedLength = 0;
  while (std::size_t count = reader.Next(joined + joinedLength)) {
    joinedLength += count;
    joined[joinedLength++] = ' ';
  }
  if (joinedLength == 0) return true;
  out.hasArguments = true;
  out.setupMode = joinedLength >= 2 && joined[joinedLength - 2] == '1';

  // The first "+" anywhere separates the target from the restart parameters,
  // which end before the method digit and the final space.
  std::size_t plus = 0;
  while (plus < joinedLength && joined[plus] != '+') ++plus;
  if (plus < joinedLength) {
    std::size_t first = plus + 1;
    std::size_t last = joinedLength >= 2 ? joinedLength - 2 : 0;
    for (std::size_t i = first; i < last; ++i) out.restartParams[out.restartParamsLength++] = joined[i];
    out.restartParams[out.restartParamsLength] = 0;
  }
  std::size_t targetLength = plus;
  while (targetLength > 0 && joined[targetLength - 1] == ' ') --targetLength;
  out.targetPath[targetLength] = 0;
  out.targetPathLength = targetLength;
  return true;
}

template bool ParseSwapletCommandLine(const char16_t*, std::size_t, SwapletArguments<char16_t>&);
template bool ParseSwapletCommandLine(const wchar_t*, std::size_t, SwapletArguments<wchar_t>&);

}  // namespace trevalle::swaplet
