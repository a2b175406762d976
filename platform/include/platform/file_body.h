// A request body streamed from a file between texts, as multipart posts send a picture: the text
// before the file, the file in blocks, then the texts after it. The file is never held whole in
// memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/net.h"

namespace plat::net {

class FileBody {
public:
    // Called after each block of the file is read: bytes of the file read so far, file size.
    using BlockRead = std::function<void(uint64_t read, uint64_t size)>;

    // `file` must stay open while the body is sent. Each block of `blockBytes` is read whole before
    // it is handed over, so `onBlock` (may be empty) hears of each block once, whatever sizes the
    // transport asks for.
    FileBody(std::string head, plat::fs::InputFile& file, uint64_t fileSize,
             std::vector<std::string> tails, size_t blockBytes, BlockRead onBlock = BlockRead());

    uint64_t TotalLength() const;

    // Fills up to `capacity` bytes from where the body stands. -1 when the file ends early or
    // cannot be read: the request is aborted rather than sent shorter than announced.
    long Fill(char* buffer, size_t capacity);
    // Fill as the source of Request::SendStreamed; the body must outlive the send.
    Request::BodySource Source();

    // Where the body stood when last asked, so a failed send can say which part broke.
    enum class Part { Head, File, Tail };
    bool Asked() const { return m_asked; }
    Part CurrentPart() const;
    // Index of the current text after the file (with Part::Tail).
    size_t CurrentTail() const { return m_part < 2 ? 0 : m_part - 2; }
    bool FileFailed() const { return m_fileFailed; }
    // errno of a failed file read, 0 when the file ended early.
    int FileError() const { return m_fileError; }

private:
    long CopyText(const std::string& text, char* buffer, size_t capacity);
    long ReadBlock(char* buffer, size_t capacity);
    void Advance();

    std::vector<std::string> m_texts;  // the head, then the tails
    plat::fs::InputFile& m_file;
    uint64_t m_fileSize;
    size_t m_blockBytes;
    BlockRead m_onBlock;
    size_t m_part = 0;      // 0 head, 1 file, 2 + n tail n
    size_t m_textPos = 0;
    uint64_t m_fileRead = 0;
    std::string m_block;    // the block being handed over
    size_t m_blockPos = 0;
    bool m_asked = false;
    bool m_fileFailed = false;
    int m_fileError = 0;
};

}  // namespace plat::net
