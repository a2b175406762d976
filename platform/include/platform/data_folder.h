// Where the program's own files live. Run in place (from the build's bin folder), templates, the
// dictionary and the resources sit beside the program file. Installed (the program file in
// <prefix>/bin with <prefix>/share/ornavel beside it), the program's folder is not the user's to
// write: templates and the dictionary go to $XDG_DATA_HOME/ornavel (default ~/.local/share/ornavel)
// and the resources are read from <prefix>/share/ornavel. Paths are in the ANSI code page.
#pragma once
#include <string>

namespace plat::shell {

// True when the program runs from an installed layout.
bool IsInstalled();
// Folder for the data the program writes (template folder, dictionary folder).
std::string DataFolder();
// Folder holding the program's bitmaps, icon and desktop entry.
std::string ResourceFolder();

}  // namespace plat::shell
