#!/usr/bin/env bash
# The game's shared library in a real JVM: its two exported names are there, unmangled, and
# the Java test program talks to the game through the bridge's Java methods.
set -euo pipefail
javac="$1"
java="$2"
library="$3"
sources="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

exported="$(nm -D --defined-only "$library" | awk '{print $3}')"
for name in SendMessageWithParams Java_com_QuillWorks_GlimmerVeil_AndroidNDKHelper_CPPNativeCallHandler; do
  grep -qx "$name" <<<"$exported" || { echo "FAIL: $library does not export $name"; exit 1; }
done
echo "ok   both names exported"

"$javac" -d "$work" $(find "$sources" -name '*.java')
"$java" -Xcheck:jni -cp "$work" com.QuillWorks.GlimmerVeil.BridgeJvmTest "$library"
