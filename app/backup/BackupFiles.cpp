// Writing and reading a backup folder's manifest and files.
#include "backup/BackupFiles.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include "platform/fs.h"
#include "platform/text.h"

namespace {

using nlohmann::json;

// Manifest texts are UTF-8; the program's are GBK.
std::string ToUtf8(const std::string& ansi) { return plat::text::AnsiToUtf8(ansi); }
// get<std::string>() throws a json type error when the value is not a string; ReadBackupFiles
// catches that and reports the manifest as damaged.
std::string FromUtf8(const json& value) { return plat::text::Utf8ToAnsi(value.get<std::string>()); }

// The file of entry number index in the manifest's array, e.g. index 3 gives "modules/3.html".
// Writer and reader both derive the name from the position, so changing the order of an array
// pairs entries with the wrong files.
std::string ModuleFile(size_t index) { return "modules/" + std::to_string(index) + ".html"; }
std::string PictureFile(size_t index) { return "pictures/" + std::to_string(index) + ".bin"; }

// The zlib CRC-32 of the bytes, started from the value crc32 returns for a null buffer. Writing
// and checking both use this function, so their results agree.
unsigned long Crc(const std::string& bytes) {
    return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// The size and checksum that ReadFileChecked compares later; WriteBackupFiles merges each entry's
// own fields into this object.
json FileEntry(const std::string& bytes) { return json{{"size", bytes.size()}, {"crc32", Crc(bytes)}}; }

json TextList(const std::vector<std::string>& texts) {
    json list = json::array();
    for (const std::string& text : texts) list.push_back(ToUtf8(text));
    return list;
}

// Recurses into every level of subs, while reading back keeps only two levels (see
// ReadCategoryList).
json CategoryList(const std::vector<CSavedCategory>& categories) {
    json list = json::array();
    for (const CSavedCategory& category : categories)
        list.push_back(json{{"id", category.id},
                            {"name", ToUtf8(category.name)},
                            {"pictureUrl", ToUtf8(category.pictureUrl)},
                            {"items", TextList(category.itemIds)},
                            {"subs", CategoryList(category.subs)}});
    return list;
}

// Form fields become [name, value] arrays rather than object keys, so their order and any repeated
// names survive the round trip.
json LayoutObject(const CPageLayout& layout) {
    json fields = json::array();
    for (const auto& [name, value] : layout.formFields) fields.push_back(json::array({ToUtf8(name), ToUtf8(value)}));
    json sections = json::array();
    for (const CLayoutSection& section : layout.sections) {
        json modules = json::array();
        for (const CLayoutModule& module : section.modules)
            modules.push_back(json{{"id", module.id}, {"prototypeId", module.prototypeId}, {"region", module.region}});
        sections.push_back(json{{"key", section.key},
                                {"id", section.id},
                                {"prototypeId", section.prototypeId},
                                {"modules", modules}});
    }
    return json{{"form", fields}, {"sections", sections}};
}

// On failure the reason names the full path; files written before stay on disk.
bool WriteFileIn(const std::string& folder, const std::string& name, const std::string& bytes, std::string& error) {
    if (plat::fs::WriteFile(plat::fs::Join(folder, name), bytes)) return true;
    error = "无法写入备份文件 " + plat::fs::Join(folder, name);
    return false;
}

// Reading: every access checks the type it needs; json's own type errors are caught by the caller.
bool ReadFileChecked(const std::string& folder, const std::string& name, const json& entry, std::string& bytes) {
    // False for a missing file, then a size mismatch, then a checksum mismatch, checked in that
    // order. An entry without "size" or "crc32" throws instead, which the caller catches.
    return plat::fs::ReadFile(plat::fs::Join(folder, name), bytes) && entry.at("size").get<size_t>() == bytes.size() &&
           entry.at("crc32").get<unsigned long>() == Crc(bytes);
}

std::vector<std::string> ReadTextList(const json& list) {
    std::vector<std::string> texts;
    for (const json& text : list) texts.push_back(FromUtf8(text));
    return texts;
}

// depth 0 is the top level. At depth 1 the "subs" key is neither read nor required, so deeper
// levels in a manifest are dropped.
std::vector<CSavedCategory> ReadCategoryList(const json& list, int depth) {
    std::vector<CSavedCategory> categories;
    for (const json& entry : list) {
        CSavedCategory category{FromUtf8(entry.at("id")), FromUtf8(entry.at("name")),
                                FromUtf8(entry.at("pictureUrl")), ReadTextList(entry.at("items")), {}};
        // Sub-categories have no sub-categories of their own.
        if (depth == 0) category.subs = ReadCategoryList(entry.at("subs"), 1);
        categories.push_back(std::move(category));
    }
    return categories;
}

// Reverses LayoutObject: form pairs come back in their written order, and each section's modules
// keep their order.
CPageLayout ReadLayout(const json& object) {
    CPageLayout layout;
    for (const json& field : object.at("form"))
        layout.formFields.emplace_back(FromUtf8(field.at(0)), FromUtf8(field.at(1)));
    for (const json& entry : object.at("sections")) {
        CLayoutSection section{FromUtf8(entry.at("key")), FromUtf8(entry.at("id")), FromUtf8(entry.at("prototypeId")),
                               {}};
        for (const json& module : entry.at("modules"))
            section.modules.push_back(
                CLayoutModule{FromUtf8(module.at("id")), FromUtf8(module.at("prototypeId")), FromUtf8(module.at("region"))});
        layout.sections.push_back(std::move(section));
    }
    return layout;
}

// Fills snapshot field by field, so after a false return or a throw it is half filled;
// ReadBackupFiles passes a fresh object for that reason. The format number is checked before
// anything else is read, and "created" is never read.
bool ReadManifest(const json& manifest, const std::string& folder, CShopSnapshot& snapshot, std::string& error) {
    if (manifest.at("format").get<int>() != kManifestFormat) {
        error = "备份格式不受支持";
        return false;
    }
    snapshot.shopId = FromUtf8(manifest.at("shopId"));
    snapshot.layout = ReadLayout(manifest.at("layout"));
    snapshot.categories = ReadCategoryList(manifest.at("categories"), 0);
    snapshot.uncategorisedItemIds = ReadTextList(manifest.at("uncategorisedItems"));
    const json& modules = manifest.at("modules");
    // Entry i pairs with modules/i.html, as the writer numbered it. The first file that fails its
    // check ends the read, and the reason names that file.
    for (size_t i = 0; i < modules.size(); ++i) {
        const json& entry = modules.at(i);
        CModuleCode module{FromUtf8(entry.at("id")), FromUtf8(entry.at("region")), FromUtf8(entry.at("editUri")), {}};
        if (!ReadFileChecked(folder, ModuleFile(i), entry, module.code)) {
            error = "备份已损坏: " + ModuleFile(i);
            return false;
        }
        snapshot.modules.push_back(std::move(module));
    }
    const json& pictures = manifest.at("pictures");
    for (size_t i = 0; i < pictures.size(); ++i) {
        const json& entry = pictures.at(i);
        CSavedPicture picture{FromUtf8(entry.at("id")), FromUtf8(entry.at("name")), FromUtf8(entry.at("url")),
                              FromUtf8(entry.at("prefix")), {}};
        if (!ReadFileChecked(folder, PictureFile(i), entry, picture.bytes)) {
            error = "备份已损坏: " + PictureFile(i);
            return false;
        }
        snapshot.pictures.push_back(std::move(picture));
    }
    return true;
}

// Empty text is not digits, so an empty shop id fails.
bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Uses the writer's naming, so index must be the picture's place in the manifest's "pictures"
// array.
std::string BackupPictureFile(const std::string& folder, size_t index) {
    return plat::fs::Join(folder, PictureFile(index));
}

bool WriteBackupFiles(const CShopSnapshot& snapshot, const std::string& created, const std::string& folder,
                      std::string& error) {
    json modules = json::array();
    json pictures = json::array();
    // The subfolders are made first because every module and picture file lands inside one of
    // them.
    if (!plat::fs::CreateFolder(plat::fs::Join(folder, "modules")) ||
        !plat::fs::CreateFolder(plat::fs::Join(folder, "pictures"))) {
        error = "无法创建备份文件夹 " + folder;
        return false;
    }
    for (size_t i = 0; i < snapshot.modules.size(); ++i) {
        const CModuleCode& module = snapshot.modules[i];
        // Each file is written before its entry is built, and the manifest comes last. A folder
        // holding manifest.json therefore had all its files written, and ListBackups counts only
        // such folders.
        if (!WriteFileIn(folder, ModuleFile(i), module.code, error)) return false;
        json entry = FileEntry(module.code);
        entry.update(json{{"id", module.id}, {"region", ToUtf8(module.region)}, {"editUri", ToUtf8(module.editUri)}});
        modules.push_back(entry);
    }
    for (size_t i = 0; i < snapshot.pictures.size(); ++i) {
        const CSavedPicture& picture = snapshot.pictures[i];
        if (!WriteFileIn(folder, PictureFile(i), picture.bytes, error)) return false;
        json entry = FileEntry(picture.bytes);
        entry.update(json{{"id", picture.id},
                          {"name", ToUtf8(picture.name)},
                          {"url", ToUtf8(picture.url)},
                          {"prefix", ToUtf8(picture.prefix)}});
        pictures.push_back(entry);
    }
    const json manifest{{"format", kManifestFormat},
                        {"shopId", snapshot.shopId},
                        {"created", created},
                        {"layout", LayoutObject(snapshot.layout)},
                        {"modules", modules},
                        {"categories", CategoryList(snapshot.categories)},
                        {"uncategorisedItems", TextList(snapshot.uncategorisedItemIds)},
                        {"pictures", pictures}};
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    return WriteFileIn(folder, kManifestName, manifest.dump(1, ' ', false, json::error_handler_t::replace) + "\n",
                       error);
}

bool ReadBackupFiles(const std::string& folder, CShopSnapshot& snapshot, std::string& error) {
    std::string text;
    if (!plat::fs::ReadFile(plat::fs::Join(folder, kManifestName), text)) {
        error = "不是备份文件夹(没有 manifest.json): " + folder;
        return false;
    }
    // With exceptions off, bad syntax yields a discarded value instead of a throw.
    const json manifest = json::parse(text, nullptr, false);
    // Reads into a local object, so the caller's snapshot changes only after every check has
    // passed.
    CShopSnapshot read;
    try {
        if (manifest.is_discarded() || !manifest.is_object() || !ReadManifest(manifest, folder, read, error)) {
            // Keeps a reason that ReadManifest set; only a parse failure, a non-object or an unset
            // reason gets the generic one.
            if (error.empty()) error = "备份已损坏: manifest.json";
            return false;
        }
    } catch (const json::exception&) {
        error = "备份已损坏: manifest.json";
        return false;
    }
    // ReadDesignLayout accepts only layouts of exactly three sections. A manifest whose shop id is
    // not all digits, or whose layout has another section count, is reported as damaged.
    if (!IsDigits(read.shopId) || read.layout.sections.size() != 3) {
        error = "备份已损坏: manifest.json";
        return false;
    }
    snapshot = std::move(read);
    return true;
}
