// The marketplace's login pages, as a browser meets them:
//  - the login host's "/member/login.jhtml": GET shows the login form (GBK); POST checks the account
//    name and password and, when they fit, logs the shop in, sets the session cookie (HttpOnly)
//    and "tracknick" (readable by scripts) for the whole marketplace domain and redirects to the
//    account host's "/my_taobao.htm". Wrong credentials show the form again with a message.
//  - the login form's quick-login link, "/member/quick_login.jhtml?sign=...", for the account the
//    computer remembers: logs in like the form and redirects to the portal's "/?quicklogin=true".
//  - an account that must pass a safety check: its login redirects to the login host's
//    "/member/safe_check.jhtml?redirect=http://<account host>/my_taobao.htm", not logged in yet;
//    posting the right code there logs in and redirects to the address in "redirect".
//  - the account host's "/my_taobao.htm" (without a session it redirects to the login page) and
//    the portal's "/" (UTF-8).
// Every page forbids caching, so each visit reaches the simulator.
#pragma once
#include <string>

namespace marketsim {

class Server;
struct Shop;

inline constexpr char kLoginHost[] = "login.taobao.com";
inline constexpr char kAccountHost[] = "i.taobao.com";
inline constexpr char kPortalHost[] = "www.taobao.com";

inline constexpr char kLoginPath[] = "/member/login.jhtml";
inline constexpr char kQuickLoginPath[] = "/member/quick_login.jhtml";
inline constexpr char kSafeCheckPath[] = "/member/safe_check.jhtml";
inline constexpr char kAccountPath[] = "/my_taobao.htm";

// The seller's account.
inline constexpr char kSellerName[] = "tessa_seller";
inline constexpr char kSellerPassword[] = "kq7-Lm2x";
// The signature the login page puts into its quick-login link.
inline constexpr char kQuickLoginSign[] = "c41d8e02";
// An account whose login needs the safety check, and the code that passes it.
inline constexpr char kCheckedSellerName[] = "tessa_checked";
inline constexpr char kCheckedSellerPassword[] = "Pw-55190";
inline constexpr char kSafeCheckCode[] = "730418";

// Host names the pages answer on and redirect to (the marketplace's defaults). The cookies of a
// login are for the parent domain of the login host.
struct LoginHosts {
    std::string login = kLoginHost;
    std::string account = kAccountHost;
    std::string portal = kPortalHost;
};

// The shop must outlive the server's use of these routes.
void InstallLoginPages(Server& server, Shop& shop, const LoginHosts& hosts = LoginHosts());

}  // namespace marketsim
