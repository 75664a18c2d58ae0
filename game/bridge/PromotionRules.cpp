/*
 * Parses the rules text into switches, pacing numbers and addresses. The text is checked for size
 * and encoding, cut into nine fields, and each field is reduced to its value before it is
 * converted. Too few fields fail the whole parse, whereas a field without a number just leaves its
 * optional empty. The pieces are views into the caller's text, so what the result keeps is copied
 * into strings.
 */
#include "bridge/PromotionRules.h"

#include <cctype>
#include <climits>
#include <vector>

#include "gv/value/Utf8.h"

namespace {

// Cuts at every `separator`; the text after the last one is the last piece.
std::vector<std::string_view> cut(std::string_view text, char separator, size_t atMost) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Text beyond the last permitted piece is dropped: "a,b,c,d,e" cut at most four times gives a,
  // b, c and d. Empty text gives one empty piece.
  while (pieces.size() < atMost) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::string_view PromotionRules::valueOf(std::string_view field) {
  const size_t equals = field.rfind('=');
  // A field that ends in "=" gives an empty value, which numberOf then reports as no number.
  return equals == std::string_view::npos ? field : field.substr(equals + 1);
}

std::optional<int> PromotionRules::numberOf(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // A lone sign or a word ends here without a number, while "12ab" passes and gives 12.
  if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return {};
  long long number = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    number = number * 10 + (value[i] - '0');
    // Holding the value down at each digit keeps a long run of digits from overflowing long long.
    // The limit is one above INT_MAX because INT_MIN has that magnitude: with a 32-bit int,
    // "-2147483648" is kept exact and "2147483648" becomes 2147483647.
    if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-number < INT_MIN ? INT_MIN : -number);
  return static_cast<int>(number > INT_MAX ? INT_MAX : number);
}

std::optional<PromotionRules> PromotionRules::parse(std::string_view text, std::string* problem) {
  auto fail = [problem](std::string why) -> std::optional<PromotionRules> {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxBytes)
    return fail("the rules text is " + std::to_string(text.size()) + " bytes, over 64 kB");
  // Kept as a stored text, which must be UTF-8 to be written.
  if (!gv::isUtf8(text)) return fail("the rules text is not UTF-8 text");
  const std::vector<std::string_view> pieces = cut(text, '|', kFieldCount);
  if (pieces.size() < kFieldCount)
    return fail("the rules text has " + std::to_string(pieces.size()) + " of its " +
                std::to_string(kFieldCount) + " fields");

  PromotionRules rules;
  for (size_t i = 0; i < kFieldCount; ++i) rules.fields[i] = std::string(pieces[i]);
  auto value = [&pieces](size_t i) { return valueOf(pieces[i]); };
  // The comparison is exact, so "ON" or "on" with a trailing blank counts as off.
  rules.firstSwitch = value(0) == "on";
  rules.secondSwitch = value(1) == "on";
  rules.useCase = numberOf(value(2));
  rules.load = numberOf(value(3));
  rules.show = numberOf(value(4));
  const std::vector<std::string_view> promoted = cut(value(5), ',', kPromotedCount);
  // With fewer than four entries the remaining ones stay empty strings, and the parse still
  // succeeds.
  for (size_t i = 0; i < promoted.size(); ++i) rules.promoted[i] = std::string(promoted[i]);
  rules.thumbnailAddress = std::string(value(6));
  rules.promotedPackage = std::string(value(7));
  // The ninth field ends at the next "|": a tenth field is not part of the address.
  rules.promotionImageAddress = std::string(value(8));
  return rules;
}
