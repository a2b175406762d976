// The program's HTTP client: GET, form POST and streamed multipart POST with referer, cookie jar
// and gzip-compressed answers.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net.h"

class CHttpClient {
public:
    explicit CHttpClient(const char* userAgent);
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Null is taken as empty; empty values are not sent.
    void SetHeaders(const char* referer, const char* contentType, const char* requestedWith);
    void SetCookies(const char* cookieText);
    // verb "GET" or "POST"; body NUL-terminated or null. TRUE when sent and the answer was read.
    bool Request(const char* verb, const char* url, const char* body, std::string& answer,
                 bool compressed);
    // POST of head + the file's bytes + tail, streamed from disk; compressed answer mode.
    bool PostFile(const char* filePath, const char* url, const char* head, const char* tail,
                  std::string& answer);

    // Current cookie header and jar (tests and diagnostics).
    std::string CookieHeader() const;
    std::map<std::string, std::string> CookieJar() const;

    // Upper bound on an answer, as received and as decoded; a longer answer fails the request.
    static constexpr size_t kMaxAnswerBytes = 64u * 1024u * 1024u;
    // Block size in which PostFile reads the file it sends.
    static constexpr size_t kFileBlockBytes = 8192;

private:
    void ParseSetCookie(const std::string& rawHeaders);
    void BuildCookieHeader();
    void ParseCookieText(const std::string& cookieText);
    void CloseRequest();
    // Opens connection and request (kept in the members until CloseRequest).
    bool OpenRequest(const char* verb, const plat::net::CrackedUrl& url);
    void AddRequestHeaders(bool withRequestedWith, bool compressed);
    bool ReadAnswer(std::string& raw);
    bool SendAndRead(const char* verb, const plat::net::CrackedUrl& url, const char* body,
                     std::string& answer, bool compressed);
    bool PostAndRead(const plat::net::CrackedUrl& url, uint64_t totalLength,
                     const plat::net::Request::BodySource& body, std::string& answer);

    std::unique_ptr<plat::net::Connection> m_pConnection;
    std::unique_ptr<plat::net::Request> m_pFile;
    std::unique_ptr<plat::net::Session> m_pSession;
    std::string m_strReferer;
    std::string m_strContentType;
    std::string m_strRequestedWith;
    std::mutex m_requestLock;
    std::map<std::string, std::string> m_cookieJar;
    mutable std::mutex m_jarLock;
    std::string m_strCookieHeader;
};
