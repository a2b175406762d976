// Template archives made by the real tools, as the vendor makes them: bsdtar (tar.gz, zip), the
// zip tool, and archives that a careless or hostile packer makes (absolute names, "..", links).
#pragma once
#include <cstdlib>
#include <string>

namespace ornavel_test {

// Runs a shell command line of the test's own (never the program's way of running tools); true
// when it exited with 0. Its output is dropped.
inline bool RunTool(const std::string& commandLine) {
    return std::system((commandLine + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

enum class ArchiveFormat { TarGz, BsdtarZip, ZipTool };

// Packs the entries `names` (quoted, separated by spaces, relative to `folder`) into `archive`,
// whose name ends in ArchiveExtension(format).
inline bool PackArchive(ArchiveFormat format, const std::string& folder, const std::string& names,
                        const std::string& archive) {
    switch (format) {
    case ArchiveFormat::TarGz: return RunTool("bsdtar -czf " + Quoted(archive) + " -C " + Quoted(folder) + " " + names);
    case ArchiveFormat::BsdtarZip:
        return RunTool("bsdtar --format zip -cf " + Quoted(archive) + " -C " + Quoted(folder) + " " + names);
    case ArchiveFormat::ZipTool:
        return RunTool("cd " + Quoted(folder) + " && zip -qry " + Quoted(archive) + " " + names);
    }
    return false;
}

// The zip tool adds ".zip" to an archive name without it.
inline const char* ArchiveExtension(ArchiveFormat format) {
    return format == ArchiveFormat::TarGz ? ".tar.gz" : ".zip";
}

}  // namespace ornavel_test
