/*
 * Saves the results of a count to disk. SaveWordCountFile and AppendWordCountToDataFile both read
 * the last run's per-record rows through RowReader and turn each record into one value per
 * included word with ValuesOf. A first pass sizes the numeric fields; they then either write a new
 * table with its ".STR" description or add the fields to the data file through the restructure
 * functions. The grid exports write a shown grid as text, TAB, CSV or HTML, and SaveKwicFile
 * writes the current KWIC list, or one search per included keyword, into a new table. Each new
 * table is built under a temporary name and renamed over the target only after its ".STR" is
 * written.
 */
#include "output/save_information.h"

#include <sys/stat.h>
#include <unistd.h>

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
#include "app/startup.h"
#include "app/user_interface.h"
#include "app/variable_info.h"
#include "core/file_io.h"
#include "core/text.h"
#include "engine/engine_lists.h"
#include "engine/work_table.h"
#include "kwic/kwic_search.h"
#include "output/report_document.h"
#include "stats/crosstab_grid.h"
#include "xbase/table.h"
#include "xbase/table_restructure.h"
#include "xbase/xbase_error.h"

namespace kelvanor::output {

namespace {

namespace fs = std::filesystem;

bool SameNameNoCase(const std::string &a, const std::string &b) {
  // The names are compared after both are upper-cased.
  return core::UpperCase(a) == core::UpperCase(b);
}

bool IsUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

std::string WordName(const std::string &item) {
  // Keeps at most 10 characters and turns every character after the first that is not A–Z or a
  // digit into '_', so "FOO-BAR" becomes "FOO_BAR". The first character is left for the caller to
  // test.
  std::string name = item.substr(0, 10);
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!IsUpperLetter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) name[i] = '_';
  return name;
}

const char *PatternOf(TypeOfData type) {
  // Percent data takes the first pattern and the other types take the second; the pattern sits
  // between the field name and the label of a ".STR" line.
  return type == TypeOfData::PercentOfAllWords ? "\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\t"
                                               : "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t";
}

std::string LabelOf(const std::string &item, TypeOfData type) {
  static const char *const prefixes[] = {"Frequency of ", "Occurence of ", "Percent of "};
  // The prefix is picked by the TypeOfData value, which callers clamp to 0..2 before calling.
  return prefixes[static_cast<int>(type)] + item;
}

int DigitsFor(double value) {
  // Counts the digits of the integer part, plus one for a minus sign, up to 20: 12345.6 gives 5,
  // -7 gives 2 and 0.5 gives 1.
  const double magnitude = std::fabs(std::trunc(value));
  int digits = 1;
  for (double limit = 10; magnitude >= limit && digits < 20; limit *= 10) ++digits;
  return digits + (value < 0 ? 1 : 0);
}

// The rows of the last run grouped by record, in record number order: for each record with a
// marker row, its word total and the (included item, frequency) pairs of its rows.
struct RecordCounts {
  // The record's number in the data table.
  uint32_t RecordNumber = 0;
  // The frequency held by the record's marker row.
  int64_t WordTotal = 0;
  // Pairs of an index into the included words and that row's frequency.
  std::vector<std::pair<int, int64_t>> Items;
};

// Hands out the last run's per-record rows grouped by record, reading them from memory or, when
// RowsOnDisk is set, from the work table.
class RowReader {
 public:
  RowReader(app::Session &session, const core::TS_StringList &included)
      : L(session.Engine), Included(included) {
    // Only the in-memory rows are put in order, once, so that ForEach can run twice (as
    // SaveWordCountFile does) without sorting again.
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
      // A new record number closes the previous group; until a record's marker row is seen every
      // row starts the group afresh, so only groups opened by a marker reach f.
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
        // The item index is looked up through ItemIndex, which caches it by id.
        add(rows.RecordNumber(i), marker, rows.GetValue(i, core::FrequencySlot),
            marker ? -1 : ItemIndex(rows.ItemId(i), rows.Item(i)));
      }
    } else {
      // The work table is read in its own record order without the sort the memory path applies,
      // skipping deleted rows.
      xbase::Table &work = *L.WorkTable;
      for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
        work.GoTo(r);
        if (work.IsDeleted()) continue;
        // The character field is padded with blanks, so the item is trimmed before it is compared
        // with the marker.
        const std::string item = TrimText(work.FieldText(engine::WorkTableWriter::WordsField));
        const bool marker = item == engine::MarkerItem;
        add(static_cast<uint32_t>(work.FieldNumber(engine::WorkTableWriter::RecordNoField)), marker,
            static_cast<int64_t>(work.FieldNumber(engine::WorkTableWriter::FreqField)),
            marker ? -1 : TextIndex(item));
      }
    }
    // The group still open when the rows run out is handed over here.
    flush();
  }

 private:
  int TextIndex(std::string_view text) const {
    int index = -1;
    return Included.Find(text, index) ? index : -1;
  }
  // Each distinct id costs one search of the included list; a miss is cached as -1 too, so it is
  // not searched again.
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
  // values must already be one entry per included word; every item index RowReader passes lies
  // within that list.
  std::fill(values.begin(), values.end(), 0.0);
  for (const auto &[item, frequency] : record.Items) {
    double &v = values[static_cast<std::size_t>(item)];
    switch (type) {
      case TypeOfData::WordFrequency:
        // Several rows of the same item in one record add up.
        v += static_cast<double>(frequency);
        break;
      case TypeOfData::RecordOccurrence:
        // Occurrence is 1 whatever the frequency.
        v = 1;
        break;
      case TypeOfData::PercentOfAllWords:
        // A share of the record's words: 3 of 60 words gives 5; a zero total leaves 0.
        if (record.WordTotal != 0)
          v += static_cast<double>(frequency) / static_cast<double>(record.WordTotal) * 100.0;
        break;
    }
  }
}

