// The lower-cased copy of a text that patterns are matched on.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <string>

// Holds exactly plat::text::LowerUnits(text): each UTF-16 unit lower-cased on its own, same
// length, so positions in the copy are positions in the text. Pages of a megabyte are copied on
// every scrape, so the platform's answer for each unit is looked up once per process, and the
// copy goes into a buffer that the thread keeps for its next scrape (a copy made while the
// thread's buffer is in use gets its own).
class LowerCaseCopy {
public:
    explicit LowerCaseCopy(const std::u16string& text);
    ~LowerCaseCopy();
    LowerCaseCopy(const LowerCaseCopy&) = delete;
    LowerCaseCopy& operator=(const LowerCaseCopy&) = delete;

    const char16_t* data() const { return m_copy->data(); }
    size_t size() const { return m_copy->size(); }
    std::u16string Text() const { return *m_copy; }

private:
    std::u16string m_own;
    std::u16string* m_copy;
    bool m_borrowed = false;
};
