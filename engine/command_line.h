#pragma once
// Reading the program's own arguments the way the restarted program must
// read them to recognise RestartParams: the same splitting Swaplet uses
// (blanks and control characters separate, double quotes group and are
// dropped, no escape character, a leading pair of quotes is skipped).
#include <string>
#include <string_view>

namespace trevalle {

// Argument `index` of a whole command line (0 is the program itself);
// empty when there are fewer arguments.
std::string CommandLineArgument(std::string_view commandLine, int index);

}  // namespace trevalle
