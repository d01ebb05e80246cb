#pragma once
// The Windows version the program runs on.
namespace trevalle::win {

// Major version 6 or higher (Windows Vista and later).
bool IsVistaOrLater();

}  // namespace trevalle::win
