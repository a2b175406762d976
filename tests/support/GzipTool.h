// Test helpers: a temporary folder removed afterwards, and gzip streams made by the gzip tool.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchFolder.h"

namespace ornavel_test {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Compresses `data` with the gzip tool; `options` as on its command line ("-n": no name stored).
inline std::string GzipWithTool(const std::string& data, const std::string& options = "-n") {
    static int counter = 0;
    ScratchFolder folder;
    const std::filesystem::path plain = folder / ("data" + std::to_string(++counter));
    WriteFileBytes(plain, data);
    const std::string packed = plain.string() + ".gz";
    const std::string command =
        "gzip -c " + options + " '" + plain.string() + "' > '" + packed + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFileBytes(packed);
}

}  // namespace ornavel_test
