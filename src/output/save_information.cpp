#include "output/save_information.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "app/folders.h"
#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "app/variable_info.h"
#include "core/file_io.h"
#include "core/text.h"
#include "engine/engine_lists.h"
#include "engine/work_table.h"
#include "xbase/table.h"

namespace kelvanor::output {

namespace {

namespace fs = std::filesystem;

bool SameNameNoCase(const std::string &a, const std::string &b) {
  return core::UpperCase(a) == core::UpperCase(b);
}

bool IsUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

std::string WordName(const std::string &item) {
  std::string name = item.substr(0, 10);
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!IsUpperLetter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) name[i] = '_';
  return name;
}

const char *PatternOf(TypeOfData type) {
  return type == TypeOfData::PercentOfAllWords ? "\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\t"
                                               : "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t";
}

std::string LabelOf(const std::string &item, TypeOfData type) {
  static const char *const prefixes[] = {"Frequency of ", "Occurence of ", "Percent of "};
  return prefixes[static_cast<int>(type)] + item;
}

int DigitsFor(double value) {
  const double magnitude = std::fabs(std::trunc(value));
  int digits = 1;
  for (double limit = 10; magnitude >= limit && digits < 20; limit *= 10) ++digits;
  return digits + (value < 0 ? 1 : 0);
}

// The rows of the last run grouped by record, in record number order: for each record with a
// marker row, its word total and the (included item, frequency) pairs of its rows.
struct RecordCounts {
  uint32_t RecordNumber = 0;
  int64_t WordTotal = 0;
  std::vector<std::pair<int, int64_t>> Items;
};

class RowReader {
 public:
  RowReader(app::Session &session, const core::TS_StringList &included)
      : L(session.Engine), Included(included) {
    if (!L.RowsOnDisk) {
      const engine::RecordRowList &rows = L.RecordRows;
      Order.resize(static_cast<std::size_t>(rows.Count()));
      for (std::size_t i = 0; i < Order.size(); ++i) Order[i] = static_cast<int>(i);
      // Rows are grouped by record in reading order; a stable sort by record number keeps each
      // record's rows (marker first) together and in their order.
      std::stable_sort(Order.begin(), Order.end(), [&rows](int a, int b) {
        return rows.RecordNumber(a) < rows.RecordNumber(b);
      });
    }
  }

  // Calls f(RecordCounts) for every record in record number order.
  template <class F>
  void ForEach(F f) {
    RecordCounts current;
    bool open = false;
    const auto flush = [&] {
      if (open) f(current);
      open = false;
    };
    const auto add = [&](uint32_t recno, bool marker, int64_t frequency, int item) {
      if (!open || recno != current.RecordNumber) {
        flush();
        current = RecordCounts{recno, 0, {}};
      }
      if (marker) {
        open = true;
        current.WordTotal = frequency;
      } else if (item >= 0) {
        current.Items.emplace_back(item, frequency);
      }
    };
    if (!L.RowsOnDisk) {
      const engine::RecordRowList &rows = L.RecordRows;
      for (int i : Order) {
        const bool marker = rows.IsMarker(i);
        add(rows.RecordNumber(i), marker, rows.GetValue(i, core::FrequencySlot),
            marker ? -1 : ItemIndex(rows.ItemId(i), rows.Item(i)));
      }
    } else {
      xbase::Table &work = *L.WorkTable;
      for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
        work.GoTo(r);
        if (work.IsDeleted()) continue;
        const std::string item = TrimText(work.FieldText(engine::WorkTableWriter::WordsField));
        const bool marker = item == engine::MarkerItem;
        add(static_cast<uint32_t>(work.FieldNumber(engine::WorkTableWriter::RecordNoField)), marker,
            static_cast<int64_t>(work.FieldNumber(engine::WorkTableWriter::FreqField)),
            marker ? -1 : TextIndex(item));
      }
    }
    flush();
  }

 private:
  int TextIndex(std::string_view text) const {
    int index = -1;
    return Included.Find(text, index) ? index : -1;
  }
  int ItemIndex(int32_t id, std::string_view text) {
    const auto found = ById.find(id);
    if (found != ById.end()) return found->second;
    return ById[id] = TextIndex(text);
  }
  engine::EngineLists &L;
  const core::TS_StringList &Included;
  std::vector<int> Order;
  std::unordered_map<int32_t, int> ById;
};

