// The category dictionary: a Berkeley DB B-tree file beside the program that maps a category key
// text to the keywords (with scores) of items that belong in that category. It is refreshed from
// the vendor's dictionary server before each categorisation run.
//
// Records: key = the key text as UTF-16LE code units without a NUL; value = UTF-16LE text.
// Every database error is caught here; callers only ever see "no value".
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

class Db;

namespace CategoryDictionary {

// Folder that holds "config.ini" and "cates.db" (ANSI code page, '/' separators): "dict" beside
// the running program file unless a folder was set for tests.
std::string Folder();
// Replaces the folder (tests); an empty text restores the default.
void SetFolder(const std::string& folder);

// Downloads a fresh "cates.db" from the server that "config.ini" names (section "common", key
// "dbip"). True when a download completed; without a server, or when the download fails, the
// file on disk is left as it was.
bool Refresh();

// Opens "cates.db" (created empty when missing) into `handle`, closing any earlier handle first.
// 1 when it opened; 0 when it did not, and `handle` is then null.
int Open(Db*& handle);

// The value stored under `key`, read whole, up to its first NUL code unit; empty when the key
// is missing, the handle is null, or the database fails.
std::u16string Lookup(Db* handle, const std::u16string& key);

// Closes and frees the handle; null afterwards. A null handle is left alone.
void Close(Db*& handle);

}  // namespace CategoryDictionary
