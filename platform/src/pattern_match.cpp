// The match loop for both code unit widths. PCRE2 names its functions by width, so each width has
// a small table of them and the loop is written once over that table.
#define PCRE2_CODE_UNIT_WIDTH 0
#include "platform/pattern_match.h"

#include <pcre2.h>

#include <memory>

namespace plat::pattern {
namespace {

// Binds the loop's width-neutral names to PCRE2's 8-bit functions; Units below does the same for
// 16-bit, so MatchWith chooses a width only through its template argument.
struct Bytes {
    using Code = pcre2_code_8;
    using Context = pcre2_match_context_8;
    using Stack = pcre2_jit_stack_8;
    using Data = pcre2_match_data_8;
    using Subject = PCRE2_SPTR8;
    static Context* NewContext() { return pcre2_match_context_create_8(nullptr); }
    // first and most are the starting and largest size, in bytes, that the JIT stack may grow
    // between.
    static Stack* NewStack(size_t first, size_t most) {
        return pcre2_jit_stack_create_8(first, most, nullptr);
    }
    // With no callback and this stack as its data, every match run with the context uses the
    // stack.
    static void Assign(Context* context, Stack* stack) {
        pcre2_jit_stack_assign_8(context, nullptr, stack);
    }
    static void Free(Context* context) { pcre2_match_context_free_8(context); }
    static void Free(Stack* stack) { pcre2_jit_stack_free_8(stack); }
    static void Free(Data* data) { pcre2_match_data_free_8(data); }
    static Data* NewData(const Code* code) {
        return pcre2_match_data_create_from_pattern_8(code, nullptr);
    }
    static int Run(const Code* code, Subject subject, size_t length, size_t from, uint32_t options,
                   Data* data, Context* context) {
        return pcre2_match_8(code, subject, length, from, options, data, context);
    }
    // Match data made from the pattern holds one start/end pair for the whole match plus one for
    // each capture group.
    static uint32_t Pairs(Data* data) { return pcre2_get_ovector_count_8(data); }
    static const PCRE2_SIZE* Vector(Data* data) { return pcre2_get_ovector_pointer_8(data); }
};

struct Units {
    using Code = pcre2_code_16;
    using Context = pcre2_match_context_16;
    using Stack = pcre2_jit_stack_16;
    using Data = pcre2_match_data_16;
    using Subject = PCRE2_SPTR16;
    static Context* NewContext() { return pcre2_match_context_create_16(nullptr); }
    static Stack* NewStack(size_t first, size_t most) {
        return pcre2_jit_stack_create_16(first, most, nullptr);
    }
    static void Assign(Context* context, Stack* stack) {
        pcre2_jit_stack_assign_16(context, nullptr, stack);
    }
    static void Free(Context* context) { pcre2_match_context_free_16(context); }
    static void Free(Stack* stack) { pcre2_jit_stack_free_16(stack); }
    static void Free(Data* data) { pcre2_match_data_free_16(data); }
    static Data* NewData(const Code* code) {
        return pcre2_match_data_create_from_pattern_16(code, nullptr);
    }
    static int Run(const Code* code, Subject subject, size_t length, size_t from, uint32_t options,
                   Data* data, Context* context) {
        return pcre2_match_16(code, subject, length, from, options, data, context);
    }
    static uint32_t Pairs(Data* data) { return pcre2_get_ovector_count_16(data); }
    static const PCRE2_SIZE* Vector(Data* data) { return pcre2_get_ovector_pointer_16(data); }
};

// The JIT needs its own stack for the long backtracking runs of ".*" over a whole page; one per
// thread, since a JIT stack serves one match at a time.
template <typename Width>
class ThreadContext {
public:
    // The stack starts at 32 KiB and may grow to 16 MiB. If either allocation fails, nothing is
    // assigned, and matches run with whatever context there is, without this stack.
    ThreadContext()
        : m_context(Width::NewContext()), m_stack(Width::NewStack(32 * 1024, 16 * 1024 * 1024)) {
        if (m_context && m_stack) Width::Assign(m_context, m_stack);
    }
    ~ThreadContext() {
        Width::Free(m_context);
        Width::Free(m_stack);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // Each thread builds its context on first use and frees it when the thread ends; only the
    // context is handed out, since it already refers to the stack.
    static typename Width::Context* Get() {
        thread_local ThreadContext context;
        return context.m_context;
    }

private:
    typename Width::Context* m_context;
    typename Width::Stack* m_stack;
};

template <typename Width>
struct DataCleanup {
    void operator()(typename Width::Data* data) const { Width::Free(data); }
};

// from is a start offset in code units of the same width as text. spans is cleared first, so it is
// empty whenever the result is false: null code, from past length, no match data, no match or a
// match error.
template <typename Width, typename Char>
bool MatchWith(const void* compiled, const Char* text, size_t length, size_t from, Spans& spans) {
    spans.clear();
    const auto* code = static_cast<const typename Width::Code*>(compiled);
    if (!code || from > length) return false;
    std::unique_ptr<typename Width::Data, DataCleanup<Width>> data(Width::NewData(code));
    if (!data) return false;
    const auto subject = reinterpret_cast<typename Width::Subject>(text);
    typename Width::Context* context = ThreadContext<Width>::Get();
    // When the JIT runs out of its 16 MiB stack, the same match is run again by the interpreter,
    // which does not use the JIT stack.
    int rc = Width::Run(code, subject, length, from, 0, data.get(), context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = Width::Run(code, subject, length, from, PCRE2_NO_JIT, data.get(), context);
    // A negative rc is no match or an error. Zero would mean the pairs are too few, which match
    // data sized from the pattern does not give.
    if (rc <= 0) return false;
    const uint32_t pairs = Width::Pairs(data.get());
    const PCRE2_SIZE* vector = Width::Vector(data.get());
    spans.reserve(pairs);
    // Every group gets a span, so indexes follow group numbers. Pattern "(a)(b)?" on "a" gives rc
    // 2 and 3 pairs: spans 0 and 1 are set, span 2 is (npos, npos). Groups below rc that did not
    // take part come out as npos too.
    for (uint32_t n = 0; n < pairs; ++n) {
        if (n < static_cast<uint32_t>(rc) && vector[2 * n] != PCRE2_UNSET)
            spans.emplace_back(vector[2 * n], vector[2 * n + 1]);
        else
            spans.emplace_back(npos, npos);
    }
    return true;
}

}  // namespace

// code must have been compiled for 8-bit units, and length and from count bytes.
bool Match(const void* code, const char* subject, size_t length, size_t from, Spans& spans) {
    return MatchWith<Bytes>(code, subject, length, from, spans);
}

// code must have been compiled for 16-bit units, and length and from count char16_t units.
bool Match(const void* code, const char16_t* subject, size_t length, size_t from, Spans& spans) {
    return MatchWith<Units>(code, subject, length, from, spans);
}

}  // namespace plat::pattern
