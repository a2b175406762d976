// The program's start where no window can open (no display, or a build without the window): the
// whole start-up runs (configuration, template copy, update check, template update with progress
// on standard error), then the program says why no window opens.
#pragma once

// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayNamed();

// Exit status: 0 after an accepted update, 1 when the window would have opened (the line `why`
// goes to standard error) or the templates could not be carried over.
int RunStartupWithoutWindow(const char* why);
