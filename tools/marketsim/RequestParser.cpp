/*
 * Parses HTTP/1.x requests out of one growing buffer, as their bytes arrive. Feed appends bytes
 * and runs Advance, a state machine over Phase that goes from Head through Body or the chunk
 * phases to Done, answering NeedMore whenever a line or body bytes are still missing. m_start
 * marks where the current request begins and m_pos the first unread byte. Take hands the request
 * out, drops the consumed bytes and returns to Head, so bytes of a following request are parsed by
 * the next Feed. Any failure goes through Fail, after which every Feed answers Bad.
 */
#include "marketsim/RequestParser.h"

#include <algorithm>
#include <vector>

#include "marketsim/HeaderText.h"

namespace marketsim {

namespace {

// The longest unfinished chunk-size line the parser waits on before failing.
constexpr std::size_t kMaxChunkLineBytes = 1024;

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// "user@Host:8080" -> "host"; "[::1]:80" -> "[::1]".
std::string HostOfAuthority(std::string authority) {
    // rfind keeps only the text after the last '@', so user information never becomes the host.
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    std::size_t end;
    // For a bracketed IPv6 literal the host runs through ']', or takes everything when ']' is
    // missing.
    if (!authority.empty() && authority[0] == '[') {
        end = authority.find(']');
        end = end == std::string::npos ? authority.size() : end + 1;
    } else {
        end = authority.find(':');
        if (end == std::string::npos) end = authority.size();
    }
    return LowerAscii(TrimBlanks(authority.substr(0, end)));
}

bool ParseDecimal(const std::string& text, std::size_t& value) {
    // At most 18 digits keeps value * 10 + digit below 10^18, which a 64-bit size_t holds. Leading
    // zeros are accepted.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

bool ParseHex(const std::string& text, std::size_t& value) {
    // At most 15 hex digits keeps the value below 16^15, which is 2^60.
    if (text.empty() || text.size() > 15) return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * 16 + static_cast<std::size_t>(digit);
    }
    return true;
}

}  // namespace

RequestParser::Status RequestParser::Feed(const char* data, std::size_t size) {
    // Once parsing has failed, new bytes are not even buffered.
    if (m_phase == Phase::Failed) return Status::Bad;
    // A size of 0 just reruns Advance over what is already buffered; Serve does this after Take to
    // reach pipelined bytes.
    if (size > 0) m_buffer.append(data, size);
    return Advance();
}

bool RequestParser::HeadComplete() const {
    return m_phase != Phase::Head && m_phase != Phase::Failed;
}

bool RequestParser::ExpectsContinue() const {
    // This is false once the whole request is in (Done), so no 100 Continue goes out for a body
    // that has already arrived.
    return HeadComplete() && m_phase != Phase::Done &&
           EqualsIgnoreCase(m_request.Header("Expect"), "100-continue");
}

HttpRequest RequestParser::Take() {
    // Meant to be called after Feed answered Complete.
    HttpRequest finished = std::move(m_request);
    m_request = HttpRequest();
    // Erasing through m_pos keeps the bytes of any following request, and the offsets restart at 0
    // relative to them.
    m_buffer.erase(0, m_pos);
    m_start = m_pos = 0;
    m_remaining = 0;
    m_phase = Phase::Head;
    return finished;
}

RequestParser::Status RequestParser::Fail(const std::string& why) {
    m_phase = Phase::Failed;
    m_error = why;
    return Status::Bad;
}

bool RequestParser::NextLine(std::string& line) {
    const std::size_t newline = m_buffer.find('\n', m_pos);
    if (newline == std::string::npos) return false;
    line.assign(m_buffer, m_pos, newline - m_pos);
    // A bare LF ends a line as well as CRLF does.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_pos = newline + 1;
    return true;
}

RequestParser::Status RequestParser::Advance() {
    std::string line;
    for (;;) {
        switch (m_phase) {
        case Phase::Head: {
            while (NextLine(line)) {
                // Lines are skipped until an empty one. The head then spans from m_start to m_pos,
                // including its blank line.
                if (!line.empty()) continue;
                const std::size_t headEnd = m_pos;
                // Blank lines before a request line are tolerated, as between pipelined requests.
                const std::string head = m_buffer.substr(m_start, headEnd - m_start);
                // A head made only of line ends, such as "\r\n" before a request line, is passed
                // over by moving m_start, and scanning goes on.
                if (head.find_first_not_of("\r\n") == std::string::npos) {
                    m_start = headEnd;
                    continue;
                }
                // ParseHead sets the next phase (Body, ChunkSize or Done), which the outer loop
                // then runs.
                if (!ParseHead(head)) return Status::Bad;
                break;
            }
            if (m_phase == Phase::Head) {
                // The size limit counts from m_start and applies only while the head is still
                // unfinished.
                if (m_buffer.size() - m_start > kMaxHeadBytes) return Fail("request head too long");
                return Status::NeedMore;
            }
            break;
        }
        case Phase::Body:
        case Phase::ChunkData: {
            // Body and chunk data share this step. For example, with 100 bytes remaining and 60
            // buffered, 60 are appended and the parser waits for 40 more.
            const std::size_t take = std::min(m_remaining, m_buffer.size() - m_pos);
            m_request.body.append(m_buffer, m_pos, take);
            m_pos += take;
            m_remaining -= take;
            if (m_remaining > 0) return Status::NeedMore;
            // Chunk data must be followed by its own line end, which ChunkDataEnd checks.
            m_phase = m_phase == Phase::Body ? Phase::Done : Phase::ChunkDataEnd;
            break;
        }
        case Phase::ChunkSize: {
            if (!NextLine(line)) {
                if (m_buffer.size() - m_pos > kMaxChunkLineBytes) return Fail("chunk size line too long");
                return Status::NeedMore;
            }
            std::size_t size = 0;
            // Chunk extensions after ';' are ignored.
            if (!ParseHex(TrimBlanks(line.substr(0, line.find(';'))), size))
                return Fail("bad chunk size line: " + line);
            // Written as a subtraction so nothing overflows. This works because the body never
            // exceeds kMaxBodyBytes, since every earlier chunk passed the same check.
            if (size > kMaxBodyBytes - m_request.body.size()) return Fail("request body too long");
            m_remaining = size;
            // A zero-size chunk ends the data; trailer lines follow.
            m_phase = size == 0 ? Phase::Trailer : Phase::ChunkData;
            break;
        }
        case Phase::ChunkDataEnd:
            if (!NextLine(line)) {
                // Up to two bytes may be an unfinished CRLF. More bytes without a newline mean the
                // chunk ran past its announced size.
                if (m_buffer.size() - m_pos > 2) return Fail("chunk data longer than announced");
                return Status::NeedMore;
            }
            if (!line.empty()) return Fail("chunk data longer than announced");
            m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailer:
            // Trailer fields carry nothing this server needs; the blank line ends the request.
            if (!NextLine(line)) {
                if (m_buffer.size() - m_pos > kMaxHeadBytes) return Fail("trailer too long");
                return Status::NeedMore;
            }
            // Non-empty trailer lines are read and dropped.
            if (line.empty()) m_phase = Phase::Done;
            break;
        case Phase::Done:
            // raw holds the request's exact bytes, from its first head byte (after any skipped
            // blank lines) through the body.
            m_request.raw = m_buffer.substr(m_start, m_pos - m_start);
            return Status::Complete;
        case Phase::Failed:
            return Status::Bad;
        }
    }
}

bool RequestParser::ParseHead(const std::string& head) {
    std::vector<std::string> lines;
    // The caller made sure head holds a character other than CR or LF, so lines is never empty
    // when front() is read.
    std::size_t start = head.find_first_not_of("\r\n");
    while (start < head.size()) {
        std::size_t end = head.find('\n', start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }

    const std::string& requestLine = lines.front();
    const std::size_t firstBlank = requestLine.find(' ');
    const std::size_t lastBlank = requestLine.rfind(' ');
    // At least two blanks are needed. The target is everything between the first and the last
    // blank, so a target containing spaces is kept whole.
    if (firstBlank == std::string::npos || firstBlank == lastBlank) {
        Fail("bad request line: " + requestLine);
        return false;
    }
    m_request.method = requestLine.substr(0, firstBlank);
    m_request.target = TrimBlanks(requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1));
    m_request.version = requestLine.substr(lastBlank + 1);
    if (m_request.method.empty() || m_request.target.empty() ||
        m_request.version.compare(0, 7, "HTTP/1.") != 0) {
        Fail("bad request line: " + requestLine);
        return false;
    }

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if ((line[0] == ' ' || line[0] == '\t') && !m_request.headers.empty()) {
            // An obsolete folded line continues the previous header's value.
            m_request.headers.back().second += " " + TrimBlanks(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        // A colon at position 0 means the header has an empty name.
        if (colon == std::string::npos || colon == 0) {
            Fail("bad header line: " + line);
            return false;
        }
        m_request.headers.emplace_back(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
    }

    if (!ParseTarget()) return false;

    // A transfer coding decides the body's length before any Content-Length does.
    if (m_request.HasHeader("Transfer-Encoding")) {
        const std::string codings = m_request.Header("Transfer-Encoding");
        const std::size_t lastComma = codings.rfind(',');
        const std::string last = TrimBlanks(lastComma == std::string::npos ? codings : codings.substr(lastComma + 1));
        if (!EqualsIgnoreCase(last, "chunked")) {
            Fail("unsupported transfer coding: " + codings);
            return false;
        }
        m_phase = Phase::ChunkSize;
        return true;
    }
    bool haveLength = false;
    std::size_t length = 0;
    for (const auto& header : m_request.headers) {
        if (!EqualsIgnoreCase(header.first, "Content-Length")) continue;
        std::size_t value = 0;
        // Repeated Content-Length headers must agree. For example, 10 and 10 pass, while 10 and 12
        // fail.
        if (!ParseDecimal(header.second, value) || (haveLength && value != length)) {
            Fail("bad Content-Length: " + header.second);
            return false;
        }
        haveLength = true;
        length = value;
    }
    // ParseDecimal limits the value to 18 digits, so any size above the limit is caught here.
    if (length > kMaxBodyBytes) {
        Fail("request body too long");
        return false;
    }
    m_remaining = length;
    // With no Content-Length the body is empty and the request is complete at once.
    m_phase = length > 0 ? Phase::Body : Phase::Done;
    return true;
}

bool RequestParser::ParseTarget() {
    const std::string& target = m_request.target;
    std::string pathAndQuery;
    // Absolute form, as a client talking to a proxy sends it.
    if (StartsWithIgnoreCase(target, "http://") || StartsWithIgnoreCase(target, "https://")) {
        const std::size_t authorityStart = target.find("://") + 3;
        const std::size_t authorityEnd = target.find_first_of("/?#", authorityStart);
        m_request.host = HostOfAuthority(target.substr(authorityStart, authorityEnd - authorityStart));
        if (authorityEnd != std::string::npos) pathAndQuery = target.substr(authorityEnd);
    } else {
        // Origin form ("/path?q"), or the "*" and authority forms; the host comes from Host.
        m_request.host = HostOfAuthority(m_request.Header("Host"));
        pathAndQuery = target;
    }
    if (m_request.host.empty()) {
        Fail("request names no host");
        return false;
    }
    const std::size_t fragment = pathAndQuery.find('#');
    if (fragment != std::string::npos) pathAndQuery.erase(fragment);
    const std::size_t question = pathAndQuery.find('?');
    m_request.path = pathAndQuery.substr(0, question);
    if (question != std::string::npos) m_request.query = pathAndQuery.substr(question + 1);
    // An empty path, as in "?x=1", becomes "/".
    if (m_request.path.empty()) m_request.path = "/";
    return true;
}

}  // namespace marketsim
