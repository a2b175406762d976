// Text helpers of the publisher.
#pragma once
#include <string>

std::string UrlEncode(const std::string& text);
std::string UrlDecode(const std::string& text);
// Group 1 of the first case-insensitive Perl-syntax match, or "" when nothing matches.
std::string RegexFirstGroup(const std::string& text, const std::string& pattern);
