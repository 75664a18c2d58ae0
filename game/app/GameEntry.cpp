/*
 * Builds the application delegate, lists the startable screens and forwards address overrides to
 * the bridge classes.
 */
#include "app/GameEntry.h"

#include "app/AppDelegate.h"
#include "base/ScreenTable.h"
#include "bridge/PrivacyPage.h"
#include "bridge/PromotionServer.h"

std::unique_ptr<gv::Application> createGameApplication(const std::string& startScreen) {
  return std::make_unique<AppDelegate>(startScreen);
}

std::vector<std::string> gameScreenNames() {
  std::vector<std::string> names;
  for (const ScreenEntry& entry : screenTable()) {
    // The same test findScreen makes, so a listed name can be started.
    if (entry.createScene != nullptr) names.emplace_back(entry.className);
  }
  return names;
}

void setPromotionServerUrl(const std::string& baseUrl) { PromotionServer::setBaseUrl(baseUrl); }

void setPrivacyPageUrl(const std::string& address) { PrivacyPage::setAddress(address); }
