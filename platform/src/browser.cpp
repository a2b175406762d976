// The browser window: a wxFrame with a wxWebView (WebKitGTK). Load events, script dialogs and
// cookies are taken from WebKit directly through the view's native backend, because wx does not
// report failed loads apart from completed ones and has no access to the cookie jar.
#include "platform/browser.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/thread.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include "cookie_bridge.h"
#include "platform/net.h"

namespace plat::browser {

namespace {

// Shows a wx frame holding a WebKitGTK web view and reports its events through Window::State,
// shared by the Window object, the frame (as a weak pointer) and the GLib signal handlers (as a
// raw pointer). When a load finishes without failure, the view's whole cookie jar is read
// asynchronously and handed to cookie_bridge, then the document's script-visible cookies are read,
// recorded, and documentComplete fires. Detach disconnects the handlers and clears the native
// pointers, so no event arrives after a frame closes or the Window is destroyed. RunScript and
// ClearCookies wait on asynchronous WebKit calls by iterating the GLib main loop until they finish
// or time out.
class BrowserFrame;

// The page shown instead of one that failed to load. Its address is "about:blank", so a failed
// load never completes a document under the address it was meant to reach.
const char kErrorPage[] =
    "<html><head><meta charset=\"utf-8\"><title>about:blank</title></head>"
    "<body><p>The page could not be loaded.</p></body></html>";

// The website data of the views, kept for ClearCookies; every view of the process shares it.
WebKitWebsiteDataManager* g_websiteData = nullptr;

// Copying with the explicit length keeps every byte of the UTF-8 form, embedded nulls included.
std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Items are trimmed of blanks and tabs and empty ones dropped: " a, ,b " gives "a" and "b".
std::vector<std::string> SplitList(const char* text) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            size_t first = item.find_first_not_of(" \t");
            size_t last = item.find_last_not_of(" \t");
            if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
            item.clear();
            if (*p == '\0') break;
        } else {
            item += *p;
        }
    }
    return items;
}

// The process's proxy variables, as every other HTTP path of the process honours them.
void ApplyProxy(WebKitWebView* view) {
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view);
    const char* proxy = std::getenv("http_proxy");
    // A view without a data manager gets no proxy settings at all.
    if (!data) return;
    // With no proxy variable the default mode is set, so an earlier custom proxy does not linger.
    if (!proxy || !*proxy) {
        webkit_website_data_manager_set_network_proxy_settings(
            data, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
        return;
    }
    std::string uri = proxy;
    if (uri.find("://") == std::string::npos) uri = "http://" + uri;
    std::vector<std::string> ignore;
    if (const char* noProxy = std::getenv("no_proxy")) ignore = SplitList(noProxy);
    std::vector<const char*> ignoreList;
    for (const std::string& host : ignore) ignoreList.push_back(host.c_str());
    // The ignore list is a null-terminated array of pointers into `ignore`, whose strings live
    // until the settings are made.
    ignoreList.push_back(nullptr);
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
        uri.c_str(), ignore.empty() ? nullptr : ignoreList.data());
    webkit_website_data_manager_set_network_proxy_settings(
        data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}

WebKitCookieManager* CookieManagerOf(WebKitWebView* view) {
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view);
    return data ? webkit_website_data_manager_get_cookie_manager(data) : nullptr;
}

// One cookie in the cookie-file line format of the process store.
std::string NetscapeLine(SoupCookie* cookie) {
    const char* domain = soup_cookie_get_domain(cookie);
    const char* path = soup_cookie_get_path(cookie);
    SoupDate* expires = soup_cookie_get_expires(cookie);
    // Fields follow the cookie-file order: domain, include-subdomains flag (TRUE for a leading
    // '.'), path, secure, expiry, name, value; HttpOnly cookies carry the "#HttpOnly_" prefix.
    std::string line = soup_cookie_get_http_only(cookie) ? "#HttpOnly_" : "";
    line += domain ? domain : "";
    line += '\t';
    line += (domain && domain[0] == '.') ? "TRUE" : "FALSE";
    line += '\t';
    line += path && *path ? path : "/";
    line += '\t';
    line += soup_cookie_get_secure(cookie) ? "TRUE" : "FALSE";
    line += '\t';
    // A session cookie has no expiry date and is written with expiry 0.
    line += std::to_string(expires ? static_cast<long long>(soup_date_to_time_t(expires)) : 0LL);
    line += '\t';
    line += soup_cookie_get_name(cookie);
    line += '\t';
    line += soup_cookie_get_value(cookie);
    return line;
}

