/*
 * Serves each stored picture's bytes by matching the request's host and path against that
 * picture's address. One route covers every path of the picture host, which is read from the shop
 * once at installation. Each request then scans the shop's pictures under the lock, so a removed
 * picture answers 404 from then on.
 */
#include "marketsim/PictureFiles.h"

#include "marketsim/FormDecoding.h"
#include "marketsim/HeaderText.h"

namespace marketsim {
namespace {

struct Address {
    std::string host;   // lower case
    std::string path;   // without query
};

Address SplitAddress(const std::string& url) {
    Address address;
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::size_t slash = url.find('/', start);
    address.host = LowerAscii(url.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    const std::size_t port = address.host.find(':');
    if (port != std::string::npos) address.host.erase(port);
    address.path = slash == std::string::npos ? "/" : url.substr(slash);
    const std::size_t query = address.path.find('?');
    if (query != std::string::npos) address.path.erase(query);
    return address;
}

// The path with its percent-escapes undone ('+' stays: this is a path, not a form).
std::string DecodedPath(std::string path) {
    // Each '+' becomes "%2B" so that decoding yields '+' again. The search resumes three bytes
    // later to step over the inserted escape. For example, "a+b%20c" becomes "a%2Bb%20c" and is
    // then decoded.
    for (std::size_t plus = path.find('+'); plus != std::string::npos; plus = path.find('+', plus + 3))
        path.replace(plus, 1, "%2B");
    return FormDecode(path);
}

std::string ContentTypeOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // The extension is whatever follows the last '.' of the whole path, lower-cased, so "x.JPG"
    // gives image/jpeg and a path without a dot gives the generic type.
    const std::string extension = dot == std::string::npos ? std::string() : LowerAscii(path.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    if (extension == "png") return "image/png";
    if (extension == "bmp") return "image/bmp";
    return "application/octet-stream";
}

HttpResponse ServePicture(Shop& shop, const HttpRequest& request) {
    const std::string decoded = DecodedPath(request.path);
    auto lock = shop.Lock();
    // The first matching picture wins. The lock is held for the whole scan because deletion
    // changes the picture list.
    for (const ShopPicture& picture : shop.pictures) {
        const Address address = SplitAddress(picture.url);
        // The raw paths are compared first, then both decoded forms, so an address escaped
        // differently from the stored one still matches.
        if (address.host != request.host || (address.path != request.path && DecodedPath(address.path) != decoded))
            continue;
        HttpResponse response = HttpResponse::Text(picture.bytes, ContentTypeOf(address.path));
        // Turning compression off keeps the body byte for byte as uploaded.
        response.gzipWhenAccepted = false;
        return response;
    }
    HttpResponse missing = HttpResponse::Text("<html><body><h1>404 Not Found</h1></body></html>");
    missing.status = 404;
    return missing;
}

}  // namespace

void InstallPictureFiles(Server& server, Shop& shop) {
    std::string host;
    {
        auto lock = shop.Lock();
        // The host is read once here, so a later change to the prefix moves no route.
        host = SplitAddress(shop.pictureUrlPrefix).host;
    }
    // The shop is captured by reference and must outlive the route.
    server.Route(host, "*", [&shop](const HttpRequest& request) { return ServePicture(shop, request); });
}

}  // namespace marketsim
