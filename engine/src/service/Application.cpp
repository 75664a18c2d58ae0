/*
 * Makes the latest constructed Application available through current(), which returns null once
 * that object is destroyed.
 */
#include "gv/service/Application.h"

namespace gv {

namespace {
Application* registered = nullptr;
}

Application::Application() { registered = this; }

Application::~Application() {
  if (registered == this) registered = nullptr;
}

Application* Application::current() { return registered; }

}  // namespace gv
