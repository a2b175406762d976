// A whole simulated marketplace with one logged-in shop, the library, and a publisher whose log
// lines and end notice the test keeps; plus template packages written by the test (GBK code files,
// pictures drawn by ImageMagick).
//
// This program's narrow literals are GBK bytes, as the program's are; the shop keeps UTF-8, so
// texts compared with the shop go through Utf8().
#pragma once
#include <stdlib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "marketsim/Marketplace.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/messages.h"
#include "platform/net.h"
#include "platform/text.h"
#include "publisher/LogSink.h"
#include "publisher/Upload.h"
#include "tessamo.h"

namespace publish_test {

inline std::string Utf8(const std::string& ansi) { return plat::text::AnsiToUtf8(ansi); }

inline constexpr char kDesignHost[] = "wangpu.taobao.com";
inline constexpr char kPictureHost[] = "tadget.taobao.com";
inline constexpr char kCategoryHost[] = "shop.taobao.com";
inline constexpr char kSiteAdminHost[] = "siteadmin.taobao.com";

class LogLines : public ILogSink {
public:
    void AddLog(const std::string& line) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class PublishFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        m_env.Set("XDG_CONFIG_HOME", m_files.PathOf("config"));  // default host names
        m_env.Set("ORNAVEL_UNATTENDED", "yes");
        m_shop.loggedIn = true;
        marketsim::InstallMarketplace(m_server, m_shop);
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        plat::net::cookies::Clear();
        plat::net::cookies::Add(kDesignHost, m_shop.SessionCookie() +
                                                 "; domain=.taobao.com; path=/");
        m_library = GetTaobaoIf();
        ASSERT_NE(m_library, nullptr);
        m_window = plat::messages::Register([this](unsigned message, uintptr_t wParam, intptr_t) {
            if (message != WM_OPEN_SHOP_PAGE) return;
            auto* address = reinterpret_cast<std::string*>(wParam);
            m_shopPages.push_back(*address);
            delete address;
        });
        m_upload.SetLibrary(m_library);
        m_upload.SetLogSink(&m_log);
        m_upload.SetMainWindow(m_window);
    }

    void TearDown() override {
        m_server.Stop();
        plat::messages::DeliverPending();
        plat::messages::Unregister(m_window);
        plat::net::cookies::Clear();
        plat::net::SetTimeouts(60, 60);
        if (m_library) FreeTaobaoIf(m_library);
    }

    // The shop's modules: sign in the head, a custom module and a recommendation module in the
    // body's main region, a custom module in the left region.
    void GiveShopModules(int edition) {
        auto lock = m_shop.Lock();
        m_shop.edition = edition;
        AddModule(marketsim::ShopSection::Head, "main", "2", "101");
        AddModule(marketsim::ShopSection::Body, "main", "3", "201");
        AddModule(marketsim::ShopSection::Body, "main", "6", "202");
        AddModule(marketsim::ShopSection::Body, "sub", "3", "203");
        AddModule(marketsim::ShopSection::Foot, "main", "4", "301");
    }

    void AddModule(marketsim::ShopSection section, const std::string& region, const std::string& prototypeId,
                   const std::string& id, const std::string& content = std::string()) {
        const marketsim::ShopModule module = marketsim::MakeModule(section, region, prototypeId, id, content);
        m_shop.AddModule(module);
    }

    // Paths inside the scratch folder are ANSI for the program; files are made under their UTF-8
    // names, as the file system holds them.
    std::string Package(const std::string& name = "tpl") const { return m_files.PathOf(name); }
    std::string WriteFile(const std::string& ansiName, const std::string& bytes) const {
        return m_files.Write(Utf8(ansiName), bytes);
    }
    void MakePicture(const std::string& ansiName, const std::string& colour = "red",
                     const std::string& size = "6x4") const {
        ASSERT_FALSE(m_files.MakePicture(Utf8(ansiName), colour, size).empty()) << ansiName;
    }

    // A package with every area: shop sign, main page (two pictures, placeholders), left area,
    // two categories (one with a sub-category, Chinese names) and a theme colour.
    void WriteFullPackage(const std::string& name = "tpl") const {
        MakePicture(name + "/head/head.gif", "blue", "40x15");
        MakePicture(name + "/main/top.jpg", "red", "12x3");
        MakePicture(name + "/main/logo.gif", "green");
        WriteFile(name + "/main/code.txt",
                  "<img src=\"top.jpg\">\r\n<a href=\"{店铺URL}\">{店铺ID}</a><img src=\"logo.gif\">\r\n");
        MakePicture(name + "/left/side.png", "yellow");
        WriteFile(name + "/left/code.txt", "<img src=\"side.png\">\r\n<p>{店铺ID}左侧</p>\r\n");
        MakePicture(name + "/class/01衣服/衣服.jpg", "white");
        MakePicture(name + "/class/01衣服/衣服-上衣.jpg", "gray");
        MakePicture(name + "/class/02鞋子/鞋子.png", "black");
        WriteFile(name + "/colorid.txt", "7\r\n");
    }

    // The picture of that name (UTF-8) in the picture space, or nullptr.
    const marketsim::ShopPicture* Picture(const std::string& utf8Name) {
        for (const marketsim::ShopPicture& picture : m_shop.pictures)
            if (picture.name == utf8Name) return &picture;
        return nullptr;
    }
    std::string PictureUrl(const std::string& utf8Name) {
        auto lock = m_shop.Lock();
        const marketsim::ShopPicture* picture = Picture(utf8Name);
        return picture ? picture->url : "(no picture " + utf8Name + ")";
    }

    // "prototype:content" of the region's body modules, in layout order.
    std::vector<std::string> Region(const std::string& region) {
        auto lock = m_shop.Lock();
        std::vector<std::string> words;
        for (marketsim::ShopModule* module : m_shop.ModulesIn(marketsim::ShopSection::Body, region))
            words.push_back(module->prototypeId + ":" + module->content);
        return words;
    }

    // "name<picture address" of each category, sub-categories as "  name<address" after theirs.
    std::vector<std::string> Categories() {
        auto lock = m_shop.Lock();
        std::vector<std::string> lines;
        for (const marketsim::ShopCategory& top : m_shop.categories) {
            if (!top.parentId.empty()) continue;
            lines.push_back(top.name + "<" + top.pictureUrl);
            for (const marketsim::ShopCategory& sub : m_shop.categories)
                if (sub.parentId == top.id) lines.push_back("  " + sub.name + "<" + sub.pictureUrl);
        }
        return lines;
    }

    int Publish(bool mainPage, bool categories, bool shopSign, bool leftArea, const std::string& package = "tpl") {
        const int result = m_upload.UploadTemplate(Package(package), mainPage, categories, shopSign, leftArea);
        plat::messages::DeliverPending();
        return result;
    }

    // "METHOD host path" of every request the marketplace saw, in order.
    std::vector<std::string> RequestLines() const {
        std::vector<std::string> lines;
        for (const marketsim::HttpRequest& request : m_server.Requests())
            lines.push_back(request.method + " " + request.host + " " + request.path);
        return lines;
    }

    std::vector<std::string> LogLinesWritten() const { return m_log.Lines(); }

    ScratchFolder m_files;
    ScopedEnv m_env;
    marketsim::Shop m_shop;
    marketsim::Server m_server;  // after the shop: stopped before the shop goes
    TessamoIf* m_library = nullptr;
    LogLines m_log;
    CUpLoad m_upload;
    plat::messages::Handle m_window = nullptr;
    std::vector<std::string> m_shopPages;  // addresses of WM_OPEN_SHOP_PAGE, in order
};

}  // namespace publish_test
