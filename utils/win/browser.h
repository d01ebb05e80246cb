#pragma once
// Opening an address in the web browser.
#include <string>

namespace trevalle::win {

// Opens an http or https address ("http://" put in front when it holds no
// "://") with the program registered for ".html" when
// `useRegisteredBrowser` and there is one, given the address as one quoted
// argument; otherwise with whatever the shell associates with the address.
// Any other scheme ("file", another program's protocol) is refused: the
// address comes from the update server. False when refused; whether the
// browser opened is not checked.
bool OpenURL(const std::string& address, bool useRegisteredBrowser);

// The program path of the command registered for a file extension (".html")
// under the classes root: its "open" verb, else the first verb whose name
// holds "open", else the first verb with a command. Empty when there is none.
std::string FindAssociatedProgram(const std::string& extension);

}  // namespace trevalle::win
