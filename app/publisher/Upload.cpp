// The publish workflow: which box enables which step, the order of the steps, the library calls
// and the end notice.
#include "publisher/Upload.h"

#include <cstdlib>
#include <ctime>

#include "platform/dialogs.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "publisher/Endpoints.h"
#include "publisher/TemplatePackage.h"

namespace {

// The library's edition numbers (GetShopVersion); any other value is neither.
constexpr int kStandardEdition = 1;
constexpr int kSupportEdition = 0;
constexpr int kEditionNotAsked = 4;

std::u16string Wide(const std::string& ansi) { return plat::text::AnsiToUtf16(ansi); }

}  // namespace

CUpLoad::CUpLoad(TessamoIf* library, ILogSink* log, plat::messages::Handle mainWindow)
    : m_http(kUserAgent), m_pLibrary(library), m_pLog(log), m_mainWindow(mainWindow) {}

CUpLoad::~CUpLoad() = default;

void CUpLoad::Log(const std::string& line) {
    if (m_pLog) m_pLog->AddLog(line);
}

int CUpLoad::UploadTemplate(const std::string& templateFolder, bool mainPage, bool categories, bool shopSign,
                            bool leftArea) {
    m_bPublishConfirmed = false;
    if (mainPage || categories || shopSign || leftArea) {
        if (!LoadDesignPage(false)) {
            Log("请先登录");
            return 0;
        }

        int version = kEditionNotAsked;
        if (!m_strLayoutUrl.empty() && m_pLibrary) {
            m_pLibrary->SetDesignUrl(Wide(m_strLayoutUrl).c_str());
            m_pLibrary->GetShopVersion(&version);  // the edition comes back in the argument
            if (version == kSupportEdition) {
                bool added = false;
                if (leftArea) added = m_pLibrary->AddCustomModule(true) || added;
                if (mainPage) added = m_pLibrary->AddCustomModule(false) || added;
                if (categories) added = m_pLibrary->AddProtoSixModule(true) || added;
                // Read again so that the new modules' edit addresses are known.
                LoadDesignPage(added);
            }
        }

        if (shopSign) {
            std::string signFile = PackageFilePath(plat::fs::Join(templateFolder, "head"), "head.gif");
            if (!plat::fs::IsFile(signFile) && !FindShopSignFile(templateFolder, signFile)) {
                plat::dialogs::MessageBox("没有发现店招文件", "错误");
                return 0;
            }
            Log("正在上传 " + signFile);
            if (!SaveShopSign(signFile)) {
                Log("找不到 head.gif");
                return 0;
            }
        }

        if (mainPage) {
            Log("正在删除所有主页面图片");
            DeletePictures(kMainPrefix);
            if (version == kStandardEdition) {
                m_pLibrary->UploadTemplateFolder(Wide(plat::fs::Join(templateFolder, "main")).c_str(), false, false);
            } else if (!UploadMainPage(templateFolder)) {
                return 0;
            }
            SetThemeColour(templateFolder);
        }

        if (leftArea) {
            if (version == kStandardEdition) {
                // The library names the left pictures by the same prefix; without this they would
                // pile up in the picture space with every publish.
                DeletePictures(kLeftPrefix);
                m_pLibrary->UploadTemplateFolder(Wide(plat::fs::Join(templateFolder, "left")).c_str(), true, true);
            } else if (!m_strLeftUri.empty()) {
                UploadLeftArea(templateFolder);
            }
            Log("完成左侧自定义区。");
        }

        if (categories) {
            if (!LoadDesignPage(false)) {
                Log("请先登录");
                return 0;
            }
            Log("正在删除所有分类图片");
            DeletePictures(kClassPrefix);
            Log("正在删除所有分类");
            DeleteAllCategories();
            UploadCategories(templateFolder);
        }
    }

    m_bPublishConfirmed = PublishDesign();
    // The workflow still ran to its end; the seller must know the shop may show the old design.
    if (!m_bPublishConfirmed) Log(kPublishNotConfirmed);
    OpenShopFront();
    return 1;
}

void CUpLoad::OpenShopFront() {
    // A number from the clock defeats caches between the marketplace and the user's browser.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Kept to the 0..32767 that the marketplace has always seen, whatever this C library's range.
    const int number = std::rand() % 32768;
    auto* address =
        new std::string("http://" + app_endpoints::ShopFrontHost(m_strShopId) + "?t=" + std::to_string(number));
    // The window frees the text it receives; a message that cannot be posted is freed here.
    if (!plat::messages::Post(m_mainWindow, WM_OPEN_SHOP_PAGE, reinterpret_cast<uintptr_t>(address), 0))
        delete address;
}
