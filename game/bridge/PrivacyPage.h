// Where the maker's privacy-policy page is, which the main menu's privacy notice links to:
// an address from the build (GV_PRIVACY_URL) that the runner may replace (--privacy-url).
#pragma once

#include <string>

class PrivacyPage {
 public:
  static const std::string& address();
  static void setAddress(std::string url);
};
