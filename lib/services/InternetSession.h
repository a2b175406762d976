// The library's process-wide internet session: the agent text its requests announce and the one
// shared session they connect through. The session is opened on first use and never closed; the
// picture uploader keeps a session of its own.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

#include "platform/net.h"

namespace InternetSession {

// "HttpClient" when the library is loaded; the library object replaces it when it is created.
std::u16string Agent();
// Takes effect for a session opened afterwards; an open session keeps the agent it was opened
// with.
void SetAgent(const std::u16string& agent);

// The shared session, opened with the current agent text and the environment's proxy when it is
// not open yet. Callable from any thread.
plat::net::Session* Get();
bool IsOpen();

}  // namespace InternetSession