// The copy of a cross variable in a saved file: its own type and size.
xbase::FieldDef CopyDefinition(const xbase::Field &f) {
  using xbase::FieldType;
  // DateTime becomes an 8-byte Date, so only its date part is copied; Integer becomes Numeric 11,
  // Currency Numeric 20 with 4 decimals, and any other type Numeric with its length kept within
  // 1..20.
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
  // A blank source leaves the new field blank (missing) rather than writing 0 or an empty text.
  if (data.FieldIsBlank(from)) return;
  const xbase::Field &f = data.Fields()[static_cast<std::size_t>(from)];
  const xbase::Field &g = out.Fields()[static_cast<std::size_t>(to)];
  // The switch follows the target type chosen by CopyDefinition, so a DateTime source is read
  // through FieldDate.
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
      // Values going into Numeric fields without decimals are truncated toward zero: -2.7 becomes
      // -2.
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
  // A line matches only when the name, in any case, is followed directly by a TAB, so "AGE" does
  // not match a line for "AGEGROUP".
  for (const std::string &line : dataLines)
    if (line.size() > name.size() && line[name.size()] == '\t' &&
        SameNameNoCase(line.substr(0, name.size()), name))
      return line;
  return name + PatternOf(type);
}

std::string JoinLines(const std::vector<std::string> &lines) {
  std::string text;
  // Every line, the last one included, ends in CR LF.
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

// Same file by device and inode (any spelling, case or link).
bool SameFile(const std::string &a, const std::string &b) {
  struct stat sa {
  }, sb{};
  if (a.empty() || b.empty()) return false;
  // stat fails for a file that does not exist yet, so a new path never counts as the same file.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The files a new word-count file must never replace.
std::string ProtectedFileNamedBy(const app::Session &session, const std::string &path) {
  // The data file, its index, its ".CDX", its host structure file and the work table in the
  // program folder, plus the memo file when a table is open.
  std::vector<std::string> files = {
      session.DataFile, session.IndexFile, app::ChangeFileExt(session.DataFile, ".CDX"),
      app::HostStructureFile(session.DataFile), session.ProgramFolder + engine::WorkTableName};
  if (session.Table) files.push_back(session.Table->MemoPath());
  const std::string str = app::ChangeFileExt(path, ".STR");
  // Both the chosen path and the ".STR" beside it are checked, since a save writes both; the first
  // protected file hit is named.
  for (const std::string &file : files)
    if (SameFile(path, file) || SameFile(str, file)) return file;
  return {};
}

std::string RowsMissingMessage(const app::Session &session) {
  // No record processed and no word counted means no count has run; otherwise the count ran
  // without keeping rows.
  if (session.Engine.Totals.RecordsProcessed == 0 && session.Engine.CountedWords.Count() == 0)
    return "The word count cannot be saved: no words have been counted yet. Count the words "
           "first.";
  return "The word count cannot be saved: the last count kept no per-record rows. Untick "
         "\"Disable crosstab and cluster (faster)\" on the Options page and count again.";
}

// Whether the last count left per-record rows to save and no more included items than a table
// holds fields for; where not, says why.
bool RowsReadyToSave(const app::Session &session, app::UserInterface &ui) {
  const engine::EngineLists &L = session.Engine;
  // No rows in memory and none on disk means there is nothing to save.
  if (L.RecordRows.Empty() && !L.RowsOnDisk) {
    ui.ShowError(RowsMissingMessage(session));
    return false;
  }
  // Each included word becomes one field, so the count is checked against MaxSavedItems before any
  // work.
  if (L.Dictionary.IncludedWords.Count() > MaxSavedItems) {
    ui.ShowError("Too many included words");
    return false;
  }
  return true;
}

}  // namespace

std::string SavedLine(const std::string &kind, const SaveSummary &summary) {
  // Fields are separated by TABs: for "/data/out.dbf" with 120 records and 45 fields the line ends
  // "\t/data/out.dbf\t120\t45".
  return "Saved\t" + kind + "\t" + summary.Path + "\t" + std::to_string(summary.Records) + "\t" +
         std::to_string(summary.Fields);
}

std::vector<std::string> ItemFieldNames(const std::vector<std::string> &items, bool useWord,
                                        const std::string &prefix, bool append,
                                        const std::vector<std::string> &used) {
  // Names are kept upper-cased, and each new name joins the list, so no two names returned differ
  // only in case.
  std::vector<std::string> taken;
  for (const std::string &name : used) taken.push_back(core::UpperCase(name));
  const auto isTaken = [&taken](const std::string &name) {
    return std::find(taken.begin(), taken.end(), core::UpperCase(name)) != taken.end();
  };
  const auto firstFreeK = [&] {
    // Tries K1, K2, ... until a name is free; the list of taken names is finite, so the loop ends.
    for (int n = 1;; ++n)
      if (!isTaken("K" + std::to_string(n))) return "K" + std::to_string(n);
  };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string prefixName = prefix + std::to_string(i + 1);
    std::string name;
    if (useWord) {
      const std::string word = WordName(items[i]);
      // The word itself is used only when its first character is A–Z; any other item falls back to
      // the prefix name.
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
    // The prefix name is the prefix with the item's 1-based position: prefix "V" and the third
    // item give "V3".
    if (name.empty()) name = isTaken(prefixName) ? firstFreeK() : prefixName;
    taken.push_back(core::UpperCase(name));
    names.push_back(name);
  }
  return names;
}

std::string ItemStructureLine(const std::string &name, const std::string &item, TypeOfData type,
                              bool append) {
  // An appended line ends in four empty fields after the label, as ReplacedStructureLine writes
  // too.
  return name + PatternOf(type) + LabelOf(item, type) + (append ? "\t\t\t\t" : "");
}

std::string ReplacedStructureLine(const std::string &existing, const std::string &item,
                                  TypeOfData type) {
  // Keeps the existing line up to and including its thirteenth TAB, then writes the new label and
  // four empty fields; whatever followed the thirteenth TAB is dropped.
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
  // Without an open table the call returns false and shows no message.
  if (!session.Table) return false;
  // The name clash is checked first, before any message about the rows.
  const std::string clash = ProtectedFileNamedBy(session, path);
  if (!clash.empty()) {
    ui.ShowError("The word count cannot be saved as " + path + ": it would replace " + clash +
                 ", a file of the data in use. Choose another name.");
    return false;
  }
  if (!RowsReadyToSave(session, ui)) return false;
  // Clamping keeps PatternOf and LabelOf within their three cases.
  const TypeOfData type = static_cast<TypeOfData>(std::clamp(options.TypeOfData, 0, 2));
  const bool percent = type == TypeOfData::PercentOfAllWords;
  xbase::Table &data = *session.Table;

  std::vector<std::string> items;
  for (int i = 0; i < included.Count(); ++i) items.push_back(included.Strings(i));
  // RECORDNO comes first, then the copied cross variables, then one field per item; firstItem
  // below counts on this order.
  std::vector<xbase::FieldDef> fields = {{"RECORDNO", xbase::FieldType::Numeric, 6, 0}};
  std::vector<int> crossFields;
  for (const std::string &name : session.CrossVariables) {
    const int f = data.FieldIndex(name);
    // A cross variable the table no longer has is skipped without a message.
    if (f < 0) continue;
    crossFields.push_back(f);
    fields.push_back(CopyDefinition(data.Fields()[static_cast<std::size_t>(f)]));
  }
  // The names already in use are reserved, so no item field takes the name of RECORDNO or a cross
  // variable.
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
    // largest and smallest start at 0, so the widths always cover the value 0 as well.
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
    // RECORDNO is as wide as the highest record number, at least 6: record 1234567 gives 7.
    fields[0].length = std::max(6, DigitsFor(lastRecord));
    for (std::size_t k = 0; k < items.size(); ++k) {
      // Percents go into 8-byte Double fields with 6 decimals; counts go into Numeric fields at
      // least 6 wide, or as wide as the largest or smallest value (a largest of 1234567 gives 7).
      if (percent)
        fields.push_back({names[k], xbase::FieldType::Double, 8, 6});
      else
        fields.push_back({names[k], xbase::FieldType::Numeric,
                          std::max({6, DigitsFor(largest[k]), DigitsFor(smallest[k])}), 0});
    }
    // The starting 1 is the deletion flag every dBase record begins with; Double and Date fields
    // take 8 bytes.
    long recordLength = 1;
    for (const xbase::FieldDef &f : fields)
      recordLength += f.type == xbase::FieldType::Double ? 8
                      : f.type == xbase::FieldType::Date ? 8
                                                         : f.length;
    // The header estimate grows by 32 bytes a field: 2040 fields give 32 + 65280 + 264 = 65576,
    // over the limit.
    if (recordLength > 65535 || 32 + 32 * static_cast<long>(fields.size()) + 264 > 65535) {
      ui.ShowError("Too many variables");
      return false;
    }

    const std::string folder = app::FolderOf(fs::absolute(path).string());
    // The temporary table lies in the target's folder, so the rename at the end stays within one
    // file system.
    temp = core::RewriteTempName(folder, "", fs::path(path).filename().string(), "dbf");
    // The user's record is remembered, because copying the cross variables moves the data table.
    const uint32_t userRecord = data.RecNo();
    {
      // The block closes the new table before its ".STR" is written and it is renamed.
      auto out = xbase::Table::Create(temp, fields);
      const int firstItem = 1 + static_cast<int>(crossFields.size());
      long done = 0;
      reader.ForEach([&](const RecordCounts &record) {
        ValuesOf(record, type, values);
        out->Append();
        out->SetFieldNumber(0, record.RecordNumber);
        if (!crossFields.empty()) {
          // The data table is moved to the counted record to read its cross values; crossFields[c]
          // goes to output field c + 1, right after RECORDNO.
          data.GoTo(record.RecordNumber);
          for (std::size_t c = 0; c < crossFields.size(); ++c)
            CopyValue(data, crossFields[c], *out, static_cast<int>(c) + 1);
        }
        for (std::size_t k = 0; k < values.size(); ++k)
          out->SetFieldNumber(firstItem + static_cast<int>(k), values[k]);
        out->Post();
        // Progress is shown every 50 records, as a share of the first pass's count; max(1,
        // records) keeps the division away from zero.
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
    // Without a ".STR" for the data, every cross variable gets the plain item pattern.
    if (core::FileExists(dataStrPath)) dataStr = core::ReadTextLines(dataStrPath);
    for (std::size_t c = 0; c < crossFields.size(); ++c)
      strLines.push_back(CopyStructureLine(dataStr, fields[c + 1].name, type));
    for (std::size_t k = 0; k < items.size(); ++k)
      strLines.push_back(ItemStructureLine(names[k], items[k], type, false));
    const std::string target = fs::absolute(path).string();
    // The ".STR" is written before the rename, so a failure here leaves the old target table as it
    // was and lets the catch remove the temporary one.
    core::WriteFileReplacing(app::ChangeFileExt(target, ".STR"), JoinLines(strLines));
    fs::rename(temp, target);
    // Clearing temp tells the catch that nothing is left to remove.
    temp.clear();
    ui.HideProgress();
    // The field count includes RECORDNO and the cross variables.
    summary = {target, records, static_cast<long>(fields.size())};
    ui.ShowStatus("Data saved");
    return true;
  } catch (const std::exception &error) {
    ui.HideProgress();
    if (!temp.empty()) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      // The memo file beside the temporary table is removed as well, if one was made.
      fs::remove(app::ChangeFileExt(temp, ".FPT"), ignored);
    }
    ui.ShowError("The word count was not saved: " + std::string(error.what()));
    return false;
  }
}

// Given to the restructure as its BeforeCheck hook.
std::function<void(const std::string &tempPath)> AppendBeforeCheckForTests;

bool AppendWordCountToDataFile(app::Session &session, app::Options &options, app::UserInterface &ui,
                               bool ask, SaveSummary &summary) {
  engine::EngineLists &L = session.Engine;
  const core::TS_StringList &included = L.Dictionary.IncludedWords;
  if (!session.Table) return false;
  if (!RowsReadyToSave(session, ui)) return false;
  const TypeOfData type = static_cast<TypeOfData>(std::clamp(options.TypeOfData, 0, 2));
  const std::string dataFile = session.DataFile;
  // Visual FoxPro tables can hold Double fields; in other tables percents are stored as Numeric 16
  // with 6 decimals.
  const bool vfp = session.Table->IsVisualFoxPro();
  std::vector<std::string> items;
  for (int i = 0; i < included.Count(); ++i) items.push_back(included.Strings(i));
  const std::vector<std::string> names =
      ItemFieldNames(items, !options.UsePrefix, options.VarPrefix, true, {});

  // The values first: every record with a marker row, in record number order.
  std::vector<RecordCounts> counted;
  std::vector<double> largest(items.size(), 0.0), smallest(items.size(), 0.0);
  {
    std::vector<double> values(items.size());
    RowReader reader(session, included);
    reader.ForEach([&](const RecordCounts &record) {
      ValuesOf(record, type, values);
      for (std::size_t k = 0; k < values.size(); ++k) {
        largest[k] = std::max(largest[k], values[k]);
        smallest[k] = std::min(smallest[k], values[k]);
      }
      counted.push_back(record);
    });
  }
  std::vector<xbase::FieldDef> fields;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (type == TypeOfData::PercentOfAllWords)
      fields.push_back(vfp ? xbase::FieldDef{names[k], xbase::FieldType::Double, 8, 0}
                           : xbase::FieldDef{names[k], xbase::FieldType::Numeric, 16, 6});
    else
      fields.push_back({names[k], xbase::FieldType::Numeric,
                        std::max({5, DigitsFor(largest[k]), DigitsFor(smallest[k])}), 0});
  }
  const uint32_t recordCount = session.Table->RecordCount();
  // Marks the records of the current order; slot 0 is unused, and record numbers past the table's
  // count are ignored.
  std::vector<bool> inOrder(recordCount + 1, false);
  for (uint32_t r : session.CurrentOrder.Records())
    if (r <= recordCount) inOrder[r] = true;

  xbase::RestructurePlan plan;
  try {
    // The plan is checked before the table is touched; a "Too many variables" problem is shown as
    // it stands.
    plan = xbase::CheckAddFields(dataFile, fields, MaxTableFields);
  } catch (const xbase::XbaseError &error) {
    const bool tooMany = error.Problem().rfind("Too many variables", 0) == 0;
    ui.ShowError(tooMany ? error.Problem()
                         : "The word count was not added to the data file: " +
                               std::string(error.what()));
    return false;
  }
  // The restructure needs the table to itself.
  const bool shared = session.Table->Shared();
  const auto open = [&](xbase::OpenMode mode) {
    auto table = xbase::Table::Open(dataFile, mode, true);
    table->SetHideDeleted(true);
    return table;
  };
  if (shared) {
    session.Table.reset();
    try {
      session.Table = open(xbase::OpenMode::Exclusive);
    } catch (const xbase::XbaseError &error) {
      session.Table = open(xbase::OpenMode::Shared);
      ui.ShowError(error.what());
      return false;
    }
  }
  // Every early exit from here on goes back to the shared mode, so the session keeps the table as
  // it found it.
  const auto backToShared = [&] {
    if (!shared) return;
    session.Table.reset();
    session.Table = open(xbase::OpenMode::Shared);
  };
  try {
    // The folder and the file must be writable before the question is asked.
    app::ReopenDataTableForWriting(session);
    // The folder tested is that of the file the links lead to, not the folder of the link.
    if (::access(app::FolderOf(fs::absolute(core::FollowLinks(dataFile)).string()).c_str(), W_OK) !=
        0)
      throw std::runtime_error("the folder of " + dataFile + " cannot be written");
  } catch (const std::exception &error) {
    ui.ShowError("The word count was not added to the data file: " + std::string(error.what()));
    backToShared();
    return false;
  }
  // The question is asked only when ask is set; any answer but Yes cancels without a change.
  if (ask && ui.Ask("Add " + std::to_string(plan.Added) + " and replace " +
                        std::to_string(plan.Replaced) + " variables?",
                    app::MessageKind::Confirmation,
                    {app::Answer::Yes, app::Answer::No}) != app::Answer::Yes) {
    backToShared();
    return false;
  }

  app::BusyScope busy(ui);
  // Makes stop requests possible while the restructure runs; Progress returns false once one is
  // seen.
  app::StoppableScope stoppable(ui);
  xbase::RestructureHooks hooks;
  hooks.Values = [&](uint32_t recno, std::vector<double> &values) {
    // A binary search, which works because counted is in record number order.
    const auto at =
        std::lower_bound(counted.begin(), counted.end(), recno,
                         [](const RecordCounts &r, uint32_t n) { return r.RecordNumber < n; });
    if (at != counted.end() && at->RecordNumber == recno) {
      ValuesOf(*at, type, values);
      return true;
    }
    // Analysed records without any word get 0; records outside the order stay blank (missing).
    return recno < inOrder.size() && inOrder[recno];
  };
  hooks.Phase = [&](const std::string &phase) { ui.ShowStatus(phase); };
  hooks.Progress = [&](int percent) {
    ui.ShowProgress(percent);
    ui.ProcessPendingMessages();
    return !ui.StopRequested;
  };
  hooks.BeforeCheck = AppendBeforeCheckForTests;
  // The memo path is read now, while the session's table is still open.
  const std::string memoPath = session.Table->MemoPath();
  try {
    xbase::AddFieldsToTable(dataFile, memoPath, fields, MaxTableFields, hooks);
  } catch (const xbase::RestructureStopped &) {
    ui.HideProgress();
    ui.ShowStatus("Stopped");
    ui.ShowMessage("Stopped: the data file was not changed.");
    backToShared();
    return false;
  } catch (const std::exception &error) {
    ui.HideProgress();
    ui.ShowError("The word count was not added to the data file, which is unchanged: " +
                 std::string(error.what()));
    backToShared();
    return false;
  }
  ui.HideProgress();
  // The new file has the same records in the same places: the order stays as it is.
  try {
    // The table is reopened in the mode it had before the append.
    session.Table = open(shared ? xbase::OpenMode::Shared : xbase::OpenMode::Exclusive);
  } catch (const std::exception &error) {
    ui.ShowError("The fields were added, but the data file could not be opened again: " +
                 std::string(error.what()));
    // The fields are in the file, but the call returns false, because the session no longer has a
    // table.
    return false;
  }
  // The record count is every record of the table, not only the analysed ones.
  summary = {fs::absolute(dataFile).string(), static_cast<long>(recordCount),
             static_cast<long>(fields.size())};
  // The ".STR": replaced variables keep their first thirteen fields, new ones are appended.
  try {
    const std::string strPath = app::HostStructureFile(dataFile);
    std::vector<std::string> lines = {"1111111"};
    // An existing ".STR" is read whole, and an empty one gets the fixed first line back.
    if (core::FileExists(strPath)) lines = core::ReadTextLines(strPath);
    if (lines.empty()) lines.push_back("1111111");
    for (std::size_t k = 0; k < items.size(); ++k) {
      bool replaced = false;
      // Lines are searched from the second one on, and only the first line naming the field is
      // replaced.
      for (std::size_t i = 1; i < lines.size() && !replaced; ++i) {
        const std::string &line = lines[i];
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos && SameNameNoCase(line.substr(0, tab), names[k])) {
          lines[i] = ReplacedStructureLine(line, items[k], type);
          replaced = true;
        }
      }
      if (!replaced) lines.push_back(ItemStructureLine(names[k], items[k], type, true));
    }
    core::WriteFileReplacing(strPath, JoinLines(lines));
  } catch (const std::exception &error) {
    ui.ShowError(
        "The fields were added to the data file, but their descriptions could not be "
        "written: " +
        std::string(error.what()));
    // Returns true, because the data file itself was changed.
    return true;
  }
  ui.ShowStatus("Data saved");
  return true;
}

