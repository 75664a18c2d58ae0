/*
 * Walks manifest text line by line, cutting each content line into fields, and offers the checks
 * for names and numbers that the picture and sound parsers apply to those fields. The position and
 * line count move forward only, so a second pass needs a new reader. The static helpers share no
 * state with the walk.
 */
#include "ManifestReader.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace gv::artgen {
namespace {

// '\r' counts as blank, so lines ending in "\r\n" leave no stray character in the last field.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Keeps a view, not a copy: the text must outlive the reader.
ManifestReader::ManifestReader(std::string_view text, std::size_t maxFields)
    : text_(text), maxFields_(maxFields) {}

bool ManifestReader::next(ManifestLine& line) {
  while (pos_ < text_.size()) {
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view raw = trim(text_.substr(pos_, end - pos_));
    // After a last line without a newline this is one past the end, which stops the loop on the
    // next call.
    pos_ = end + 1;
    ++lineNumber_;
    if (raw.empty() || raw.front() == '#') continue;

    // Skipped blank and comment lines were counted too, so the number matches what an editor
    // shows.
    line.number = lineNumber_;
    line.fields.clear();
    line.rest.clear();
    // With three fields allowed, "a.png 4x4 plain b c" gives those three and a `rest` of "b c".
    // Trimming after each cut swallows runs of blanks, so no field is empty.
    while (!raw.empty() && line.fields.size() < maxFields_) {
      std::size_t cut = 0;
      while (cut < raw.size() && !isBlank(raw[cut])) ++cut;
      line.fields.emplace_back(raw.substr(0, cut));
      raw = trim(raw.substr(cut));
    }
    line.rest = std::string(raw);
    return true;
  }
  return false;
}

std::string ManifestReader::checkName(std::string_view name, std::string_view extension) {
  // The size test also refuses a name that is nothing but the extension, such as ".png".
  if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension) {
    return "name '" + std::string(name) + "' must end in " + std::string(extension);
  }
  // Build scripts and shells handle these names unquoted, so keep to a plain alphabet.
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-' || c == '/';
    if (!plain) {
      return "name '" + std::string(name) + "' may hold only letters, digits, '.', '_', '-', '/'";
    }
  }
  // Each folder part must be a plain name, so nothing lands outside the pack.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // A leading '/' makes the first part empty, so absolute paths are refused here as well.
    if (part.empty() || part == "." || part == "..") {
      return "name '" + std::string(name) + "' has an empty, '.' or '..' folder part";
    }
    start = end + 1;
  }
  return {};
}

bool ManifestReader::parseInt(std::string_view text, int& value) {
  if (text.empty()) return false;
  // from_chars takes a minus sign but no plus or leading blank, and reports overflow in `ec`. The
  // end test refuses "12px". Negative numbers pass, so callers check the range.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ManifestReader::parseDouble(std::string_view text, double& value) {
  // strtod accepts hex, "inf" and "nan"; a manifest number is digits with at most one point.
  bool seenDigit = false;
  bool seenPoint = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return false;
    }
  }
  // Refuses the empty text and a lone "."; ".5" and "5." both pass, while a sign has already
  // failed above.
  if (!seenDigit) return false;
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  value = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}

std::optional<std::string> ManifestReader::readFile(const std::filesystem::path& path,
                                                    std::vector<ManifestError>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back({0, "cannot read " + path.string()});
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace gv::artgen
