// The vendor's files (update manifest, template catalogue) are read by literal search, not as XML.
#pragma once
#include <string>

// The text between the first "<tag>" and the next "</tag>" after it, exactly as it stands (no
// entity decoding, no trimming); empty when either is missing. Case-sensitive.
std::string GetElementText(const std::string& text, const std::string& tag);
