// A build without the window (the sanitizer build): the start-up runs as it does without a display.
#include "shell/StartWithoutWindow.h"

int RunWindow(int, char**) { return RunStartupWithoutWindow("this build has no window"); }
