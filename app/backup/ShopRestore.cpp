// Putting a shop back as a backup holds it.
#include "backup/ShopRestore.h"

#include <set>

#include "backup/BackupFiles.h"
#include "backup/ShopReader.h"
#include "platform/form.h"
#include "platform/text.h"
#include "publisher/CustomModules.h"
#include "publisher/DesignPageFacts.h"
#include "publisher/Endpoints.h"
#include "publisher/ShopCategories.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

namespace {

// Carries one restore through its steps. Each step leaves state here for the later ones: the
// backup, the current and planned layouts, and the picture address map.
class CShopRestorer {
public:
    CShopRestorer(CUpLoad& upload, const std::string& folder, ILogSink& log) : m_upload(upload), m_folder(folder), m_log(log) {}

    bool Run(std::string& error) {
        // The steps short-circuit, so each runs only if every earlier one succeeded. Pictures must
        // come before modules and categories because those steps read m_newAddresses; categories
        // must come before items.
        return Prepare(error) && RestoreLayout(error) && RestorePictures(error) && RestoreModules(error) &&
               RestoreCategories(error) && RestoreItems(error) && Finish();
    }

private:
    bool Prepare(std::string& error);
    bool PlanLayout(std::string& error);
    bool RestoreLayout(std::string& error);
    bool RestorePictures(std::string& error);
    bool RestoreModules(std::string& error);
    bool SaveModuleCode(const std::string& editUri, const std::string& code);
    bool RestoreCategories(std::string& error);
    bool RestoreItems(std::string& error);
    bool AssignItems(const CSavedCategory& saved, const CSavedCategory& now, std::string& error);
    bool Finish();
    void Log(const std::string& line) { m_log.AddLog(line); }

