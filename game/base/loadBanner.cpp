#include "base/loadBanner.h"

#include "gv/node/Sprite.h"

loadBanner::~loadBanner() { bannerLayer = nullptr; }

void loadBanner::addBannerBand() {
  gv::Sprite* band = gv::Sprite::create("black.png");
  band->setAnchorPoint({0, 0});
  band->setScale(9.8f, 10);
  band->setPosition(0, 960);
  addChild(band, 20);
}
