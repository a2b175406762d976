// Turns an HttpResponse into the bytes sent on the connection.
#pragma once
#include <string>

#include "marketsim/Server.h"

namespace marketsim {

struct WireOptions {
    bool gzip = false;          // compress the body and say so (Content-Encoding: gzip)
    bool omitBody = false;      // answer to HEAD: the headers announce a body that is not sent
    bool close = false;         // the connection closes after this answer
    bool keepAliveHeader = false;  // an HTTP/1.0 client asked to keep the connection
};

// True when the request's Accept-Encoding names gzip.
bool AcceptsGzip(const HttpRequest& request);

// Status line, the response's own headers (except Content-Length, Connection and Transfer-Encoding,
// which are the server's, and Content-Encoding when gzip is on), Content-Length, Content-Encoding
// and Connection as the options say, a blank line, then the body. `bodyOut`, when given, receives
// the body as sent (compressed or not).
std::string SerializeResponse(const HttpResponse& response, const WireOptions& options,
                              std::string* bodyOut = nullptr);

// The bytes of the answer to `request`: gzipped when the request accepts it, the response allows
// it and has no encoding of its own (sent plain should compression fail).
std::string AnswerBytes(const HttpRequest& request, const HttpResponse& response, WireOptions options);

const char* ReasonPhrase(int status);

}  // namespace marketsim
