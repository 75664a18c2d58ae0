/*
 * Keeps the address in one string built from GV_PRIVACY_URL on first use; setAddress also changes
 * what references already handed out show.
 */
#include "bridge/PrivacyPage.h"

#ifndef GV_PRIVACY_URL
#define GV_PRIVACY_URL "https://www.quillworks.example/privacy"
#endif

namespace {
std::string& stored() {
  static std::string url = GV_PRIVACY_URL;
  return url;
}
}  // namespace

const std::string& PrivacyPage::address() { return stored(); }

void PrivacyPage::setAddress(std::string url) { stored() = std::move(url); }
