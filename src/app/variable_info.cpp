#include "app/variable_info.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "app/folders.h"
#include "app/user_interface.h"

namespace kelvanor::app {

namespace {

std::vector<std::string> SplitTabs(const std::string &line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

std::string FirstField(const std::string &line) {
  return line.substr(0, line.find('\t'));
}

bool ReadLine(std::istream &in, std::string &line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string Cut(const std::string &text, size_t maximum) {
  return text.substr(0, maximum);
}

std::string Trim(const std::string &text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool ParseInteger(const std::string &text, long &value) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char *end = nullptr;
  errno = 0;
  value = std::strtol(trimmed.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// Takes the fields of one ".STR" line into the record; an empty field keeps the default.
class StrLineReader {
 public:
  StrLineReader(const std::vector<std::string> &fields, const std::string &file, int lineNo,
                UserInterface *ui)
      : Fields(fields), File(file), LineNo(lineNo), Ui(ui) {}

  const std::string *Field(size_t number) const {
    return number <= Fields.size() ? &Fields[number - 1] : nullptr;
  }

  template <typename T>
  void Integer(size_t number, T &target) {
    const std::string *text = Field(number);
    if (text == nullptr || Trim(*text).empty()) return;
    long value = 0;
    if (ParseInteger(*text, value)) {
      target = static_cast<T>(value);
    } else if (Ui != nullptr) {
      Ui->ShowError("File " + File + ", line " + std::to_string(LineNo) + ", field " +
                    std::to_string(number) + ": \"" + *text + "\" is not a whole number.");
    }
  }

  void Flag(size_t number, bool &target) {
    long value = target ? 1 : 0;
    Integer(number, value);
    target = value != 0;
  }

  void Text(size_t number, std::string &target, size_t maximum) {
    const std::string *text = Field(number);
    if (text != nullptr && !text->empty()) target = Cut(*text, maximum);
  }

 private:
  const std::vector<std::string> &Fields;
  const std::string &File;
  int LineNo;
  UserInterface *Ui;
};

// The description is everything after field 13, TABs included.
std::string RestAfterField(const std::string &line, int field) {
  size_t position = 0;
  for (int i = 0; i < field; ++i) {
    position = line.find('\t', position);
    if (position == std::string::npos) return {};
    ++position;
  }
  return line.substr(position);
}

// The name in the first field of data line `labelSetLine` (0-based, after the header); the
// variable itself when there is no such line.
std::string LabelOwner(const std::string &strFile, int labelSetLine, const std::string &self) {
  if (labelSetLine < 0) return self;
  std::ifstream in(strFile, std::ios::binary);
  std::string line;
  // The count is kept wide: a line number near the top of the int range from a damaged file must
  // not wrap around (it then simply lies past the end of the file).
  const int64_t lines = int64_t{labelSetLine} + 2;
  for (int64_t i = 0; i < lines; ++i)
    if (!ReadLine(in, line)) return self;
  return FirstField(line);
}

void ReadValueLabels(const std::string &vlbFile, const std::string &owner, VariableInfo &info) {
  std::ifstream in(vlbFile, std::ios::binary);
  if (!in) return;
  std::string line;
  while (ReadLine(in, line)) {
    if (FirstField(line) != owner) continue;
    size_t tab = line.find('\t');
    long count = 0;
    if (tab != std::string::npos) {
      std::string rest = line.substr(tab + 1);
      count = std::strtol(rest.c_str(), nullptr, 10);
    }
    for (long i = 0; i < count && ReadLine(in, line); ++i) info.ValueLabels.push_back(line);
    return;
  }
}

double MissingCode(const std::string &text, double whenEmpty) {
  double value = 0;
  return ParseNumber(text, value) ? value : whenEmpty;
}

}  // namespace

bool ParseNumber(const std::string &text, double &value) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  for (char &c : trimmed)
    if (c == ',') c = '.';
  char *end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return *end == '\0';
}

std::string HostStructureFile(const std::string &dataFile) {
  size_t dbf = dataFile.find(".DBF");
  if (dbf == std::string::npos) {
    std::string upper = dataFile;
    for (char &c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    dbf = upper.find(".DBF");
  }
  return (dbf == std::string::npos ? dataFile : dataFile.substr(0, dbf)) + ".STR";
}

VariableInfo ReadVariableInfo(const std::string &dataFile, const std::string &variable,
                              UserInterface *ui) {
  VariableInfo info;
  info.Name = Cut(variable, 10);
  const std::string strName = HostStructureFile(dataFile);
  const std::string strFile = ResolveFileName(strName);
  std::string owner = variable;
  if (std::ifstream in{strFile, std::ios::binary}) {
    std::string line;
    int lineNo = 1;
    ReadLine(in, line);  // header
    while (ReadLine(in, line)) {
      ++lineNo;
      std::vector<std::string> fields = SplitTabs(line);
      if (fields[0] != variable) continue;
      StrLineReader reader(fields, strFile, lineNo, ui);
      reader.Integer(5, info.TypeCode);
      reader.Text(6, info.Missing1, 20);
      reader.Flag(7, info.Missing2IsRangeLow);
      reader.Text(8, info.Missing2, 20);
      reader.Flag(9, info.Missing3IsRangeHigh);
      reader.Text(10, info.Missing3, 20);
      reader.Integer(11, info.LabelSetLine);
      reader.Integer(12, info.Flag12);
      std::string description = RestAfterField(line, 13);
      if (!description.empty()) info.Description = Cut(description, 100);
      break;
    }
    owner = LabelOwner(strFile, info.LabelSetLine, variable);
  }
  std::string vlbName = strName.substr(0, strName.size() - 4) + ".VLB";
  ReadValueLabels(ResolveFileName(vlbName), owner, info);
  return info;
}

bool IsMissingValue(const VariableInfo &variable, double x) {
  const double m1 = MissingCode(variable.Missing1, MissingValue);
  const double m2 = MissingCode(variable.Missing2, -1.6e307);
  const double m3 = MissingCode(variable.Missing3, 1.7e308);
  return x == MissingValue || x == MissingIntegerCode || x == m1 ||
         (variable.Missing2IsRangeLow && x < m2) || x == m2 ||
         (variable.Missing3IsRangeHigh && x > m3) || x == m3;
}

std::string ValueLabel(const VariableInfo &variable, const std::string &valueText) {
  if (variable.ValueLabels.empty() || Trim(valueText).empty()) return valueText;
  double x = 0;
  if (!ParseNumber(valueText, x))
    throw ValueLabelError("\"" + valueText + "\" is not a valid number: the values of " +
                          variable.Name + " have labels and must be numbers.");
  std::string result = valueText;
  for (const std::string &line : variable.ValueLabels) {
    size_t separator = line.find(" = ");
    if (separator == std::string::npos) continue;
    double value = 0;
    if (!ParseNumber(line.substr(0, separator), value) || value != x) continue;
    std::string label = line.substr(separator + 3);
    if (!label.empty() && label.front() == '\'') label.erase(0, 1);
    if (!label.empty() && label.back() == '\'') label.pop_back();
    result = label;
  }
  return result;
}

}  // namespace kelvanor::app
