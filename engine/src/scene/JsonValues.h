// Reads one JSON value of a scene file into a typed field; false when the value is not of
// that shape, so the caller can say what it must be. Used by the scene parser and its key table.
#pragma once

#include <jansson.h>

#include <cstddef>
#include <string>

namespace gv {

bool toFloat(const json_t* value, float& out);
bool toInt(const json_t* value, int lowest, int highest, int& out);
// Reads [a, b, ...] of `count` numbers.
bool toFloats(const json_t* value, size_t count, float* out);
bool toFloatIn(const json_t* value, float lowest, float highest, float& out);
bool toText(const json_t* value, std::string& out);
// A non-empty string.
bool toFileName(const json_t* value, std::string& out);

}  // namespace gv
