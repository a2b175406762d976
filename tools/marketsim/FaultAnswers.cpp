/*
 * Turns a Fault into what goes out on the connection. PlayFault switches on the fault's kind and
 * does one of three things: it writes a complete failure page through AnswerBytes, writes a
 * deliberately broken answer through SerializeResponse, or sends nothing at all. The broken
 * answers start from AnswerToCut, which uses the handler's own non-empty answer and otherwise
 * falls back to LongPage. Status, NoMarker and TruncatedGzip send complete HTTP answers and may
 * keep the connection open; every other kind returns false.
 */
#include "marketsim/FaultAnswers.h"

#include "marketsim/Gzip.h"
#include "marketsim/PageText.h"
#include "marketsim/SocketIo.h"

namespace marketsim {
namespace {

// A page long enough that half of it is a visible, incomplete answer.
std::string LongPage() {
    // Seven repeats of the 39-byte sentence take the 12 starting bytes to 285, past 256. With the
    // closing tags the page is 299 bytes, so half of it still shows visible text.
    std::string body = "<html><body>";
    while (body.size() < 256) body += "this answer is cut off before its end. ";
    return body + "</body></html>";
}

// The answer to cut off: the handler's own when it ran and said something, a long page otherwise.
HttpResponse AnswerToCut(const HttpResponse* handled) {
    if (handled && !handled->body.empty()) return *handled;
    return HttpResponse::Text(LongPage());
}

bool SendStatus(int fd, const HttpRequest& request, int status, const WireOptions& options) {
    HttpResponse response =
        HttpResponse::Text("<html><body>simulated failure " + std::to_string(status) + "</body></html>");
    response.status = status;
    return SendAll(fd, AnswerBytes(request, response, options)) && !options.close;
}

// A 200 page of the kind the marketplace shows when it is busy: no success marker, no address.
bool SendWithoutMarker(int fd, const HttpRequest& request, const WireOptions& options) {
    const HttpResponse response =
        HttpResponse::Text(Gbk("<html><head><title>淘宝网</title></head><body><p class=\"error\">"
                               "系统繁忙，请稍后再试</p></body></html>\n"));
    return SendAll(fd, AnswerBytes(request, response, options)) && !options.close;
}

void SendHalf(int fd, const HttpResponse* handled, WireOptions options) {
    // The options are reset so that the head has no Connection line, the body is present and
    // uncompressed, and Content-Length announces all of it. Only the head plus half the body goes
    // out, e.g. 149 of 299 body bytes.
    options.close = false;
    options.keepAliveHeader = false;
    options.omitBody = false;
    options.gzip = false;
    std::string body;
    const std::string whole = SerializeResponse(AnswerToCut(handled), options, &body);
    const std::size_t headLength = whole.size() - body.size();
    SendAll(fd, whole.data(), headLength + body.size() / 2);
}

bool SendTruncatedGzip(int fd, const HttpResponse* handled, WireOptions options) {
    HttpResponse response = AnswerToCut(handled);
    const std::string compressed = GzipCompress(response.body);
    response.body = compressed.substr(0, compressed.size() / 2);
    response.headers.emplace_back("Content-Encoding", "gzip");
    // The gzip header is added by hand and options.gzip is cleared, so SerializeResponse neither
    // compresses the body again nor strips that header. Content-Length then matches the cut
    // stream, which keeps the HTTP framing whole.
    options.gzip = false;
    options.omitBody = false;
    return SendAll(fd, SerializeResponse(response, options)) && !options.close;
}

}  // namespace

bool PlayFault(int fd, const Fault& fault, const HttpRequest& request, const HttpResponse* handled,
               WireOptions options) {
    switch (fault.kind) {
    case FaultKind::Status:
        return SendStatus(fd, request, fault.status, options);
    case FaultKind::NoMarker:
        return SendWithoutMarker(fd, request, options);
    case FaultKind::CloseMidAnswer:
        SendHalf(fd, handled, options);
        return false;
    case FaultKind::TruncatedGzip:
        return SendTruncatedGzip(fd, handled, options);
    case FaultKind::Silent:
        DiscardUntilClosed(fd);
        return false;
    case FaultKind::Reset:
        AbortOnClose(fd);
        return false;
    case FaultKind::Drop:
        return false;
    }
    return false;
}

}  // namespace marketsim
