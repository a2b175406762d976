// INI files with private-profile semantics.
#pragma once
#include <string>

namespace plat::profile {

// Copies the value of key in section (or `def` when the file, section or key is missing) and
// returns its length; a value longer than capacity - 1 bytes is cut to capacity - 1.
// Section and key names compare case-insensitively.
size_t GetString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& def, std::string& value, size_t capacity = 260);
// The integer value of the key, or def when missing or not a number.
int GetInt(const std::string& file, const std::string& section, const std::string& key, int def);
// Writes key=value in section, creating the file and the section when missing. False when the
// file cannot be written.
bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value);

}  // namespace plat::profile
