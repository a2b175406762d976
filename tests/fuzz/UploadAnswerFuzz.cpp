// The picture host's answer to an upload (GBK): accepted with an address or refused with a
// message, never anything else; and the generic uploader's "result=" answer.
#include "FuzzSupport.h"
#include "TaobaoUploader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TaobaoUploader uploader;
    const char* bytes = reinterpret_cast<const char*>(data);
    const int result = uploader.ParseAnswer(bytes, size);
    fuzz::Require(result == 1 || result == -1, "accepted or refused");
    const size_t taken = result == 1 ? uploader.AnswerAddress().size() : uploader.AnswerMessage().size();
    fuzz::Require(taken <= size, "address or message comes from this answer");
    uploader.Uploader::ParseAnswer(bytes, size);
    return 0;
}
