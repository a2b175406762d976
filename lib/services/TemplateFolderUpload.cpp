// The folder upload behind interface slot 10.
#include "TemplateFolderUpload.h"

#include <utility>
#include <vector>

#include "DesignPage.h"
#include "DesignPageDocument.h"
#include "Endpoints.h"
#include "LayoutWriter.h"
#include "TaobaoUploader.h"
#include "TraceLog.h"
#include "platform/dialogs.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

// Each search restarts after the inserted text, so a replacement that contains `from` is not
// matched again; e.g. "a" to "aa" in "a" gives "aa" and stops. An empty `from` returns at once,
// since it would match at every position without end.
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::u16string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Splits only on '/'; a path without one is returned whole.
std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when any layout module of the body has both this id and this region; Run uses it to skip
// page modules that belong to the other region.
bool BodyHoldsModuleInRegion(const LayoutSection& body, const std::u16string& id,
                             const std::u16string& region) {
    for (const LayoutModule& module : body.modules)
        if (module.id == id && module.region == region) return true;
    return false;
}

// Custom modules of the region that are on the page and hold no content yet.
size_t CountEmptyCustomModules(const LayoutSection& body, const std::u16string& region,
                               const std::u16string& page, const std::vector<PageModule>& modules) {
    // The page is parsed once here and shared by every module lookup below.
    DesignPageDocument document(page);
    size_t empty = 0;
    for (const LayoutModule& layoutModule : body.modules) {
        if (layoutModule.region != region || layoutModule.prototypeId != kCustomPrototype) continue;
        for (const PageModule& module : modules) {
            if (module.id != layoutModule.id) continue;
            std::u16string content;
            // Only a module whose content reads successfully and is empty counts; the break stops
            // at the first page module with a matching id, so each layout module adds at most one.
            if (document.ReadModuleContent(module, content) == 1 && content.empty()) ++empty;
            break;
        }
    }
    return empty;
}

}  // namespace

TemplateFolderUpload::TemplateFolderUpload(std::u16string designUrl, std::u16string shopId,
                                           ITbUploadListener* listener)
    : m_designUrl(std::move(designUrl)), m_shopId(std::move(shopId)), m_listener(listener) {}

void TemplateFolderUpload::OnUploadUrl(int unused, const char16_t* address) {
    // A null address is stored as empty, which UploadTemplatePicture treats as a failed upload.
    m_pictureAddress = address ? address : u"";
    if (m_listener) m_listener->OnUploadUrl(unused, address);
}

void TemplateFolderUpload::OnUploadState(int state) {
    if (m_listener) m_listener->OnUploadState(state);
}

bool TemplateFolderUpload::IsTemplatePicture(const std::u16string& path) {
    // Matches the extension anywhere in the name, so "x.jpg.bak" counts; Run tests ".txt" first,
    // so "x.png.txt" becomes a code text.
    const std::u16string name = plat::text::LowerUnits(FileNameOf(path));
    for (const char16_t* extension : {u".jpg", u".bmp", u".gif", u".ico", u".png"})
        if (name.find(extension) != std::u16string::npos) return true;
    return false;
}

std::u16string TemplateFolderUpload::PictureUploadAddress() {
    return u"http://" + endpoints::PictureHost() +
           u"/json/addPictureByActiveX.htm?_input_charset=utf-8&isPublic=false&d=1";
}