    CUpLoad& m_upload;
    std::string m_folder;
    ILogSink& m_log;
    CShopSnapshot m_backup;
    CPageLayout m_currentLayout;
    CPageLayout m_layoutToSave;
    // Filled by RestorePictures; SaveModuleCode and PictureOf read it.
    std::map<std::string, std::string> m_newAddresses;  // old picture address -> new one
};

bool CShopRestorer::Prepare(std::string& error) {
    // The backup is read and checked before the login and shop checks, so a damaged backup fails
    // before any request is made.
    if (!ReadBackupFiles(m_folder, m_backup, error)) return false;
    CShopReader reader(m_upload);
    if (!m_upload.LoadDesignPage(true)) {
        error = "请先登录";
        return false;
    }
    // A backup of another shop is refused here, before any change is made.
    if (m_upload.m_strShopId != m_backup.shopId) {
        error = "备份属于店铺 " + m_backup.shopId + "，当前登录的是店铺 " + m_upload.m_strShopId + "，未做任何更改";
        return false;
    }
    std::vector<CPageModule> modules;
    // Only the current layout is kept from this read; the module list is discarded.
    if (!reader.ReadDesign(m_currentLayout, modules, error)) return false;
    return PlanLayout(error);
}

bool CShopRestorer::PlanLayout(std::string& error) {
    // The layout save keeps modules by id. A custom content module the publish replaced comes back
    // as a new one (id "0") that gets the backed-up code; any other module must still be there.
    std::set<std::string> present;
    // The keys combine section and module id, e.g. "bd:123", so equal ids in different sections
    // stay apart.
    for (const CLayoutSection& section : m_currentLayout.sections)
        for (const CLayoutModule& module : section.modules) present.insert(section.key + ":" + module.id);
    m_layoutToSave = m_backup.layout;
    // The backup's sections are saved with this session's form fields, which carry the current
    // token.
    m_layoutToSave.formFields = m_currentLayout.formFields;  // this session's form, with its token
    for (size_t s = 0; s < m_layoutToSave.sections.size(); ++s) {
        CLayoutSection& saved = m_layoutToSave.sections[s];
        const CLayoutSection& now = m_currentLayout.sections[s];
        // Sections are compared by position, and each must match on key, id and prototype id, or
        // the restore stops unchanged.
        if (saved.key != now.key || saved.id != now.id || saved.prototypeId != now.prototypeId) {
            error = "店铺页面已改变，无法按备份恢复，未做任何更改";
            return false;
        }
        for (CLayoutModule& module : saved.modules) {
            if (present.count(saved.key + ":" + module.id)) continue;
            if (module.prototypeId != "3") {
                error = "备份中的模块 " + module.id + " 已不在店铺页面上，未做任何更改";
                return false;
            }
            // A missing custom content module, prototype "3", is saved with id "0" so that the
            // layout save creates a new one. For example, backup body module 456 being absent
            // makes its entry "bd" → "0".
            module.id = "0";
        }
    }
    return true;
}

bool CShopRestorer::RestoreLayout(std::string& error) {
    Log("正在恢复页面布局");
    const std::string designHost = app_endpoints::DesignHost();
    const std::string referer = "http://" + designHost + "/design.htm";
    m_upload.Http().SetHeaders(referer.c_str(), "application/x-www-form-urlencoded", nullptr);
    std::string answer;
    // The return value of the request is not checked. Only the success text in the answer makes
    // the layout step succeed.
    m_upload.Http().Request("POST", ("http://" + designHost + "/jsonResult.htm").c_str(),
                            LayoutSaveBody(m_layoutToSave, m_upload.m_strToken).c_str(), answer, true);
    if (answer.find("操作成功") != std::string::npos) return true;
    error = "恢复页面布局失败";
    return false;
}

bool CShopRestorer::RestorePictures(std::string& error) {
    Log("正在恢复图片");
    // What the publish uploaded under these names goes; the backup's pictures come back.
    for (const std::string& prefix : PublishPicturePrefixes())
        if (!m_upload.DeletePictures(prefix)) {
            error = "删除图片失败: " + prefix;
            return false;
        }
    for (size_t i = 0; i < m_backup.pictures.size(); ++i) {
        const CSavedPicture& picture = m_backup.pictures[i];
        Log("正在上传 " + picture.name);
        std::string address;
        // Index i selects the picture's file in the backup folder, so m_backup.pictures must keep
        // the order in which the files were written.
        if (!m_upload.UploadPicture(BackupPictureFile(m_folder, i), picture.name, address) || address.empty()) {
            error = "上传图片失败: " + picture.name;
            return false;
        }
        // Old address → new one. For pictures found outside the listing, the old address is the
        // one the code or categories showed.
        m_newAddresses[picture.url] = address;
    }
    return true;
}

bool CShopRestorer::RestoreModules(std::string& error) {
    Log("正在恢复模块代码");
    // The body's custom modules stand where the backup had them (the layout is back), some of them
    // new: each region's n-th one takes the code of the backup's n-th one of that region.
    CShopReader reader(m_upload);
    CPageLayout layout;
    std::vector<CPageModule> modules;
    if (!reader.ReadDesign(layout, modules, error)) return false;
    // The pointers point into `modules`, which lives until this function returns.
    std::map<std::string, std::vector<const CPageModule*>> customByRegion;
    for (const CPageModule& module : modules)
        if (module.sectionKey == "bd" && module.prototypeId == "3") customByRegion[module.region].push_back(&module);
    std::map<std::string, size_t> used;
    for (const CModuleCode& saved : m_backup.modules) {
        const std::vector<const CPageModule*>& candidates = customByRegion[saved.region];
        // If the backup has main modules A,B and the page now has main modules X,Y, A's code goes
        // to X and B's to Y. A region with fewer modules on the page, or absent from it
        // (operator[] then gives an empty list), fails.
        const size_t place = used[saved.region]++;
        if (place >= candidates.size() || !SaveModuleCode(candidates[place]->editUri, saved.code)) {
            error = "恢复模块代码失败: " + saved.id;
            return false;
        }
    }
    return true;
}

bool CShopRestorer::SaveModuleCode(const std::string& editUri, const std::string& code) {
    const std::string designHost = app_endpoints::DesignHost();
    // Page and module ids are taken as the digits after "pageId=" and "moduleId=" in the edit
    // address.
    const std::string pageId = RegexFirstGroup(editUri, "pageId=(\\d+)");
    const std::string moduleId = RegexFirstGroup(editUri, "moduleId=(\\d+)");
    const std::string referer = "http://" + designHost + "/common/edit_module.htm?pageId=" + pageId +
                                "&moduleId=" + moduleId + "&p=3&inBody=true";
    m_upload.Http().SetHeaders(referer.c_str(), "application/x-www-form-urlencoded", nullptr);
    // The save form ends with the code; it goes with its line ends, which the publish's encoding
    // would turn into blanks.
    const std::string body = ModuleSaveBody(m_upload.m_strToken, pageId, moduleId, std::string()) +
                             plat::form::EncodeKeepingLineEnds(ReplaceAddresses(code, m_newAddresses));
    std::string answer;
    m_upload.Http().Request("POST", AddressOnHost(designHost, editUri).c_str(), body.c_str(), answer, true);
    // The editor answers a save with itself; anything else (an error, the upgrade offer) failed.
    return answer.find("自定义内容区编辑") != std::string::npos;
}

// A category keeps its old picture address when that address was not uploaded again.
CCategoryPicture PictureOf(const CSavedCategory& category, const std::map<std::string, std::string>& addresses) {
    const auto moved = addresses.find(category.pictureUrl);
    return CCategoryPicture{category.name, moved == addresses.end() ? category.pictureUrl : moved->second};
}

bool CShopRestorer::RestoreCategories(std::string&) {
    Log("正在恢复分类");
    // The current categories are removed before the new tree is sent. Only two levels are built,
    // categories and their direct subs.
    m_upload.DeleteAllCategories();
    std::vector<CCategoryUpload> tree;
    for (const CSavedCategory& category : m_backup.categories) {
        CCategoryUpload upload{PictureOf(category, m_newAddresses), {}};
        for (const CSavedCategory& sub : category.subs) upload.subs.push_back(PictureOf(sub, m_newAddresses));
        tree.push_back(std::move(upload));
    }
    const std::string categoryHost = app_endpoints::CategoryHost();
    const std::string editorPage = "http://" + categoryHost + "/shop_category.htm";
    m_upload.Http().SetHeaders(editorPage.c_str(), "application/x-www-form-urlencoded", "XMLHttpRequest");
    std::string answer;
    // The answer is not the proof: the tree is read back before the items go into it.
    m_upload.Http().Request("POST", ("http://" + categoryHost + kCategorySavePath).c_str(),
                            CategoryReplacementBody(CategoryJson(tree), m_upload.m_strToken).c_str(), answer, true);
    // This step returns true even if the save failed; RestoreItems catches a wrong tree when it
    // reads it back.
    return true;
}

bool CShopRestorer::AssignItems(const CSavedCategory& saved, const CSavedCategory& now, std::string& error) {
    // The re-read tree must match the backup by name and sub count at each level; subs are then
    // paired by position.
    if (saved.name != now.name || saved.subs.size() != now.subs.size()) {
        error = "恢复后的分类与备份不符: " + saved.name;
        return false;
    }
    if (!saved.itemIds.empty()) {
        std::vector<std::u16string> ids;
        for (const std::string& id : saved.itemIds) ids.push_back(plat::text::AnsiToUtf16(id));
        TessamoIf* library = m_upload.Library();
        // Item and category ids are widened from the ANSI code page to UTF-16 for the library. A
        // missing library, or any result other than 1, fails.
        if (!library || library->AddCategoryList(plat::text::AnsiToUtf16(now.id).c_str(), ids) != 1) {
            error = "恢复宝贝分类失败: " + saved.name;
            return false;
        }
    }
    for (size_t i = 0; i < saved.subs.size(); ++i)
        if (!AssignItems(saved.subs[i], now.subs[i], error)) return false;
    return true;
}

bool CShopRestorer::RestoreItems(std::string& error) {
    Log("正在恢复宝贝分类");
    // The new categories have new ids: they are matched to the backup's by their place in the tree.
    std::vector<CSavedCategory> now;
    CShopReader reader(m_upload);
    if (!reader.ReadCategoryTree(now, error)) return false;
    // The top-level counts must be equal before categories are paired by position.
    if (now.size() != m_backup.categories.size()) {
        error = "恢复后的分类与备份不符";
        return false;
    }
    for (size_t i = 0; i < now.size(); ++i)
        if (!AssignItems(m_backup.categories[i], now[i], error)) return false;
    return true;
}

bool CShopRestorer::Finish() {
    // The publish result is not checked, and Finish always succeeds.
    m_upload.PublishDesign();
    Log("恢复完成");
    return true;
}

}  // namespace

std::string ReplaceAddresses(const std::string& text, const std::map<std::string, std::string>& addresses) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const std::string* replacement = nullptr;
        size_t length = 0;
        for (const auto& [from, to] : addresses)
            if (!from.empty() && from.size() > length && text.compare(at, from.size(), from) == 0) {
                replacement = &to;
                length = from.size();
            }
        if (replacement) {
            out += *replacement;
            at += length;
        } else {
            // Where no key matches, one byte is copied and the scan moves on by one byte.
            out += text[at++];
        }
    }
    return out;
}

bool RestoreShop(CUpLoad& upload, const std::string& backupFolder, ILogSink& log, std::string& error) {
    CShopRestorer restorer(upload, backupFolder, log);
    // Cleared so that a success leaves no old message in `error`.
    error.clear();
    return restorer.Run(error);
}
