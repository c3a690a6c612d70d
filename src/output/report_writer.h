#pragma once

// The report for the host, "KELVANOR.OUT": the header with the options and the word count
// statistics, then the chosen sections in their fixed order (frequency matrix, dendrogram,
// crosstabulation matrix, keyword-in-context matrix). Each section is a ReportSection that its
// subsystem registers with the ReportWriter. The writer hands every line to a LineSink as it is
// produced; the report file's sink writes it, CR LF after every line, to a temporary file that is
// renamed over the old one at the end, so the report never sits whole in memory and a failure
// leaves the old file as it was.
//
// Text is code page 1252 and passes through unchanged.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/session.h"

namespace kelvanor::output {

// Text fields n characters wide. Left-justify pads on the right and right-justify on the left;
// both keep the first n characters of a longer text. Centre pads floor((n - length) / 2) on the
// left and the rest on the right; a longer text keeps the n characters that start
// floor((length - n) / 2) characters in.
std::string LeftJustify(std::string_view text, int n);
std::string RightJustify(std::string_view text, int n);
std::string Centre(std::string_view text, int n);
// Without leading and trailing blanks.
std::string TrimText(std::string_view text);

// Receives the report's lines one at a time.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(std::string_view line) = 0;
};

// A sink that keeps the lines (small sections, tests).
class LineCollector : public LineSink {
 public:
  explicit LineCollector(std::vector<std::string> &lines) : Lines(lines) {}
  void Line(std::string_view line) override { Lines.emplace_back(line); }

 private:
  std::vector<std::string> &Lines;
};

// The report file: each line followed by `lineEnd`, through core::ReplacingFileWriter. Nothing
// replaces the old file until Commit(); without it the temporary file is removed.
class ReportFile : public LineSink {
 public:
  explicit ReportFile(const std::string &path, std::string lineEnd = "\r\n");
  ~ReportFile() override;
  void Line(std::string_view line) override;
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> File;
  std::string LineEnd;
};

// A stream (standard output): each line followed by `lineEnd`. Throws std::runtime_error naming
// `target` when the stream fails (a full disk, a closed pipe), at the latest on Finish().
class StreamLines : public LineSink {
 public:
  StreamLines(std::ostream &out, std::string lineEnd, std::string target)
      : Out(out), LineEnd(std::move(lineEnd)), Target(std::move(target)) {}
  void Line(std::string_view line) override;
  void Finish();

 private:
  void Check();
  std::ostream &Out;
  std::string LineEnd;
  std::string Target;
};

// A result grid as displayed: the header row first, every row as wide as the header.
using GridText = std::vector<std::vector<std::string>>;

// A grid read cell by cell (row 0 is the header row), so that a large grid is never copied.
struct GridCells {
  int Rows = 0;
  int Columns = 0;
  std::function<std::string(int row, int column)> Text;
};

// Appends a grid section: an empty line, the title and an empty line, then the grid in pages of
// 15 columns after the first (floor(columns / 15) + 1 pages, headed "    Page p of n" when there
// are several), the header row's cells centred in 10 characters and followed by an empty line,
// the other rows' cells right-justified in 7 characters and followed by three blanks; every
// line starts with the row's first cell right-justified in 15 characters. A value never loses
// characters: a column whose longest trimmed text (header or cell) does not fit widens, on that
// page, to that text (cells right-justified in it, the header centred in it + 3).
void AppendGridSection(LineSink &sink, const std::string &title, const GridCells &grid);
void AppendGridSection(std::vector<std::string> &lines, const std::string &title,
                       const GridCells &grid);
void AppendGridSection(std::vector<std::string> &lines, const std::string &title,
                       const GridText &grid);

struct ReportContext {
  const app::Session &Session;
  const app::Options &Options;
};

// One section of the report, in the Output Dialog's list.
class ReportSection {
 public:
  virtual ~ReportSection() = default;
  // Position in the report: 10 frequency matrix, 20 dendrogram, 30 crosstabulation matrix,
  // 40 keyword-in-context matrix.
  virtual int Order() const = 0;
  // The check box's caption in the Output Dialog.
  virtual std::string Caption() const = 0;
  // Whether the section can be written now (its check box is enabled).
  virtual bool Available(const ReportContext &context) const {
    (void)context;
    return true;
  }
  // A section gives its lines through one of the two: Append for a small section, Stream for
  // one that must never be held whole (each calls the other by default).
  virtual void Append(std::vector<std::string> &lines, const ReportContext &context) const {
    LineCollector collector(lines);
    Stream(collector, context);
  }
  virtual void Stream(LineSink &sink, const ReportContext &context) const {
    std::vector<std::string> lines;
    Append(lines, context);
    for (const std::string &line : lines) sink.Line(line);
  }
};

// The frequency matrix: the Word count grid as shown, titled " Frequency table of " + the
// "W&ords to display:" item + " words sorted by " + the "&Sort by:" item.
class FrequencyMatrixSection : public ReportSection {
 public:
  int Order() const override { return 10; }
  std::string Caption() const override { return "Current frequency matrix:"; }
  void Stream(LineSink &sink, const ReportContext &context) const override;
  // The description label beside the check box ("Included words sorted by Word").
  static std::string Description(const app::Options &options);
};

// The header: the analysed variables, the options in force and, when chosen, the word count
// statistics of the last run.
std::vector<std::string> ReportHeader(const ReportContext &context, bool wordCountStatistics);

// What the Output Dialog's check boxes chose.
struct ReportSelection {
  bool WordCountStatistics = true;
  // Captions of sections left unchecked.
  std::vector<std::string> Unchecked;
  bool Chosen(const std::string &caption) const;
};

class ReportWriter {
 public:
  // A writer with the frequency matrix, crosstabulation and keyword-in-context sections.
  ReportWriter();
  // Registers a section; sections are written in their Order. A section with the caption of a
  // registered one takes its place (the batch mode's own keyword-in-context sections).
  void AddSection(std::unique_ptr<ReportSection> section);
  const std::vector<std::unique_ptr<ReportSection>> &Sections() const { return SectionList; }

  // Every line of the report: the header and, when a word was counted (AllTotal > 0), every
  // chosen and available section, handed to `sink` as they are produced.
  void Write(LineSink &sink, const ReportContext &context, const ReportSelection &selection) const;
  // The same lines, kept.
  std::vector<std::string> Build(const ReportContext &context,
                                 const ReportSelection &selection) const;
  // Writes the report to `path` (CR LF), replacing the file only once it is complete.
  void WriteReportFile(const std::string &path, const ReportContext &context,
                       const ReportSelection &selection) const;

  // Writes the lines with CR LF ends to the file, replacing it atomically. Throws
  // std::runtime_error naming the file on failure (the old file is then left as it was).
  static void WriteFile(const std::string &path, const std::vector<std::string> &lines);
  // Writes the lines to a stream, each followed by `lineEnd`, and flushes it. Throws
  // std::runtime_error naming `target` when the stream fails (a full disk, a closed pipe).
  static void WriteStream(std::ostream &out, const std::vector<std::string> &lines,
                          std::string_view lineEnd, const std::string &target = "the stream");

 private:
  std::vector<std::unique_ptr<ReportSection>> SectionList;
};

}  // namespace kelvanor::output
