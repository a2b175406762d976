#include "InternetSession.h"

#include <mutex>

#include "platform/text.h"

namespace {

struct SharedState {
    std::mutex lock;
    std::u16string agent = u"HttpClient";
    // Deliberately never deleted: requests may still run on other threads while the process
    // ends, and the session holds no resource that outlives the process.
    plat::net::Session* session = nullptr;
};

SharedState& State() {
    static SharedState* state = new SharedState();
    return *state;
}

}  // namespace

namespace InternetSession {

std::u16string Agent() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().agent;
}

void SetAgent(const std::u16string& agent) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().agent = agent;
}

plat::net::Session* Get() {
    SharedState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.session) {
        try {
            state.session = new plat::net::Session(plat::text::Utf16ToUtf8(state.agent));
        } catch (...) {
            // Left unopened; the next request tries again.
        }
    }
    return state.session;
}

bool IsOpen() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().session != nullptr;
}

}  // namespace InternetSession
