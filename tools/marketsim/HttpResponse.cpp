// Building answers and writing them in HTTP/1.1 form.
#include "marketsim/Gzip.h"
#include "marketsim/HeaderText.h"
#include "marketsim/ResponseWriter.h"

#include <stdexcept>

namespace marketsim {

HttpResponse HttpResponse::Text(std::string body, std::string contentType) {
    HttpResponse response;
    response.body = std::move(body);
    response.headers.emplace_back("Content-Type", std::move(contentType));
    return response;
}

// The Location header is appended after Content-Type, and the page links to the same address.
HttpResponse HttpResponse::Redirect(const std::string& location, int status) {
    HttpResponse response = Text("<html><body><a href=\"" + location + "\">moved</a></body></html>");
    response.status = status;
    response.headers.emplace_back("Location", location);
    return response;
}

HttpResponse& HttpResponse::SetCookie(const std::string& setCookieValue) {
    headers.emplace_back("Set-Cookie", setCookieValue);
    return *this;
}

HttpResponse& HttpResponse::AddHeader(const std::string& name, const std::string& value) {
    headers.emplace_back(name, value);
    return *this;
}

std::string HttpResponse::Header(const std::string& name) const {
    for (const auto& header : headers)
        if (EqualsIgnoreCase(header.first, name)) return header.second;
    return std::string();
}

bool AcceptsGzip(const HttpRequest& request) {
    // A case-insensitive substring test on Accept-Encoding, so "GZIP" and "deflate, gzip" both
    // count.
    return ContainsIgnoreCase(request.Header("Accept-Encoding"), "gzip");
}

std::string AnswerBytes(const HttpRequest& request, const HttpResponse& response, WireOptions options) {
    // Compression is chosen per request. It happens only when the client accepts gzip, the
    // response allows it, there is a body, and the handler has set no Content-Encoding of its own.
    options.gzip = AcceptsGzip(request) && response.gzipWhenAccepted && !response.body.empty() &&
                   response.Header("Content-Encoding").empty();
    try {
        return SerializeResponse(response, options);
    } catch (const std::exception&) {
        // GzipCompress throws when zlib fails; the answer is then rebuilt uncompressed rather than
        // lost.
        options.gzip = false;
        return SerializeResponse(response, options);
    }
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Codes outside the table still give a well-formed status line, e.g. "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

std::string SerializeResponse(const HttpResponse& response, const WireOptions& options,
                              std::string* bodyOut) {
    // 1xx, 204 and 304 answers never carry a body.
    const bool bodyless = (response.status >= 100 && response.status < 200) || response.status == 204 ||
                          response.status == 304;
    // A bodyless status turns gzip off as well, so neither Content-Length nor Content-Encoding is
    // written for it.
    const bool gzip = options.gzip && !bodyless;
    const std::string body = bodyless ? std::string() : gzip ? GzipCompress(response.body) : response.body;

    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    for (const auto& header : response.headers) {
        // Framing headers set by the handler are dropped here and rewritten from the body as
        // serialized. A handler's own Content-Encoding survives only when this call does not
        // compress.
        if (EqualsIgnoreCase(header.first, "Content-Length") || EqualsIgnoreCase(header.first, "Connection") ||
            EqualsIgnoreCase(header.first, "Transfer-Encoding") ||
            (gzip && EqualsIgnoreCase(header.first, "Content-Encoding")))
            continue;
        out += header.first + ": " + header.second + "\r\n";
    }
    if (!bodyless) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (gzip) out += "Content-Encoding: gzip\r\n";
    if (options.close)
        out += "Connection: close\r\n";
    else if (options.keepAliveHeader)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    // With omitBody set, the head still announces the body's length but no body bytes follow.
    // bodyOut receives the body as it would be sent, compressed or not, which lets a caller find
    // where the head ends.
    if (!options.omitBody) out += body;
    if (bodyOut) *bodyOut = body;
    return out;
}

}  // namespace marketsim
