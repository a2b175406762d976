// Posted user messages. With a wx application a post becomes a CallAfter on the application object,
// so the handler runs on the UI thread; without one, posts wait in a queue for DeliverPending.
#include "platform/messages.h"

#include <wx/app.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace plat::messages {
namespace {

struct Posted {
    Handle handle;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct Registry {
    std::mutex lock;
    // Handles are numbers that are never reused, so a post to a receiver that has gone away cannot
    // reach a later one.
    std::map<Handle, std::shared_ptr<Handler>> receivers;
    uintptr_t lastHandle = 0;
    std::deque<Posted> pending;
};

// Never destroyed: a worker thread may still post while the process exits.
Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

std::shared_ptr<Handler> Receiver(Handle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto found = registry.receivers.find(handle);
    return found == registry.receivers.end() ? nullptr : found->second;
}

// Runs the handler of a message, if its receiver is still registered.
bool Deliver(const Posted& posted) {
    std::shared_ptr<Handler> handler = Receiver(posted.handle);
    if (!handler || !*handler) return false;
    (*handler)(posted.message, posted.wParam, posted.lParam);
    return true;
}

}  // namespace

Handle Register(Handler handler) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    Handle handle = reinterpret_cast<Handle>(++registry.lastHandle);
    registry.receivers[handle] = std::make_shared<Handler>(std::move(handler));
    return handle;
}

void Unregister(Handle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.receivers.erase(handle);
}

bool Post(Handle handle, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (!handle || !Receiver(handle)) return false;
    Posted posted{handle, message, wParam, lParam};
    if (wxAppConsole* app = wxTheApp) {
        app->CallAfter([posted] { Deliver(posted); });
        return true;
    }
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.pending.push_back(posted);
    return true;
}

size_t DeliverPending() {
    std::deque<Posted> batch;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.lock);
        batch.swap(registry.pending);
    }
    size_t delivered = 0;
    for (const Posted& posted : batch)
        if (Deliver(posted)) ++delivered;
    return delivered;
}

}  // namespace plat::messages
