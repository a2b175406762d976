// The command line's login window on wxWidgets (only built with the window).
#pragma once
#include <memory>

#include "cli/LoginWindow.h"

// A login window for the command line when a display is there, else null. `argc`/`argv` start the
// window system; it is shut down when the object goes.
std::unique_ptr<ILoginWindow> MakeCommandLineLoginWindow(int argc, char** argv);
