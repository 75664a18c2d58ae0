#include "gv/base/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

// libstdc++ converts floating point since GCC 11; the browser build's libc++ does not yet.
// GV_NUMBER_TEXT_FALLBACK builds the other way on the desktop, for its test.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && \
    !defined(GV_NUMBER_TEXT_FALLBACK)
#define GV_FLOAT_CHARCONV 1
#endif

namespace gv {

namespace {

#ifndef GV_FLOAT_CHARCONV
template <class Number>
std::string searchShortest(Number value, int mostDigits) {
  char text[400];  // room for any double in %g, as the compiler counts it
  for (int digits = 1; digits < mostDigits; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    if (Number(std::strtod(text, nullptr)) == value) return text;
  }
  std::snprintf(text, sizeof text, "%.*g", mostDigits, double(value));
  return text;
}
#endif

}  // namespace

std::string shortestText(double value) {
#ifdef GV_FLOAT_CHARCONV
  char text[40];
  const auto [end, code] = std::to_chars(text, text + sizeof text, value);
  return code == std::errc() ? std::string(text, end) : std::string("?");
#else
  return searchShortest(value, 17);
#endif
}

std::string shortestText(float value) {
#ifdef GV_FLOAT_CHARCONV
  char text[40];
  const auto [end, code] = std::to_chars(text, text + sizeof text, value);
  return code == std::errc() ? std::string(text, end) : std::string("?");
#else
  return searchShortest(value, 9);
#endif
}

std::optional<double> readNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
#ifdef GV_FLOAT_CHARCONV
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (code != std::errc() || end != text.data() + text.size()) return std::nullopt;
#else
  // strtod also takes spaces, a '+' and hexadecimal, which from_chars refuses.
  const size_t sign = text.front() == '-' ? 1 : 0;
  if (sign >= text.size() || text[sign] == '+' || text[sign] == '-' ||
      text.find_first_of("xX \t\n\r\f\v") != std::string_view::npos)
    return std::nullopt;
  const std::string whole(text);
  char* end = nullptr;
  value = std::strtod(whole.c_str(), &end);
  if (end != whole.c_str() + whole.size()) return std::nullopt;
#endif
  return value;
}

}  // namespace gv
