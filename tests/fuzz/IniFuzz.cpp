// The configuration file reader on any file: reads of the keys the program uses and of names the
// file itself holds, and a write that must read back.
#include "FuzzSupport.h"
#include "platform/profile.h"

namespace {

// A section and key name from the input's leading letters and digits, so that the fuzzer can
// reach names that its file holds.
std::string NameFrom(const std::string& text, size_t& at) {
    std::string name;
    while (at < text.size() && name.size() < 16) {
        const char c = text[at++];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
        else if (!name.empty()) break;
    }
    return name.empty() ? "Update" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFile scratch("config.ini");
    const std::string& path = scratch.Write(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    const std::string section = NameFrom(text, at);
    const std::string key = NameFrom(text, at);

    std::string value;
    for (const size_t capacity : {size_t(1), size_t(8), size_t(260)}) {
        const size_t length = plat::profile::GetString(path, section, key, "none", value, capacity);
        fuzz::Require(length == value.size() && length < capacity, "value fits the capacity");
    }
    plat::profile::GetInt(path, section, key, -1);
    plat::profile::GetString(path, "common", "tpUpdateUrl", "", value);

    fuzz::Require(plat::profile::WriteString(path, section, key, "written value"), "write succeeds");
    plat::profile::GetString(path, section, key, "", value);
    fuzz::Require(value == "written value", "written value reads back");
    return 0;
}
