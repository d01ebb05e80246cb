#include "utils/command_line.h"

#include "utils/ascii_text.h"

namespace trevalle {
namespace {

void EraseFirstQuote(std::string& text) {
  const std::size_t quote = text.find('"');
  if (quote != std::string::npos) text.erase(quote, 1);
}

// A quoted stretch: `opening` and `closing` index the two quotes, both
// already removed from `command` (closing counted after the first removal).
void SplitAtQuotes(std::string& command, std::string& arguments, std::size_t opening, std::size_t closing) {
  if (opening == 0) {
    // "program" arguments: the character after the closing quote is skipped.
    arguments = closing + 1 < command.size() ? command.substr(closing + 1) : std::string();
    command.resize(closing);
    arguments = std::string(Trimmed(arguments));
    EraseFirstQuote(arguments);
    EraseFirstQuote(arguments);
  } else {
    // program "argument": the character before the opening quote is dropped.
    arguments = command.substr(opening);
    command.resize(opening - 1);
  }
}

// The first separator that splits the command without cutting off its
// program's extension.
void SplitAtSeparator(std::string& command, std::string& arguments) {
  static constexpr std::string_view kSeparators[] = {" -", " /", " \\", ",", " %"};
  for (std::string_view separator : kSeparators) {
    if (!arguments.empty()) break;
    const std::size_t at = command.find(separator);
    std::string left = command;
    std::string right;
    if (at != std::string::npos) {
      left = command.substr(0, at);
      right = command.substr(separator == "," ? at + 1 : at);
    }
    if (!FileExtension(command).empty() && FileExtension(left).empty()) continue;
    command = std::move(left);
    arguments = std::move(right);
  }
}

// "rundll32.exe some.dll,Entry %1": the runner is the program, the rest of
// its file name's text the arguments.
void SplitDLLRunner(const std::string& original, std::string& command, std::string& arguments) {
  if (AsciiUpper(FileExtension(command)) != ".DLL" ||
      AsciiUpper(command).find("RUNDLL") == std::string::npos) {
    return;
  }
  const std::size_t nameStart = original.find_last_of("\\:") == std::string::npos
                                    ? 0
                                    : original.find_last_of("\\:") + 1;
  const std::string name = original.substr(nameStart);
  const std::size_t blank = name.find(' ');
  arguments = blank == std::string::npos ? std::string() : name.substr(blank + 1);
  command = original.substr(0, nameStart) + name.substr(0, blank);
}

}  // namespace

std::string_view FileExtension(std::string_view path) {
  const std::size_t at = path.find_last_of(".\\:");
  return at == std::string_view::npos || path[at] != '.' ? std::string_view() : path.substr(at);
}

void SplitCommandLine(std::string& command, std::string& arguments) {
  command = std::string(Trimmed(command));
  if (command.empty()) return;
  const std::size_t opening = command.find('"');
  if (opening != std::string::npos) command.erase(opening, 1);
  const std::size_t closing = command.find('"');
  if (opening != std::string::npos && closing != std::string::npos) {
    command.erase(closing, 1);
    SplitAtQuotes(command, arguments, opening, closing);
  } else {
    arguments.clear();
    const std::string original = command;
    SplitAtSeparator(command, arguments);
    SplitDLLRunner(original, command, arguments);
  }
  command = std::string(Trimmed(command));
  arguments = std::string(Trimmed(arguments));
}

}  // namespace trevalle