// The value of every included item for one record (0 for items without rows).
void ValuesOf(const RecordCounts &record, TypeOfData type, std::vector<double> &values) {
  std::fill(values.begin(), values.end(), 0.0);
  for (const auto &[item, frequency] : record.Items) {
    double &v = values[static_cast<std::size_t>(item)];
    switch (type) {
      case TypeOfData::WordFrequency:
        v += static_cast<double>(frequency);
        break;
      case TypeOfData::RecordOccurrence:
        v = 1;
        break;
      case TypeOfData::PercentOfAllWords:
        if (record.WordTotal != 0)
          v += static_cast<double>(frequency) / static_cast<double>(record.WordTotal) * 100.0;
        break;
    }
  }
}

// The copy of a cross variable in a saved file: its own type and size.
xbase::FieldDef CopyDefinition(const xbase::Field &f) {
  using xbase::FieldType;
  switch (f.type) {
    case FieldType::Character:
      return {f.name, FieldType::Character, f.length, 0};
    case FieldType::Logical:
      return {f.name, FieldType::Logical, 1, 0};
    case FieldType::Date:
    case FieldType::DateTime:
      return {f.name, FieldType::Date, 8, 0};
    case FieldType::Double:
      return {f.name, FieldType::Double, 8, f.decimals};
    case FieldType::Integer:
      return {f.name, FieldType::Numeric, 11, 0};
    case FieldType::Currency:
      return {f.name, FieldType::Numeric, 20, 4};
    default:
      return {f.name, FieldType::Numeric, std::clamp(f.length, 1, 20), f.decimals};
  }
}

void CopyValue(const xbase::Table &data, int from, xbase::Table &out, int to) {
  using xbase::FieldType;
  if (data.FieldIsBlank(from)) return;
  const xbase::Field &f = data.Fields()[static_cast<std::size_t>(from)];
  const xbase::Field &g = out.Fields()[static_cast<std::size_t>(to)];
  switch (g.type) {
    case FieldType::Character:
      out.SetFieldText(to, data.FieldText(from));
      break;
    case FieldType::Logical:
      out.SetFieldLogical(to, data.FieldLogical(from));
      break;
    case FieldType::Date:
      out.SetFieldDate(to, data.FieldDate(from));
      break;
    default: {
      double x = data.FieldNumber(from);
      if (g.type == FieldType::Numeric && g.decimals == 0) x = std::trunc(x);
      (void)f;
      out.SetFieldNumber(to, x);
    }
  }
}

// The ".STR" line of a copied cross variable: its own line in the data file's ".STR", else the
// item pattern without label.
std::string CopyStructureLine(const std::vector<std::string> &dataLines, const std::string &name,
                              TypeOfData type) {
  for (const std::string &line : dataLines)
    if (line.size() > name.size() && line[name.size()] == '\t' &&
        SameNameNoCase(line.substr(0, name.size()), name))
      return line;
  return name + PatternOf(type);
}

std::string JoinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

// Same file by device and inode (any spelling, case or link).
bool SameFile(const std::string &a, const std::string &b) {
  struct stat sa {
  }, sb{};
  if (a.empty() || b.empty()) return false;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The files a new word-count file must never replace.
std::string ProtectedFileNamedBy(const app::Session &session, const std::string &path) {
  std::vector<std::string> files = {
      session.DataFile, session.IndexFile, app::ChangeFileExt(session.DataFile, ".CDX"),
      app::HostStructureFile(session.DataFile), session.ProgramFolder + engine::WorkTableName};
  if (session.Table) files.push_back(session.Table->MemoPath());
  const std::string str = app::ChangeFileExt(path, ".STR");
  for (const std::string &file : files)
    if (SameFile(path, file) || SameFile(str, file)) return file;
  return {};
}

std::string RowsMissingMessage(const app::Session &session) {
  if (session.Engine.Totals.RecordsProcessed == 0 && session.Engine.CountedWords.Count() == 0)
    return "The word count cannot be saved: no words have been counted yet. Count the words "
           "first.";
  return "The word count cannot be saved: the last count kept no per-record rows. Untick "
         "\"Disable crosstab and cluster (faster)\" on the Options page and count again.";
}

}  // namespace

