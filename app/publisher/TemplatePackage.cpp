/*
 * Reads a template package from disk. It recognises picture files, finds a file by name regardless
 * of ASCII case, picks the shop sign and the code file from their subfolders, reads code text with
 * uniform line ends, and edits names and texts. Each function works on paths through plat::fs and
 * keeps no state between calls.
 */
#include "publisher/TemplatePackage.h"

#include <vector>

#include "platform/fs.h"
#include "platform/text.h"

// An extension counts anywhere in the lower-cased name, not only at its end, so "a.png.txt" also
// passes.
bool IsPictureFile(const std::string& name) {
    const std::string lower = plat::text::LowerAscii(name);
    for (const char* extension : {".jpg", ".bmp", ".gif", ".ico", ".png"})
        if (lower.find(extension) != std::string::npos) return true;
    return false;
}

// The exact name is tried first, then the first entry whose lower-cased name equals the
// lower-cased request. When neither exists, or the folder cannot be listed, the exact path is
// returned even though no file is there.
std::string PackageFilePath(const std::string& folder, const std::string& name) {
    const std::string exact = plat::fs::Join(folder, name);
    if (plat::fs::Exists(exact)) return exact;
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(folder, entries)) return exact;
    const std::string wanted = plat::text::LowerAscii(name);
    for (const plat::fs::Entry& entry : entries)
        if (!entry.isFolder && plat::text::LowerAscii(entry.name) == wanted) return plat::fs::Join(folder, entry.name);
    return exact;
}

// The result is the first non-folder entry of head/ in listing order, whatever its type.
bool FindShopSignFile(const std::string& packageFolder, std::string& path) {
    const std::string head = plat::fs::Join(packageFolder, "head");
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(head, entries)) return false;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder) continue;
        path = plat::fs::Join(head, entry.name);
        return true;
    }
    return false;
}

bool FindCodeFile(const std::string& packageFolder, const std::string& subFolder, std::string& path) {
    const std::string folder = plat::fs::Join(packageFolder, subFolder);
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(folder, entries)) return false;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder) continue;
        const std::string candidate = plat::fs::Join(folder, entry.name);
        // ".txt" is compared case-sensitively at the end of the path, so "A.TXT" is skipped.
        if (candidate.size() >= 4 && candidate.compare(candidate.size() - 4, 4, ".txt") == 0) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// Every line gets lineEnd, including a last line with no newline, and one CR before each LF is
// dropped. Example: "a\r\nb" with "\r\n" gives "a\r\nb\r\n". An empty file gives empty code and
// true.
bool ReadCodeFile(const std::string& path, const std::string& lineEnd, std::string& code) {
    std::string bytes;
    if (!plat::fs::ReadFile(path, bytes)) return false;
    code.clear();
    // The sixteenth extra is room for line ends longer than the ones they replace.
    code.reserve(bytes.size() + bytes.size() / 16);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r') --end;
        code.append(bytes, start, end - start);
        code += lineEnd;
        start = next;
    }
    return true;
}

bool ReadFirstLine(const std::string& path, std::string& line) {
    std::string bytes;
    if (!plat::fs::ReadFile(path, bytes)) return false;
    size_t end = bytes.find('\n');
    if (end == std::string::npos) end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\r') --end;
    line = bytes.substr(0, end);
    return true;
}

std::string FileTitle(const std::string& fileName) {
    // Only the last extension goes: "a.b.jpg" gives "a.b", and a name without a dot is returned
    // whole.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// An empty "from" changes nothing. Inserted text is never searched again, so a "to" that contains
// "from" cannot loop.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    std::string out;
    size_t start = 0;
    size_t at;
    while ((at = text.find(from, start)) != std::string::npos) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    if (start == 0) return;  // nothing found: leave the text as it is
    out.append(text, start, std::string::npos);
    text.swap(out);
}
