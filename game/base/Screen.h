// The two factories every full screen has, written once: create() builds the layer and
// runs its set-up step (null when that fails, the object released), createScene() wraps
// it in a new engine scene. A screen derives Screen<ItsClass, ItsBase>.
#pragma once

#include "base/loadAd.h"
#include "gv/base/Ref.h"
#include "gv/node/Scene.h"

template <class Self, class Base = loadAd>
class Screen : public Base {
 public:
  using Base::Base;

  static Self* create() { return gv::createAutoreleased<Self>(); }

  // A scene without the layer when the layer's set-up fails.
  static gv::Scene* createScene() {
    gv::Scene* scene = gv::Scene::create();
    if (Self* layer = create()) scene->addChild(layer);
    return scene;
  }
};
