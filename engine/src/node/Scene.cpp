/*
 * Sets up a scene node as large as the stage's visible area and gives it a short description for
 * text output.
 */
#include "gv/node/Scene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "gv/stage/Stage.h"

namespace gv {

namespace {
std::string className(const Node& node) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : typeid(node).name();
  // __cxa_demangle allocates with malloc, so the buffer is released with free, which accepts null.
  std::free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}
}  // namespace

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::setUp() {
  setAnchorPoint({0, 0});
  setContentSize(Stage::get().getVisibleSize());
  return true;
}

// The scene's own name wins, then the class of its first child, then its own class.
std::string Scene::describe() const {
  if (!getName().empty()) return getName();
  const auto& children = getChildren();
  return children.empty() ? className(*this) : className(*children.front());
}

}  // namespace gv
