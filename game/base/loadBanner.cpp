#include "base/loadBanner.h"

loadBanner::~loadBanner() { bannerLayer = nullptr; }
