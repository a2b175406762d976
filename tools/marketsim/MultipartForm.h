// Reading multipart/form-data bodies as a web server does.
#pragma once
#include <string>
#include <vector>

namespace marketsim {

struct MultipartPart {
    std::string name;            // the Content-Disposition's name
    bool hasFileName = false;
    std::string fileName;        // bytes as sent
    std::string contentType;     // "" when the part names none
    std::string data;            // exact bytes
};

// The boundary parameter of a Content-Type value ("multipart/form-data; boundary=X"; a comma
// before it is taken too, as some clients write it). "" when it is not a multipart type.
std::string MultipartBoundary(const std::string& contentType);

// Splits a body into its parts. False when the body is not a complete multipart body with that
// boundary: no first delimiter, a part without its header end, or no closing delimiter.
bool ParseMultipart(const std::string& body, const std::string& boundary, std::vector<MultipartPart>& parts);

// The first part of that name, nullptr when there is none.
const MultipartPart* FindPart(const std::vector<MultipartPart>& parts, const std::string& name);

}  // namespace marketsim
