// Small text helpers for HTTP header names and values, which compare without regard to ASCII case.
#pragma once
#include <string>

namespace marketsim {

std::string LowerAscii(std::string text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool ContainsIgnoreCase(const std::string& text, const std::string& part);
// Without leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text);
// True when the comma-separated list `value` holds `token` (e.g. "close" in "keep-alive, close").
bool HasListToken(const std::string& value, const std::string& token);

}  // namespace marketsim
