#include "core/ini_file.h"

#include <charconv>
#include <cstddef>

#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::core {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return CompareTextNoCase(a, b) == 0;
}

bool ParseInt(std::string_view text, int32_t &value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
  if (!FileExists(fileName_)) return;
  std::vector<Line> *current = &preamble_;
  for (const std::string &text : ReadTextLines(fileName_)) {
    const std::string_view trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      const std::string name(Trim(trimmed.substr(1, trimmed.size() - 2)));
      // A repeated section continues the first one of that name.
      Section *section = FindSection(name);
      if (!section) {
        sections_.push_back(Section{name, {}});
        section = &sections_.back();
      }
      current = &section->lines;
      continue;
    }
    Line line;
    line.raw = text;
    const size_t eq = trimmed.find('=');
    if (!trimmed.empty() && trimmed.front() != ';' && eq != std::string_view::npos) {
      line.key = std::string(Trim(trimmed.substr(0, eq)));
      line.value = std::string(Trim(trimmed.substr(eq + 1)));
      if (line.value.size() >= 2 && line.value.front() == '"' && line.value.back() == '"') {
        line.value = line.value.substr(1, line.value.size() - 2);
      }
    }
    current->push_back(std::move(line));
  }
}

IniFile::Section *IniFile::FindSection(std::string_view name) {
  for (Section &section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const IniFile::Section *IniFile::FindSection(std::string_view name) const {
  for (const Section &section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const IniFile::Line *IniFile::FindKey(std::string_view section, std::string_view key) const {
  const Section *s = FindSection(section);
  if (!s) return nullptr;
  for (const Line &line : s->lines) {
    if (!line.key.empty() && SameName(line.key, key)) return &line;
  }
  return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Line *line = FindKey(section, key);
  return line ? line->value : std::string(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
  const Line *line = FindKey(section, key);
  int32_t value = 0;
  return line && ParseInt(line->value, value) ? value : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  const Line *line = FindKey(section, key);
  int32_t value = 0;
  return line && ParseInt(line->value, value) ? value != 0 : defaultValue;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section *s = FindSection(section)) {
    for (const Line &line : s->lines) {
      if (!line.key.empty()) keys.push_back(line.key);
    }
  }
  return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section &section : sections_) names.push_back(section.name);
  return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section *s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (Line &line : s->lines) {
    if (!line.key.empty() && SameName(line.key, key)) {
      line.value = std::string(value);
      line.raw.clear();
      return;
    }
  }
  // New keys go after the section's last key, before any blank lines that end it.
  size_t at = s->lines.size();
  while (at > 0 && s->lines[at - 1].key.empty() && Trim(s->lines[at - 1].raw).empty()) --at;
  s->lines.insert(s->lines.begin() + static_cast<ptrdiff_t>(at),
                  Line{std::string(key), std::string(value), {}});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section *s = FindSection(section);
  if (!s) return;
  std::erase_if(s->lines,
                [&](const Line &line) { return !line.key.empty() && SameName(line.key, key); });
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section &s) { return SameName(s.name, section); });
}

void IniFile::UpdateFile() const {
  std::string out;
  auto emit = [&out](const Line &line) {
    if (!line.raw.empty() || line.key.empty()) {
      out += line.raw;
    } else {
      out += line.key + "=" + line.value;
    }
    out += "\r\n";
  };
  for (const Line &line : preamble_) emit(line);
  bool first = true;
  for (const Section &section : sections_) {
    const bool endsBlank = out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0;
    if (!first && !endsBlank) out += "\r\n";  // a blank line between sections
    first = false;
    out += "[" + section.name + "]\r\n";
    for (const Line &line : section.lines) emit(line);
  }
  WriteFileReplacing(fileName_, out);
}

}  // namespace kelvanor::core
