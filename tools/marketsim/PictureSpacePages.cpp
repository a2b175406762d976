// Picture space listing and deletion.
#include "marketsim/PictureSpacePages.h"

#include <string>
#include <vector>

#include "marketsim/PageText.h"
#include "marketsim/PictureUploadPages.h"

namespace marketsim {
namespace {


// Each answer, including the JSON-like status text, is converted from UTF-8 to GBK.
HttpResponse Page(const std::string& utf8Html) { return HttpResponse::Text(Gbk(utf8Html)); }

HttpResponse ListPictures(Shop& shop, const HttpRequest& request) {
    // The lock is held for the whole request, including the listing loop, which walks pointers
    // into the shop's pictures.
    auto lock = shop.Lock();
    if (!shop.HasSession(request))
        return Page("<html><body><p class=\"error\">登录超时，请重新登录</p></body></html>\n");
    // The session is checked before the token, and each failure answers its own error page instead
    // of a listing.
    if (!shop.TokenMatches(request.FormParam("_tb_token_")))
        return Page("<html><body><p class=\"error\">页面已过期，请刷新后重试</p></body></html>\n");
    // The query is taken as the form's bytes: the program sends it without encoding.
    const std::string query = Utf8FromGbk(request.FormParam("query"));
    std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"><title>图片空间</title>"
        "</head><body>\n<ul class=\"pic-list\">\n";
    std::size_t shown = 0;
    for (const ShopPicture* picture : shop.PicturesMatching(query)) {
        // The post-increment stops the loop after exactly picturesPerListing entries. With a limit
        // of 2, entries 0 and 1 are shown and the third pass breaks; a limit of 0 shows none.
        if (shown++ == shop.picturesPerListing) break;
        html += "<li class='pic check  hidden ' data-id='" + picture->id + "' data-name='" + HtmlEscape(picture->name) +
                "'><img src='" + HtmlEscape(picture->url) + "'></li>\n";
    }
    html += "</ul>\n</body></html>\n";
    return Page(html);
}

HttpResponse DeletePictures(Shop& shop, const HttpRequest& request) {
    auto lock = shop.Lock();
    if (request.method != "POST" || !shop.HasSession(request)) return Page("{\"status\":\"fail\"}");
    const std::vector<std::string> ids = request.FormParams("del_ids");
    if (ids.empty()) return Page("{\"status\":\"fail\"}");
    // Every id is checked before anything is removed, so one unknown id deletes nothing.
    for (const std::string& id : ids)
        if (!shop.FindPicture(id)) return Page("{\"status\":\"fail\"}");
    // With keepsDeletedPictures set, the answer is still success, but the pictures stay listed and
    // served.
    if (!shop.keepsDeletedPictures)
        for (const std::string& id : ids) shop.RemovePicture(id);
    return Page("{\"status\":\"success\"}");
}

}  // namespace

void InstallPictureSpacePages(Server& server, Shop& shop) {
    server.Route(kPictureHost, kPictureListPath, [&shop](const HttpRequest& request) { return ListPictures(shop, request); });
    // Only the delete route is marked as changing the shop, so every request to it is recorded
    // whatever its outcome. The listing is not recorded.
    server.Route(kPictureHost, kPictureDeletePath,
                 [&shop](const HttpRequest& request) { return DeletePictures(shop, request); }, ChangesAlways);
}

}  // namespace marketsim
