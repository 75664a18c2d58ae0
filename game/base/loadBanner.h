// The first link of every screen's base chain: the banner squeeze. Once the Java side has
// reported the banner's height, a screen is squeezed vertically, keeping its bottom edge,
// so that nothing of it lies under the banner across the top of the screen.
#pragma once

#include "gv/node/Layer.h"

class loadBanner : public gv::Layer {
 public:
  loadBanner() = default;
  ~loadBanner() override;
  loadBanner(const loadBanner&) = delete;
  loadBanner& operator=(const loadBanner&) = delete;

  // Requests the banner for `layer` while its height is unknown, squeezes it once known.
  void loadBannerAd(gv::Node* layer);
  // Sends "loadAdMobBanner" and registers "returnFromBanner" on bannerLayer. (The node's
  // own scale setters stay visible beside it.)
  void setScale();
  using gv::Layer::setScale;
  // The squeeze: anchor (0, 0), vertical scale 1 - banner height / screen height; before
  // the height is known, a request for the banner while banners are allowed.
  void setSceneScale(gv::Node* layer);
  // The report itself is taken by the bridge; its selector has nothing left to do.
  void returnFromBanner(gv::Node* sender, void* data);
  static void stretchBack(gv::Node* layer);

 protected:
  // Fills with black the band above the 960-unit design height, which shows at the top of
  // the screen when the layer is squeezed below the banner.
  void addBannerBand();

  // Not owned: the screen the banner was requested for.
  gv::Node* bannerLayer = nullptr;
};
