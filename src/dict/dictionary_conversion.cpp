/*
 * Converts dictionaries by reading any supported file into a vector of OutlineLine and rendering
 * that vector as the text lines of a target format, which FormatOfPath chooses from the extension.
 * ReadDictionary and RenderDictionary are the two halves. WriteDictionary, ConvertDictionaryFile,
 * ImportInclusionDictionary and SaveDictionaryAs combine them with WriteTextLinesAtomic. A
 * ConversionLog is passed through both halves, collecting messages and a LeftOut count; these
 * decide whether the person is asked or the output is skipped. Errors are raised as
 * DictionaryError, and only the two workspace operations catch them and show them.
 */
#include "dict/dictionary_conversion.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dict/csv_dictionary.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_files.h"
#include "dict/liwc_dictionary.h"
#include "dict/outline.h"
#include "dict/yaml_dictionary.h"

namespace kelvanor::dict {

namespace {

std::string ReadWholeFile(const std::string &path) {
  // The path is resolved before opening, and a failed open is reported with the system's error
  // text.
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) throw DictionaryError("Cannot read the file " + path + ": " + std::strerror(errno));
  std::string data;
  char chunk[1 << 16];
  // The loop reads 64 KiB chunks. It also keeps the final partial chunk, for which read fails
  // while gcount is still positive.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    data.append(chunk, static_cast<std::size_t>(in.gcount()));
  // Reaching end of file sets failbit, so only a bad stream counts as a read error here.
  if (in.bad()) throw DictionaryError("Cannot read the file " + path);
  return data;
}

// Outline lines of ".CAT" text lines (checked as an outline file is checked on loading).
std::vector<OutlineLine> LinesOfOutlineText(const std::vector<std::string> &text,
                                            const std::string &name) {
  Outline outline;
  // Loading through an Outline applies the checks of opening a ".CAT" file, so malformed converted
  // text throws here with the file's name.
  outline.LoadLines(text, name);
  return OutlineLinesOf(outline);
}

// Messages in a box name the file without its folder; the box itself says which file it is.
std::string FileNameOf(const std::string &path) {
  return std::filesystem::path(path).filename().string();
}

std::string KnownExtensions() {
  return ".CAT, .dic, .yaml, .yml or .csv";
}

// What the person reads before a lossy conversion goes on: the first messages and the count.
std::string LossText(const ConversionLog &log, const std::string &target) {
  // At most 20 messages are listed; for example, 23 messages show the first 20 followed by "...
  // and 3 more". "\r" separates the lines of the box.
  constexpr std::size_t Shown = 20;
  std::string text = "Not everything can be carried over to " + target + ":\r";
  for (std::size_t i = 0; i < log.Messages.size() && i < Shown; ++i)
    text += "\r   " + log.Messages[i];
  if (log.Messages.size() > Shown)
    text += "\r   ... and " + std::to_string(log.Messages.size() - Shown) + " more";
  if (log.LeftOut > 0)
    text += "\r\r" + std::to_string(log.LeftOut) +
            (log.LeftOut == 1 ? " entry or category is" : " entries or categories are") +
            " left out.";
  return text + "\r\rDo you want to go on?";
}

}  // namespace

std::vector<OutlineLine> ReadDictionary(const std::string &path, ConversionLog &log) {
  // A log made without a source name takes the path, so its messages can name the file.
  if (log.SourceName.empty()) log.SourceName = path;
  switch (FormatOfPath(path)) {
    case DictionaryFormat::Outline:
      return ReadOutlineFile(path);
    case DictionaryFormat::Substitution:
      // A ".SUB" list goes through the same conversion to ".CAT" text that opening it uses, and
      // then through the outline checks.
      return LinesOfOutlineText(ConvertSubstitutionLines(ReadTextLines(path)), path);
    // A dictionary of another program converts to any format as far as an outline holds it.
    case DictionaryFormat::Liwc:
      // The result of each foreign format passes through WithinOutlineLimits with the same log
      // before it is returned.
      return WithinOutlineLimits(ReadLiwcDictionary(ReadWholeFile(path), log), log);
    case DictionaryFormat::Yaml:
      return WithinOutlineLimits(ReadYamlDictionary(ReadWholeFile(path), log), log);
    case DictionaryFormat::Csv:
      return WithinOutlineLimits(ReadCsvDictionary(ReadWholeFile(path), log), log);
    case DictionaryFormat::Unknown:
      break;
  }
  // Only an unknown extension reaches this point; every other case returns from the switch.
  throw DictionaryError("The extension of " + path + " names no dictionary format (" +
                        KnownExtensions() + ")");
}

std::vector<std::string> RenderDictionary(DictionaryFormat format,
                                          const std::vector<OutlineLine> &lines,
                                          ConversionLog &log) {
  switch (format) {
    case DictionaryFormat::Outline:
      return OutlineTextOf(lines, log);
    case DictionaryFormat::Liwc:
      return WriteLiwcDictionary(lines, log);
    case DictionaryFormat::Yaml:
      return WriteYamlDictionary(lines, log);
    case DictionaryFormat::Csv:
      return WriteCsvDictionary(lines, log);
    case DictionaryFormat::Substitution:
    // A substitution list can be read but never written, so it falls through to the error together
    // with Unknown.
    case DictionaryFormat::Unknown:
      break;
  }
  throw DictionaryError("A dictionary is written as " + KnownExtensions());
}

