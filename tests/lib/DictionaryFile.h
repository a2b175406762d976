// Category dictionary files for tests, made by the database's own load tool (db5.3_load) from
// records of UTF-16 text: keys and values are stored as UTF-16LE code units without a NUL.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace dictionary_test {

using Record = std::pair<std::u16string, std::u16string>;  // key, value

// The text's UTF-16LE bytes in the load tool's escaped text form: every byte as "\hh".
inline std::string EscapedUtf16(const std::u16string& text) {
    std::string line;
    char byte[4];
    for (char16_t unit : text) {
        std::snprintf(byte, sizeof byte, "\\%02x", unit & 0xFF);
        line += byte;
        std::snprintf(byte, sizeof byte, "\\%02x", unit >> 8);
        line += byte;
    }
    return line;
}

// Writes a B-tree database file at `path` holding the records. False when the tool failed.
inline bool BuildDictionaryFile(const std::string& path, const std::vector<Record>& records) {
    const std::string input = path + ".load.txt";
    {
        std::ofstream out(input, std::ios::binary);
        for (const auto& [key, value] : records) out << EscapedUtf16(key) << '\n' << EscapedUtf16(value) << '\n';
    }
    std::remove(path.c_str());
    const std::string command = "db5.3_load -T -t btree -f '" + input + "' '" + path + "' 2>/dev/null";
    const bool made = std::system(command.c_str()) == 0;
    std::remove(input.c_str());
    return made;
}

}  // namespace dictionary_test
