// Picture space: uploads one by one, streamed from disk; deletion by name query in rounds.
#include "publisher/PictureSpace.h"

#include "platform/fs.h"
#include "platform/image.h"
#include "platform/text.h"
#include "publisher/Endpoints.h"
#include "publisher/TemplatePackage.h"
#include "publisher/Upload.h"
#include "regex/Regex.h"

namespace {

// Every part opens with "--" plus the boundary. PictureUploadTail closes the body with this
// delimiter followed by a further "--".
const std::string kDelimiter = std::string("--") + kPictureBoundary;

// Each field is delimiter, CR LF, the disposition header, a blank line, the value and CR LF.
// Fields can therefore be concatenated directly one after another.
std::string FormField(const char* name, const std::string& value) {
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

}  // namespace

// The file part is declared image/pjpeg whatever the picture's real format. The header ends in a
// blank line so the file's bytes follow it directly.
std::string PictureUploadHead(const std::string& utf8Name) {
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + utf8Name + "\"\r\n" +
           "Content-Type: image/pjpeg\r\n" + "\r\n";
}

// The leading CR LF ends the file's bytes before the next delimiter. cat_id and compressed are
// always sent as "0".
std::string PictureUploadTail(const std::string& utf8Name, const std::string& widthText) {
    return "\r\n" + FormField("cat_id", "0") + FormField("photoName", utf8Name) + FormField("w", widthText) +
           FormField("compressed", "0") + kDelimiter + "--\r\n";
}

bool AddressInUploadAnswer(const std::string& answer, std::string& address) {
    const size_t tag = answer.find("<URL>");
    if (tag == std::string::npos) return false;
    const size_t start = tag + 5;
    const size_t end = answer.find('<', start);
    address = end == std::string::npos ? std::string() : answer.substr(start, end - start);
    return true;
}

std::vector<std::string> PictureIdsInListing(const std::string& answer) {
    // The pattern must match the listing markup byte for byte, including the two spaces after
    // "check". Group 1 (\w+) is the id.
    static const CRegex kEntry("check  hidden ' data-id='(\\w+)'");
    std::vector<std::string> ids;
    for (const CRegexMatch& match : kEntry.AllMatches(answer)) ids.push_back(match.Group(answer, 1));
    return ids;
}

// An empty id list gives just "_j=0".
std::string PictureDeleteBody(const std::vector<std::string>& ids) {
    std::string body;
    for (const std::string& id : ids) body += "del_ids=" + id + "&";
    return body + "_j=0";
}

bool CUpLoad::UploadPicture(const std::string& filePath, const std::string& pictureName, std::string& address) {
    // The width is read from the local file and sent as the "w" field of the tail.
    const std::string width = std::to_string(plat::image::PixelWidth(filePath));
    // The name is converted to UTF-8 because the upload address asks for _input_charset=utf-8. It
    // is used both as the file name and as the photoName field.
    const std::string name = plat::text::AnsiToUtf8(pictureName);
    const std::string contentType = std::string("multipart/form-data; boundary=") + kPictureBoundary;
    m_http.SetHeaders(nullptr, contentType.c_str(), nullptr);
    const std::string url = "http://" + app_endpoints::PictureHost() +
                            "/picture/uploadForActiveX.htm?_input_charset=utf-8&isPublic=false&d=1";
    std::string answer;
    m_http.PostFile(filePath.c_str(), url.c_str(), PictureUploadHead(name).c_str(),
                    PictureUploadTail(name, width).c_str(), answer);
    // The result is whether the answer carried "<URL>". PostFile's own result is not looked at.
    return AddressInUploadAnswer(answer, address);
}

// Pictures are uploaded in listing order, and each one adds a pair even when its upload failed, in
// which case its address is empty. The count returned is the size of the whole vector, so it
// includes pairs already present before the call.
int CUpLoad::UploadFolderPictures(const std::string& folder, const std::string& prefix, PicturePairs& pairs) {
    std::vector<plat::fs::Entry> entries;
    // An unreadable folder returns 0 and leaves pairs untouched.
    if (!plat::fs::ListFolder(folder, entries)) return 0;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder || !IsPictureFile(entry.name)) continue;
        Log("正在上传 " + entry.name);
        std::string address;
        UploadPicture(plat::fs::Join(folder, entry.name), prefix + entry.name, address);
        pairs.emplace_back(entry.name, address);
    }
    return static_cast<int>(pairs.size());
}

bool CUpLoad::DeletePictures(const std::string& query) {
    const std::string pictureHost = app_endpoints::PictureHost();
    const std::string referer = "http://" + pictureHost + "/picture/pic/home.htm";
    // The listing is posted to the same home page address that serves as the referer.
    const std::string listing = referer;
    const std::string deletion = "http://" + pictureHost + "/picture/delete_picture.htm?_input_charset=utf-8";
    // The token and the query go in as they are: the picture space reads them unencoded.
    const std::string listingBody = "_tb_token_=" + m_strToken + "&batch=false&disType=1&order=0&cat_id=-1&query=" +
                                    query + "&query_type=1&cat_expand=";
    // One listing answer shows only so many pictures: list again until none is left.
    for (int round = 0; round < kMaxDeleteRounds; ++round) {
        m_http.SetHeaders(referer.c_str(), "application/x-www-form-urlencoded", nullptr);
        std::string answer;
        m_http.Request("POST", listing.c_str(), listingBody.c_str(), answer, true);
        const std::vector<std::string> ids = PictureIdsInListing(answer);
        // No ids means nothing matches the query any more; this holds in the first round too, when
        // nothing matched at all.
        if (ids.empty()) return true;

        // The delete request differs from the listing request: it adds the UTF-8 charset and the
        // XMLHttpRequest header.
        m_http.SetHeaders(referer.c_str(), "application/x-www-form-urlencoded; charset=UTF-8", "XMLHttpRequest");
        answer.clear();
        m_http.Request("POST", deletion.c_str(), PictureDeleteBody(ids).c_str(), answer, true);
        // Any answer without "success" ends the deletion with false, leaving the remaining
        // pictures in place.
        if (answer.find("success") == std::string::npos) return false;
    }
    // Reached only when every one of the kMaxDeleteRounds rounds deleted something. It is false
    // even if the last round happened to empty the listing.
    return false;
}