// --- Grid exports ------------------------------------------------------------------------------

GridFormat GridFormatFor(const std::string &path) {
  // The extension is compared upper-cased; a missing or unknown one gives plain text.
  const std::string ext = core::UpperCase(fs::path(path).extension().string());
  if (ext == ".TAB") return GridFormat::Tab;
  if (ext == ".CSV") return GridFormat::Csv;
  if (ext == ".HTM" || ext == ".HTML") return GridFormat::Html;
  return GridFormat::Text;
}

std::string PathForFormat(const std::string &path, GridFormat format) {
  // Indexed by the GridFormat value; an existing extension is replaced, so "out.csv" written as
  // CSV becomes "out.CSV".
  static const char *const extensions[] = {"", ".TXT", ".TAB", ".CSV", ".HTM"};
  fs::path p(path);
  p.replace_extension(extensions[static_cast<int>(format)]);
  return p.string();
}

namespace {

bool IsNumberCell(const std::string &cell) {
  std::string text = TrimText(cell);
  // A trailing '%' is allowed, so "12.5%" counts as a number.
  if (!text.empty() && text.back() == '%') text.pop_back();
  if (text.empty()) return false;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  // strtod must use up the whole trimmed text: "12abc" is not a number.
  return end == text.c_str() + text.size();
}

std::string Flattened(std::string cell) {
  for (char &c : cell)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return cell;
}

std::string CsvCell(const std::string &cell) {
  // Only cells holding a comma, quote, CR or LF are quoted, with inner quotes doubled: a"b becomes
  // "a""b".
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string GridFileText(const GridText &grid, GridFormat format, const std::string &title) {
  std::size_t columns = 0;
  // The column count is that of the widest row; shorter rows read as empty past their end.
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
        // Column 0 is always left-aligned; another column is right-aligned only when it has a
        // filled cell below the header and every such cell is a number.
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
          // Columns are separated by two blanks, and the blanks at the end of each line are
          // removed.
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
          // TAB cells are flattened so that a tab or line break inside them cannot split a row;
          // CSV cells are quoted instead.
          out += format == GridFormat::Tab ? Flattened(cell(r, c)) : CsvCell(cell(r, c));
        }
        out += "\r\n";
      }
      break;
    case GridFormat::Html:
      // The page declares windows-1252 because cells are escaped but not converted; the header
      // row's cells are th, the others td.
      out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n<title>" +
             HtmlMarkupEscaped(title) + "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n";
      for (std::size_t r = 0; r < grid.size(); ++r) {
        out += "<tr>";
        const char *tag = r == 0 ? "th" : "td";
        for (std::size_t c = 0; c < columns; ++c)
          out += std::string("<") + tag + ">" + HtmlMarkupEscaped(cell(r, c)) + "</" + tag + ">";
        out += "</tr>\r\n";
      }
      out += "</table>\r\n</body>\r\n</html>\r\n";
      break;
  }
  return out;
}

