// One publish on a worker thread: the publisher runs the package, then the result line and the
// re-enabling of Upload go to the window through the relay. At most one run at a time.
#pragma once
#include <atomic>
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
    bool IsRunning() const { return m_running.load(); }

    // For the window closing during a run: every transfer is stopped and every message box the
    // worker waits for is answered, so the worker ends within moments, and this waits for it.
    // Transfers and boxes work again afterwards. Nothing is done when no run is going.
    void Stop();

private:
    void Join();

    std::thread m_worker;
    std::atomic<bool> m_running{false};
};