// "name=value; ..." of the cookies a page's script can read.
std::string ScriptCookieText(GList* cookies) {
    std::string text;
    for (GList* item = cookies; item; item = item->next) {
        SoupCookie* cookie = static_cast<SoupCookie*>(item->data);
        // HttpOnly cookies are hidden from document.cookie, so they are left out.
        if (soup_cookie_get_http_only(cookie)) continue;
        if (!text.empty()) text += "; ";
        const char* name = soup_cookie_get_name(cookie);
        // A nameless cookie appears as its value alone: cookies a=1 (HttpOnly), b=2 and a nameless
        // x give "b=2; x".
        if (name && *name) {
            text += name;
            text += '=';
        }
        text += soup_cookie_get_value(cookie);
    }
    return text;
}

void FreeCookieList(GList* cookies) {
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
}

}  // namespace

// Frame and BridgeCall hold the state weakly and the signal handlers by raw pointer; Detach cuts
// the handlers before the native view is forgotten.
struct Window::State : std::enable_shared_from_this<Window::State> {
    Events events;
    BrowserFrame* frame = nullptr;
    wxWebView* view = nullptr;
    WebKitWebView* native = nullptr;
    // When set, script dialogs are answered here instead of being shown.
    bool silent = false;
    // Set by load-failed, cleared at the next LOAD_STARTED, read at LOAD_FINISHED.
    bool loadFailed = false;
    // Both document fields change only when the cookie bridge has finished for a load.
    std::string documentUrl;
    std::string documentCookie;

    // Forgets the native window; from here on nothing reaches the events.
    void Detach(bool notify);
    void OnLoadFinished();
};

namespace {

class BrowserFrame : public wxFrame {
public:
    // The frame holds the state weakly so that it never keeps a released Window's state alive.
    BrowserFrame(std::weak_ptr<Window::State> state, const std::string& title)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title.c_str())), m_state(std::move(state)) {
        Bind(wxEVT_CLOSE_WINDOW, &BrowserFrame::OnClose, this);
    }

    // Also reached when wx deletes the remaining windows at its shutdown.
    ~BrowserFrame() override {
        // Only the frame still attached detaches; after Close or Window::Destroy the state's frame
        // is null and nothing is reported twice.
        if (auto state = m_state.lock(); state && state->frame == this) state->Detach(true);
    }

private:
    // The close detaches and reports first, so the destructor that follows finds the state no
    // longer pointing at this frame.
    void OnClose(wxCloseEvent&) {
        if (auto state = m_state.lock(); state && state->frame == this) state->Detach(true);
        Hide();
        wxFrame::Destroy();
    }

    std::weak_ptr<Window::State> m_state;
};

// The cookie bridge: carries what changed among the web view's cookies into the process store, then
// reads the document's script-visible cookies, then reports the document complete. The state may be
// gone by the time an answer arrives; the store is brought up to date regardless.
struct BridgeCall {
    std::weak_ptr<Window::State> state;
    // Holds a reference taken in OnLoadFinished, released in OnDocumentCookies.
    WebKitCookieManager* manager;
    std::string address;
};

void OnDocumentCookies(GObject*, GAsyncResult* result, gpointer data) {
    // Takes ownership of the call allocated in OnLoadFinished and passed on by OnAllCookies.
    std::unique_ptr<BridgeCall> call(static_cast<BridgeCall*>(data));
    GList* cookies = webkit_cookie_manager_get_cookies_finish(call->manager, result, nullptr);
    std::string text = ScriptCookieText(cookies);
    FreeCookieList(cookies);
    // The manager reference is released even when the window is gone.
    g_object_unref(call->manager);
    auto state = call->state.lock();
    // A window closed or detached meanwhile gets neither the cookies nor the event.
    if (!state || !state->frame) return;
    state->documentUrl = call->address;
    state->documentCookie = text;
    // Always reported as success, since a failed load never starts the bridge.
    if (state->events.documentComplete) state->events.documentComplete(call->address, true);
}

void OnAllCookies(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BridgeCall> call(static_cast<BridgeCall*>(data));
    GError* error = nullptr;
    GList* cookies = webkit_cookie_manager_get_all_cookies_finish(call->manager, result, &error);
    // A failed read says nothing about the browser's cookies: none of them count as deleted.
    if (!error) {
        std::vector<std::string> lines;
        for (GList* item = cookies; item; item = item->next)
            lines.push_back(NetscapeLine(static_cast<SoupCookie*>(item->data)));
        cookie_bridge::CarryChanges(lines);
    } else {
        g_error_free(error);
    }
    FreeCookieList(cookies);
    // Ownership of the call passes on to the second read, which ends in OnDocumentCookies, so the
    // manager reference travels with it.
    WebKitCookieManager* manager = call->manager;
    const std::string address = call->address;
    webkit_cookie_manager_get_cookies(manager, address.c_str(), nullptr, OnDocumentCookies,
                                      call.release());
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<Window::State*>(data);
    // A new load clears the failure of the previous one.
    if (event == WEBKIT_LOAD_STARTED) state->loadFailed = false;
    if (event == WEBKIT_LOAD_FINISHED) state->OnLoadFinished();
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* state = static_cast<Window::State*>(data);
    // Marking the failure keeps the following LOAD_FINISHED from starting the cookie bridge for
    // it.
    state->loadFailed = true;
    // A load replaced by another one, or turned into a download, is no failure to show.
    const bool replaced =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (!replaced) webkit_web_view_load_html(view, kErrorPage, nullptr);
    return TRUE;  // WebKit's own error page would carry the failed address
}

