/*
 * Converts single jansson values into C++ fields for the scene reader, reporting a wrong type or
 * range as false. The larger readers build on toFloat and toText.
 */
#include "JsonValues.h"

#include <cfloat>
#include <cmath>

namespace gv {

bool toFloat(const json_t* value, float& out) {
  if (!json_is_number(value)) return false;
  const double d = json_number_value(value);
  // Negated so that NaN fails too; 1e39 is refused here, before a cast that could not hold it.
  if (!(std::fabs(d) <= FLT_MAX)) return false;
  out = float(d);
  return true;
}

bool toInt(const json_t* value, int lowest, int highest, int& out) {
  if (!json_is_integer(value)) return false;
  const json_int_t i = json_integer_value(value);
  if (i < lowest || i > highest) return false;
  out = int(i);
  return true;
}

// Elements before the failing one are already stored when this returns false.
bool toFloats(const json_t* value, size_t count, float* out) {
  if (!json_is_array(value) || json_array_size(value) != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!toFloat(json_array_get(value, i), out[i])) return false;
  }
  return true;
}

// An out-of-range number has already been written to out on failure.
bool toFloatIn(const json_t* value, float lowest, float highest, float& out) {
  return toFloat(value, out) && out >= lowest && out <= highest;
}

bool toText(const json_t* value, std::string& out) {
  if (!json_is_string(value)) return false;
  out = json_string_value(value);
  return true;
}

bool toFileName(const json_t* value, std::string& out) {
  return json_is_string(value) && json_string_length(value) != 0 && toText(value, out);
}

}  // namespace gv
