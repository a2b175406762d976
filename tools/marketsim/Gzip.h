// gzip streams for answers sent with Content-Encoding: gzip.
#pragma once
#include <string>

namespace marketsim {

// The bytes as one gzip member (header, deflate data, CRC-32 and length trailer).
std::string GzipCompress(const std::string& bytes);

}  // namespace marketsim
