// Faults the simulator's server plays in place of an answer, so tests can see how a client copes
// with a marketplace that fails, cuts answers off, goes silent or drops connections.
#pragma once
#include <cstddef>

namespace marketsim {

enum class FaultKind {
    Status,          // answer with `status` and a short page
    CloseMidAnswer,  // send the headers and half the body they announce, then close
    Silent,          // read the request, never answer: the connection is held until the client
                     // closes it or the server stops
    Drop,            // read the request, then close the connection without a byte of answer
    Reset,           // read the request, then abort the connection: the client sees a reset
    TruncatedGzip,   // a complete HTTP answer (Content-Encoding: gzip, asked for or not) whose gzip
                     // stream is cut off halfway, so only its decoding fails
    NoMarker,        // 200 with a page that holds none of the marketplace's success markers
};

// A fault applies to the requests that match its host and path. It numbers them from 1 as they
// arrive, starting when it is added, and hits those numbered `from` to `from + count - 1` (with
// `count` -1, every one from `from` on). Where faults overlap, the first added plays; the request
// still takes its number, and its place, in the others.
struct Fault {
    FaultKind kind = FaultKind::Status;
    int status = 500;        // the status of a Status fault
    int count = -1;          // how many requests it hits; -1 = all
    std::size_t from = 1;    // the first matching request it hits
    // False: the route's handler is not called, so the shop does not change. True: the handler
    // runs first (the shop changes as asked) and the fault spoils its answer; a cut-off answer is
    // then the handler's own.
    bool handled = false;

    // Hits only the n-th matching request (from 1).
    static Fault NthRequest(FaultKind kind, std::size_t n, int status = 500) { return {kind, status, 1, n, false}; }
    // Hits the n-th matching request and every one after it.
    static Fault FromNthRequest(FaultKind kind, std::size_t n, int status = 500) {
        return {kind, status, -1, n, false};
    }
};

}  // namespace marketsim
