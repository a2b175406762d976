// The design page reader and the custom module writer.
#include "DesignPage.h"

#include <platform/text.h>

#include "DesignPageDocument.h"
#include "Endpoints.h"
#include "HttpClient.h"
#include "PatternDialect.h"

namespace {

// Method codes as HttpClient::SendRequest takes them: 1 is GET, 0 is POST.
constexpr int kGet = 1;
constexpr int kPost = 0;

// The service's confirmation may open the answer: position 0 counts as found.
bool Contains(const std::u16string& text, const std::u16string& marker) {
    return text.find(marker) != std::u16string::npos;
}

// Text after `key` up to the next "&"; empty when the key or the "&" is missing.
std::u16string ValueBeforeAmpersand(const std::u16string& uri, const std::u16string& key) {
    // Matches the first occurrence of the key anywhere in the text. For example, with
    // "edit?pageId=12&moduleId=34&x=1", the key "pageId=" gives "12" and "moduleId=" gives "34". A
    // key whose value runs to the end of the text gives empty, because no "&" follows it.
    size_t start = uri.find(key);
    if (start == std::u16string::npos) return {};
    start += key.size();
    size_t end = uri.find(u'&', start);
    if (end == std::u16string::npos) return {};
    return uri.substr(start, end - start);
}

}  // namespace

int FetchDesignPage(std::u16string& page) {
    std::u16string url = endpoints::DesignRoot() + u"/design.htm";
    std::u16string answer;
    HttpClient client;
    // SendRequest leaves `answer` untouched on a 200 reply with no body. Because `answer` starts
    // empty, the emptiness check turns such a reply into 0 as well.
    if (client.SendRequest(kGet, url.c_str(), nullptr, true, answer) != 1 || answer.empty()) return 0;
    page = std::move(answer);
    return 1;
}

bool FindShopId(const std::u16string& page, std::u16string& shopId) {
    std::vector<std::u16string> groups;
    // The braces are the pattern's one capturing group, so the first collected group is the digits
    // after "shop_id=".
    if (!CollectGroups(page, u"shop_id={\\d+}", groups, false)) return false;
    shopId = groups.front();
    return true;
}

int ReadShopId(std::u16string& shopId) {
    std::u16string page;
    if (FetchDesignPage(page) != 1) return 0;
    return FindShopId(page, shopId) ? 1 : 0;
}

int ReadShopVersion(const std::u16string& shopId, int& version) {
    std::u16string url = u"http://" + endpoints::ShopFrontHost(shopId) + u"/";
    std::u16string answer;
    HttpClient client;
    // Both 0 (unusable URL) and -1 (transport or status failure) from SendRequest become -1 here.
    if (client.SendRequest(kGet, url.c_str(), nullptr, true, answer) < 1) return -1;
    // A page that names both editions is a standard one: that marker is looked at first.
    if (Contains(answer, u"旺铺版本：标准版")) {
        version = 1;
        return 1;
    }
    if (Contains(answer, u"旺铺版本：扶植版")) {
        version = 0;
        return 1;
    }
    return 0;
}

std::vector<PageModule> ListPageModules(const std::u16string& page) {
    static const char16_t kModulePattern[] =
        uR"re(data-id=['"]?{\d+}['"]?\b+data-prototypeid=['"]?{\d+}['"]?\b+data-uri=['"]{.+?}['"])re";
    std::vector<std::u16string> groups;
    std::vector<PageModule> modules;
    if (!CollectGroups(page, kModulePattern, groups, true)) return modules;
    // All three groups take part in every match, so the list holds whole triples.
    for (size_t i = 0; i + 2 < groups.size(); i += 3) {
        modules.push_back(PageModule{groups[i], groups[i + 1], groups[i + 2]});
    }
    return modules;
}

std::u16string ReadTbToken(const std::u16string& page) {
    static const char16_t kTokenPattern[] =
        uR"re(<input\b+type=['"]hidden['"]\b+name=['"]_tb_token_['"]\b+value=['"]{.+?}['"])re";
    std::vector<std::u16string> groups;
    if (!CollectGroups(page, kTokenPattern, groups, false)) return {};
    // The single group is the hidden input's value.
    return groups.front();
}

int ReadModuleContent(const std::u16string& page, const PageModule& module, std::u16string& content) {
    // An empty page is rejected here, before any parsing.
    if (page.empty()) return -1;
    DesignPageDocument document(page);
    return document.ReadModuleContent(module, content);
}

bool ModuleEditNumbers(const std::u16string& uri, std::u16string& pageId, std::u16string& moduleId) {
    pageId = ValueBeforeAmpersand(uri, u"pageId=");
    moduleId = ValueBeforeAmpersand(uri, u"moduleId=");
    return !pageId.empty() && !moduleId.empty();
}

int SaveModuleContent(const std::u16string& page, const PageModule& module, const std::u16string& content) {
    // The prototype is checked before the token is read, so a refused module never costs a page
    // scan.
    if (module.prototypeId != u"3") return -1;
    return SaveModuleContentWithToken(ReadTbToken(page), module, content);
}

int SaveModuleContentWithToken(const std::u16string& token, const PageModule& module,
                               const std::u16string& content) {
    if (module.prototypeId != u"3") return -1;
    std::u16string pageId, moduleId;
    // Without both numbers neither the body nor the Referer can be built, so nothing is sent.
    if (!ModuleEditNumbers(module.uri, pageId, moduleId)) return 0;

    // The content is encoded whole from its ANSI bytes; the body is then plain ASCII.
    std::u16string summary =
        plat::text::AnsiToUtf16(FormEncode(plat::text::Utf16ToAnsi(content)));
    // The token and the two numbers go in raw. Only the summary is encoded, which is why the
    // request below is sent with encoding off.
    std::u16string body = u"_tb_token_=" + token +
                          u"&action=shop%2Fmodule_action&event_submit_do_save_parameters=true&" +
                          u"pageId=" + pageId + u"&moduleId=" + moduleId +
                          u"&prototypeId=3&title=&summary=" + summary;

    std::u16string root = endpoints::DesignRoot();
    // Joins the relative address with exactly one slash. "/a.htm" and "a.htm" both give root +
    // "/a.htm".
    std::u16string target = module.uri.compare(0, 1, u"/") == 0 ? root + module.uri : root + u"/" + module.uri;

    HttpClient client;
    // The Referer names the module's edit page, built from the same pageId and moduleId as the
    // body. The block ends with CRLF as a header block must.
    client.m_extraHeaders = u"Referer: " + root + u"/common/edit_module.htm?pageId=" + pageId +
                            u"&moduleId=" + moduleId + u"&p=3&inBody=true \r\n";
    std::u16string answer;
    // The result code is not used: `answer` stays empty on every failure, so the confirmation
    // check alone decides between 1 and 0.
    client.SendRequest(kPost, target.c_str(), body.c_str(), false, answer);
    return Contains(answer, u"自定义内容区编辑") ? 1 : 0;
}
