// The publisher: one complete publish of a template package to the logged-in seller's shop, and
// the steps it is made of (design page facts, picture space, shop sign, custom modules, shop
// categories, theme and publish). Texts are in the ANSI code page (GBK); paths use '/'.
//
// Runs on one worker thread at a time. It reports progress through the log sink, shows one
// message box (no shop sign file), and at the end posts WM_OPEN_SHOP_PAGE to the main window with
// wParam = a `std::string*` holding the shop front address, which the receiver deletes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "http/HttpClient.h"
#include "platform/messages.h"
#include "publisher/LogSink.h"
#include "tessamo.h"

class CUpLoad {
public:
    // (file name as listed, picture address) for each picture of a folder, in upload order.
    using PicturePairs = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";
    // Picture name prefixes by area: the name on upload, the query on deletion.
    static constexpr const char* kMainPrefix = "ornamain";
    static constexpr const char* kLeftPrefix = "ornaleft";
    static constexpr const char* kClassPrefix = "ornaclass";
    // Listing and deleting rounds of DeletePictures before it gives up on a picture space that
    // keeps listing what it reports as deleted.
    static constexpr int kMaxDeleteRounds = 100;

    // The library, the log and the window can be given later (the publisher exists before them).
    explicit CUpLoad(TessamoIf* library = nullptr, ILogSink* log = nullptr,
                     plat::messages::Handle mainWindow = nullptr);
    virtual ~CUpLoad();
    CUpLoad(const CUpLoad&) = delete;
    CUpLoad& operator=(const CUpLoad&) = delete;

    void SetLibrary(TessamoIf* library) { m_pLibrary = library; }
    void SetLogSink(ILogSink* log) { m_pLog = log; }
    void SetMainWindow(plat::messages::Handle window) { m_mainWindow = window; }
    CHttpClient& Http() { return m_http; }

    // Logged before the end of a publish whose publish request the marketplace did not confirm.
    static constexpr const char* kPublishNotConfirmed = "市场没有确认发布请求，店铺可能仍显示原来的装修";

    // One publish of the package in `templateFolder` (no trailing separator) with the areas whose
    // boxes are ticked. 1 when the workflow ran to its end, 0 when a step stopped it.
    int UploadTemplate(const std::string& templateFolder, bool mainPage, bool categories, bool shopSign,
                       bool leftArea);

    // Design page facts: reads the design page (once, unless forced) into the fields below and
    // hands the token to the library. False when the page has no token (not logged in).
    bool LoadDesignPage(bool force);

    // Picture space. UploadPicture: true when the answer carried an address (stored in `address`;
    // left as it was otherwise). UploadFolderPictures: the number of pairs (a failed upload gives
    // its pair the empty address). DeletePictures: true when no picture matching the query is
    // left, false when a deletion was not confirmed or the rounds ran out.
    bool UploadPicture(const std::string& filePath, const std::string& pictureName, std::string& address);
    int UploadFolderPictures(const std::string& folder, const std::string& prefix, PicturePairs& pairs);
    bool DeletePictures(const std::string& query);

    // The shop sign banner from a picture file: the result of the upload request.
    bool SaveShopSign(const std::string& pictureFile);

    // The main page's custom module from package/main; false when the workflow must stop.
    bool UploadMainPage(const std::string& templateFolder);
    // The left custom area's module from package/left (ends quietly without a code file).
    void UploadLeftArea(const std::string& templateFolder);
    // Saves code into the left custom area's module; false when its edit address lacks its numbers.
    bool SaveLeftModule(const std::string& code);

    // Shop categories: deletes all of them in one save; replaces them with package/class and has
    // the library sort the items into them.
    void DeleteAllCategories();
    void UploadCategories(const std::string& templateFolder);

    // Theme colour from package/colorid.txt (nothing when the file is missing); publish of the
    // edited design, true when the marketplace confirmed it.
    void SetThemeColour(const std::string& templateFolder);
    bool PublishDesign();

    // Whether the marketplace confirmed the publish request of the last UploadTemplate (false when
    // the run stopped before it).
    bool LastPublishConfirmed() const { return m_bPublishConfirmed; }

    // What the design page told (kept between publishes).
    std::string m_strToken;      // form token, URL-decoded
    std::string m_strBodyUri;    // edit address of the main page's custom module
    std::string m_strHeadUri;    // edit address of the shop sign module
    std::string m_strLeftUri;    // edit address of the left custom area's module
    bool m_bDesignLoaded = false;
    std::string m_strShopId;
    std::string m_strLayoutUrl;  // address of the design page's layout link

private:
    void Log(const std::string& line);
    // Posts a form body to a module's edit address with the custom module save's headers.
    bool PostModuleSave(const std::string& editUri, const std::string& pageId, const std::string& moduleId,
                        const std::string& body, std::string& answer);
    void OpenShopFront();

    CHttpClient m_http;
    TessamoIf* m_pLibrary;
    ILogSink* m_pLog;
    plat::messages::Handle m_mainWindow;
    bool m_bPublishConfirmed = false;
};
