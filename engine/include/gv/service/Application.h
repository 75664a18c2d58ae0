// The platform's view of the game: the one application object, called when the surface
// exists (launch), when the app goes to the background and when it comes back.
#pragma once

namespace gv {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered application, or null.
  static Application* current();

  virtual void initSurfaceAttributes() {}
  virtual bool onLaunch() = 0;
  virtual void onBackground() = 0;
  virtual void onForeground() = 0;
};

}  // namespace gv
