// A test suite that shares one simulator: every request of the process goes to it through the
// proxy variable, and network timeouts are short so a silent server fails a request in seconds,
// not a minute. Each test starts with no recorded requests, no faults and an empty cookie store.
#pragma once
#include <gtest/gtest.h>

#include "marketsim/Server.h"
#include "platform/net.h"

namespace ornavel_test {

class SimulatorSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new marketsim::Server();
        ASSERT_TRUE(s_server->Start());
        marketsim::PointProxyAt(*s_server);
        plat::net::SetTimeouts(2, 2);
    }
    static void TearDownTestSuite() {
        plat::net::SetTimeouts(60, 60);
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        server().ClearRequests();
        server().ClearFaults();
        plat::net::cookies::Clear();
    }

    static marketsim::Server& server() { return *s_server; }
    static marketsim::HttpRequest LastRequest() {
        const auto requests = server().Requests();
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? marketsim::HttpRequest() : requests.back();
    }

    static inline marketsim::Server* s_server = nullptr;
};

}  // namespace ornavel_test
