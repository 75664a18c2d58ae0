// The library's start, called by the platform's Java glue before the drawing surface exists.
#pragma once

#if __has_include(<jni.h>)
#include <jni.h>
#else
// Without the NDK (desktop builds) only the pointer type is needed.
struct _JNIEnv;
using JNIEnv = _JNIEnv;
#endif

extern "C" void glimmerveil_native_start(JNIEnv* env);
