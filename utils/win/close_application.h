#pragma once
// Ending the program from inside the engine.
namespace trevalle::win {

// Closes the application's main window, if there is one, then tells the
// application to terminate (its message loop ends once control returns to
// it).
void CloseApplication();

}  // namespace trevalle::win
