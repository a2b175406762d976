// What the fuzz targets share: splitting one input into parts, and a scratch file for the readers
// that take a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <unistd.h>

namespace fuzz {

// Stops the run with a message when a property of the parsed result does not hold; libFuzzer
// (and the replay driver) report the abort with the input that caused it.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

// The bytes before the first NUL and the bytes after it (all of the input and nothing when
// there is no NUL), so that one input can carry, say, a pattern and a subject.
inline std::pair<std::string, std::string> SplitAtNul(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    if (nul == std::string::npos) return {all, std::string()};
    return {all.substr(0, nul), all.substr(nul + 1)};
}

// A file in a folder of its own (under TMPDIR when set), rewritten for every input and removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        // A memory file system when there is one: the readers replace files by rename, and a
        // target writes a file per input.
        const char* base = std::getenv("TMPDIR");
        for (const char* parent : {base && *base ? base : "/dev/shm", "/tmp"}) {
            std::string folder = std::string(parent) + "/ornavel-fuzz-XXXXXX";
            if (::mkdtemp(&folder[0])) {
                m_folder = folder;
                break;
            }
        }
        if (m_folder.empty()) std::abort();
        m_path = m_folder + "/" + name;
    }
    ~ScratchFile() {
        std::remove(m_path.c_str());
        std::remove((m_path + ".tmp").c_str());
        ::rmdir(m_folder.c_str());
    }
    const std::string& Write(const uint8_t* data, size_t size) {
        FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file) std::abort();
        if (size && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
        return m_path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

}  // namespace fuzz
