// A simulated shop with its shop-design service running, for tests of the design page, module and
// layout requests: the server, the shop, the logged-in session cookie, and a configuration folder
// of the test's own (so no user's host settings leak in).
#pragma once
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "marketsim/DesignPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"

class DesignShop {
public:
    explicit DesignShop(const marketsim::DesignHosts& hosts = marketsim::DesignHosts()) : hosts(hosts) {
        m_env.Set("XDG_CONFIG_HOME", config.Path());

        shop.loggedIn = true;
        marketsim::InstallDesignPages(server, shop, hosts);
        started = server.Start();
        marketsim::PointProxyAt(server);
        plat::net::cookies::Clear();
        plat::net::cookies::Add(hosts.design, shop.SessionCookie() + "; Path=/");
    }
    ~DesignShop() {
        server.Stop();
        plat::net::cookies::Clear();
    }
    DesignShop(const DesignShop&) = delete;
    DesignShop& operator=(const DesignShop&) = delete;

    // Adds a module with a fixed id (so expected request bodies can be written down).
    void Add(marketsim::ShopSection section, const std::string& region, const std::string& prototypeId,
             const std::string& id, const std::string& content = std::string()) {
        const marketsim::ShopModule module = marketsim::MakeModule(section, region, prototypeId, id, content);
        auto lock = shop.Lock();
        shop.AddModule(module);
    }

    // The modules of a section as "region:prototype/id" words, in the shop's layout order.
    std::string Words(marketsim::ShopSection section) {
        auto lock = shop.Lock();
        std::string words;
        for (const marketsim::ShopModule& m : shop.modules) {
            if (m.section != section) continue;
            if (!words.empty()) words += ' ';
            words += m.region + ":" + m.prototypeId + "/" + m.id;
        }
        return words;
    }

    std::vector<marketsim::HttpRequest> RequestsTo(const std::string& path) {
        return server.RequestsTo(hosts.design, path);
    }

    std::string DesignAddress() const { return "http://" + hosts.design + "/design.htm"; }

    // Writes section "hosts" of this test's configuration file for the program `programName`.
    void ConfigureHosts(const std::string& programName, const std::string& lines) {
        config.Write(programName + ".ini", "[hosts]\r\n" + lines);
    }

    marketsim::DesignHosts hosts;
    ScratchFolder config;
    marketsim::Shop shop;
    marketsim::Server server;
    bool started = false;

private:
    ScopedEnv m_env;
};
