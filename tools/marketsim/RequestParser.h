// Reads HTTP/1.1 requests from the bytes of one connection, as they arrive in pieces: the request
// line (absolute form as a proxy receives it, or origin form with a Host header), the headers, and
// a body sized by Content-Length or sent chunked. Several requests may follow one another.
#pragma once
#include <cstddef>
#include <string>

#include "marketsim/Server.h"

namespace marketsim {

class RequestParser {
public:
    enum class Status { NeedMore, Complete, Bad };

    // Longest request head (request line and headers) and body accepted.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;

    // Adds received bytes (none to re-examine what is buffered after Take). Complete: a request is
    // ready for Take. Bad: the bytes are not a request this server can read; the connection must
    // be answered with 400 and closed.
    Status Feed(const char* data, std::size_t size);
    // The head of the current request has been read (its body may still be arriving).
    bool HeadComplete() const;
    // The current request asked to be told to go on ("Expect: 100-continue") before its body.
    bool ExpectsContinue() const;
    // The finished request; the parser goes on with the bytes that followed it.
    HttpRequest Take();
    // Why the bytes were Bad.
    const std::string& Error() const { return m_error; }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer, Done, Failed };

    Status Advance();
    Status Fail(const std::string& why);
    // Cuts the next line (without its line end) starting at m_pos; false when it is incomplete.
    bool NextLine(std::string& line);
    bool ParseHead(const std::string& head);
    bool ParseTarget();

    std::string m_buffer;
    std::size_t m_start = 0;      // where the current request begins in m_buffer
    std::size_t m_pos = 0;        // first byte not yet parsed
    std::size_t m_remaining = 0;  // body or chunk bytes still to come
    Phase m_phase = Phase::Head;
    HttpRequest m_request;
    std::string m_error;
};

}  // namespace marketsim
