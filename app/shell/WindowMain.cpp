// The window side of the program: the whole start-up, then the main window. Without a display the
// start-up still runs (configuration, template copy, update check, template update with progress
// on standard error) and the program then says why no window opens.
#include <wx/app.h>

#include "shell/OrnavelApp.h"
#include "shell/StartWithoutWindow.h"

int RunWindow(int argc, char** argv) {
    if (!DisplayNamed()) return RunStartupWithoutWindow("no display (DISPLAY is not set)");
    wxApp::SetInstance(new COrnavelApp);
    return wxEntry(argc, argv);
}
