// The promotion server's rules text: nine fields cut at "|", each "key=value" where only
// the text after the last "=" counts: two switches, three ad pacing numbers, a list of
// four promoted texts, the thumbnail address, the promoted app's package name and the
// promotion picture's address. The feed, the main-menu overlay and the fuzzer read it
// through parse() alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct PromotionRules {
  static constexpr size_t kFieldCount = 9;
  static constexpr size_t kPromotedCount = 4;
  static constexpr size_t kMaxBytes = size_t{64} * 1024;

  std::array<std::string, kFieldCount> fields;  // as cut at "|", keys included
  bool firstSwitch = false;                     // field 0's value is exactly "on"
  bool secondSwitch = false;                    // field 1's likewise
  // Fields 2 to 4; empty when the field holds no number, so its setting stays unwritten.
  std::optional<int> useCase;
  std::optional<int> load;
  std::optional<int> show;
  std::array<std::string, kPromotedCount> promoted;  // field 5 cut at ","; extra entries ignored
  std::string thumbnailAddress;                      // field 6, may be empty
  std::string promotedPackage;                       // field 7
  std::string promotionImageAddress;                 // field 8, may be empty

  // Empty when `text` is not a rules text (fewer than nine fields, longer than 64 kB, or not
  // UTF-8); `problem` then says why in one line. Fields past the ninth are ignored.
  static std::optional<PromotionRules> parse(std::string_view text, std::string* problem = nullptr);

  // The text after a field's last "=", or the whole field when it has none.
  static std::string_view valueOf(std::string_view field);
  // A decimal number as a C string-to-int conversion reads it (leading blanks and a sign,
  // up to the first non-digit), held to the range of int; empty without a digit.
  static std::optional<int> numberOf(std::string_view value);
};
