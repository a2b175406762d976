/*
 * Converts between the program's ANSI code page strings and wxString, passing through UTF-8 in
 * each direction.
 */
#include "shell/UiText.h"

#include "platform/text.h"

wxString UiText(const std::string& ansi) {
    return wxString::FromUTF8(plat::text::AnsiToUtf8(ansi));
}

bool AnsiText(const wxString& text, std::string& ansi) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return plat::text::Utf8ToAnsi(std::string(utf8.data(), utf8.length()), ansi);
}
