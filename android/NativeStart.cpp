#include "NativeStart.h"

#include <memory>

#include "app/GameEntry.h"
#include "gv/service/Application.h"
#include "gv/service/Log.h"

extern "C" void glimmerveil_native_start(JNIEnv* /*env*/) {
  // The delegate registers itself with the engine and lives as long as the process.
  static std::unique_ptr<gv::Application> application;
  gv::log("main", "native start: creating the application");
  if (!application) application = createGameApplication();
}
