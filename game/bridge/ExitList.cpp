/*
 * Turns the exit list's text into four names and a picture address. The text is checked for size
 * and encoding, then cut at commas into fields. The first and fourth fields are then searched for
 * the tags around the names, and the fourth for the picture's. A missing name tag fails the parse,
 * while a missing picture tag does not.
 */
#include "bridge/ExitList.h"

#include "gv/value/Utf8.h"

namespace {

constexpr std::string_view kIdsOpen = "<ids>";
constexpr std::string_view kIdsClose = "</ids>";
constexpr std::string_view kImageOpen = "<img>";
constexpr std::string_view kImageClose = "</img>";

}  // namespace

std::optional<ExitList> ExitList::parse(std::string_view text, std::string* problem) {
  auto fail = [problem](std::string why) -> std::optional<ExitList> {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxBytes)
    return fail("the exit list is " + std::to_string(text.size()) + " bytes, over 64 kB");
  if (!gv::isUtf8(text)) return fail("the exit list is not UTF-8 text");

  ExitList list;
  size_t start = 0;
  while (list.fields.size() < kMaxFields) {
    const size_t end = text.find(',', start);
    // Without a further comma `end` is npos, so substr takes the whole rest, which is stored
    // before the loop breaks. Empty text thus gives one empty field and fails the count below.
    list.fields.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (list.fields.size() < kNameCount)
    return fail("the exit list has " + std::to_string(list.fields.size()) + " of its " +
                std::to_string(kNameCount) + " names");
  const std::string_view first = list.fields[0];
  const size_t open = first.rfind(kIdsOpen);
  if (open == std::string_view::npos) return fail("the exit list has no <ids>");
  const std::string_view last = list.fields[kNameCount - 1];
  const size_t close = last.find(kIdsClose);
  if (close == std::string_view::npos) return fail("the exit list has no </ids> after four names");

  list.packageNames[0] = std::string(first.substr(open + kIdsOpen.size()));
  list.packageNames[1] = list.fields[1];
  list.packageNames[2] = list.fields[2];
  list.packageNames[3] = std::string(last.substr(0, close));
  // The last opening tag counts, with the first closing tag after it. Without that pair
  // imageAddress stays empty and the list is still returned.
  const size_t image = last.rfind(kImageOpen);
  if (image != std::string_view::npos) {
    const size_t from = image + kImageOpen.size();
    const size_t to = last.find(kImageClose, from);
    if (to != std::string_view::npos) list.imageAddress = std::string(last.substr(from, to - from));
  }
  return list;
}
