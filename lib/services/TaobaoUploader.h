// The uploader for the marketplace's picture space: knows the picture host's upload address, reads
// the picture address or the refusal message out of the answer, and tells a listener.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

#include "TbUploadListener.h"
#include "Uploader.h"

class TaobaoUploader : public Uploader, public IUploadProgress {
public:
    // The listener may be null.
    explicit TaobaoUploader(ITbUploadListener* listener = nullptr);

    // Default: the picture host's "/picture/uploadForActiveX.htm?..." address (port 80).
    static std::u16string DefaultUploadAddress();

    // Sends one picture as form part "photo" with the fields "cat_id", "photoName" (the file's
    // title unless already set) and "compressed". 1 uploaded and accepted, 0 failed (including a
    // file that does not exist).
    int SendPicture(const std::u16string& path, const std::u16string& url);

    // An answer holding "<URL>" is accepted (1) and gives the picture's address; any other answer
    // is refused (-1), with the text after "<msg>" as the reason when there is one.
    int ParseAnswer(const char* bytes, size_t length) override;

    const std::u16string& AnswerAddress() const { return m_answerAddress; }
    const std::u16string& AnswerMessage() const { return m_answerMessage; }
    const std::u16string& UploadAddress() const { return m_uploadAddress; }
    void SetUploadAddress(const std::u16string& address) { m_uploadAddress = address; }
    void SetListener(ITbUploadListener* listener) { m_listener = listener; }

    // IUploadProgress: a finished file hands the answer's address to the listener; a failure its
    // state.
    void OnProgress(uint64_t total, uint64_t done) override;
    void OnFileBegin(const std::u16string& path) override;
    void OnFileDone(const std::u16string& path) override;
    void OnFolderBegin(const std::u16string& folder) override;
    void OnExtraEvent(int value) override;
    void OnState(int state) override;

private:
    std::u16string m_answerAddress;
    std::u16string m_answerMessage;
    ITbUploadListener* m_listener;
    std::u16string m_uploadAddress;
};
