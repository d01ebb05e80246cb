// Replaces the C++ runtime's default handler for an exception nobody caught.
// That handler prints the exception's demangled type name to a console this
// windowed program does not have, and linking it brings the demangler along
// (about 45 KB). Every thread entry catches what escapes it, so reaching
// here is a defect: end at once, as the default handler would.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