std::string WriteGridText(const GridText &grid, GridFormat format, const std::string &path,
                          const std::string &title) {
  // The file is written under the name with the format's extension, and that name is returned for
  // the caller to report.
  const std::string target = PathForFormat(path, format);
  core::WriteFileReplacing(target, GridFileText(grid, format, title));
  return target;
}

std::string SaveTableToDisk(bool run, const std::string &title, const GridText &grid,
                            app::UserInterface &ui) {
  // Nothing is written when run is false or the file choice is cancelled, and an empty string is
  // returned.
  if (!run) return {};
  app::FileChoice choice;
  choice.Caption = title;
  choice.Filters = {"ASCII file (*.TXT)", "Tab delimited (*.TAB)", "Comma delimited (*.CSV)",
                    "HTML file (*.HTM)"};
  choice.ForSaving = choice.PromptOverwrite = true;
  const std::string path = ui.ChooseFile(choice);
  if (path.empty()) return {};
  try {
    // The format comes from the extension of the chosen name, not from the filter that was picked.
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
  // Only the rows being shown are exported, and never more than the table holds.
  for (int r = 0; r < table.ShownCount && r < static_cast<int>(table.Rows.size()); ++r)
    grid.push_back(table.Rows[static_cast<std::size_t>(r)]);
  return grid;
}

// --- The KWIC file ------------------------------------------------------------------------------

namespace {

// The host's description of each KWIC field (name, then fields 2 to 5; the rest are fixed).
struct KwicFieldLine {
  const char *Name;
  const char *Kind;
  const char *Width;
  const char *Decimals;
};
// Each entry gives the name and fields 2 to 5 of one KWIC table's ".STR" line, written as they
// stand.
constexpr KwicFieldLine KwicFieldLines[] = {
    {"RECORDNO", "2", "10", "2"}, {"CATEGORY", "2", "12", "0"}, {"VARIABLE", "2", "10", "0"},
    {"BEFORE", "1", "40", "0"},   {"KEYWORD", "2", "12", "0"},  {"AFTER", "0", "40", "0"},
};

// Writes KWIC rows into a new table under a temporary name; Finish renames it into place.
class KwicFileWriter {
 public:
  // Defines RECORDNO sized for the data table's record count, CATEGORY sized to the longest
  // category within 30..254 (12 gives 30, 300 gives 254), fixed widths for the rest, and the cross
  // variables after these six.
  KwicFileWriter(app::Session &session, const std::string &path, std::size_t categoryWidth)
      : Session(session), Data(*session.Table), Target(fs::absolute(path).string()) {
    using xbase::FieldType;
    std::vector<xbase::FieldDef> fields = {
        {"RECORDNO", FieldType::Numeric, std::max(6, DigitsFor(Data.RecordCount())), 0},
        {"CATEGORY", FieldType::Character,
         static_cast<int>(std::clamp<std::size_t>(categoryWidth, 30, 254)), 0},
        {"VARIABLE", FieldType::Character, 10, 0},
        {"BEFORE", FieldType::Character, 200, 0},
        {"KEYWORD", FieldType::Character, 50, 0},
        {"AFTER", FieldType::Character, 200, 0}};
    for (const std::string &name : session.CrossVariables) {
      const int f = Data.FieldIndex(name);
      if (f < 0) continue;
      CrossFields.push_back(f);
      fields.push_back(CopyDefinition(Data.Fields()[static_cast<std::size_t>(f)]));
    }
    Fields = fields;
    Temp = core::RewriteTempName(app::FolderOf(Target), "", fs::path(Target).filename().string(),
                                 "dbf");
    // The user's record is remembered, because copying cross values moves the data table.
    UserRecord = Data.RecNo();
    Out = xbase::Table::Create(Temp, fields);
  }
  // Reached without Finish, it closes and removes the temporary table and puts the data table back
  // on the user's record; errors from that move are swallowed.
  ~KwicFileWriter() {
    if (Temp.empty()) return;
    Out.reset();
    std::error_code ignored;
    fs::remove(Temp, ignored);
    if (UserRecord > 0) {
      try {
        Data.GoTo(UserRecord);
      } catch (...) {
      }
    }
  }

  void Rows(const kwic::KwicList &list, const std::string &category) {
    for (int row = 0; row < list.Count(); ++row) {
      const uint32_t record = list.RecordNumber(row);
      Out->Append();
      Out->SetFieldNumber(0, record);
      Out->SetFieldText(1, category);
      Out->SetFieldText(2, list.VariableName(row).substr(0, 10));
      const std::string before = list.Before(row);
      // BEFORE keeps the last 200 characters, the text nearest the keyword, while KEYWORD and
      // AFTER keep their first 50 and 199.
      Out->SetFieldText(3, before.size() > 200 ? before.substr(before.size() - 200) : before);
      Out->SetFieldText(4, list.Keyword(row).substr(0, 50));
      Out->SetFieldText(5, list.After(row).substr(0, 199));
      if (!CrossFields.empty()) {
        // The record of the row, read where the data table is; the user's record is restored at
        // the end.
        Data.GoTo(record);
        for (std::size_t c = 0; c < CrossFields.size(); ++c)
          CopyValue(Data, CrossFields[c], *Out, 6 + static_cast<int>(c));
      }
      Out->Post();
      ++Written;
    }
  }

  // Closes the table, writes the ".STR" and renames the table over the target.
  SaveSummary Finish() {
    // The table is closed before its ".STR" is written and it is renamed.
    Out->Close();
    Out.reset();
    if (UserRecord > 0) Data.GoTo(UserRecord);
    std::vector<std::string> lines = {"1111111"};
    for (const KwicFieldLine &f : KwicFieldLines)
      lines.push_back(std::string(f.Name) + "\t" + f.Kind + "\t0\t" + f.Width + "\t" + f.Decimals +
                      "\t\t1\t\t1\t\t-1\t0\t0\t");
    std::vector<std::string> dataStr;
    const std::string dataStrPath = app::HostStructureFile(Session.DataFile);
    if (core::FileExists(dataStrPath)) dataStr = core::ReadTextLines(dataStrPath);
    for (std::size_t c = 0; c < CrossFields.size(); ++c)
      lines.push_back(CopyStructureLine(dataStr, Fields[6 + c].name, TypeOfData::WordFrequency));
    core::WriteFileReplacing(app::ChangeFileExt(Target, ".STR"), JoinLines(lines));
    fs::rename(Temp, Target);
    // Clearing Temp keeps the destructor from removing the renamed file.
    Temp.clear();
    return {Target, Written, static_cast<long>(Fields.size())};
  }

 private:
  app::Session &Session;
  xbase::Table &Data;
  std::string Target;
  std::string Temp;
  std::vector<xbase::FieldDef> Fields;
  std::vector<int> CrossFields;
  std::unique_ptr<xbase::Table> Out;
  uint32_t UserRecord = 0;
  long Written = 0;
};

// Puts the shown KWIC list back whatever way the keyword loop ends.
class KwicStateKeeper {
 public:
  // Saves the whole state and starts from an empty one that keeps only the window size, the
  // within-sentence choice and the sort index, so the searches use the user's settings.
  explicit KwicStateKeeper(kwic::KwicState &state) : State(state), Saved(std::move(state)) {
    State = kwic::KwicState{};
    State.KwicWindowSize = Saved.KwicWindowSize;
    State.KwicWithinSentence = Saved.KwicWithinSentence;
    State.KwicSortIndex = Saved.KwicSortIndex;
  }
  // The saved state comes back on every exit, an exception included.
  ~KwicStateKeeper() { State = std::move(Saved); }
  KwicStateKeeper(const KwicStateKeeper &) = delete;
  KwicStateKeeper &operator=(const KwicStateKeeper &) = delete;

 private:
  kwic::KwicState &State;
  kwic::KwicState Saved;
};

// The category of the current list: the keyword it was searched for (the title word is cut to
// 50 characters; the chosen item is used when it is that word in full).
std::string CurrentKwicCategory(const app::Session &session, const app::Options &options) {
  const kwic::KwicState &state = session.Kwic;
  const std::string &chosen =
      options.KWICList == kwic::ModeUserDefined ? options.KwicUserWord : state.KWICWord;
  // When the chosen word begins with the title word, the chosen word is used whole; otherwise the
  // title word is used, so a title cut to 50 characters still gives the full keyword.
  return chosen.substr(0, state.KwicTitleWord.size()) == state.KwicTitleWord ? chosen
                                                                             : state.KwicTitleWord;
}

}  // namespace

int KwicGridRows(const kwic::KwicList &list) {
  // A header row plus at least one row, so an empty list still gives 2 rows.
  return std::max(1, list.Count()) + 1;
}

bool SaveKwicFile(app::Session &session, const app::Options &options, app::UserInterface &ui,
                  const std::string &path, bool allKeywords, SaveSummary &summary, bool narrow) {
  if (!session.Table) return false;
  const std::string clash = ProtectedFileNamedBy(session, path);
  if (!clash.empty()) {
    ui.ShowError("The KWIC list cannot be saved as " + path + ": it would replace " + clash +
                 ", a file of the data in use. Choose another name.");
    return false;
  }
  // No file is written while a search is running.
  if (session.Kwic.KwicBusy) {
    ui.ShowError("The KWIC list cannot be saved while a search is running.");
    return false;
  }
  std::vector<std::string> keywords;
  if (allKeywords) {
    keywords = kwic::KwicWordChoices(session, kwic::ModeIncluded);
    if (keywords.empty()) {
      ui.ShowError(
          "The KWIC list cannot be saved: no included keyword was counted. Count the "
          "words first.");
      return false;
    }
  } else if (KwicGridRows(session.Kwic.List) <= 2) {
    ui.ShowError(
        "The KWIC list cannot be saved: the KWIC list is empty. Search a keyword on the "
        "KWIC page first.");
    return false;
  }
  std::size_t categoryWidth = 0;
  // Only a single saved list has a current category; for all keywords each keyword is its own
  // category.
  const std::string current = allKeywords ? std::string() : CurrentKwicCategory(session, options);
  for (const std::string &keyword : keywords)
    categoryWidth = std::max(categoryWidth, keyword.size());
  categoryWidth = std::max(categoryWidth, current.size());

  app::BusyScope busy(ui);
  ui.ShowStatus("Saving KWIC list");
  try {
    KwicFileWriter writer(session, path, categoryWidth);
    if (!allKeywords) {
      writer.Rows(session.Kwic.List, current);
      summary = writer.Finish();
      ui.ShowStatus("Data saved");
      return true;
    }
    // Each keyword's search reads only the records whose per-record rows hold it: the rows are
    // those of a search over every record, at the cost of the text that holds the keyword.
    std::unordered_map<std::string, std::vector<uint32_t>> byItem;
    // When narrowing is off or RecordsByItem returns false, records stays null for every keyword.
    const bool narrowed = narrow && kwic::RecordsByItem(session, byItem);
    // A keyword missing from byItem gets this empty list and so searches no record.
    const std::vector<uint32_t> none;
    app::Options searchOptions = options;
    // The copy forces the included-word mode, so each search uses the keyword set in KWICWord.
    searchOptions.KWICList = kwic::ModeIncluded;
    std::size_t saved = 0;
    uint64_t textBytesRead = 0;
    bool stopped = false;
    {
      KwicStateKeeper keeper(session.Kwic);
      app::StoppableScope stoppable(ui);
      for (const std::string &keyword : keywords) {
        ui.ProcessPendingMessages();
        if (ui.StopRequested) {
          stopped = true;
          break;
        }
        ui.ShowStatus(keyword);
        // Progress is the share of keywords already saved.
        ui.ShowProgress(static_cast<int>(100 * saved / keywords.size()));
        session.Kwic.KWICWord = keyword;
        const std::vector<uint32_t> *records = nullptr;
        if (narrowed) {
          const auto found = byItem.find(keyword);
          records = found == byItem.end() ? &none : &found->second;
        }
        const kwic::KwicOutcome outcome =
            kwic::RunKwicSearch(session, searchOptions, ui, false, records);
        if (outcome == kwic::KwicOutcome::Stopped) {
          stopped = true;
          break;
        }
        // Any outcome other than Searched or Stopped ends the save; the writer's destructor then
        // removes the temporary table.
        if (outcome != kwic::KwicOutcome::Searched)
          throw std::runtime_error("the search of " + keyword + " failed");
        writer.Rows(session.Kwic.List, keyword);
        textBytesRead += session.Kwic.TextBytesRead;
        ++saved;
      }
      // The stop flag is reset, so that it does not affect later work.
      ui.StopRequested = false;
    }
    ui.HideProgress();
    // After a stop too, the rows saved so far are renamed into the target file.
    summary = writer.Finish();
    summary.TextBytesRead = textBytesRead;
    if (stopped) {
      ui.ShowMessage("Stopped: the KWIC rows of " + std::to_string(saved) + " of " +
                     std::to_string(keywords.size()) + " keywords were saved in " + summary.Path +
                     ".");
      ui.ShowStatus("Stopped");
    } else {
      ui.ShowStatus("Data saved");
    }
    return true;
  } catch (const std::exception &error) {
    ui.HideProgress();
    ui.ShowError("The KWIC list was not saved: " + std::string(error.what()));
    return false;
  }
}

GridText CrosstabGridText(const app::Session &session, const app::Options &options) {
  GridText grid;
  // Without a built crosstab the grid is empty.
  if (!session.Crosstab.TableBuilt) return grid;
  const stats::CrosstabGrid crosstab(session, options);
  for (int r = 0; r < crosstab.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < crosstab.ColumnCount(); ++c) row.push_back(crosstab.Text(r, c));
    grid.push_back(std::move(row));
  }
  return grid;
}

GridText KwicGridText(const kwic::KwicList &list) {
  GridText grid;
  std::vector<std::string> header;
  for (int c = 0; c < list.ColumnCount(); ++c) header.push_back(list.Header(c));
  grid.push_back(std::move(header));
  for (int r = 0; r < list.Count(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < list.ColumnCount(); ++c) row.push_back(list.Cell(r, c));
    grid.push_back(std::move(row));
  }
  return grid;
}

}  // namespace kelvanor::output
