// A text as an engine object, so it can sit in dictionaries and arrays and travel as the
// data of a call-back. Created autoreleased.
#pragma once

#include <string>

#include "gv/base/Ref.h"

namespace gv {

class String : public Ref {
 public:
  static String* create(std::string text);
  const std::string& getString() const { return text_; }
  const char* getCString() const { return text_.c_str(); }

 private:
  explicit String(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace gv
