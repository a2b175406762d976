// The main page procedure, the left area procedure and the left module save.
#include "publisher/CustomModules.h"

#include <vector>

#include "platform/fs.h"
#include "publisher/DesignPageFacts.h"
#include "publisher/Endpoints.h"
#include "publisher/TemplatePackage.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

// The code and token are URL-encoded; the page and module ids go in as given. The prototype id and
// empty title and summary are fixed.
std::string ModuleSaveBody(const std::string& token, const std::string& pageId, const std::string& moduleId,
                           const std::string& code) {
    return "_tb_token_=" + UrlEncode(token) +
           "&action=shop/module_action&event_submit_do_save_parameters=true&pageId=" + pageId +
           "&moduleId=" + moduleId + "&prototypeId=3&title=&summary=" + UrlEncode(code);
}

// Returns empty unless the answer holds the upgrade marker text and a quoted address after
// "updateUrl". Only the text between the first pair of single quotes after that name is taken.
std::string UpgradeAddressInAnswer(const std::string& answer, const std::string& designHost) {
    if (answer.find("升级到旺铺") == std::string::npos) return std::string();
    const size_t name = answer.find("updateUrl");
    if (name == std::string::npos) return std::string();
    const size_t open = answer.find('\'', name);
    if (open == std::string::npos) return std::string();
    const size_t close = answer.find('\'', open + 1);
    if (close == std::string::npos) return std::string();
    // An empty address sends the shop to the design host's root, like any other relative one.
    const std::string address = answer.substr(open + 1, close - open - 1);
    if (address.compare(0, 7, "http://") == 0) return address;
    return AddressOnHost(designHost, address);
}

// The referer names the same page and module ids as the body, with p=3 and inBody=true.
bool CUpLoad::PostModuleSave(const std::string& editUri, const std::string& pageId, const std::string& moduleId,
                             const std::string& body, std::string& answer) {
    const std::string designHost = app_endpoints::DesignHost();
    // Both areas' editors are opened from the body form of the editor page.
    const std::string referer = "http://" + designHost + "/common/edit_module.htm?pageId=" + pageId +
                                "&moduleId=" + moduleId + "&p=3&inBody=true";
    m_http.SetHeaders(referer.c_str(), "application/x-www-form-urlencoded", nullptr);
    return m_http.Request("POST", AddressOnHost(designHost, editUri).c_str(), body.c_str(), answer, true);
}

bool CUpLoad::UploadMainPage(const std::string& templateFolder) {
    const std::string mainFolder = plat::fs::Join(templateFolder, "main");
    std::string code;
    // If main/code.txt cannot be read, another code file found for "main" is tried. Only when both
    // fail is the main page given up.
    if (!ReadCodeFile(PackageFilePath(mainFolder, "code.txt"), "\r\n", code)) {
        std::string otherFile;
        if (!FindCodeFile(templateFolder, "main", otherFile) || !ReadCodeFile(otherFile, "\r\n", code)) {
            Log("main目录下找不到html代码文件");
            return false;
        }
    }
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(mainFolder, entries)) {
        Log("找不到main目录");
        return false;
    }
    // Each picture's references change right after its upload, in listing order.
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder || !IsPictureFile(entry.name)) continue;
        Log("正在上传 " + entry.name);
        std::string address;
        // Each picture's file name in the code is replaced by whatever address UploadPicture left,
        // one picture after another in listing order.
        UploadPicture(plat::fs::Join(mainFolder, entry.name), kMainPrefix + entry.name, address);
        ReplaceAll(code, entry.name, address);
    }
    // The shop placeholders are replaced after the pictures, with the shop front address and the
    // shop id.
    ReplaceAll(code, "{店铺URL}", "http://" + app_endpoints::ShopFrontHost(m_strShopId));
    ReplaceAll(code, "{店铺ID}", m_strShopId);

    // Both ids come from the body editor address; missing either one ends the procedure with
    // false.
    const std::string pageId = RegexFirstGroup(m_strBodyUri, "pageId=(\\d+)");
    const std::string moduleId = RegexFirstGroup(m_strBodyUri, "moduleId=(\\d+)");
    if (pageId.empty() || moduleId.empty()) {
        Log("修改主页面出错。");
        return false;
    }
    const std::string body = ModuleSaveBody(m_strToken, pageId, moduleId, code);
    Log("正在修改主页面");
    std::string answer;
    // A failed save request still returns true. False comes only from missing code, a missing
    // folder or missing ids.
    if (!PostModuleSave(m_strBodyUri, pageId, moduleId, body, answer)) return true;

    // A shop of the old edition must upgrade before custom content is kept: follow the offer once.
    const std::string upgrade = UpgradeAddressInAnswer(answer, app_endpoints::DesignHost());
    if (!upgrade.empty()) {
        std::string ignored;
        // The upgrade page is fetched once and the same body is saved again. Neither result is
        // checked.
        m_http.Request("GET", upgrade.c_str(), nullptr, ignored, true);
        ignored.clear();
        PostModuleSave(m_strBodyUri, pageId, moduleId, body, ignored);
    }
    return true;
}

void CUpLoad::UploadLeftArea(const std::string& templateFolder) {
    const std::string leftFolder = plat::fs::Join(templateFolder, "left");
    std::string code;
    // Without a readable left code file the left area is skipped silently and its pictures are
    // kept.
    if (!ReadCodeFile(PackageFilePath(leftFolder, "code.txt"), "", code)) {
        std::string otherFile;
        if (!FindCodeFile(templateFolder, "left", otherFile) || !ReadCodeFile(otherFile, "", code)) return;
    }
    // The old left pictures are deleted before the new ones are uploaded under the same prefix.
    DeletePictures(kLeftPrefix);
    Log("正在更新左侧自定义区...");
    PicturePairs pairs;
    UploadFolderPictures(leftFolder, kLeftPrefix, pairs);
    for (const auto& [fileName, address] : pairs) ReplaceAll(code, fileName, address);
    SaveLeftModule(code);
}

bool CUpLoad::SaveLeftModule(const std::string& code) {
    // The ids come from the left editor address. True means only that both were found; the save
    // result is not checked.
    const std::string pageId = RegexFirstGroup(m_strLeftUri, "pageId=(\\d+)");
    const std::string moduleId = RegexFirstGroup(m_strLeftUri, "moduleId=(\\d+)");
    if (pageId.empty() || moduleId.empty()) {
        Log("修改主页面出错。");
        return false;
    }
    std::string answer;
    PostModuleSave(m_strLeftUri, pageId, moduleId, ModuleSaveBody(m_strToken, pageId, moduleId, code), answer);
    return true;
}
