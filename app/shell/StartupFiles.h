// The files start-up deals with before any window exists: the per-user configuration file, which
// remembers where the program file was at its last start, and the copy of the seller's templates
// when the program file has moved. Paths are in the ANSI code page with '/'.
#pragma once
#include <string>

// The configuration file `configFile` (its folder made when missing) records the program file's
// full path under "common"/"installDir". Returns the configuration file's path, or "" when it
// cannot be located or its folder cannot be made (every later read then takes its default).
// `previousPath` receives the recorded path when it differs from `programFile` (the program has
// moved; the record is rewritten), else "". The record is read whole, whatever its length.
std::string PrepareIniFile(const std::string& configFile, const std::string& programFile,
                           std::string& previousPath);

// Copies the tree `source` into `target`: folders are created (existing ones are fine), files whose
// attributes hold archive or normal are copied over what is there; with `onlyNewer`, only when the
// target file is missing or older. -1 for an empty path; 0 when the source is missing, the target
// cannot be made or a folder cannot be listed or created; 1 done. A file that fails to copy is
// left for the next start, as the copy goes on.
int CopyFolder(const std::string& source, const std::string& target, bool onlyNewer);

// The template folder: "template" in the program's data folder (beside the program file when it
// runs in place, under the user's data folder when installed).
std::string GetTemplateDir();
// Puts the template folder elsewhere for the rest of the run ("" returns to the data folder's);
// for tests, which must not write beside the program. UI thread only.
void SetTemplateDir(const std::string& folder);

// The template folder of the program's folder at `previousProgramFile`, the copy's source when the
// program has moved.
std::string PreviousTemplateDir(const std::string& previousProgramFile);
