/*
 * Turns UTF-16 into UTF-8: the JNI overload borrows the string's chars, the pointer overload joins
 * surrogate pairs into code points, and append writes each code point as one to four bytes.
 */
#include "JavaString.h"

namespace {

constexpr char32_t kReplacement = 0xfffd;

bool isHighSurrogate(jchar c) { return c >= 0xd800 && c <= 0xdbff; }
bool isLowSurrogate(jchar c) { return c >= 0xdc00 && c <= 0xdfff; }

void append(std::string& out, char32_t code) {
  // U+0000 becomes a single zero byte, so the result can hold zeros before its end.
  if (code < 0x80) {
    out.push_back(char(code));
  } else if (code < 0x800) {
    out.push_back(char(0xc0 | (code >> 6)));
    out.push_back(char(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out.push_back(char(0xe0 | (code >> 12)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(char(0x80 | (code & 0x3f)));
  } else {
    out.push_back(char(0xf0 | (code >> 18)));
    out.push_back(char(0x80 | ((code >> 12) & 0x3f)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(char(0x80 | (code & 0x3f)));
  }
}

}  // namespace

std::string JavaString::toUtf8(const jchar* chars, jsize length) {
  std::string out;
  out.reserve(size_t(length));
  for (jsize i = 0; i < length; ++i) {
    const jchar c = chars[i];
    // The length test comes before the look ahead, so a high half in last place is not read past.
    if (isHighSurrogate(c) && i + 1 < length && isLowSurrogate(chars[i + 1])) {
      // 0xd83d 0xde00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600, written as f0 9f 98 80.
      append(out, 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(chars[i + 1]) - 0xdc00));
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      append(out, kReplacement);
    } else {
      append(out, c);
    }
  }
  return out;
}

std::string JavaString::toUtf8(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return {};
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (chars == nullptr) {
    env->ExceptionClear();  // out of memory in the VM: nothing to read
    return {};
  }
  std::string utf8 = toUtf8(chars, length);
  // Only after the conversion: chars is invalid once released.
  env->ReleaseStringChars(text, chars);
  return utf8;
}
