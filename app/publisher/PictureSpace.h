// The picture space on the picture host: the multipart upload of one picture, the listing of
// pictures by name and their deletion. Picture names are sent in UTF-8.
#pragma once
#include <string>
#include <vector>

// Boundary of the picture upload's multipart body.
inline constexpr char kPictureBoundary[] = "---------------------------7d93d113c0856";

// The multipart text before the file's bytes and after them, for a picture name in UTF-8 and the
// picture's width in pixels as decimal text.
std::string PictureUploadHead(const std::string& utf8Name);
std::string PictureUploadTail(const std::string& utf8Name, const std::string& widthText);

// The address an upload answer carries: the text after "<URL>" up to the next "<" (empty when no
// "<" follows). False when the answer has no "<URL>".
bool AddressInUploadAnswer(const std::string& answer, std::string& address);

// Ids of the pictures a listing answer shows, left to right.
std::vector<std::string> PictureIdsInListing(const std::string& answer);

// "del_ids=a&del_ids=b&_j=0".
std::string PictureDeleteBody(const std::vector<std::string>& ids);