void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    auto* state = static_cast<Window::State*>(data);
    std::string text;
    // Only links give text; anywhere else the status text is cleared with an empty string.
    if (webkit_hit_test_result_context_is_link(hit)) {
        if (const char* uri = webkit_hit_test_result_get_link_uri(hit)) text = uri;
    }
    if (state->events.statusText) state->events.statusText(text);
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* state = static_cast<Window::State*>(data);
    // Returning FALSE when not silent lets WebKit show its own dialog.
    if (!state->silent) return FALSE;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        // Confirmations are answered "cancel"; alerts and prompts are swallowed without an answer
        // being set.
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // leaving is never blocked
        break;
    default:
        break;
    }
    return TRUE;
}

}  // namespace

void Window::State::Detach(bool notify) {
    // A second call does nothing, so destroyed fires at most once.
    if (!frame) return;
    // Disconnecting every handler registered with this state leaves no signal holding its raw
    // pointer.
    if (native) g_signal_handlers_disconnect_by_data(native, this);
    frame = nullptr;
    view = nullptr;
    native = nullptr;
    if (notify && events.destroyed) events.destroyed();
}

void Window::State::OnLoadFinished() {
    // The local shared pointer keeps the state alive while the handlers below run.
    auto self = shared_from_this();  // a handler may destroy the window
    const bool failed = loadFailed;
    // downloadComplete fires for every finished load, failed or not, before the cookie step.
    if (events.downloadComplete) events.downloadComplete();
    // A failed load, or a window detached by the handler just called, gets no cookie bridge and no
    // documentComplete.
    if (failed || !native) return;
    WebKitCookieManager* manager = CookieManagerOf(native);
    const gchar* uri = webkit_web_view_get_uri(native);
    if (!manager || !uri) return;
    // The reference keeps the manager alive through the asynchronous chain.
    g_object_ref(manager);
    webkit_cookie_manager_get_all_cookies(manager, nullptr, OnAllCookies,
                                          new BridgeCall{self, manager, uri});
}

std::unique_ptr<Window> Window::Create(const std::string& title, const Rect* initial,
                                       Events events) {
    // Only the main thread of a running GUI wx application can make a window; otherwise nullptr.
    if (!wxTheApp || !wxTheApp->IsGUI() || !wxIsMainThread()) return nullptr;
    auto state = std::make_shared<State>();
    state->events = std::move(events);
    auto* frame = new BrowserFrame(state, title);
    state->frame = frame;
    if (initial) {
        frame->SetSize(initial->x, initial->y, initial->width, initial->height);
    } else {
        frame->SetSize(frame->FromDIP(wxSize(800, 600)));
        frame->Centre(wxBOTH);
    }
    // No first address: the view stays empty until Navigate.
    wxWebView* view = wxWebView::New(frame, wxID_ANY, wxString());
    // A view that cannot be made still leaves a window: HasWebView is then false and Navigate
    // fails.
    if (view) {
        state->view = view;
        state->native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    }
    if (state->native) {
        WebKitWebView* native = state->native;
        g_websiteData = webkit_web_view_get_website_data_manager(native);
        ApplyProxy(native);
        // The raw state pointer stays valid for the handlers, since Detach disconnects them and a
        // Window owns the state.
        g_signal_connect(native, "load-changed", G_CALLBACK(OnLoadChanged), state.get());
        g_signal_connect(native, "load-failed", G_CALLBACK(OnLoadFailed), state.get());
        g_signal_connect(native, "mouse-target-changed", G_CALLBACK(OnMouseTarget), state.get());
        g_signal_connect(native, "script-dialog", G_CALLBACK(OnScriptDialog), state.get());
    }
    return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::shared_ptr<State> state) : m_state(std::move(state)) {}

Window::~Window() {
    // Events are cleared first, so the destroyed report from Destroy never calls back into an
    // owner being destroyed.
    m_state->events = Events();
    Destroy();
}

// False once the user has closed the frame.
bool Window::Exists() const { return m_state->frame != nullptr; }

bool Window::HasWebView() const { return m_state->native != nullptr; }

void Window::Show() {
    if (m_state->frame) {
        m_state->frame->Show();
        m_state->frame->Raise();
    }
}

