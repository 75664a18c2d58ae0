// The JNI side of the library: the VM kept at load, outgoing messages handed to the Java
// bridge class's static method, and the native method through which the Java side sends
// its messages in. Everything runs on the engine's thread, which the Java side calls on.
#include <jni.h>

#include <string>

#include "JavaString.h"
#include "base/NDKHelper.h"
#include "gv/service/Log.h"
#include "gv/service/PlatformChannel.h"

namespace {

constexpr const char* kBridgeClass = "com/QuillWorks/GlimmerVeil/AndroidNDKHelper";
constexpr const char* kReceiveMethod = "RecieveCppMessage";
constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";

JavaVM* javaVm = nullptr;

JNIEnv* currentEnv() {
  JNIEnv* env = nullptr;
  if (javaVm == nullptr ||
      javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    return nullptr;
  }
  return env;
}

// One outgoing message: a missing class or method drops it, as the Java side expects.
void sendToJava(const std::string& text) {
  JNIEnv* env = currentEnv();
  if (env == nullptr) return;
  jclass bridge = env->FindClass(kBridgeClass);
  if (bridge == nullptr) {
    env->ExceptionClear();
    return;
  }
  jmethodID method = env->GetStaticMethodID(bridge, kReceiveMethod, kReceiveSignature);
  if (method == nullptr) {
    env->ExceptionClear();
    env->DeleteLocalRef(bridge);
    return;
  }
  jstring message = env->NewStringUTF(text.c_str());  // ASCII: the envelope escapes the rest
  if (message != nullptr) {
    env->CallStaticVoidMethod(bridge, method, message);
    // A throwing Java side must not leave the exception pending for the engine's next call.
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      gv::log("NDKHelper", "the Java side threw on a message; it is dropped");
    }
    env->DeleteLocalRef(message);
  } else {
    env->ExceptionClear();
  }
  env->DeleteLocalRef(bridge);
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  javaVm = vm;
  gv::PlatformChannel::setSink(&sendToJava);
  NDKHelper::InstallReceiver();
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL
Java_com_QuillWorks_GlimmerVeil_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                      jobject /*caller*/,
                                                                      jstring json) {
  if (env == nullptr || json == nullptr) return;
  gv::PlatformChannel::receive(JavaString::toUtf8(env, json));
}
