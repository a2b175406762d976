// The picture space's management pages on the picture host, as the program cleans up with them:
//  - "/picture/pic/home.htm" (POST form, token and "query"): lists up to
//    Shop::picturesPerListing pictures whose name contains the query, each as an entry
//    "<li class='pic check  hidden ' data-id='ID' ...>" (the markup the program scrapes).
//  - "/picture/delete_picture.htm" (POST, "del_ids" once per picture): deletes them and answers
//    "success"; an id the space does not hold answers "fail" and deletes nothing.
// Both need the session cookie. Pages are GBK.
#pragma once

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

inline constexpr char kPictureListPath[] = "/picture/pic/home.htm";
inline constexpr char kPictureDeletePath[] = "/picture/delete_picture.htm";

void InstallPictureSpacePages(Server& server, Shop& shop);

}  // namespace marketsim
