// The text of a Java string as real UTF-8, made from its UTF-16 chars. The JNI's own
// "UTF" form is modified UTF-8, which writes each half of a character beyond the Basic
// Multilingual Plane (an emoji) as three bytes of its own, and no JSON parser takes it.
#pragma once

#include <jni.h>

#include <string>

class JavaString {
 public:
  // Empty for a null string. A lone surrogate half becomes U+FFFD.
  static std::string toUtf8(JNIEnv* env, jstring text);
  static std::string toUtf8(const jchar* chars, jsize length);
};
