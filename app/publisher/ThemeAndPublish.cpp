// Theme colour and publish.
#include "publisher/ThemeAndPublish.h"

#include "publisher/Endpoints.h"
#include "publisher/TemplatePackage.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

std::string ThemeRequestAddress(const std::string& designHost, const std::string& themeId, const std::string& token) {
    return "http://" + designHost + "/shop/sup/super_theme_common.do?id=" + themeId + "&_tb_token_=" + token +
           "&method=setTheme&_input_charset=utf-8";
}

std::string PublishBody(const std::string& token) {
    // Only the token is encoded; the action value already carries its slash as %2F.
    return "_tb_token_=" + UrlEncode(token) + "&action=shop%2Fpage_action";
}

void CUpLoad::SetThemeColour(const std::string& templateFolder) {
    const std::string designHost = app_endpoints::DesignHost();
    // The headers are set before colorid.txt is read, so they change even when no request follows.
    m_http.SetHeaders(("http://" + designHost + "/shop/sup/super_theme.htm").c_str(), nullptr, nullptr);
    std::string themeId;
    // A missing or unreadable colour file ends the step quietly and leaves the theme as it was.
    if (!ReadFirstLine(PackageFilePath(templateFolder, "colorid.txt"), themeId)) return;
    std::string answer;
    // The answer is not inspected, so this step never stops the workflow.
    m_http.Request("GET", ThemeRequestAddress(designHost, themeId, m_strToken).c_str(), nullptr, answer, true);
}

bool CUpLoad::PublishDesign() {
    const std::string designHost = app_endpoints::DesignHost();
    m_http.SetHeaders(("http://" + designHost + "/shop/design.htm").c_str(), "application/x-www-form-urlencoded",
                      "XMLHttpRequest");
    const std::string address =
        "http://" + designHost + "/shop/design.htm?action=shop/page_action&event_submit_do_publish=anything&_input_charset=utf-8";
    std::string answer;
    // The result of Request is ignored; only the confirmation text in the answer decides the
    // return value.
    m_http.Request("POST", address.c_str(), PublishBody(m_strToken).c_str(), answer, true);
    // The confirmation may open the answer: its first byte counts.
    return answer.find("操作成功") != std::string::npos;
}
