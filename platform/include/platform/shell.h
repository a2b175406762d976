// Desktop integration: opening addresses, well-known folders, the program file.
#pragma once
#include <string>

namespace plat::shell {

// Opens an address or file with $BROWSER (when set) or xdg-open, without waiting. Remote
// addresses must be http or https. False when nothing could be started.
bool Open(const std::string& target);
// Per-user configuration folder: $XDG_CONFIG_HOME or ~/.config.
std::string ConfigFolder();
// The configuration file of the running program: ConfigFolder() + "/" + program name + ".ini".
std::string ConfigFile();
std::string TempFolder();
// Full path of the running program file (/proc/self/exe).
std::string ProgramFile();
// Folder of the running program file.
std::string ProgramFolder();
// Moves every entry of `from` into `to` (creating it), replacing entries of the same name.
bool MoveFolderContents(const std::string& from, const std::string& to);
// Moves a file or folder to a path where nothing is yet: a rename within one file system, else a
// copy followed by the removal of the original. A copy that fails is removed again, so `to` is
// either the whole of `from` or nothing; false then, and when something is at `to` already.
bool MoveWhole(const std::string& from, const std::string& to);

}  // namespace plat::shell
