// Saving the shop sign banner.
#include "publisher/ShopSign.h"

#include "platform/fs.h"
#include "publisher/DesignPageFacts.h"
#include "publisher/Endpoints.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

namespace {

// The same delimiter opens every part. The final "--" appended in ShopSignTail turns the last one
// into the closing delimiter.
const std::string kDelimiter = std::string("--") + kShopSignBoundary;

// One field after the file: each field's text is followed by CR LF and the delimiter.
std::string Field(const char* name, const std::string& value) {
    return "\r\nContent-Disposition: form-data; name=\"" + std::string(name) + "\"\r\n\r\n" + value + "\r\n" +
           kDelimiter;
}

}  // namespace

std::string ShopSignHead(const std::string& fileName) {
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"_fmd.u._0.b\"; filename=\"" + fileName +
           "\"\r\n" + "Content-Type: image/gif\r\n\r\n";
}

// The file's bytes are ended by CR LF and a delimiter. Each Field then appends its own trailing
// delimiter, so the fields chain with no further separators.
std::string ShopSignTail(const std::string& encodedToken, const std::string& pageId, const std::string& moduleId) {
    // The banner is always 150 pixels high, whatever the picture's size.
    return "\r\n" + kDelimiter + Field("height", "150") + Field("enableBanner", "true") +
           Field("_tb_token_", encodedToken) + Field("action", "shop/module_action") +
           Field("event_submit_do_save_parameters", "true") + Field("pageId", pageId) + Field("moduleId", moduleId) +
           Field("prototypeId", "2") + Field("inHead", "true") + "--\r\n";
}

bool CUpLoad::SaveShopSign(const std::string& pictureFile) {
    // Both ids are cut out of the head module address that LoadDesignPage stored. They are empty
    // when no head address was found.
    const std::string pageId = RegexFirstGroup(m_strHeadUri, "pageId=(\\d+)");
    const std::string moduleId = RegexFirstGroup(m_strHeadUri, "moduleId=(\\d+)");
    const std::string designHost = app_endpoints::DesignHost();
    const std::string referer = "http://" + designHost + "/common/edit_module.htm?pageId=" + pageId +
                                "&moduleId=" + moduleId + "&p=2&inHead=true";
    const std::string contentType = std::string("multipart/form-data;boundary=") + kShopSignBoundary;
    m_http.SetHeaders(referer.c_str(), contentType.c_str(), nullptr);
    // The form is posted to the head module's own address on the design host.
    const std::string address = AddressOnHost(designHost, m_strHeadUri);
    std::string answer;
    // Only the file name, without its folders, goes into the head. The result is PostFile's, and
    // the answer text is not examined.
    return m_http.PostFile(pictureFile.c_str(), address.c_str(), ShopSignHead(plat::fs::FileName(pictureFile)).c_str(),
                           ShopSignTail(UrlEncode(m_strToken), pageId, moduleId).c_str(), answer);
}
