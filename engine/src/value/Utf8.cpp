#include "gv/value/Utf8.h"

#include <jansson.h>

namespace gv {

// jansson's own check: exactly the texts it can hold and print.
bool isUtf8(std::string_view text) {
  json_t* string = json_stringn(text.data(), text.size());
  if (string == nullptr) return false;
  json_decref(string);
  return true;
}

}  // namespace gv
