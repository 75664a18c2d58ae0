// Feeds arbitrary bytes to the exit list parser: it must never read past its fields, and
// the names and the address it takes must come from the right fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/ExitList.h"
#include "bridge/StoreLink.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::optional<ExitList> list = ExitList::parse(text, &problem);
  if (!list) {
    require(!problem.empty() && problem.find('\n') == std::string::npos);
    return 0;
  }
  require(size <= ExitList::kMaxBytes);
  require(list->fields.size() >= ExitList::kNameCount &&
          list->fields.size() <= ExitList::kMaxFields);
  for (const std::string& field : list->fields) require(field.find(',') == std::string::npos);
  require(list->fields[0].find("<ids>") != std::string::npos);
  require(list->fields[3].find("</ids>") != std::string::npos);
  require(list->packageNames[1] == list->fields[1] && list->packageNames[2] == list->fields[2]);
  require(list->packageNames[3].find("</ids>") == std::string::npos);
  require(list->imageAddress.find("</img>") == std::string::npos);
  require(list->fields[3].find(list->imageAddress) != std::string::npos);
  for (const std::string& name : list->packageNames) {
    const std::optional<std::string> address = StoreLink::detailsAddress(name);
    if (address) require(address->find_first_of(" /&?<>\n", 20) == std::string::npos);
  }
  return 0;
}
