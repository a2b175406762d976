// Rewrites a Perl-syntax expression so that the double-byte characters (GBK) written in it match
// exactly, even when the expression is compiled case-insensitively.
#pragma once
#include <string>

// Each double-byte character outside a class becomes one case-sensitive unit (a quantifier after
// it repeats the whole character); a class that lists double-byte characters becomes an
// alternation of whole characters. Everything else is copied unchanged. Returns false for a
// class that it cannot rewrite (a range with a double-byte end, an unterminated class).
bool ProtectDoubleByteCharacters(const std::string& pattern, std::string& rewritten);
