#include "app/dictionary_conversion_batch.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "app/batch.h"
#include "dict/dictionary_conversion.h"
#include "dict/dictionary_files.h"

namespace kelvanor::app {

namespace {
constexpr const char *CommandName = "--convert-dictionary";
}

bool IsConvertDictionaryCommandLine(int argc, char **argv) {
  return argc > 1 && std::strcmp(argv[1], CommandName) == 0;
}

const std::vector<ConvertDictionaryOption> &ConvertDictionaryOptions() {
  static const std::vector<ConvertDictionaryOption> options = {
      {"--lenient", "write OUT even when entries it cannot hold are left out"},
      {"--help", "print this usage"},
  };
  return options;
}

std::string ConvertDictionaryUsage() {
  std::string usage = std::string("usage: kelvanor ") + CommandName;
  for (const ConvertDictionaryOption &option : ConvertDictionaryOptions())
    if (std::strcmp(option.Name, "--help") != 0) usage += std::string(" [") + option.Name + "]";
  usage +=
      " IN OUT\n"
      "  converts a dictionary between .CAT, .dic, .yaml/.yml and .csv (and reads\n"
      "  .SUB), the formats named by the extensions\n";
  for (const ConvertDictionaryOption &option : ConvertDictionaryOptions())
    usage += std::string("  ") + option.Name + std::string(12 - std::strlen(option.Name), ' ') +
             option.Help + "\n";
  return usage;
}

bool ParseConvertDictionaryArguments(const std::vector<std::string> &arguments,
                                     ConvertDictionaryArguments &parsed, std::string &error) {
  parsed = {};
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string &a : arguments) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && a.size() > 1 && a.front() == '-') {
      const auto &options = ConvertDictionaryOptions();
      const bool known = std::any_of(options.begin(), options.end(),
                                     [&](const ConvertDictionaryOption &o) { return a == o.Name; });
      if (!known) {
        error = "unknown option " + a;
        return false;
      }
      parsed.Lenient = parsed.Lenient || a == "--lenient";
      parsed.Help = parsed.Help || a == "--help";
      continue;
    }
    files.push_back(a);
  }
  if (files.size() != 2 && !parsed.Help) {
    error = files.size() < 2 ? "the dictionary to convert and the file to write are needed"
                             : "only one dictionary is converted at a time";
    return false;
  }
  if (files.size() == 2) {
    parsed.In = files[0];
    parsed.Out = files[1];
  }
  return true;
}

int RunConvertDictionary(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
  ConvertDictionaryArguments parsed;
  std::string error;
  if (!ParseConvertDictionaryArguments(arguments, parsed, error)) {
    std::cerr << "kelvanor: " << error << "\n" << ConvertDictionaryUsage();
    return BatchUsage;
  }
  if (parsed.Help) {
    std::cout << ConvertDictionaryUsage();
    return BatchOk;
  }
  try {
    const dict::ConversionOutcome outcome =
        dict::ConvertDictionaryFile(parsed.In, parsed.Out, parsed.Lenient);
    for (const std::string &message : outcome.Log.Messages) std::cerr << message << "\n";
    const int leftOut = outcome.Log.LeftOut;
    if (!outcome.Written) {
      std::cerr << "kelvanor: " << leftOut << (leftOut == 1 ? " entry" : " entries")
                << " would be left out; " << parsed.Out
                << " not written (--lenient writes it without them)\n";
      return BatchFailed;
    }
    if (leftOut > 0)
      std::cerr << "kelvanor: " << parsed.Out << " written without " << leftOut
                << (leftOut == 1 ? " entry" : " entries") << "\n";
    std::cerr.flush();
    return BatchOk;
  } catch (const dict::DictionaryError &e) {
    std::cerr << "kelvanor: " << e.what() << "\n";
    return BatchFailed;
  }
}

}  // namespace kelvanor::app
