// Reading a template package: which files are pictures and code, where the shop sign and the code
// files are, how code text is read and rewritten. Paths are in the ANSI code page with '/'.
//
// A package folder holds head/ (the shop sign, head.gif or any other file), main/ and left/ (a
// code file code.txt or another ".txt", and pictures), class/ (one folder per category),
// colorid.txt (the theme colour id on its first line) and preview.jpg.
#pragma once
#include <string>

// True when the lower-cased name contains ".jpg", ".bmp", ".gif", ".ico" or ".png" anywhere: a
// substring test, so "photo.jpg.bak" counts.
bool IsPictureFile(const std::string& name);

// Full path of `name` in `folder`. Packages are made where file names ignore case: when the exact
// name is missing, an entry whose name differs from it only in the case of ASCII letters serves.
std::string PackageFilePath(const std::string& folder, const std::string& name);

// Full path of the first file (not folder) that the listing of package/head returns.
bool FindShopSignFile(const std::string& packageFolder, std::string& path);

// Full path of the first file of package/subFolder whose path ends in ".txt" exactly (lower case).
bool FindCodeFile(const std::string& packageFolder, const std::string& subFolder, std::string& path);

// Reads a code file line by line (each line without its line end, CR LF or LF) and joins the lines
// with `lineEnd` after every line, the last one too. The bytes keep the file's own encoding. False
// when the file cannot be read.
bool ReadCodeFile(const std::string& path, const std::string& lineEnd, std::string& code);

// The first line of a text file without its line end. False when the file cannot be read.
bool ReadFirstLine(const std::string& path, std::string& line);

// The file name without its last extension ("a.b.jpg" gives "a.b").
std::string FileTitle(const std::string& fileName);

// Replaces every occurrence of `from`, left to right, without overlaps, case-sensitively.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
