// A build without the window logs in by cookie files only.
#include "shell/CommandLineLogin.h"

std::unique_ptr<ILoginWindow> MakeCommandLineLoginWindow(int, char**) { return nullptr; }
