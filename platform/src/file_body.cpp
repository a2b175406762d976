/*
 * Streams a request body made of a text head, the bytes of an already open file and any number of
 * text tails, handed out in that order through the callback that Source returns. m_part counts the
 * pieces: 0 is the head, 1 the file, 2 onward the tails, while m_texts holds the head at index 0
 * and the tails after it. The file is read in blocks of at most m_blockBytes, and onBlock hears of
 * each block as it is read. A file that yields fewer bytes than fileSize makes Fill return -1 and
 * records why.
 */
#include "platform/file_body.h"

#include <algorithm>
#include <cerrno>

namespace plat::net {

FileBody::FileBody(std::string head, plat::fs::InputFile& file, uint64_t fileSize,
                   std::vector<std::string> tails, size_t blockBytes, BlockRead onBlock)
    : m_file(file), m_fileSize(fileSize), m_blockBytes(blockBytes ? blockBytes : 1),
      m_onBlock(std::move(onBlock)) {
    // One slot for the head plus one per tail, so the pushes below never reallocate.
    m_texts.reserve(tails.size() + 1);
    m_texts.push_back(std::move(head));
    for (std::string& tail : tails) m_texts.push_back(std::move(tail));
}

uint64_t FileBody::TotalLength() const {
    uint64_t total = m_fileSize;
    for (const std::string& text : m_texts) total += text.size();
    return total;
}

FileBody::Part FileBody::CurrentPart() const {
    return m_part == 0 ? Part::Head : m_part == 1 ? Part::File : Part::Tail;
}

// The loop skips empty pieces: with an empty head, Fill moves on to the file instead of returning
// 0, which would end the body early. For a tail part p the text index is p-1, so part 2 reads
// m_texts[1], the first tail.
long FileBody::Fill(char* buffer, size_t capacity) {
    m_asked = true;
    for (;;) {
        if (m_part == 1) {
            if (m_fileRead < m_fileSize || m_blockPos < m_block.size())
                return ReadBlock(buffer, capacity);
        } else {
            const size_t index = m_part == 0 ? 0 : m_part - 1;
            if (index >= m_texts.size()) return 0;  // the whole body is out
            const std::string& text = m_texts[index];
            if (m_textPos < text.size()) return CopyText(text, buffer, capacity);
        }
        Advance();
    }
}

Request::BodySource FileBody::Source() {
    return [this](char* buffer, size_t capacity) { return Fill(buffer, capacity); };
}

void FileBody::Advance() {
    ++m_part;
    m_textPos = 0;
}

long FileBody::CopyText(const std::string& text, char* buffer, size_t capacity) {
    const size_t count = std::min(capacity, text.size() - m_textPos);
    std::copy_n(text.data() + m_textPos, count, buffer);
    m_textPos += count;
    return static_cast<long>(count);
}

long FileBody::ReadBlock(char* buffer, size_t capacity) {
    if (m_blockPos == m_block.size()) {
        // Each refill takes m_blockBytes or whatever is left, whichever is smaller: with 10 bytes
        // left and 4096-byte blocks it reads 10. m_blockBytes is at least 1 (see the constructor),
        // so a zero block size cannot stall the loop.
        const auto want = static_cast<size_t>(std::min<uint64_t>(m_blockBytes, m_fileSize - m_fileRead));
        m_block.resize(want);
        size_t got = 0;
        while (got < want) {
            const long count = m_file.Read(&m_block[got], want - got);
            if (count <= 0) {
                // The file shrank or became unreadable after its size was announced.
                m_fileFailed = true;
                // A count of 0 means end of file before fileSize bytes, so m_fileError stays 0;
                // only a real read error keeps errno.
                m_fileError = count < 0 ? errno : 0;
                return -1;
            }
            got += static_cast<size_t>(count);
        }
        m_blockPos = 0;
        m_fileRead += want;
        if (m_onBlock) m_onBlock(m_fileRead, m_fileSize);
    }
    const size_t count = std::min(capacity, m_block.size() - m_blockPos);
    std::copy_n(m_block.data() + m_blockPos, count, buffer);
    m_blockPos += count;
    return static_cast<long>(count);
}

}  // namespace plat::net
