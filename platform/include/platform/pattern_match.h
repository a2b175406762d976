// One match of a compiled PCRE2 expression, for the program's byte patterns and the library's
// UTF-16 ones alike: the JIT runs on a per-thread stack, and a match that outgrows that stack is
// run again by the interpreter, which keeps its backtracking state on the heap.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace plat::pattern {

constexpr size_t npos = std::string::npos;

// spans[0] is the whole match, spans[n] capture group n; a group that did not take part has the
// span (npos, npos). Every group of the expression has a span, also those after the last one that
// took part.
using Spans = std::vector<std::pair<size_t, size_t>>;

// Leftmost match in subject[from, length) of `code`, a pcre2_code_8 (bytes) or pcre2_code_16
// (UTF-16 units) as the subject's type says. False when nothing matches, `from` lies beyond the
// subject, or the engine gives up (match limit); spans is then empty.
bool Match(const void* code, const char* subject, size_t length, size_t from, Spans& spans);
bool Match(const void* code, const char16_t* subject, size_t length, size_t from, Spans& spans);

}  // namespace plat::pattern
