// Transfer settings that the net and download pieces share: the one process-wide share handle
// (cookies and DNS), proxy, timeouts and the mapping of libcurl results to our error numbers.
#pragma once
#ifndef ORNAVEL_PLATFORM_BUILD
#error "curl_common.h is private to the platform library"
#endif
#include <curl/curl.h>

#include <string>

namespace plat::curl {

// The share handle every cookie-using transfer attaches (created on first use, never freed: it must
// outlive every transfer of every thread, up to process exit).
CURLSH* Share();

// A new easy handle, after the process-wide libcurl set-up. Callers clean it up.
CURL* NewTransfer();

// An easy handle attached to the share with the cookie engine on, for reading and changing the
// cookie store. Callers clean it up.
CURL* NewCookieHandle();

// The proxy every transfer uses: `configured` when given, else the http_proxy environment variable
// (HTTP_PROXY as a fallback), read at each call; empty means direct.
std::string ProxyFor(const std::string& configured);

// Options every transfer of the process has: share and cookie engine (unless `cookies` is false),
// proxy, timeouts, http/https only, redirects, certificate verification. `errorBuffer` must hold
// CURL_ERROR_SIZE bytes and live as long as the transfer.
void ApplyCommonOptions(CURL* handle, const std::string& proxy, bool cookies, char* errorBuffer);

// True once the process stops all transfers (shutdown); checked by every transfer's progress.
bool TransfersAborted();

// Our error number for a failed transfer, from its result and diagnostic text.
int ErrorNumber(CURLcode code, const char* errorText);

}  // namespace plat::curl