void WriteDictionary(const std::string &path, const std::vector<OutlineLine> &lines,
                     ConversionLog &log) {
  const DictionaryFormat format = FormatOfPath(path);
  // The target is checked before rendering, so nothing is converted for a name that cannot be
  // written.
  if (format == DictionaryFormat::Substitution || format == DictionaryFormat::Unknown)
    throw DictionaryError("The extension of " + path +
                          " names no format a dictionary is written "
                          "in (" +
                          KnownExtensions() + ")");
  WriteTextLinesAtomic(path, RenderDictionary(format, lines, log));
}

std::vector<std::string> DictionaryFileFilters(bool withSubstitution) {
  return {withSubstitution ? "Inclusion list (*.CAT *.SUB)" : "Inclusion list (*.CAT)",
          "LIWC dictionary (*.dic)", "YAML dictionary (*.yaml *.yml)", "CSV dictionary (*.csv)"};
}

ConversionOutcome ConvertDictionaryFile(const std::string &in, const std::string &out,
                                        bool lenient) {
  const DictionaryFormat target = FormatOfPath(out);
  if (target == DictionaryFormat::Substitution || target == DictionaryFormat::Unknown)
    throw DictionaryError("The extension of " + out +
                          " names no format a dictionary is written "
                          "in (" +
                          KnownExtensions() + ")");
  std::error_code ec;
  // Both paths are resolved first. Because the error-code form is used, an output file that does
  // not exist yet gives false instead of throwing, so a new name passes.
  if (std::filesystem::equivalent(ResolvePath(in), ResolvePath(out), ec))
    throw DictionaryError(out + " is the dictionary being converted: choose another name");
  // The log is named after the input, and Written stays false until the file is on disk.
  ConversionOutcome outcome{ConversionLog(in), false};
  const std::vector<OutlineLine> lines = ReadDictionary(in, outcome.Log);
  const std::vector<std::string> text = RenderDictionary(target, lines, outcome.Log);
  // When entries were left out and lenient is false, the outcome returns with nothing written,
  // while the log still lists what was lost.
  if (outcome.Log.LeftOut > 0 && !lenient) return outcome;
  WriteTextLinesAtomic(out, text);
  outcome.Written = true;
  return outcome;
}

bool ImportInclusionDictionary(DictionaryWorkspace &ws, const std::string &path) {
  const std::string target = ChangeExtension(path, ".CAT");
  // The log names the source by its file name only, because its messages appear in a box.
  ConversionLog log(FileNameOf(path));
  try {
    // Reading and rendering come before any question, so a broken source is reported without
    // asking anything.
    const std::vector<std::string> text =
        RenderDictionary(DictionaryFormat::Outline, ReadDictionary(path, log), log);
    // Any message, not only a left-out entry, leads to a question. Answering no to either question
    // returns false with nothing written.
    if (!log.Messages.empty() && !ws.Ui.Confirm(LossText(log, target))) return false;
    if (FileExists(target) &&
        !ws.Ui.Confirm(ResolvePath(target) + " already exists.\r\rDo you want to replace it?"))
      return false;
    WriteTextLinesAtomic(target, text);
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return false;
  }
  // ChangeL takes the resolved target, so the file opened is the one just written.
  ws.Options.ChangeL = ResolvePath(target);
  return OpenInclusionFile(ws);
}

bool SaveDictionaryAs(DictionaryWorkspace &ws) {
  app::FileChoice choice;
  choice.Caption = "Save dictionary as";
  // Without its extension, so that the format chosen in the dialog gives it one.
  choice.InitialPath = ChangeExtension(ws.Options.ChangeL, "");
  choice.Filters = DictionaryFileFilters(false);
  choice.DefaultExtension = "CAT";
  choice.ForSaving = true;
  choice.PromptOverwrite = true;
  const std::string chosen = ws.Ui.ChooseFile(choice);
  if (chosen.empty()) return false;
  const DictionaryFormat format = FormatOfPath(chosen);
  // The dialog can return a name whose extension is not supported; it is refused here before
  // anything is rendered.
  if (format == DictionaryFormat::Substitution || format == DictionaryFormat::Unknown) {
    ws.Ui.ShowError("A dictionary is saved as " + KnownExtensions() + ", not as " + chosen);
    return false;
  }
  ConversionLog log(FileNameOf(ws.Options.ChangeL));
  try {
    const std::vector<std::string> text =
        RenderDictionary(format, OutlineLinesOf(ws.Outlines.ListBox), log);
    if (!log.Messages.empty() && !ws.Ui.Confirm(LossText(log, chosen))) return false;
    WriteTextLinesAtomic(chosen, text);
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return false;
  }
  // The status line reports success only after the atomic write has finished.
  ws.Ui.ShowStatus("Dictionary saved as " + chosen);
  return true;
}

}  // namespace kelvanor::dict