std::string SavedLine(const std::string &kind, const SaveSummary &summary) {
  return "Saved\t" + kind + "\t" + summary.Path + "\t" + std::to_string(summary.Records) + "\t" +
         std::to_string(summary.Fields);
}

std::vector<std::string> ItemFieldNames(const std::vector<std::string> &items, bool useWord,
                                        const std::string &prefix, bool append,
                                        const std::vector<std::string> &used) {
  std::vector<std::string> taken;
  for (const std::string &name : used) taken.push_back(core::UpperCase(name));
  const auto isTaken = [&taken](const std::string &name) {
    return std::find(taken.begin(), taken.end(), core::UpperCase(name)) != taken.end();
  };
  const auto firstFreeK = [&] {
    for (int n = 1;; ++n)
      if (!isTaken("K" + std::to_string(n))) return "K" + std::to_string(n);
  };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string prefixName = prefix + std::to_string(i + 1);
    std::string name;
    if (useWord) {
      const std::string word = WordName(items[i]);
      if (!word.empty() && IsUpperLetter(word[0])) {
        if (!isTaken(word)) {
          name = word;
        } else if (!append) {
          for (char digit = '1'; digit <= '9' && name.empty(); ++digit) {
            std::string variant = word.size() < 10 ? word + digit : word.substr(0, 9) + digit;
            if (!isTaken(variant)) name = variant;
          }
          if (name.empty()) name = firstFreeK();
        }
      }
    }
    if (name.empty()) name = isTaken(prefixName) ? firstFreeK() : prefixName;
    taken.push_back(core::UpperCase(name));
    names.push_back(name);
  }
  return names;
}

std::string ItemStructureLine(const std::string &name, const std::string &item, TypeOfData type,
                              bool append) {
  return name + PatternOf(type) + LabelOf(item, type) + (append ? "\t\t\t\t" : "");
}

std::string ReplacedStructureLine(const std::string &existing, const std::string &item,
                                  TypeOfData type) {
  std::size_t end = 0;
  int tabs = 0;
  while (tabs < 13) {
    const std::size_t tab = existing.find('\t', end);
    if (tab == std::string::npos) {
      // A short line: completed with empty fields up to the thirteenth TAB.
      std::string kept = existing + std::string(static_cast<std::size_t>(13 - tabs), '\t');
      return kept + LabelOf(item, type) + "\t\t\t\t";
    }
    end = tab + 1;
    ++tabs;
  }
  return existing.substr(0, end) + LabelOf(item, type) + "\t\t\t\t";
}