void Window::Hide() {
    if (m_state->frame) m_state->frame->Hide();
}

bool Window::IsShown() const { return m_state->frame && m_state->frame->IsShown(); }

void Window::SetTitle(const std::string& title) {
    if (m_state->frame) m_state->frame->SetTitle(wxString::FromUTF8(title.c_str()));
}

std::string Window::Title() const {
    return m_state->frame ? Utf8(m_state->frame->GetTitle()) : std::string();
}

// True means only that a load was started; its outcome comes through the events.
bool Window::Navigate(const std::string& address) {
    if (!m_state->native) return false;
    webkit_web_view_load_uri(m_state->native, address.c_str());
    return true;
}

void Window::SetSilent(bool silent) { m_state->silent = silent; }

std::string Window::LocationUrl() const {
    if (!m_state->native) return std::string();
    const gchar* uri = webkit_web_view_get_uri(m_state->native);
    return uri ? uri : "";
}

std::string Window::DocumentUrl() const { return m_state->documentUrl; }

std::string Window::DocumentCookie() const { return m_state->documentCookie; }

void Window::Close() {
    // A forced close runs OnClose, which detaches and destroys the frame.
    if (m_state->frame) m_state->frame->Close(true);
}

void Window::Destroy() {
    BrowserFrame* frame = m_state->frame;
    if (!frame) return;
    // Detaching before wx deletes the frame keeps its destructor from reporting a second time.
    m_state->Detach(true);
    if (!wxTheApp) return;  // wx is shut down; it has deleted its windows itself
    frame->Hide();
    frame->Destroy();
}

namespace {

// An asynchronous WebKit call that the caller waits for.
struct PendingCall {
    bool done = false;
    bool timedOut = false;
    bool ok = false;
    std::string result;
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
    // Owns the heap copy of the shared pointer given in RunScript, so a call finishing after a
    // timeout still writes into live memory.
    std::unique_ptr<std::shared_ptr<PendingCall>> call(static_cast<std::shared_ptr<PendingCall>*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) {
        gchar* text = jsc_value_to_string(value);
        (*call)->result = text ? text : "";
        (*call)->ok = true;
        g_free(text);
        g_object_unref(value);
    } else if (error) {
        (*call)->result = error->message;
        g_error_free(error);
    }
    (*call)->done = true;
}

gboolean OnWaitTimeout(gpointer data) {
    (*static_cast<std::shared_ptr<PendingCall>*>(data))->timedOut = true;
    return G_SOURCE_REMOVE;
}

void FreePendingCall(gpointer data) { delete static_cast<std::shared_ptr<PendingCall>*>(data); }

// Runs the event loop until the call is done or timeoutMs have passed.
void WaitFor(const std::shared_ptr<PendingCall>& call, int timeoutMs) {
    // A non-positive timeout becomes 0, which fires on the next loop iteration.
    guint timer = g_timeout_add_full(G_PRIORITY_DEFAULT, timeoutMs > 0 ? timeoutMs : 0,
                                     OnWaitTimeout, new std::shared_ptr<PendingCall>(call),
                                     FreePendingCall);
    while (!call->done && !call->timedOut) g_main_context_iteration(nullptr, TRUE);
    // A fired timer has removed itself by returning G_SOURCE_REMOVE, so only a pending one is
    // removed.
    if (!call->timedOut) g_source_remove(timer);
}

}  // namespace

bool Window::RunScript(const std::string& script, std::string* result, int timeoutMs) {
    if (!m_state->native) return false;
    auto call = std::make_shared<PendingCall>();
    webkit_web_view_evaluate_javascript(m_state->native, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, OnScriptDone, new std::shared_ptr<PendingCall>(call));
    WaitFor(call, timeoutMs);
    if (result) *result = call->result;
    // True only when the script finished in time without error; a late completion is still handled
    // by OnScriptDone.
    return call->done && call->ok;
}

namespace {

void OnCookiesCleared(GObject* source, GAsyncResult* result, gpointer data) {
    // Errors are ignored; the wait ends either way.
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
    (*static_cast<std::shared_ptr<PendingCall>*>(data))->done = true;
    // Frees the shared-pointer copy handed over in ClearCookies.
    FreePendingCall(data);
}

}  // namespace

void ClearCookies() {
    cookie_bridge::Forget();
    // Without any view ever created there is no WebKit data to clear.
    if (!g_websiteData) return;
    auto call = std::make_shared<PendingCall>();
    // A timespan of 0 clears cookies of every age.
    webkit_website_data_manager_clear(g_websiteData, WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
                                      OnCookiesCleared, new std::shared_ptr<PendingCall>(call));
    // Waits at most five seconds for WebKit to finish.
    WaitFor(call, 5000);
}

}  // namespace plat::browser
