// Multipart bodies: delimiter "--" + boundary, each part's header block up to an empty line, its
// data up to CR LF + the next delimiter, and "--" after the last delimiter.
#include "marketsim/MultipartForm.h"

#include "marketsim/HeaderText.h"

namespace marketsim {

namespace {

// Only one pair of surrounding double quotes is removed, and only when both are present: "\"a\""
// becomes "a", while "\"a" stays as it is.
std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// "form-data; name="photo"; filename="a.jpg"" into the part's name and file name.
void ReadDisposition(const std::string& value, MultipartPart& part) {
    // The loop runs while start is at most the size, so the text after the last ';' is read too.
    // Keys are lower-cased and a later duplicate overwrites an earlier one. For "form-data;
    // name=\"photo\"; filename=\"a.jpg\"", "form-data" has no '=' and is skipped, name becomes
    // "photo" and fileName "a.jpg". Even filename="" sets hasFileName.
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        const std::string parameter = TrimBlanks(value.substr(start, end - start));
        const std::size_t equals = parameter.find('=');
        if (equals != std::string::npos) {
            const std::string key = LowerAscii(TrimBlanks(parameter.substr(0, equals)));
            const std::string text = Unquoted(TrimBlanks(parameter.substr(equals + 1)));
            if (key == "name") {
                part.name = text;
            } else if (key == "filename") {
                part.hasFileName = true;
                part.fileName = text;
            }
        }
        start = end + 1;
    }
}

// Lines are split at CR LF and lines without a colon are ignored. Stepping by 2 skips the CR LF;
// after the last line start passes the size and the loop ends.
void ReadHeaders(const std::string& block, MultipartPart& part) {
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        const std::string line = block.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string name = TrimBlanks(line.substr(0, colon));
            const std::string value = TrimBlanks(line.substr(colon + 1));
            if (EqualsIgnoreCase(name, "Content-Disposition"))
                ReadDisposition(value, part);
            else if (EqualsIgnoreCase(name, "Content-Type"))
                part.contentType = value;
        }
        start = end + 2;
    }
}

}  // namespace

std::string MultipartBoundary(const std::string& contentType) {
    // The "boundary=" position is found in a lower-cased copy, but the value is cut from the
    // original text so the boundary keeps its case. The 9 is the length of "boundary=". For
    // "multipart/form-data; boundary=\"ab\"; x=1" the result is "ab".
    if (!ContainsIgnoreCase(contentType, "multipart/")) return std::string();
    const std::string lower = LowerAscii(contentType);
    const std::size_t at = lower.find("boundary=");
    if (at == std::string::npos) return std::string();
    std::string value = contentType.substr(at + 9);
    const std::size_t end = value.find(';');
    if (end != std::string::npos) value.erase(end);
    return Unquoted(TrimBlanks(value));
}

bool ParseMultipart(const std::string& body, const std::string& boundary, std::vector<MultipartPart>& parts) {
    // On a false return, parts may still hold the parts read before the failure.
    parts.clear();
    if (boundary.empty()) return false;
    const std::string delimiter = "--" + boundary;
    // Anything before the first delimiter is skipped as preamble.
    std::size_t at = body.find(delimiter);
    if (at == std::string::npos) return false;
    for (;;) {
        at += delimiter.size();
        // Anything after the closing "--" is ignored.
        if (body.compare(at, 2, "--") == 0) return true;   // closing delimiter
        if (body.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
        const std::size_t headerEnd = body.find("\r\n\r\n", at);
        if (headerEnd == std::string::npos) return false;
        MultipartPart part;
        ReadHeaders(body.substr(at, headerEnd - at), part);
        const std::size_t dataStart = headerEnd + 4;
        // The CR LF before the next delimiter belongs to the delimiter, not to the data.
        const std::size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos) return false;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // This leaves at on the next delimiter, which the top of the loop steps over.
        at = next + 2;
    }
}

// The returned pointer points into parts and is only valid while that vector is unchanged.
const MultipartPart* FindPart(const std::vector<MultipartPart>& parts, const std::string& name) {
    for (const MultipartPart& part : parts)
        if (part.name == name) return &part;
    return nullptr;
}

}  // namespace marketsim