int TemplateFolderUpload::Run(const std::u16string& folder, bool sub, bool replace) {
    const std::string ansiFolder = plat::text::Utf16ToAnsi(folder);
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(ansiFolder, entries)) {
        // Without the folder there is nothing to put on the page; leave the layout alone.
        TraceLog::Write(u"Template folder not found");
        return 0;
    }

    const std::u16string shopAddress = u"http://" + endpoints::ShopFrontHost(m_shopId);
    std::vector<std::u16string> codeTexts;
    std::vector<std::u16string> pictures;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder) continue;
        const std::string ansiPath = plat::fs::Join(ansiFolder, entry.name);
        const std::u16string path = plat::text::AnsiToUtf16(ansiPath);
        if (EndsWith(path, u".txt")) {
            std::string bytes;
            // One unreadable text file ends the run before any picture is uploaded or the layout
            // is touched.
            if (!plat::fs::ReadFile(ansiPath, bytes)) return 0;
            std::u16string code = plat::text::AnsiToUtf16(bytes);
            ReplaceAll(code, u"{店铺URL}", shopAddress);
            ReplaceAll(code, u"{店铺ID}", m_shopId);
            codeTexts.push_back(std::move(code));
        } else if (IsTemplatePicture(path)) {
            pictures.push_back(path);
        }
    }

    const std::u16string prefix = PicturePrefix(sub);
    // Every code text has each picture's file name replaced by its uploaded address; the first
    // failed upload stops the run, and pictures already uploaded stay on the host.
    for (const std::u16string& picture : pictures) {
        const std::u16string address = UploadTemplatePicture(picture, prefix);
        if (address.empty()) return 0;   // the user has seen why
        const std::u16string name = FileNameOf(picture);
        for (std::u16string& code : codeTexts) ReplaceAll(code, name, address);
    }

    const std::u16string region = RegionName(sub);
    PageLayout layout;
    const int layoutRead = ReadLayout(m_designUrl, layout);
    std::u16string page;
    FetchDesignPage(page);
    const size_t emptyModules =
        CountEmptyCustomModules(layout.body, region, page, ListPageModules(page));

    // The layout is changed and saved only when the first read returned 1.
    if (layoutRead == 1) {
        const size_t wanted = codeTexts.size();
        bool changed = false;
        if (replace) {
            RemoveCustomModules(layout.body, region);
            for (size_t i = 0; i < wanted; ++i) InsertModule(layout.body, kCustomPrototype, region, i);
            changed = true;
        } else if (wanted > emptyModules) {
            for (size_t i = 0; i < wanted - emptyModules; ++i)
                InsertModule(layout.body, kCustomPrototype, region, i);
            changed = true;
        }
        // An unconfirmed save shows below: the texts then find too few empty modules.
        if (changed) SaveLayout(layout.fields, layout.head, layout.body, layout.foot);
    }

    // Again: the modules added by the save have ids only now.
    PageLayout current;
    // The result is not checked: after a failed read the body is empty, no page module matches,
    // `next` stays 0 and Run returns 0.
    ReadLayout(m_designUrl, current);
    page.clear();
    FetchDesignPage(page);
    const std::vector<PageModule> modules = ListPageModules(page);
    const DesignPageDocument document(page);
    const std::u16string token = ReadTbToken(page);

    size_t next = 0;
    bool everySaved = true;
    // Page order decides which text goes where: text `next` goes into the next empty custom module
    // of the region.
    for (const PageModule& module : modules) {
        if (next == codeTexts.size()) break;
        if (module.prototypeId != kCustomPrototype) continue;
        if (!BodyHoldsModuleInRegion(current.body, module.id, region)) continue;
        std::u16string content;
        if (document.ReadModuleContent(module, content) != 1 || !content.empty()) continue;
        // A failed save still uses up its text, so later texts keep their order, but the run can
        // no longer return 1.
        if (SaveModuleContentWithToken(token, module, codeTexts[next]) != 1) {
            // The text is lost for this run; the caller must not hear that the area is done.
            TraceLog::Write(u"Save module content error");
            everySaved = false;
        }
        ++next;
    }
    // A folder with no code texts returns 0, as does one with more texts than empty modules found.
    return next > 0 && next == codeTexts.size() && everySaved ? 1 : 0;
}

std::u16string TemplateFolderUpload::UploadTemplatePicture(const std::u16string& path,
                                                           const std::u16string& namePrefix) {
    // Cleared so an address left over from an earlier upload is never taken as this one's.
    m_pictureAddress.clear();
    if (m_listener) {
        m_listener->OnUploadUrl(0, u"");
        m_listener->OnUploadState(1);
    }
    // With this object as listener, OnUploadUrl stores the address in m_pictureAddress and passes
    // it on to the outer listener.
    TaobaoUploader uploader(this);
    uploader.SetUploadAddress(PictureUploadAddress());
    uploader.SetField(u"photoName", namePrefix + FileNameOf(path));
    const int sent = uploader.SendPicture(path, uploader.UploadAddress());
    // Both a successful send and a delivered address are required; otherwise the user is shown the
    // path and the host's message, which is empty when the answer had no "<msg>".
    if (sent == 1 && !m_pictureAddress.empty()) return m_pictureAddress;

    std::u16string text = u"上传文件 " + path + u" 出错，错误原因-" + uploader.AnswerMessage() + u".";
    plat::dialogs::MessageBox(plat::text::Utf16ToAnsi(text), plat::text::Utf16ToAnsi(u"错误"),
                              plat::dialogs::Buttons::Ok, plat::dialogs::Icon::Error);
    return std::u16string();
}
