// Posted user messages between threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace plat::messages {

using Handle = void*;
using Handler = std::function<void(unsigned message, uintptr_t wParam, intptr_t lParam)>;

// Registers a receiver; messages posted to the handle are delivered to handler on the UI thread
// (the thread running the wx event loop). The handle stays valid until Unregister.
Handle Register(Handler handler);
void Unregister(Handle handle);
// Posts from any thread. False (message dropped) for a null or unregistered handle. A message whose
// receiver is unregistered before delivery is dropped then.
bool Post(Handle handle, unsigned message, uintptr_t wParam, intptr_t lParam);

// Hosts without a wx application (unit tests, tools) have no UI event loop: there, posted messages
// wait in a queue until this is called, and are delivered on the calling thread in posting order.
// Returns how many messages were delivered. With a wx application it finds nothing to deliver.
size_t DeliverPending();

}  // namespace plat::messages
