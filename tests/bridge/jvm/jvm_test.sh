#!/usr/bin/env bash
# The game's shared library in a real JVM: its two exported names are there, unmangled, and
# the Java test program talks to the game through the bridge's Java methods.
set -euo pipefail
javac="$1"
java="$2"
library="$3"
sources="$4"
compiler="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

exported="$(nm -D --defined-only "$library" | awk '{print $3}')"
for name in SendMessageWithParams Java_com_QuillWorks_GlimmerVeil_AndroidNDKHelper_CPPNativeCallHandler; do
  grep -qx "$name" <<<"$exported" || { echo "FAIL: $library does not export $name"; exit 1; }
done
echo "ok   both names exported"

# A library built with the sanitizers needs their runtimes loaded first into the JVM, which
# is not built with them; the JVM's own signals and memory are left to it.
undefined="$(nm -u "$library" | awk '{print $2}')"
if grep -qx '__asan_init' <<<"$undefined"; then
  export LD_PRELOAD="$("$compiler" -print-file-name=libasan.so) $("$compiler" -print-file-name=libubsan.so)"
  export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0"
fi

"$javac" -d "$work" $(find "$sources" -name '*.java')
"$java" -Xcheck:jni -cp "$work" com.QuillWorks.GlimmerVeil.BridgeJvmTest "$library"
