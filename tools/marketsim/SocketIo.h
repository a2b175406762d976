// Writing to and holding the server's connection sockets.
#pragma once
#include <cstddef>
#include <string>

namespace marketsim {

// Sends every byte unless the connection fails; false then. Never raises SIGPIPE.
bool SendAll(int fd, const char* data, std::size_t size);
bool SendAll(int fd, const std::string& bytes);
// Reads and discards whatever arrives until the peer closes the connection or it is shut down.
void DiscardUntilClosed(int fd);
// Makes the coming close abort the connection (RST) instead of ending it in order.
void AbortOnClose(int fd);

}  // namespace marketsim
