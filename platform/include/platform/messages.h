// Posted user messages between threads.
#pragma once
#include <cstdint>
#include <functional>

namespace plat::messages {

using Handle = void*;
using Handler = std::function<void(unsigned message, uintptr_t wParam, intptr_t lParam)>;

// Registers a receiver; messages posted to the handle are delivered to handler on the UI thread
// (the thread running the wx event loop). The handle stays valid until Unregister.
Handle Register(Handler handler);
void Unregister(Handle handle);
// Posts from any thread. False (message dropped) for a null or unregistered handle.
bool Post(Handle handle, unsigned message, uintptr_t wParam, intptr_t lParam);

}  // namespace plat::messages
