// The picture host's upload pages: the library's "/json/addPictureByActiveX.htm" and the
// program's "/picture/uploadForActiveX.htm". Both take a multipart body with the picture as part
// "photo", its name as "photoName", and large pictures in several requests (fields "offset" and,
// on the last, "__end"); a finished picture goes into the shop's picture space and the answer
// carries its address as "<URL>address</URL>". A refusal answers "<msg>reason</msg>": no session
// cookie, a broken body, a chunk out of order, or Shop::pictureUploadRefusal when it is set.
#pragma once

namespace marketsim {

class Server;
struct Shop;

inline constexpr char kPictureHost[] = "tadget.taobao.com";
inline constexpr char kLibraryPictureUploadPath[] = "/json/addPictureByActiveX.htm";
inline constexpr char kProgramPictureUploadPath[] = "/picture/uploadForActiveX.htm";

void InstallPictureUploadPages(Server& server, Shop& shop);

}  // namespace marketsim
