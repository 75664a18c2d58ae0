// On the desktop there is no engine Java glue to drive frames, so the desktop build of the
// library carries a small one: the class com.QuillWorks.GlimmerVeil.DesktopHost starts the
// game on the headless host on the calling thread, steps it and stops it. The Android build
// leaves it out.
#include <jni.h>

#include <memory>
#include <string>

#include "JavaString.h"
#include "NativeStart.h"
#include "app/GameEntry.h"
#include "gv/host/HeadlessHost.h"
#include "gv/service/Application.h"

namespace {

std::unique_ptr<gv::HeadlessHost> host;
std::unique_ptr<gv::Application> ownApplication;

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_com_QuillWorks_GlimmerVeil_DesktopHost_start(
    JNIEnv* env, jclass /*type*/, jstring screen, jint width, jint height) {
  if (host || width <= 0 || height <= 0) return JNI_FALSE;
  const std::string first = JavaString::toUtf8(env, screen);
  gv::HostOptions options;
  options.window = {float(width), float(height)};
  options.seed = 7;
  host = std::make_unique<gv::HeadlessHost>(options);
  glimmerveil_native_start(env);
  gv::Application* application = gv::Application::current();
  if (!first.empty()) {
    ownApplication = createGameApplication(first);
    application = ownApplication.get();
  }
  return application != nullptr && host->launch(*application) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL Java_com_QuillWorks_GlimmerVeil_DesktopHost_step(JNIEnv* /*env*/,
                                                                                   jclass /*type*/,
                                                                                   jint frames) {
  if (host && frames > 0) host->step(frames);
}

extern "C" JNIEXPORT void JNICALL
Java_com_QuillWorks_GlimmerVeil_DesktopHost_stop(JNIEnv* /*env*/, jclass /*type*/) {
  host.reset();
  ownApplication.reset();
}
