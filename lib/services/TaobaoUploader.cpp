// Picture-space uploads and the picture host's answers.
#include "TaobaoUploader.h"

#include "Endpoints.h"
#include "TraceLog.h"
#include "platform/text.h"

namespace {

// The text after `at` up to the next "<"; without one, the rest of the text or nothing.
std::u16string TextUpToTag(const std::u16string& text, size_t at, bool restWhenOpen) {
    const size_t end = text.find(u'<', at);
    if (end == std::u16string::npos) return restWhenOpen ? text.substr(at) : std::u16string();
    return text.substr(at, end - at);
}

// File name after the last separator, then up to its last ".".
std::u16string FileTitle(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

}  // namespace

TaobaoUploader::TaobaoUploader(ITbUploadListener* listener)
    : m_listener(listener), m_uploadAddress(DefaultUploadAddress()) {
    SetProgress(this);
}

std::u16string TaobaoUploader::DefaultUploadAddress() {
    return u"http://" + endpoints::PictureHost() +
           u"/picture/uploadForActiveX.htm?_input_charset=utf-8&isPublic=false&d=1";
}

int TaobaoUploader::SendPicture(const std::u16string& path, const std::u16string& url) {
    if (!AddFile(path)) {
        // Nothing would be sent, so nothing was uploaded.
        TraceLog::Write(u"Upload file not found");
        OnState(-1);
        return 0;
    }
    SetFileFieldName("photo");
    SetField(u"cat_id", u"0");
    const std::u16string* name = Field(u"photoName");
    if (!name || name->empty()) SetField(u"photoName", FileTitle(path));
    SetField(u"compressed", u"0");
    return Upload(url) > 0 ? 1 : 0;
}

int TaobaoUploader::ParseAnswer(const char* bytes, size_t length) {
    const std::u16string text = plat::text::AnsiToUtf16(std::string(bytes, length));
    const size_t url = text.find(u"<URL>");
    if (url != std::u16string::npos) {
        m_answerAddress = TextUpToTag(text, url + 5, false);
        return 1;
    }
    m_answerMessage.clear();
    // A message at the very start of the answer is a message too.
    const size_t msg = text.find(u"<msg>");
    if (msg != std::u16string::npos) m_answerMessage = TextUpToTag(text, msg + 5, true);
    return -1;
}

void TaobaoUploader::OnProgress(uint64_t, uint64_t) {}

void TaobaoUploader::OnFileBegin(const std::u16string&) {}

void TaobaoUploader::OnFileDone(const std::u16string&) {
    if (m_listener) m_listener->OnUploadUrl(0, m_answerAddress.c_str());
}

void TaobaoUploader::OnFolderBegin(const std::u16string&) {}

void TaobaoUploader::OnExtraEvent(int) {}

void TaobaoUploader::OnState(int state) {
    if (m_listener) m_listener->OnUploadState(state);
}
