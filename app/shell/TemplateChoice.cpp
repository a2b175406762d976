/*
 * Picks the template folders the window lists and the picture that previews one, each working from
 * a folder listing in its own order. A folder counts as a template only when FindShopSignFile
 * finds its sign file.
 */
#include "shell/TemplateChoice.h"

#include "platform/fs.h"
#include "platform/text.h"
#include "publisher/TemplatePackage.h"

namespace {

bool HasPreviewExtension(const std::string& name) {
    // The last dot decides: "a.tar.JPG" gives "jpg" and is accepted, while "notes.txt" and a name
    // ending in a dot are not.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = plat::text::LowerAscii(name.substr(dot + 1));
    for (const char* accepted : {"gif", "jpg", "jpeg", "png", "bmp"})
        if (extension == accepted) return true;
    return false;
}

}  // namespace

TemplateListing ListTemplates(const std::string& templateDir) {
    TemplateListing listing;
    std::vector<plat::fs::Entry> entries;
    if (templateDir.empty() || !plat::fs::ListFolder(templateDir, entries)) return listing;
    for (const plat::fs::Entry& entry : entries) {
        if (!entry.isFolder) continue;
        const std::string path = plat::fs::Join(templateDir, entry.name);
        std::string signFile;
        if (!FindShopSignFile(path, signFile)) continue;
        listing.names.push_back(entry.name);
        // Only the first accepted folder fills firstPath; later ones only add their names.
        if (listing.firstPath.empty()) listing.firstPath = path;
    }
    return listing;
}

bool FindPreviewPicture(const std::string& templatePath, std::string& picture, bool& preferred) {
    const std::string named = plat::fs::Join(templatePath, "preview.jpg");
    if (plat::fs::IsFile(named)) {
        picture = named;
        preferred = true;
        return true;
    }
    std::vector<plat::fs::Entry> entries;
    // On false, picture and preferred are left as they were.
    if (!plat::fs::ListFolder(templatePath, entries)) return false;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder || !HasPreviewExtension(entry.name)) continue;
        picture = plat::fs::Join(templatePath, entry.name);
        preferred = false;
        return true;
    }
    return false;
}
