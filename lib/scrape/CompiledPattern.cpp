#define PCRE2_CODE_UNIT_WIDTH 16
#include "CompiledPattern.h"

#include <pcre2.h>

#include <mutex>
#include <unordered_map>

#include "PatternTranslator.h"
#include "platform/pattern_match.h"
#include "platform/text.h"

namespace {

// Scraping uses a handful of patterns (a few with a name filled in); the limit only guards
// against a caller that fills in endless different names.
constexpr size_t kCacheLimit = 256;

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::u16string, std::shared_ptr<const CompiledPattern>>& Cache() {
    static auto* cache = new std::unordered_map<std::u16string, std::shared_ptr<const CompiledPattern>>();
    return *cache;  // never destroyed: a thread may still match while the process exits
}

}  // namespace

std::shared_ptr<const CompiledPattern> CompiledPattern::Get(const std::u16string& pattern) {
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto found = Cache().find(pattern);
        if (found != Cache().end()) return found->second;
    }
    std::shared_ptr<const CompiledPattern> compiled = Compile(pattern);
    std::lock_guard<std::mutex> lock(CacheMutex());
    if (Cache().size() >= kCacheLimit) Cache().clear();
    Cache().emplace(pattern, compiled);  // a failed compilation is remembered as null
    return compiled;
}

std::shared_ptr<const CompiledPattern> CompiledPattern::Compile(const std::u16string& pattern) {
    // Matching is case-insensitive by lower-casing pattern and text alike, unit by unit.
    std::u16string expression;
    if (!TranslatePattern(plat::text::LowerUnits(pattern), expression)) return nullptr;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                     PCRE2_DOTALL | PCRE2_NEVER_UTF, &error, &offset, nullptr);
    if (!code) return nullptr;
    // Without the JIT (not built for this machine) the interpreter gives the same results.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return std::shared_ptr<const CompiledPattern>(new CompiledPattern(code));
}

CompiledPattern::~CompiledPattern() { pcre2_code_free(static_cast<pcre2_code*>(m_code)); }

bool CompiledPattern::Match(const char16_t* lowered, size_t length, size_t from, PatternMatch& match) const {
    match = PatternMatch();
    plat::pattern::Spans spans;
    if (!plat::pattern::Match(m_code, lowered, length, from, spans)) return false;
    match.start = spans[0].first;
    match.end = spans[0].second;
    match.groups.assign(spans.begin() + 1, spans.end());
    return true;
}
