// Unpacking a template archive with the archive extractor (bsdtar unless the configuration names
// another that takes bsdtar's command line: "-t -f ARCHIVE" lists, "-x -f ARCHIVE -C FOLDER"
// unpacks). An archive is checked before and after unpacking, so nothing of it lands outside the
// folder it is unpacked into and nothing but files, folders and links within it lands there.
#pragma once
#include <string>

enum ExtractResult : int {
    kExtracted = 1,             // unpacked, and it held something
    kExtractFailed = 0,         // the extractor failed (not an archive, cut short) or it held nothing
    kNoExtractor = -1,          // no extractor configured nor found
    kExtractorNotStarted = -2,  // the extractor could not be started, or did not end normally
    kArchiveRefused = -3,       // an entry would land outside the folder, or is no file, folder or link within
};

// `configFile` names the extractor (section "archiver", key "command"); `folder` is an empty folder
// of the caller's, which holds whatever was unpacked afterwards, also when the archive was refused
// (the caller removes it).
ExtractResult ExtractArchive(const std::string& configFile, const std::string& archive, const std::string& folder);

// The listing's names (one a line) stay inside the folder: none is absolute or has a ".."
// component ('/' and '\\' both separate).
bool IsSafeListing(const std::string& listing);
// What is in `folder` is only files, folders and links whose target is relative and has no ".."
// component (so following links never leaves the folder), each reachable by its name in the ANSI
// code page.
bool IsSafeTree(const std::string& folder);
