// Carries what the publish worker tells the window (log lines, Upload enabled again) to the UI
// thread, in the order told: the worker queues each piece of news and posts one wake-up message
// for it; the window's handler of each wake-up hands one piece to the widgets. One message per
// piece keeps the news in order with the other messages the window receives meanwhile (the
// library's categorisation progress). The worker never touches a widget.
#pragma once
#include <deque>
#include <mutex>
#include <string>

#include "platform/messages.h"
#include "publisher/LogSink.h"

// What the window does with the worker's news; called on the UI thread only.
class IPublishView {
public:
    virtual void AddLog(const std::string& line) = 0;
    virtual void EnableUpload() = 0;

protected:
    ~IPublishView() = default;
};

class CLogRelay : public ILogSink {
public:
    // The message the relay posts to wake the window (a private user message number).
    static constexpr unsigned kWakeMessage = 0x7F01;

    // Starts delivering to `window`: news is queued and the window woken with kWakeMessage.
    void Attach(plat::messages::Handle window);
    // Stops delivering: queued and later news is dropped (the window is going away).
    void Detach();

    // Note: called from the worker thread.
    void AddLog(const std::string& line) override;
    void EnableUpload();

    // On the UI thread, from the window's kWakeMessage handler: hands the oldest queued piece of
    // news to `view` (none when the relay was detached meanwhile).
    void Drain(IPublishView& view);

private:
    struct News {
        bool enableUpload = false;
        std::string line;
    };
    void Queue(News news);

    std::mutex m_lock;
    plat::messages::Handle m_window = nullptr;
    std::deque<News> m_queue;
};
