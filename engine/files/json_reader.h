#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace eng {

// Deepest nesting of arrays and objects (around an innermost value) that parseJson accepts. Our own
// files nest three levels; the limit keeps a hostile file from exhausting the parser's (and the
// value's own) recursion.
constexpr int kMaxJsonDepth = 64;

// Parses JSON text (comments allowed, not kept) into `out`. Never throws: a syntax error, a
// document nested deeper than kMaxJsonDepth or any failure inside the parser gives false, with
// the reason in `error` when it is given. On failure `out` holds whatever was read before the
// fault (possibly null).
bool parseJson(std::string_view text, Json::Value& out, std::string* error = nullptr);

}  // namespace eng
