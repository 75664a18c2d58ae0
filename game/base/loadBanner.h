// The first link of every screen's base chain: the layer that the banner squeeze applies to.
// The squeeze itself arrives with the ads; until then this class only holds its member.
#pragma once

#include "gv/node/Layer.h"

class loadBanner : public gv::Layer {
 public:
  loadBanner() = default;
  ~loadBanner() override;
  loadBanner(const loadBanner&) = delete;
  loadBanner& operator=(const loadBanner&) = delete;

 protected:
  // Not owned: the screen the banner was requested for.
  gv::Node* bannerLayer = nullptr;
};
