// Reading the design page: LoadDesignPage and the scans it is made of.
#include "publisher/DesignPageFacts.h"

#include "platform/text.h"
#include "publisher/Endpoints.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

namespace {

// The token value may sit in single or double quotes and is taken as a run of non-space
// characters. When this pattern finds nothing, LoadDesignPage falls back to ScanForToken.
const char kTokenPattern[] =
    R"re(<input\s+type=['"]hidden['"]\s+name=['"]_tb_token_['"]\s+value=['"](\S+)['"])re";
// The body and head module addresses differ only in their trailing "&inBody=true" or
// "&inHead=true". SaveShopSign later cuts pageId and moduleId back out of the head address.
const char kBodyUriPattern[] = R"re(data-uri="(\S+pageId=\d+\S+moduleId=\d+\S+&inBody=true))re";
const char kHeadUriPattern[] = R"re(data-uri="(\S+pageId=\d+\S+moduleId=\d+\S+&inHead=true))re";
const char kShopIdPattern[] = R"re(shop_id=(\d+))re";

// Only the 62 ASCII letters and digits pass. Any other byte ends a token run, including a byte
// with the high bit set, whether char is signed or not.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// rfind searches backward from the link text, so it finds the "href=" nearest before it. Both
// quotes must lie before the link text, otherwise the result is empty. Example: <a
// href='/p/l.htm'>布局</a> gives /p/l.htm.
std::string FindLayoutLink(const std::string& page) {
    const size_t link = page.find(">布局</a>");
    if (link == std::string::npos) return std::string();
    const size_t href = page.rfind("href=", link);
    if (href == std::string::npos) return std::string();
    // The 5 skips "href=" itself. Either quote character may open the value, and either may close
    // it.
    const size_t open = page.find_first_of("\"'", href + 5);
    if (open == std::string::npos || open >= link) return std::string();
    const size_t close = page.find_first_of("\"'", open + 1);
    if (close == std::string::npos || close >= link) return std::string();
    return page.substr(open + 1, close - open - 1);
}

std::string ScanForToken(const std::string& page) {
    static const std::string kKey = "_tb_token_=";
    size_t from = 11;
    for (;;) {
        const size_t at = page.find(kKey, from);
        if (at == std::string::npos) return std::string();
        // Example: "_tb_token_=ab12&x" gives "ab12", because the run stops at "&". A key followed
        // directly by a non-alphanumeric byte is a run of length 0, which is skipped.
        const size_t start = at + kKey.size();
        size_t end = start;
        while (end < page.size() && IsAsciiAlnum(page[end])) ++end;
        const size_t length = end - start;
        if (length >= 1 && length <= 255) return page.substr(start, length);
        from = start + 11;
    }
}

// Each find starts where the previous one matched. So a prototype 3 module before the left region
// is never taken. "data-uri=" must be followed at once by a double quote, and an empty value
// counts as none. On every false return, uri is left as it was.
bool FindLeftModuleUri(const std::string& page, std::string& uri) {
    const size_t region = page.find("data-modules=\"sub\"");
    if (region == std::string::npos) return false;
    const size_t custom = page.find("data-prototypeid=\"3\"", region);
    if (custom == std::string::npos) return false;
    const size_t attribute = page.find("data-uri=", custom);
    if (attribute == std::string::npos) return false;
    // 9 is the length of "data-uri=", so open points at the character that must be the opening
    // quote.
    const size_t open = attribute + 9;
    if (open >= page.size() || page[open] != '"') return false;
    const size_t close = page.find('"', open + 1);
    if (close == std::string::npos || close == open + 1) return false;
    uri = page.substr(open + 1, close - open - 1);
    return true;
}

std::string AddressOnHost(const std::string& host, const std::string& pathAndQuery) {
    const bool rooted = !pathAndQuery.empty() && pathAndQuery[0] == '/';
    return "http://" + host + (rooted ? "" : "/") + pathAndQuery;
}

// Unless forced, any call after a successful load returns true at once with no request. A failed
// load never sets m_bDesignLoaded, so the next call reads the page again.
bool CUpLoad::LoadDesignPage(bool force) {
    if (!force && m_bDesignLoaded) return true;

    const std::string designHost = app_endpoints::DesignHost();
    const std::string designPage = "http://" + designHost + "/shop/design.htm";
    m_http.SetHeaders(nullptr, nullptr, nullptr);
    std::string page;
    m_http.Request("GET", designPage.c_str(), nullptr, page, true);

    std::string token = RegexFirstGroup(page, kTokenPattern);
    if (token.empty()) token = ScanForToken(page);
    // The token is stored before the empty check, so a load that finds no token leaves m_strToken
    // empty.
    m_strToken = token;
    if (token.empty()) return false;

    // The new editor has no module addresses: opt the shop back to the old one, then read again.
    if (page.find("回到旧版") != std::string::npos) {
        // sid is the text between the first "sid=" and the next "&". If either is missing, the
        // feedback is sent with an empty sid.
        std::string sid;
        const size_t sidAt = page.find("sid=");
        if (sidAt != std::string::npos) {
            const size_t amp = page.find('&', sidAt + 4);
            if (amp != std::string::npos) sid = page.substr(sidAt + 4, amp - sidAt - 4);
        }
        const std::string body = "_tb_token_=" + token + "&sid=" + sid + "&comments=" + UrlEncode("暂时不想用");
        m_http.SetHeaders(designPage.c_str(), "application/x-www-form-urlencoded", nullptr);
        const std::string feedback = "http://" + app_endpoints::SiteAdminHost() + "/userback/saveBackComment.htm";
        std::string answer;
        m_http.Request("POST", feedback.c_str(), body.c_str(), answer, true);
        // The scans below read only this second fetch of the page. The token found in the first
        // fetch is kept.
        page.clear();
        m_http.Request("GET", designPage.c_str(), nullptr, page, true);
    }

    // The token is stored UrlDecoded. ShopSign and the category saves UrlEncode it again, while
    // DeletePictures sends it as stored.
    m_strToken = UrlDecode(token);
    m_strBodyUri = RegexFirstGroup(page, kBodyUriPattern);
    m_strHeadUri = RegexFirstGroup(page, kHeadUriPattern);
    m_strShopId = RegexFirstGroup(page, kShopIdPattern);
    m_strLayoutUrl = FindLayoutLink(page);
    std::string leftUri;
    if (FindLeftModuleUri(page, leftUri)) m_strLeftUri = leftUri;  // otherwise the last one found stays

    m_bDesignLoaded = true;
    // The library gets the token as UTF-16, converted from the ANSI code page, after each
    // successful load.
    if (m_pLibrary) m_pLibrary->SetTbToken(plat::text::AnsiToUtf16(m_strToken).c_str());
    return true;
}
