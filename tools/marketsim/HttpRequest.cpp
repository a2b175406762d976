// The request helpers that handlers use to read headers, cookies and parameters.
#include "marketsim/FormDecoding.h"
#include "marketsim/HeaderText.h"
#include "marketsim/Server.h"

namespace marketsim {

namespace {

// Decodes the whole text and returns the value of the first pair whose name matches exactly,
// case-sensitively. An absent name and an empty value both give "".
std::string FirstValue(const std::string& text, const std::string& name) {
    for (const auto& pair : ParseFormPairs(text))
        if (pair.first == name) return pair.second;
    return std::string();
}

}  // namespace

// Header names match without regard to case, and the first matching header wins. "" comes back
// when the header is absent, so HasHeader is how to tell an absent header from an empty one.
std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& header : headers)
        if (EqualsIgnoreCase(header.first, name)) return header.second;
    return std::string();
}

bool HttpRequest::HasHeader(const std::string& name) const {
    for (const auto& header : headers)
        if (EqualsIgnoreCase(header.first, name)) return true;
    return false;
}

std::string HttpRequest::Cookie(const std::string& name) const {
    // A client may split its cookies over several Cookie lines; the first cookie of that name wins.
    for (const auto& header : headers) {
        if (!EqualsIgnoreCase(header.first, "Cookie")) continue;
        const std::string& value = header.second;
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t end = value.find(';', start);
            if (end == std::string::npos) end = value.size();
            // Each part is split at ";" and trimmed. A part without "=" is skipped, names compare
            // case-sensitively, and values come back undecoded: in "a=1; b = 2", Cookie("b") is
            // "2".
            const std::string part = TrimBlanks(value.substr(start, end - start));
            const std::size_t equals = part.find('=');
            if (equals != std::string::npos && TrimBlanks(part.substr(0, equals)) == name)
                return TrimBlanks(part.substr(equals + 1));
            start = end + 1;
        }
    }
    return std::string();
}

std::string HttpRequest::QueryParam(const std::string& name) const {
    return FirstValue(query, name);
}

std::string HttpRequest::FormParam(const std::string& name) const {
    return FirstValue(body, name);
}

// Collects every value of the name, in body order: "a=1&a=2" gives {"1","2"}.
std::vector<std::string> HttpRequest::FormParams(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& pair : ParseFormPairs(body))
        if (pair.first == name) values.push_back(pair.second);
    return values;
}

}  // namespace marketsim
