// The pictures themselves: each picture of the shop's picture space answers GET (and HEAD) at the
// address its upload answer gave, with its bytes as uploaded and a type from its extension, never
// compressed on the way. Other paths on that host, and a deleted picture, answer 404. Pictures are
// public: no session cookie is needed.
#pragma once

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

// Routes every path of the host of Shop::pictureUrlPrefix (as it is at installation). The shop
// must outlive the server's use of the route.
void InstallPictureFiles(Server& server, Shop& shop);

}  // namespace marketsim
