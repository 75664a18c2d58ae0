// The promotion server's exit list, read as plain text cut at ",":
// "...<ids>name1,name2,name3,name4</ids>...<img>ADDRESS</img>". The feed, the exit dialog
// and the main-menu overlay all read it through parse() alone, from the server's answer
// or from the stored copy.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ExitList {
  static constexpr size_t kMaxFields = 9;
  static constexpr size_t kNameCount = 4;
  static constexpr size_t kMaxBytes = size_t{64} * 1024;

  std::vector<std::string> fields;                   // as cut at ",", at most nine
  std::array<std::string, kNameCount> packageNames;  // in order; check with StoreLink
  std::string imageAddress;                          // empty without "<img>...</img>"

  // Empty when `text` is not an exit list: no "<ids>" in the first field, fewer than four
  // fields, no "</ids>" in the fourth (a captive portal's page, say), over 64 kB, or not UTF-8;
  // `problem` then says why in one line. Fields past the ninth are ignored.
  static std::optional<ExitList> parse(std::string_view text, std::string* problem = nullptr);
};
