// The game as the player and the tests start it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gv {
class Application;
}

// The application delegate. With a start screen (a class name from gameScreenNames()),
// the launch writes the start values of the stored settings and runs that screen as the
// first scene, without a transition; empty starts the game as a device does.
std::unique_ptr<gv::Application> createGameApplication(const std::string& startScreen = "");
std::vector<std::string> gameScreenNames();
// Replaces the build's promotion server address for this run (the runner's --promo-url).
void setPromotionServerUrl(const std::string& baseUrl);
// Replaces the build's privacy-policy page address for this run (the runner's --privacy-url).
void setPrivacyPageUrl(const std::string& address);
