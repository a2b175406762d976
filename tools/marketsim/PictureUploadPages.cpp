// Picture uploads: whole pictures in one request, large ones reassembled from chunks that must
// arrive in order (each chunk's offset is the number of bytes received so far).
#include "marketsim/PictureUploadPages.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "marketsim/MultipartForm.h"
#include "marketsim/PageText.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

namespace {

// Pictures whose chunks are still arriving, by session and picture name.
struct PendingPictures {
    // Guards bytes. Upload holds it only for the chunk bookkeeping, never together with the shop
    // lock.
    std::mutex mutex;
    // The key is the session cookie's value, a newline and the UTF-8 picture name. The value is
    // the bytes received so far, so its size is the offset the next chunk must carry.
    std::map<std::string, std::string> bytes;
};

HttpResponse Answer(const std::string& body, int status = 200) {
    HttpResponse response = HttpResponse::Text(body);
    response.status = status;
    return response;
}

HttpResponse Refuse(const std::string& reasonUtf8, int status = 200) {
    return Answer("<msg>" + Gbk(reasonUtf8) + "</msg>", status);
}

// Empty input counts as UTF-8. For example, the bytes E4 B8 AD give lead 0xE4 and extra 2, and
// they pass when both following bytes match the 10xxxxxx pattern.
bool IsUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3;
        else
            return false;
        // A sequence cut off at the end fails. For example, lead 0xF0 (extra 3) with only three
        // bytes left gives i + 3 >= size.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The program sends names in UTF-8, the library in the ANSI code page; the shop keeps UTF-8.
std::string NameAsUtf8(const std::string& bytes) { return IsUtf8(bytes) ? bytes : Utf8FromGbk(bytes); }

bool ParseOffset(const std::string& text, unsigned long long& offset) {
    // Digits only, so a sign, a blank or an empty field is refused before strtoull sees it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    offset = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

HttpResponse Upload(const HttpRequest& request, Shop& shop, PendingPictures& pending) {
    if (request.method != "POST") return Refuse("请求方式错误", 405);
    std::string refusal;
    {
        auto lock = shop.Lock();
        // The session is checked before the body is parsed, so a request without a session is
        // refused whatever its body.
        if (!shop.HasSession(request)) return Refuse("登录超时，请重新登录", 403);
        // The refusal text is copied under the lock so it can still be used after the lock is
        // released.
        refusal = shop.pictureUploadRefusal;
    }
    std::vector<MultipartPart> parts;
    if (!ParseMultipart(request.body, MultipartBoundary(request.Header("Content-Type")), parts))
        return Refuse("上传数据不完整");
    const MultipartPart* photo = FindPart(parts, "photo");
    if (!photo || !photo->hasFileName) return Refuse("没有上传图片");
    // The configured refusal comes only after a well-formed body with a photo file, so those two
    // problems keep their own messages.
    if (!refusal.empty()) return Refuse(refusal);

    std::string name;
    if (const MultipartPart* photoName = FindPart(parts, "photoName")) name = NameAsUtf8(photoName->data);
    // The file name is used when photoName is missing or converts to an empty string.
    if (name.empty()) name = NameAsUtf8(photo->fileName);

    std::string bytes;
    // An offset part makes this a chunk; without one, the photo part is the whole picture.
    if (const MultipartPart* offsetPart = FindPart(parts, "offset")) {
        unsigned long long offset = 0;
        if (!ParseOffset(offsetPart->data, offset)) return Refuse("分片偏移错误");
        const std::string key = request.Cookie(shop.sessionCookieName) + "\n" + name;
        std::lock_guard<std::mutex> lock(pending.mutex);
        // Offset 0 starts over and drops any partial picture stored under this key.
        if (offset == 0) {
            pending.bytes[key].clear();
        } else {
            auto it = pending.bytes.find(key);
            // A later chunk must start exactly where the stored bytes end. For example, after
            // chunks of 1000 and 500 bytes, only offset 1500 is accepted. A mismatch throws the
            // partial picture away, so the client has to restart at 0.
            if (it == pending.bytes.end() || it->second.size() != offset) {
                pending.bytes.erase(key);
                return Refuse("分片偏移错误");
            }
        }
        pending.bytes[key] += photo->data;
        // Until a part named __end arrives, the answer carries an empty URL and the bytes stay
        // pending.
        if (!FindPart(parts, "__end")) return Answer("<URL></URL>");
        bytes = std::move(pending.bytes[key]);
        pending.bytes.erase(key);
    } else {
        bytes = photo->data;
    }

    auto lock = shop.Lock();
    const ShopPicture& picture = shop.AddPicture(name, std::move(bytes));
    return Answer("<URL>" + picture.url + "</URL>");
}

}  // namespace

void InstallPictureUploadPages(Server& server, Shop& shop) {
    auto pending = std::make_shared<PendingPictures>();
    auto handler = [&shop, pending](const HttpRequest& request) { return Upload(request, shop, *pending); };
    server.Route(kPictureHost, kLibraryPictureUploadPath, handler, ChangesAlways);
    server.Route(kPictureHost, kProgramPictureUploadPath, handler, ChangesAlways);
}

}  // namespace marketsim
