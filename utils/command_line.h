#pragma once
// Taking a registered shell command apart into its program and arguments.
#include <string>
#include <string_view>

namespace trevalle {

// Splits `command` in place into the program path (left in `command`) and
// its arguments (in `arguments`): a quoted program path, or the text before
// the first " -", " /", " \", "," or " %" (unless that would cut off the
// program's extension), with the system's DLL runner special-cased. An empty
// or blank command leaves `arguments` as it was.
void SplitCommandLine(std::string& command, std::string& arguments);

// The text from the last "." when no "\" or ":" follows it; empty otherwise.
std::string_view FileExtension(std::string_view path);

}  // namespace trevalle