bool SaveWordCountFile(app::Session &session, app::Options &options, app::UserInterface &ui,
                       const std::string &path, SaveSummary &summary) {
  engine::EngineLists &L = session.Engine;
  const core::TS_StringList &included = L.Dictionary.IncludedWords;
  if (!session.Table) return false;
  const std::string clash = ProtectedFileNamedBy(session, path);
  if (!clash.empty()) {
    ui.ShowError("The word count cannot be saved as " + path + ": it would replace " + clash +
                 ", a file of the data in use. Choose another name.");
    return false;
  }
  if (L.RecordRows.Empty() && !L.RowsOnDisk) {
    ui.ShowError(RowsMissingMessage(session));
    return false;
  }
  if (included.Count() > MaxSavedItems) {
    ui.ShowError("Too many included words");
    return false;
  }
  const TypeOfData type = static_cast<TypeOfData>(std::clamp(options.TypeOfData, 0, 2));
  const bool percent = type == TypeOfData::PercentOfAllWords;
  xbase::Table &data = *session.Table;

  std::vector<std::string> items;
  for (int i = 0; i < included.Count(); ++i) items.push_back(included.Strings(i));
  std::vector<xbase::FieldDef> fields = {{"RECORDNO", xbase::FieldType::Numeric, 6, 0}};
  std::vector<int> crossFields;
  for (const std::string &name : session.CrossVariables) {
    const int f = data.FieldIndex(name);
    if (f < 0) continue;
    crossFields.push_back(f);
    fields.push_back(CopyDefinition(data.Fields()[static_cast<std::size_t>(f)]));
  }
  std::vector<std::string> used;
  for (const xbase::FieldDef &f : fields) used.push_back(f.name);
  const std::vector<std::string> names =
      ItemFieldNames(items, !options.UsePrefix, options.VarPrefix, false, used);

  app::BusyScope busy(ui);
  ui.ShowStatus("Saving data file");
  std::string temp;
  try {
    // The values first, so that every field is sized to hold them.
    RowReader reader(session, included);
    std::vector<double> values(items.size()), largest(items.size(), 0.0),
        smallest(items.size(), 0.0);
    uint32_t lastRecord = 0;
    long records = 0;
    reader.ForEach([&](const RecordCounts &record) {
      ValuesOf(record, type, values);
      for (std::size_t k = 0; k < values.size(); ++k) {
        largest[k] = std::max(largest[k], values[k]);
        smallest[k] = std::min(smallest[k], values[k]);
      }
      lastRecord = std::max(lastRecord, record.RecordNumber);
      ++records;
    });
    fields[0].length = std::max(6, DigitsFor(lastRecord));
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (percent)
        fields.push_back({names[k], xbase::FieldType::Double, 8, 6});
      else
        fields.push_back({names[k], xbase::FieldType::Numeric,
                          std::max({6, DigitsFor(largest[k]), DigitsFor(smallest[k])}), 0});
    }
    long recordLength = 1;
    for (const xbase::FieldDef &f : fields)
      recordLength += f.type == xbase::FieldType::Double ? 8
                      : f.type == xbase::FieldType::Date ? 8
                                                         : f.length;
    if (recordLength > 65535 || 32 + 32 * static_cast<long>(fields.size()) + 264 > 65535) {
      ui.ShowError("Too many variables");
      return false;
    }

    const std::string folder = app::FolderOf(fs::absolute(path).string());
    temp = core::RewriteTempName(folder, "", fs::path(path).filename().string(), "dbf");
    const uint32_t userRecord = data.RecNo();
    {
      auto out = xbase::Table::Create(temp, fields);
      const int firstItem = 1 + static_cast<int>(crossFields.size());
      long done = 0;
      reader.ForEach([&](const RecordCounts &record) {
        ValuesOf(record, type, values);
        out->Append();
        out->SetFieldNumber(0, record.RecordNumber);
        if (!crossFields.empty()) {
          data.GoTo(record.RecordNumber);
          for (std::size_t c = 0; c < crossFields.size(); ++c)
            CopyValue(data, crossFields[c], *out, static_cast<int>(c) + 1);
        }
        for (std::size_t k = 0; k < values.size(); ++k)
          out->SetFieldNumber(firstItem + static_cast<int>(k), values[k]);
        out->Post();
        if (++done % 50 == 0) {
          ui.ShowProgress(static_cast<int>(100.0 * static_cast<double>(done) /
                                           static_cast<double>(std::max(1L, records))));
          ui.ProcessPendingMessages();
        }
      });
      out->Close();
    }
    if (userRecord > 0) data.GoTo(userRecord);
    // The ".STR" first under its own temporary name: the table is renamed only when both exist.
    std::vector<std::string> strLines = {"1111111"};
    std::vector<std::string> dataStr;
    const std::string dataStrPath = app::HostStructureFile(session.DataFile);
    if (core::FileExists(dataStrPath)) dataStr = core::ReadTextLines(dataStrPath);
    for (std::size_t c = 0; c < crossFields.size(); ++c)
      strLines.push_back(CopyStructureLine(dataStr, fields[c + 1].name, type));
    for (std::size_t k = 0; k < items.size(); ++k)
      strLines.push_back(ItemStructureLine(names[k], items[k], type, false));
    const std::string target = fs::absolute(path).string();
    core::WriteFileReplacing(app::ChangeFileExt(target, ".STR"), JoinLines(strLines));
    fs::rename(temp, target);
    temp.clear();
    ui.HideProgress();
    summary = {target, records, static_cast<long>(fields.size())};
    ui.ShowStatus("Data saved");
    return true;
  } catch (const std::exception &error) {
    ui.HideProgress();
    if (!temp.empty()) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      fs::remove(app::ChangeFileExt(temp, ".FPT"), ignored);
    }
    ui.ShowError("The word count was not saved: " + std::string(error.what()));
    return false;
  }
}

// --- Grid exports ------------------------------------------------------------------------------

