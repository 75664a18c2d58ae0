/*
 * Checks an app's package name character by character and puts the store prefix before it only if
 * it passes.
 */
#include "bridge/StoreLink.h"

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// "com.a1" has two segments and passes; "com" has one, "com." ends where a letter must follow, and
// "1a.b" starts with a digit.
bool StoreLink::isPackageName(std::string_view name) {
  int segments = 0;
  size_t i = 0;
  while (true) {
    if (i >= name.size() || !isLetter(name[i])) return false;
    ++i;
    while (i < name.size() && (isLetter(name[i]) || isDigit(name[i]) || name[i] == '_')) ++i;
    ++segments;
    if (i == name.size()) return segments >= 2;
    if (name[i] != '.') return false;
    ++i;
  }
}

std::optional<std::string> StoreLink::detailsAddress(std::string_view packageName) {
  if (!isPackageName(packageName)) return std::nullopt;
  return std::string(kDetailsPrefix) + std::string(packageName);
}
