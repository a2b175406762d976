// Category dictionary files for tests, made by the database's own load tool (db5.3_load) from
// records of UTF-16 text: keys and values are stored as UTF-16LE code units without a NUL. Records
// of any bytes make damaged values.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace dictionary_test {

using Record = std::pair<std::u16string, std::u16string>;  // key, value
using ByteRecord = std::pair<std::string, std::string>;  // key bytes, value bytes

// The text's UTF-16LE bytes.
inline std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Bytes in the load tool's escaped text form: every byte as "\hh".
inline std::string EscapedBytes(const std::string& bytes) {
    std::string line;
    char escaped[4];
    for (unsigned char byte : bytes) {
        std::snprintf(escaped, sizeof escaped, "\\%02x", byte);
        line += escaped;
    }
    return line;
}

// Writes a B-tree database file at `path` holding records of any bytes. False when the tool failed.
inline bool BuildDictionaryFileOfBytes(const std::string& path, const std::vector<ByteRecord>& records) {
    const std::string input = path + ".load.txt";
    {
        std::ofstream out(input, std::ios::binary);
        for (const auto& [key, value] : records) out << EscapedBytes(key) << '\n' << EscapedBytes(value) << '\n';
    }
    std::remove(path.c_str());
    const std::string command = "db5.3_load -T -t btree -f '" + input + "' '" + path + "' 2>/dev/null";
    const bool made = std::system(command.c_str()) == 0;
    std::remove(input.c_str());
    return made;
}

// Writes a B-tree database file at `path` holding the records. False when the tool failed.
inline bool BuildDictionaryFile(const std::string& path, const std::vector<Record>& records) {
    std::vector<ByteRecord> byteRecords;
    for (const auto& [key, value] : records) byteRecords.emplace_back(Utf16Bytes(key), Utf16Bytes(value));
    return BuildDictionaryFileOfBytes(path, byteRecords);
}

}  // namespace dictionary_test