GridFormat GridFormatFor(const std::string &path) {
  const std::string ext = core::UpperCase(fs::path(path).extension().string());
  if (ext == ".TAB") return GridFormat::Tab;
  if (ext == ".CSV") return GridFormat::Csv;
  if (ext == ".HTM" || ext == ".HTML") return GridFormat::Html;
  return GridFormat::Text;
}

std::string PathForFormat(const std::string &path, GridFormat format) {
  static const char *const extensions[] = {"", ".TXT", ".TAB", ".CSV", ".HTM"};
  fs::path p(path);
  p.replace_extension(extensions[static_cast<int>(format)]);
  return p.string();
}

namespace {

bool IsNumberCell(const std::string &cell) {
  std::string text = TrimText(cell);
  if (!text.empty() && text.back() == '%') text.pop_back();
  if (text.empty()) return false;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string Flattened(std::string cell) {
  for (char &c : cell)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return cell;
}

std::string CsvCell(const std::string &cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string HtmlEscaped(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string GridFileText(const GridText &grid, GridFormat format, const std::string &title) {
  std::size_t columns = 0;
  for (const auto &row : grid) columns = std::max(columns, row.size());
  const auto cell = [&grid](std::size_t r, std::size_t c) -> std::string {
    return c < grid[r].size() ? grid[r][c] : std::string();
  };
  std::string out;
  switch (format) {
    case GridFormat::Text: {
      std::vector<std::size_t> width(columns, 0);
      std::vector<bool> right(columns, false);
      for (std::size_t c = 0; c < columns; ++c) {
        bool numbers = c > 0, any = false;
        for (std::size_t r = 0; r < grid.size(); ++r) {
          const std::string text = Flattened(cell(r, c));
          width[c] = std::max(width[c], text.size());
          if (r == 0 || TrimText(text).empty()) continue;
          any = true;
          numbers = numbers && IsNumberCell(text);
        }
        right[c] = numbers && any;
      }
      for (std::size_t r = 0; r < grid.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
          const std::string text = Flattened(cell(r, c));
          const std::string pad(width[c] - text.size(), ' ');
          if (c > 0) line += "  ";
          line += right[c] ? pad + text : text + pad;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\r\n";
      }
      break;
    }
    case GridFormat::Tab:
    case GridFormat::Csv:
      for (std::size_t r = 0; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
          if (c > 0) out += format == GridFormat::Tab ? '\t' : ',';
          out += format == GridFormat::Tab ? Flattened(cell(r, c)) : CsvCell(cell(r, c));
        }
        out += "\r\n";
      }
      break;
    case GridFormat::Html:
      out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n<title>" +
             HtmlEscaped(title) + "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n";
      for (std::size_t r = 0; r < grid.size(); ++r) {
        out += "<tr>";
        const char *tag = r == 0 ? "th" : "td";
        for (std::size_t c = 0; c < columns; ++c)
          out += std::string("<") + tag + ">" + HtmlEscaped(cell(r, c)) + "</" + tag + ">";
        out += "</tr>\r\n";
      }
      out += "</table>\r\n</body>\r\n</html>\r\n";
      break;
  }
  return out;
}

std::string WriteGridText(const GridText &grid, GridFormat format, const std::string &path,
                          const std::string &title) {
  const std::string target = PathForFormat(path, format);
  core::WriteFileReplacing(target, GridFileText(grid, format, title));
  return target;
}

std::string SaveTableToDisk(bool run, const std::string &title, const GridText &grid,
                            app::UserInterface &ui) {
  if (!run) return {};
  app::FileChoice choice;
  choice.Caption = title;
  choice.Filters = {"ASCII file (*.TXT)", "Tab delimited (*.TAB)", "Comma delimited (*.CSV)",
                    "HTML file (*.HTM)"};
  choice.ForSaving = choice.PromptOverwrite = true;
  const std::string path = ui.ChooseFile(choice);
  if (path.empty()) return {};
  try {
    return WriteGridText(grid, GridFormatFor(path), path, title);
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
    return {};
  }
}

GridText WordCountGrid(const app::Session &session) {
  GridText grid;
  grid.push_back(engine::WordTable::Headers());
  const engine::WordTable &table = session.Engine.Table;
  for (int r = 0; r < table.ShownCount && r < static_cast<int>(table.Rows.size()); ++r)
    grid.push_back(table.Rows[static_cast<std::size_t>(r)]);
  return grid;
}

}  // namespace kelvanor::output
