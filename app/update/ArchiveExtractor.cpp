#include "update/ArchiveExtractor.h"

#include <cstdio>
#include <vector>

#include "platform/archiver.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

bool HasDotDotComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool IsEscapingName(const std::string& name) {
    return name[0] == '/' || name[0] == '\\' || HasDotDotComponent(name);
}

// Runs the extractor with the name options first; maps its exit to the results callers see.
ExtractResult RunExtractor(const std::string& extractor, const std::vector<std::string>& nameOptions,
                           const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> words = nameOptions;
    words.insert(words.end(), arguments.begin(), arguments.end());
    const int exitCode = plat::archiver::Run(extractor, words, output);
    if (exitCode < 0) {
        std::fprintf(stderr, "archive extractor %s could not run\n", plat::text::AnsiToUtf8(extractor).c_str());
        return kExtractorNotStarted;
    }
    return exitCode == 0 ? kExtracted : kExtractFailed;
}

// Lists the archive. Names it does not mark with their encoding are read in the ANSI code page,
// as on the desktop templates are made on; when they cannot be (a zip packed where names are
// UTF-8), they are taken as they are. `nameOptions` receives the options that worked.
ExtractResult ListArchive(const std::string& extractor, const std::string& archive,
                          std::vector<std::string>& nameOptions, std::string& listing) {
    nameOptions = plat::archiver::NameEncodingOptions(extractor);
    const std::vector<std::string> arguments{"-t", "-f", archive};
    ExtractResult result = RunExtractor(extractor, nameOptions, arguments, &listing);
    if (result != kExtractFailed || nameOptions.empty()) return result;
    nameOptions.clear();
    return RunExtractor(extractor, nameOptions, arguments, &listing);
}

bool IsSafeLink(const std::string& path) {
    std::string target;
    return plat::fs::ReadLink(path, target) && !target.empty() && target[0] != '/' && !HasDotDotComponent(target);
}

}  // namespace

bool IsSafeListing(const std::string& listing) {
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        std::string name = listing.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty() && IsEscapingName(name)) return false;
        start = end + 1;
    }
    return true;
}

bool IsSafeTree(const std::string& folder) {
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(folder, entries)) return false;
    for (const plat::fs::Entry& entry : entries) {
        const std::string path = plat::fs::Join(folder, entry.name);
        switch (plat::fs::KindOf(path)) {
        case plat::fs::Kind::File: break;
        case plat::fs::Kind::Folder:
            if (!IsSafeTree(path)) return false;
            break;
        case plat::fs::Kind::Link:
            if (!IsSafeLink(path)) return false;
            break;
        default: return false;  // a device, a pipe, or a name the code page cannot hold
        }
    }
    return true;
}

ExtractResult ExtractArchive(const std::string& configFile, const std::string& archive, const std::string& folder) {
    const std::string extractor = plat::archiver::FindExtractor(configFile);
    if (extractor.empty()) return kNoExtractor;
    // Names are checked before anything is written: an extractor may strip a leading '/' and
    // unpack the rest, but such an archive is refused whole.
    std::vector<std::string> nameOptions;
    std::string listing;
    ExtractResult result = ListArchive(extractor, archive, nameOptions, listing);
    if (result != kExtracted) return result;
    if (!IsSafeListing(listing)) return kArchiveRefused;
    result = RunExtractor(extractor, nameOptions, {"-x", "--no-same-owner", "-f", archive, "-C", folder}, nullptr);
    if (result != kExtracted) return result;
    if (!IsSafeTree(folder)) return kArchiveRefused;
    std::vector<plat::fs::Entry> entries;
    return plat::fs::ListFolder(folder, entries) && !entries.empty() ? kExtracted : kExtractFailed;
}
