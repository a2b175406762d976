// A temporary folder for one test, removed with everything in it afterwards, and the files tests
// put into it: plain bytes, and pictures drawn by ImageMagick.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ornavel-test-XXXXXX";
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
    std::filesystem::path operator/(const std::string& name) const {
        return std::filesystem::path(m_path) / name;
    }

    // Creates `name` (and its parent folders) holding `bytes`; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(PathOf(name));
        return PathOf(name);
    }

    // Draws a picture with ImageMagick's convert (format from the name's extension); returns its
    // path, or "" when convert failed.
    std::string MakePicture(const std::string& name, const std::string& colour = "red",
                            const std::string& size = "6x4") const {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::string command =
            "convert -size " + size + " xc:" + colour + " '" + path + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};
