// One publish on a worker thread: the publisher runs the package, then the result line and the
// re-enabling of Upload go to the window through the relay. At most one run at a time.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CUpLoad;
class CLogRelay;

struct PublishChoice {
    std::string templatePath;  // ANSI code page, no trailing separator
    bool mainPage = false;
    bool categories = false;
    bool shopSign = false;
    bool leftArea = false;
    std::string backupsRoot;   // the shop is backed up there first; "" publishes without a backup
};

class CPublishRun {
public:
    CPublishRun() = default;
    // Stops and waits for a run still going (see Stop).
    ~CPublishRun();
    CPublishRun(const CPublishRun&) = delete;
    CPublishRun& operator=(const CPublishRun&) = delete;

    // Starts the worker; false (nothing started) while a run is still going. `publisher` and
    // `relay` must stay until the run has ended (Stop or the destructor waits for that).
    bool Start(CUpLoad& publisher, CLogRelay& relay, const PublishChoice& choice);
    // The dry run of that publish: the plan read from the shop, as log lines; nothing changes.
    bool StartDryRun(CUpLoad& publisher, CLogRelay& relay, const PublishChoice& choice);
    // The shop put back as the backup folder holds it.
    bool StartRestore(CUpLoad& publisher, CLogRelay& relay, const std::string& backupFolder);
    bool IsRunning() const { return m_running.load(); }

    // For the window closing during a run: every transfer is stopped and every message box the
    // worker waits for is answered, so the worker ends within moments, and this waits for it.
    // Transfers and boxes work again afterwards. Nothing is done when no run is going.
    void Stop();

private:
    // Runs `work` on the worker, then hands Upload back to the window through `relay`.
    bool Launch(CLogRelay& relay, std::function<void()> work);
    void Join();

    std::thread m_worker;
    std::atomic<bool> m_running{false};
};
