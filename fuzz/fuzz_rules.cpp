// Feeds arbitrary bytes to the promotion rules parser: it must never read past its fields,
// and what it accepts must be made only of the text it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/PromotionRules.h"
#include "bridge/StoreLink.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::optional<PromotionRules> rules = PromotionRules::parse(text, &problem);
  if (!rules) {
    require(!problem.empty() && problem.find('\n') == std::string::npos);
    return 0;
  }
  require(size <= PromotionRules::kMaxBytes);
  for (const std::string& field : rules->fields) {
    require(field.find('|') == std::string::npos);
    require(text.find(field) != std::string_view::npos);
  }
  for (const std::string& entry : rules->promoted) require(entry.find(',') == std::string::npos);
  for (const std::string* value :
       {&rules->thumbnailAddress, &rules->promotedPackage, &rules->promotionImageAddress}) {
    require(value->find('=') == std::string::npos && value->find('|') == std::string::npos);
  }
  require(rules->firstSwitch == (PromotionRules::valueOf(rules->fields[0]) == "on"));
  if (rules->useCase) {
    require(PromotionRules::valueOf(rules->fields[2]).find_first_of("0123456789") !=
            std::string_view::npos);
  }
  if (StoreLink::isPackageName(rules->promotedPackage))
    require(rules->promotedPackage.find_first_of(" /:&?\n") == std::string::npos);
  return 0;
}
