#include "LowerCaseCopy.h"

#include <vector>

#include "platform/text.h"

namespace {

// A buffer larger than this (units) is given back after use rather than kept for the thread.
constexpr size_t kKeptCapacity = size_t(4) << 20;

const std::vector<char16_t>& LowerTable() {
    // Never destroyed: worker threads may still scrape while the process exits.
    static const std::vector<char16_t>* const table = [] {
        auto* units = new std::vector<char16_t>(0x10000);
        for (size_t unit = 0; unit < units->size(); ++unit) (*units)[unit] = plat::text::LowerUnit(char16_t(unit));
        return units;
    }();
    return *table;
}

struct ThreadBuffer {
    std::u16string text;
    bool inUse = false;
};

ThreadBuffer& Buffer() {
    thread_local ThreadBuffer buffer;
    return buffer;
}

}  // namespace

LowerCaseCopy::LowerCaseCopy(const std::u16string& text) : m_copy(&m_own) {
    ThreadBuffer& buffer = Buffer();
    if (!buffer.inUse) {
        buffer.inUse = true;
        m_borrowed = true;
        m_copy = &buffer.text;
    }
    const char16_t* table = LowerTable().data();
    m_copy->resize(text.size());
    char16_t* out = &(*m_copy)[0];
    for (size_t i = 0; i < text.size(); ++i) out[i] = table[text[i]];
}

LowerCaseCopy::~LowerCaseCopy() {
    if (!m_borrowed) return;
    ThreadBuffer& buffer = Buffer();
    if (buffer.text.capacity() > kKeptCapacity) std::u16string().swap(buffer.text);
    buffer.inUse = false;
}
