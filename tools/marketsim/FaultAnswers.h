// What the server sends (or does not send) when a fault hits a request.
#pragma once

#include "marketsim/Fault.h"
#include "marketsim/ResponseWriter.h"
#include "marketsim/Server.h"

namespace marketsim {

// Plays `fault` on the connection `fd` in place of the answer to `request`. `handled` is the
// route's answer when the fault let the handler run, null otherwise; `options` are those the
// request asks for. Returns whether the connection stays open for further requests.
bool PlayFault(int fd, const Fault& fault, const HttpRequest& request, const HttpResponse* handled,
               WireOptions options);

}  // namespace marketsim
