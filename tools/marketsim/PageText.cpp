#include "marketsim/PageText.h"

#include <platform/text.h>

namespace marketsim {

std::string Gbk(const std::string& utf8) {
    return plat::text::Utf8ToAnsi(utf8);
}

std::string Utf8FromGbk(const std::string& gbk) {
    return plat::text::AnsiToUtf8(gbk);
}

}  // namespace marketsim
