#pragma once

// Settings files of sections and "key=value" lines. Section and key names compare without
// case; reading accepts CR LF and LF; values are strings, integers, or booleans written "1"/"0".
//
// The file is read once when the object is made; changes are kept in memory until UpdateFile,
// which writes the whole file (CR LF) to a temporary file in the same folder and renames it over
// the old one, so a failure leaves the old file intact. Lines the program does not understand
// (comments, text outside a section) are kept in place.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::core {

class IniFile {
 public:
  // Reads fileName when it exists; a missing file is an empty one. A file that exists but
  // cannot be read throws std::runtime_error naming it.
  explicit IniFile(std::string fileName);

  const std::string &FileName() const { return fileName_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // The value with blanks around it removed (and one pair of enclosing double quotes);
  // defaultValue when the key is absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Decimal integer (optional sign); defaultValue when absent or not a number in range.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // "0" is false, any other integer true; defaultValue when absent or not an integer.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Keys of a section in file order; names of the sections in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  // Set a value, adding the section and key when absent (the first key of that name is used).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // Writes the file as described above; throws std::runtime_error naming the file on failure.
  void UpdateFile() const;

 private:
  struct Line {
    std::string key;  // empty: a line kept as it stands (comment, blank, junk)
    std::string value;
    std::string raw;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  Section *FindSection(std::string_view name);
  const Section *FindSection(std::string_view name) const;
  const Line *FindKey(std::string_view section, std::string_view key) const;

  std::string fileName_;
  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
};

}  // namespace kelvanor::core
