/*
 * Wraps a text, moved in, as an autoreleased object.
 */
#include "gv/value/String.h"

namespace gv {

String* String::create(std::string text) {
  auto* string = new String(std::move(text));
  string->autorelease();
  return string;
}

}  // namespace gv
