// Decoding of query strings and url-encoded form bodies, as a web server reads them.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace marketsim {

// "+" becomes a blank and "%" with two hexadecimal digits the byte they name; a "%" without two
// hexadecimal digits stays as it is. The result is bytes, whatever their encoding.
std::string FormDecode(const std::string& text);

// Splits "a=1&b=2" at "&" into decoded (name, value) pairs, in order; a part without "=" is a name
// with an empty value, empty parts are skipped.
std::vector<std::pair<std::string, std::string>> ParseFormPairs(const std::string& text);

}  // namespace marketsim
