// Reading JSON texts that clients post (the category editor's "data" field), strictly, as the
// marketplace's server-side parser does: a trailing comma or any text after the value is an error.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace marketsim {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;                                          // a string's bytes, or a number as written
    std::vector<JsonValue> items;                              // an array's values
    std::vector<std::pair<std::string, JsonValue>> members;    // an object's members, in order

    // The member of that name (the first), nullptr when absent or not an object.
    const JsonValue* Member(const std::string& name) const;
    // The member's string, "" when absent or not a string.
    std::string MemberText(const std::string& name) const;
};

// False when `text` is not exactly one JSON value (white space around it allowed).
bool ParseJson(const std::string& text, JsonValue& value);

}  // namespace marketsim
