/*
 * Hands the worker's news to the UI thread one piece per wake-up. Queue appends to the deque under
 * the mutex and posts kWakeMessage to the attached window; the window's handler calls Drain, which
 * pops the oldest piece and hands it to the view. Detach clears the window and drops everything
 * queued.
 */
#include "shell/LogRelay.h"

#include <utility>

void CLogRelay::Attach(plat::messages::Handle window) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = window;
}

void CLogRelay::Detach() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = nullptr;
    m_queue.clear();
}

void CLogRelay::AddLog(const std::string& line) {
    Queue(News{false, line});
}

void CLogRelay::EnableUpload() {
    Queue(News{true, std::string()});
}

void CLogRelay::Queue(News news) {
    plat::messages::Handle wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Without an attached window the news is dropped, so nothing waits that no wake-up could
        // drain.
        if (!m_window) return;
        wake = m_window;
        m_queue.push_back(std::move(news));
    }
    // Posted after the lock is released, so the handle is copied to wake while still locked.
    plat::messages::Post(wake, kWakeMessage, 0, 0);
}

void CLogRelay::Drain(IPublishView& view) {
    News news;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_queue.empty()) return;
        news = std::move(m_queue.front());
        m_queue.pop_front();
    }
    if (news.enableUpload) view.EnableUpload();
    else view.AddLog(news.line);
}
