#define PCRE2_CODE_UNIT_WIDTH 16
#include "CompiledPattern.h"

#include <pcre2.h>

#include <mutex>
#include <unordered_map>

#include "PatternTranslator.h"
#include "platform/text.h"

namespace {

// Scraping uses a handful of patterns (a few with a name filled in); the limit only guards
// against a caller that fills in endless different names.
constexpr size_t kCacheLimit = 256;

// The JIT needs its own stack for the long backtracking runs of ".*" over a whole page; one per
// thread, since a JIT stack serves one match at a time.
class ThreadMatchContext {
public:
    ThreadMatchContext() {
        m_context = pcre2_match_context_create(nullptr);
        m_stack = pcre2_jit_stack_create(32 * 1024, 16 * 1024 * 1024, nullptr);
        if (m_context && m_stack) pcre2_jit_stack_assign(m_context, nullptr, m_stack);
    }
    ~ThreadMatchContext() {
        pcre2_match_context_free(m_context);
        pcre2_jit_stack_free(m_stack);
    }
    ThreadMatchContext(const ThreadMatchContext&) = delete;
    ThreadMatchContext& operator=(const ThreadMatchContext&) = delete;

    pcre2_match_context* Get() const { return m_context; }

private:
    pcre2_match_context* m_context = nullptr;
    pcre2_jit_stack* m_stack = nullptr;
};

pcre2_match_context* MatchContext() {
    thread_local ThreadMatchContext context;
    return context.Get();
}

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
    if (from > length) return false;
    auto* code = static_cast<pcre2_code*>(m_code);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    if (!data) return false;
    auto subject = reinterpret_cast<PCRE2_SPTR>(lowered);
    int rc = pcre2_match(code, subject, length, from, 0, data, MatchContext());
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The interpreter keeps its backtracking state on the heap and goes deeper.
        rc = pcre2_match(code, subject, length, from, PCRE2_NO_JIT, data, MatchContext());
    }
    if (rc > 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        uint32_t pairs = pcre2_get_ovector_count(data);
        match.start = ovector[0];
        match.end = ovector[1];
        match.groups.reserve(pairs - 1);
        for (uint32_t n = 1; n < pairs; ++n) {
            if (n < uint32_t(rc) && ovector[2 * n] != PCRE2_UNSET) {
                match.groups.emplace_back(ovector[2 * n], ovector[2 * n + 1]);
            } else {
                match.groups.emplace_back(PatternMatch::npos, PatternMatch::npos);
            }
        }
    }
    pcre2_match_data_free(data);
    return rc > 0;
}
