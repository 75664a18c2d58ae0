#pragma once
// Splits a manifest into numbered content lines and fields, and checks asset names.
// Shared by the picture and sound manifest parsers so both read the same way.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gv::artgen {

struct ManifestError {
  int line = 0;
  std::string message;
};

struct ManifestLine {
  int number = 0;
  std::vector<std::string> fields;
  // Everything after the fields that were split off, trimmed; empty when nothing follows.
  std::string rest;
};

class ManifestReader {
 public:
  // maxFields: fields split at blanks before the remainder is kept whole in `rest`.
  ManifestReader(std::string_view text, std::size_t maxFields);

  // Fills `line` with the next non-blank, non-comment line; false at the end.
  bool next(ManifestLine& line);

  // Empty when `name` is a relative path inside the pack ending in `extension`,
  // otherwise the reason it is not.
  static std::string checkName(std::string_view name, std::string_view extension);

  // Parses a whole decimal number or a decimal fraction; false on anything else.
  static bool parseInt(std::string_view text, int& value);
  static bool parseDouble(std::string_view text, double& value);

  // The whole file, or nothing (with a "cannot read" error appended) when it cannot be read.
  static std::optional<std::string> readFile(const std::filesystem::path& path,
                                             std::vector<ManifestError>& errors);

 private:
  std::string_view text_;
  std::size_t maxFields_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
};

}  // namespace gv::artgen
