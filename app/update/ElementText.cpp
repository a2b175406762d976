/*
 * Finds a tag's text by plain substring search.
 */
#include "update/ElementText.h"

std::string GetElementText(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const size_t start = text.find(open);
    if (start == std::string::npos) return std::string();
    const size_t valueStart = start + open.size();
    // The close tag is searched for only after the open one: in "<a>x</a>" with tag "a" the value
    // starts at 3 with length 1.
    const size_t end = text.find(close, valueStart);
    if (end == std::string::npos) return std::string();
    return text.substr(valueStart, end - valueStart);
}
