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
  // Fills with black the band above the 960-unit design height, which shows at the top of
  // the screen when the layer is squeezed below the banner.
  void addBannerBand();

  // Not owned: the screen the banner was requested for.
  gv::Node* bannerLayer = nullptr;
};
