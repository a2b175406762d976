// The one conversion between the program's texts (ANSI code page, GBK) and the window's (Unicode).
#pragma once
#include <wx/string.h>

#include <string>

wxString UiText(const std::string& ansi);
// False when the text holds characters the ANSI code page cannot write; `ansi` then holds the
// text with '?' for each of them.
bool AnsiText(const wxString& text, std::string& ansi);
