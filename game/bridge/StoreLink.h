// Store pages of apps, opened through the platform's URL opener. A package name from the
// promotion server becomes an address only when it is a real package name
// ([A-Za-z][A-Za-z0-9_]* segments joined by ".", at least two), so the server cannot make
// the game open any other address. The exit dialog and the main-menu overlay open their
// tiles through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class StoreLink {
 public:
  static constexpr const char* kDetailsPrefix = "market://details?id=";
  static constexpr const char* kThisGame = "com.QuillWorks.GlimmerVeil";

  static bool isPackageName(std::string_view name);
  // "market://details?id=" + `packageName`, or empty when it is not a package name.
  static std::optional<std::string> detailsAddress(std::string_view packageName);
};
