// The dry run's plan.
#include "backup/PublishPlan.h"

#include <algorithm>

#include "backup/ShopReader.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "publisher/TemplatePackage.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

namespace {

// Counts only files that IsPictureFile accepts; subfolders are never counted.
int CountPictures(const std::string& folder) {
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(folder, entries);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const plat::fs::Entry& entry) {
        return !entry.isFolder && IsPictureFile(entry.name);
    }));
}

// The categories the package's class/ folder makes, as the publish names them (a folder's own
// picture first, then its sub-category pictures; a folder without its own picture makes none),
// and the number of pictures it uploads for them.
int PlanPackageCategories(const std::string& templateFolder, std::vector<std::string>& names) {
    const std::string classFolder = plat::fs::Join(templateFolder, "class");
    std::vector<plat::fs::Entry> folders;
    plat::fs::ListFolder(classFolder, folders);
    // Sorting by name fixes the order of categoriesCreated, whatever order the listing returns.
    std::sort(folders.begin(), folders.end(),
              [](const plat::fs::Entry& a, const plat::fs::Entry& b) { return a.name < b.name; });
    int uploads = 0;
    for (const plat::fs::Entry& folder : folders) {
        if (!folder.isFolder) continue;
        std::vector<plat::fs::Entry> entries;
        plat::fs::ListFolder(plat::fs::Join(classFolder, folder.name), entries);
        bool hasMain = false;
        std::string main;
        std::vector<std::string> subs;
        // Entries inside a folder are not sorted. If several titles lack '-', the first one listed
        // becomes the main picture and the others are neither named nor counted.
        for (const plat::fs::Entry& entry : entries) {
            if (entry.isFolder || !IsPictureFile(entry.name)) continue;
            const std::string title = FileTitle(entry.name);
            // A '-' in the title marks a sub-category picture. For example, titles "A", "A-1" and
            // "A-2" give the names A, A-1, A-2 and 3 uploads.
            if (title.find('-') != std::string::npos) {
                subs.push_back(title);
            } else if (!hasMain) {
                hasMain = true;
                main = title;
            }
        }
        // A folder without a main picture adds no names, and its sub-category pictures add no
        // uploads.
        if (!hasMain) continue;
        names.push_back(main);
        names.insert(names.end(), subs.begin(), subs.end());
        uploads += 1 + static_cast<int>(subs.size());
    }
    return uploads;
}

// The digits after "moduleId=" in the area's edit address.
std::string ModuleIdOf(const std::string& editUri) { return RegexFirstGroup(editUri, "moduleId=(\\d+)"); }

// Adds to count instead of setting it, so the listings of several prefixes sum up in
// picturesDeleted.
bool CountShopPictures(CShopReader& reader, const std::string& prefix, int& count, std::string& error) {
    std::vector<CListedPicture> pictures;
    if (!reader.ListPictures(prefix, pictures, error)) return false;
    count += static_cast<int>(pictures.size());
    return true;
}

}  // namespace

bool PlanPublish(CUpLoad& upload, const std::string& templateFolder, const PublishAreas& areas, CPublishPlan& plan,
                 std::string& error) {
    CShopReader reader(upload);
    // The plan is reset first. After a false return it holds only what was found before the
    // failure.
    plan = CPublishPlan();
    if (!reader.LoadFacts(error)) return false;
    if (areas.shopSign) {
        plan.modulesReplaced.push_back(CPlannedModule{"shopSign", ModuleIdOf(upload.m_strHeadUri)});
        std::string signFile;
        // The shop sign adds one upload only when FindShopSignFile finds its file in the package.
        if (FindShopSignFile(templateFolder, signFile)) ++plan.picturesUploaded;
    }
    if (areas.mainPage) {
        plan.modulesReplaced.push_back(CPlannedModule{"main", ModuleIdOf(upload.m_strBodyUri)});
        plan.picturesUploaded += CountPictures(plat::fs::Join(templateFolder, "main"));
        if (!CountShopPictures(reader, CUpLoad::kMainPrefix, plan.picturesDeleted, error)) return false;
    }
    if (areas.leftArea) {
        plan.modulesReplaced.push_back(CPlannedModule{"left", ModuleIdOf(upload.m_strLeftUri)});
        plan.picturesUploaded += CountPictures(plat::fs::Join(templateFolder, "left"));
        if (!CountShopPictures(reader, CUpLoad::kLeftPrefix, plan.picturesDeleted, error)) return false;
    }
    if (areas.categories) {
        std::vector<CSavedCategory> tree;
        if (!reader.ReadCategoryTree(tree, error)) return false;
        // Each top category is followed by its subs, giving the two levels that the shop's
        // category tree holds.
        for (const CSavedCategory& category : tree) {
            plan.categoriesRemoved.push_back(category.name);
            for (const CSavedCategory& sub : category.subs) plan.categoriesRemoved.push_back(sub.name);
        }
        plan.picturesUploaded += PlanPackageCategories(templateFolder, plan.categoriesCreated);
        if (!CountShopPictures(reader, CUpLoad::kClassPrefix, plan.picturesDeleted, error)) return false;
    }
    return true;
}

// Category names are converted to UTF-8 for the JSON; areas and module ids are put in as they are.
nlohmann::json PublishPlanJson(const CPublishPlan& plan) {
    nlohmann::json modules = nlohmann::json::array();
    for (const CPlannedModule& module : plan.modulesReplaced)
        modules.push_back({{"area", module.area}, {"moduleId", module.moduleId}});
    nlohmann::json removed = nlohmann::json::array();
    for (const std::string& name : plan.categoriesRemoved) removed.push_back(plat::text::AnsiToUtf8(name));
    nlohmann::json created = nlohmann::json::array();
    for (const std::string& name : plan.categoriesCreated) created.push_back(plat::text::AnsiToUtf8(name));
    return {{"modules", modules},
            {"picturesDeleted", plan.picturesDeleted},
            {"picturesUploaded", plan.picturesUploaded},
            {"categoriesRemoved", removed},
            {"categoriesCreated", created}};
}

void LogPublishPlan(const CPublishPlan& plan, ILogSink& log) {
    for (const CPlannedModule& module : plan.modulesReplaced)
        log.AddLog("将替换模块 " + module.area + (module.moduleId.empty() ? " (新建)" : " " + module.moduleId));
    log.AddLog("将删除图片 " + std::to_string(plan.picturesDeleted) + " 张，上传图片 " +
               std::to_string(plan.picturesUploaded) + " 张");
    for (const std::string& name : plan.categoriesRemoved) log.AddLog("将删除分类 " + name);
    for (const std::string& name : plan.categoriesCreated) log.AddLog("将建立分类 " + name);
}
