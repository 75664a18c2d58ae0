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

# The bridge class of the app, and one that lacks the method the game calls.
"$javac" -d "$work/app" $(find "$sources/app" "$sources/host" -name '*.java')
"$java" -Xcheck:jni -cp "$work/app" com.QuillWorks.GlimmerVeil.BridgeJvmTest "$library"
"$javac" -d "$work/missing" $(find "$sources/missing" "$sources/host" -name '*.java')
"$java" -Xcheck:jni -cp "$work/missing" com.QuillWorks.GlimmerVeil.MissingMethodTest "$library" \
  >"$work/missing.log" 2>&1 || { cat "$work/missing.log"; echo "FAIL: the missing method"; exit 1; }
# -Xcheck:jni warns of an exception left pending instead of failing.
if grep -q "WARNING" "$work/missing.log"; then cat "$work/missing.log"; exit 1; fi
cat "$work/missing.log"
