// Form encoding of request bodies and query values, the one encoder the program and the library
// use.
#pragma once
#include <string>

namespace plat::form {

// ASCII letters and digits stay, white space (space, tab, line feed, vertical tab, form feed,
// carriage return) becomes "+", every other byte "%XX" with upper-case hex digits. Bytes are
// encoded as they are: the caller chooses the code page.
std::string Encode(const std::string& bytes);

// The same, but only a blank becomes "+": other white space is encoded as "%XX", so line ends
// arrive as they were written.
std::string EncodeKeepingLineEnds(const std::string& bytes);

}  // namespace plat::form
