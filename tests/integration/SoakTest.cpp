// Many publishes in one process: after the first few have warmed the caches (kept connections, the
// library's state), neither open file descriptors nor resident memory keep growing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PublishFixture.h"

namespace publish_test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers keep freed memory aside on purpose and run far slower: fewer rounds, descriptors only.
constexpr int kPublishes = 40;
constexpr bool kMeasureMemory = false;
#else
constexpr int kPublishes = 200;
constexpr bool kMeasureMemory = true;
#endif
constexpr int kWarmUp = 10;

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Resident set size in KiB (VmRSS of /proc/self/status).
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class Soak : public PublishFixture {};

TEST_F(Soak, ManyPublishesKeepDescriptorsAndMemoryLevel) {
    GiveShopModules(0);
    WriteFullPackage();
    size_t descriptorsAfterWarmUp = 0;
    long residentAfterWarmUp = 0;
    for (int round = 1; round <= kPublishes; ++round) {
        ASSERT_EQ(Publish(true, true, true, true), 1) << "publish " << round;
        m_server.ClearRequests();  // the simulator's own record of requests is not the program's memory
        if (round == kWarmUp) {
            descriptorsAfterWarmUp = OpenDescriptors();
            residentAfterWarmUp = ResidentKiB();
        }
    }
    const size_t descriptors = OpenDescriptors();
    const long resident = ResidentKiB();
    std::printf("after %d publishes: %zu descriptors (%zu after %d), resident %ld KiB (%ld KiB after %d)\n",
                kPublishes, descriptors, descriptorsAfterWarmUp, kWarmUp, resident, residentAfterWarmUp, kWarmUp);
    EXPECT_LE(descriptors, descriptorsAfterWarmUp) << "descriptors leak";
    // Allocator noise, not growth per publish: 190 leaking publishes of this package would take far more.
    if (kMeasureMemory) {
        EXPECT_LT(resident - residentAfterWarmUp, 8 * 1024) << "resident memory grows";
    }
}

}  // namespace
}  // namespace publish_test
