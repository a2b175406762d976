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
        if (!m_window) return;
        // One wake-up serves everything queued until the window drains.
        if (m_queue.empty()) wake = m_window;
        m_queue.push_back(std::move(news));
    }
    if (wake) plat::messages::Post(wake, kWakeMessage, 0, 0);
}

void CLogRelay::Drain(IPublishView& view) {
    std::deque<News> batch;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        batch.swap(m_queue);
    }
    for (const News& news : batch) {
        if (news.enableUpload) view.EnableUpload();
        else view.AddLog(news.line);
    }
}
