// Numbers as text whatever the process's locale: the shortest text that reads back as the
// same value, and the reading of a whole text as a number. The standard library's
// <charconv> where it converts floating point; a round-trip search over printf's
// precisions where it does not (the browser build's library).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gv {

std::string shortestText(double value);
std::string shortestText(float value);
// The whole of `text` as a number in plain or exponent notation, as std::from_chars reads
// it: no spaces, no '+', no hexadecimal; infinities and NaN read as such.
std::optional<double> readNumber(std::string_view text);

}  // namespace gv
