#include "app/thesaurus_batch.h"

#include <cstring>
#include <iostream>

#include "app/batch.h"
#include "app/folders.h"
#include "dict/thesaurus_builder.h"

namespace kelvanor::app {
namespace {
constexpr const char *CommandName = "--make-thesaurus";
}

bool IsMakeThesaurusCommandLine(int argc, char **argv) {
  return argc > 1 && std::strcmp(argv[1], CommandName) == 0;
}

std::string MakeThesaurusUsage() {
  return std::string("usage: kelvanor ") + CommandName +
         " OUT [--mythes DAT]\n"
         "  makes the English thesaurus file (ENGLISH.THS) from MyThes data\n"
         "  --mythes DAT  the MyThes .dat file (default: th_en_US_v2.dat in the program's\n"
         "                PROOF folder, then /usr/share/mythes)\n"
         "  --help        print this usage\n";
}

int RunMakeThesaurus(int argc, char **argv) {
  std::string out, dat;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::cout << MakeThesaurusUsage();
      return BatchOk;
    }
    if (a == "--mythes" && i + 1 < argc) {
      dat = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      std::cerr << "kelvanor: unknown option " << a << "\n" << MakeThesaurusUsage();
      return BatchUsage;
    } else if (out.empty()) {
      out = a;
    } else {
      std::cerr << "kelvanor: only one file is written\n" << MakeThesaurusUsage();
      return BatchUsage;
    }
  }
  if (out.empty()) {
    std::cerr << "kelvanor: the file to write is needed\n" << MakeThesaurusUsage();
    return BatchUsage;
  }
  if (dat.empty()) {
    const std::vector<std::string> folders = dict::MyThesFolders(ProgramFolder());
    dat = dict::FindMyThesData(folders);
    if (dat.empty()) {
      std::cerr << "kelvanor: " << dict::MissingMyThesText(folders) << "\n";
      return BatchFailed;
    }
  }
  try {
    const dict::ThesaurusBuildResult result = dict::WriteEnglishThesaurus(dat, out);
    std::cerr << "kelvanor: " << out << " written: " << result.Headwords << " headwords, "
              << result.Bytes.size() << " bytes\n";
    return BatchOk;
  } catch (const std::exception &e) {
    std::cerr << "kelvanor: " << e.what() << "\n";
    return BatchFailed;
  }
}

}  // namespace kelvanor::app
