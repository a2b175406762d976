// Login pages: the login form, quick login, the safety check, the account page and the portal.
#include "marketsim/LoginPages.h"

#include <string>

#include "marketsim/PageText.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

namespace {

// Joins a host and a path into an absolute address; every redirect target in this file is built
// with it, so each one names plain http.
std::string Http(const std::string& host, const std::string& pathAndQuery) {
    return "http://" + host + pathAndQuery;
}

// The cookies of a login are for every host of the marketplace: the parent domain of the host.
std::string CookieDomain(const std::string& host) {
    // A host with at least two dots loses its first label and keeps the leading dot:
    // "login.example.com" gives ".example.com". A host with one dot or none, such as "example.com"
    // or "localhost", is returned whole, so the cookie then stays on that host alone.
    const size_t dot = host.find('.');
    if (dot == std::string::npos || host.find('.', dot + 1) == std::string::npos) return host;
    return host.substr(dot);
}


// Every page and redirect in this file passes through here, so a later visit is not answered from
// a browser or proxy cache.
HttpResponse NoStore(HttpResponse response) {
    response.AddHeader("Cache-Control", "no-store, no-cache");
    response.AddHeader("Pragma", "no-cache");
    return response;
}

// The UTF-8 title and body are wrapped in a page whose meta tag declares GBK, and the whole text
// is then converted with Gbk, so a character GBK lacks comes out as '?'. Callers must escape any
// text taken from the request themselves.
HttpResponse GbkPage(const std::string& titleUtf8, const std::string& bodyUtf8) {
    return NoStore(HttpResponse::Text(
        Gbk("<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=gbk\"><title>" + titleUtf8 + "</title></head>\n<body>\n" +
            bodyUtf8 + "\n</body></html>\n"),
        "text/html; charset=GBK"));
}

// An empty error adds no message paragraph. The form posts back to the login path on the same
// host, and the quick-login link carries the fixed sign that QuickLogin checks.
HttpResponse LoginForm(const std::string& errorUtf8) {
    std::string body = "<h1>会员登录</h1>\n";
    if (!errorUtf8.empty()) body += "<p id=\"J_Message\" class=\"error\">" + errorUtf8 + "</p>\n";
    body += std::string("<form id=\"J_Form\" name=\"loginForm\" method=\"post\" action=\"") + kLoginPath +
            "\">\n"
            "<label>账户名 <input type=\"text\" id=\"TPL_username\" name=\"TPL_username\"></label>\n"
            "<label>密码 <input type=\"password\" id=\"TPL_password\" name=\"TPL_password\"></label>\n"
            "<button type=\"submit\" id=\"J_SubmitStatic\">登 录</button>\n"
            "</form>\n"
            "<p><a id=\"J_QuickLogin\" href=\"" + kQuickLoginPath + "?sign=" + kQuickLoginSign +
            "\">快速登录</a></p>";
    return GbkPage("淘宝网 - 会员登录", body);
}

// The redirect travels in a hidden field so that the POST checking the code still knows its
// target; it is escaped because it comes from the request.
HttpResponse SafeCheckForm(const std::string& redirect, const std::string& errorUtf8) {
    std::string body = "<h1>安全校验</h1>\n<p>请输入手机收到的校验码。</p>\n";
    if (!errorUtf8.empty()) body += "<p id=\"J_Message\" class=\"error\">" + errorUtf8 + "</p>\n";
    body += std::string("<form id=\"J_CheckForm\" method=\"post\" action=\"") + kSafeCheckPath + "\">\n"
            "<input type=\"hidden\" name=\"redirect\" value=\"" + HtmlEscape(redirect) + "\">\n"
            "<input type=\"text\" id=\"checkCode\" name=\"checkCode\">\n"
            "<button type=\"submit\">确定</button>\n"
            "</form>";
    return GbkPage("淘宝网 - 安全校验", body);
}

// Logs the shop in and answers with a redirect that sets the login's cookies.
HttpResponse LogInAndRedirect(Shop& shop, const HttpRequest& request, const std::string& account,
                              const std::string& location) {
    std::string name, value;
    {
        // The lock covers only the shop's fields; the response is built after it is released.
        auto lock = shop.Lock();
        shop.loggedIn = true;
        name = shop.sessionCookieName;
        value = shop.sessionCookieValue;
    }
    // Both cookies share this domain and path. Only the session cookie is HttpOnly, so scripts can
    // read "tracknick" but not the session.
    const std::string scope = "; Domain=" + CookieDomain(request.host) + "; Path=/";
    HttpResponse response = NoStore(HttpResponse::Redirect(location));
    response.SetCookie(name + "=" + value + scope + "; HttpOnly");
    // Every caller passes one of the two fixed seller names as the account.
    response.SetCookie("tracknick=" + account + scope);
    return response;
}

// Only the marketplace's own pages are redirect targets; anything else goes to the account page.
std::string SafeRedirect(const std::string& redirect, const LoginHosts& hosts) {
    for (const std::string* host : {&hosts.account, &hosts.portal}) {
        const std::string root = Http(*host, "/");
        if (redirect.compare(0, root.size(), root) == 0) return redirect;
    }
    return Http(hosts.account, kAccountPath);
}

HttpResponse Login(const HttpRequest& request, Shop& shop, const LoginHosts& hosts) {
    // Any method other than POST shows the form. If the shop has a remembered login, the main
    // seller is logged in at once, with no credentials.
    if (request.method != "POST") {
        bool remembered;
        {
            auto lock = shop.Lock();
            remembered = shop.rememberedLogin;
        }
        if (remembered) return LogInAndRedirect(shop, request, kSellerName, Http(hosts.account, kAccountPath));
        return LoginForm(std::string());
    }
    const std::string name = request.FormParam("TPL_username");
    const std::string password = request.FormParam("TPL_password");
    // Name and password must both match exactly, case included.
    if (name == kSellerName && password == kSellerPassword)
        return LogInAndRedirect(shop, request, name, Http(hosts.account, kAccountPath));
    // The checked account is not logged in here. It is sent to the safety check with the account
    // page as its later target, and only SafeCheck sets its cookies.
    if (name == kCheckedSellerName && password == kCheckedSellerPassword)
        return NoStore(HttpResponse::Redirect(Http(
            hosts.login, std::string(kSafeCheckPath) + "?redirect=" + Http(hosts.account, kAccountPath))));
    return LoginForm("您输入的密码和账户名不匹配，请重新输入。");
}

HttpResponse QuickLogin(const HttpRequest& request, Shop& shop, const LoginHosts& hosts) {
    // A wrong or missing sign is sent to the login form instead of being logged in.
    if (request.QueryParam("sign") != kQuickLoginSign)
        return NoStore(HttpResponse::Redirect(Http(hosts.login, kLoginPath)));
    return LogInAndRedirect(shop, request, kSellerName, Http(hosts.portal, "/?quicklogin=true"));
}

HttpResponse SafeCheck(const HttpRequest& request, Shop& shop, const LoginHosts& hosts) {
    // GET takes the redirect from the query; the POST reads it back from the form's hidden field.
    if (request.method != "POST") return SafeCheckForm(request.QueryParam("redirect"), std::string());
    const std::string redirect = request.FormParam("redirect");
    // A wrong code shows the form again, keeps the redirect, and logs nobody in.
    if (request.FormParam("checkCode") != kSafeCheckCode)
        return SafeCheckForm(redirect, "校验码错误，请重新输入。");
    return LogInAndRedirect(shop, request, kCheckedSellerName, SafeRedirect(redirect, hosts));
}

HttpResponse Account(const HttpRequest& request, Shop& shop, const LoginHosts& hosts) {
    bool session;
    {
        auto lock = shop.Lock();
        // The request's cookies are checked against the shop's session while the lock is held.
        session = shop.HasSession(request);
    }
    if (!session)
        return NoStore(HttpResponse::Redirect(Http(hosts.login, kLoginPath)));
    // The nick shown is the "tracknick" cookie as the browser sent it, escaped. It is not read
    // from the shop's own state.
    return GbkPage("我的淘宝", "<h1>我的淘宝</h1>\n<p id=\"nick\">" +
                                   HtmlEscape(request.Cookie("tracknick")) + "</p>");
}

// The portal page is UTF-8, ignores the request and needs no session.
HttpResponse Portal(const HttpRequest&) {
    return NoStore(HttpResponse::Text(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>淘宝网 - 淘！我喜欢</title></head>\n"
        "<body><h1>淘宝网</h1></body></html>\n",
        "text/html; charset=utf-8"));
}

}  // namespace

void InstallLoginPages(Server& server, Shop& shop, const LoginHosts& hosts) {
    // The lambdas capture the shop by pointer and the hosts by value. The caller's LoginHosts may
    // therefore go away after this call, but the shop may not.
    Shop* state = &shop;
    server.Route(hosts.login, kLoginPath,
                 [state, hosts](const HttpRequest& r) { return Login(r, *state, hosts); });
    server.Route(hosts.login, kQuickLoginPath,
                 [state, hosts](const HttpRequest& r) { return QuickLogin(r, *state, hosts); });
    server.Route(hosts.login, kSafeCheckPath,
                 [state, hosts](const HttpRequest& r) { return SafeCheck(r, *state, hosts); });
    server.Route(hosts.account, kAccountPath,
                 [state, hosts](const HttpRequest& r) { return Account(r, *state, hosts); });
    // The portal uses no shop state, so it is routed as a plain function.
    server.Route(hosts.portal, "/", Portal);
}

}  // namespace marketsim
