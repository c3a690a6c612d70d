// Converting WORDNET.CAT (178,503 entries under 49 categories) to each format of other programs
// and back, as `kelvanor --convert-dictionary` does it: read, convert, write the file. The target
// is under a second each way.
//
// Each figure is the best of three runs, in processor time of this thread (so that other
// programs sharing the machine do not inflate it) and in elapsed time; the load average is
// printed beside them.
//
// Usage: dictionary_conversion_bench [test-data-folder]; by default the repository's tests/data.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_data.h"
#include "dict/dictionary_conversion.h"

namespace fs = std::filesystem;
using namespace kelvanor;

namespace {

struct Figure {
  double Cpu = 1e9;
  double Wall = 1e9;
  bool Ok = true;
};

Figure Time(const std::string &in, const std::string &out) {
  Figure best;
  for (int run = 0; run < 3; ++run) {
    const double cpu = bench::ThreadSeconds();
    const auto wall = std::chrono::steady_clock::now();
    const dict::ConversionOutcome outcome = dict::ConvertDictionaryFile(in, out, false);
    best.Cpu = std::min(best.Cpu, bench::ThreadSeconds() - cpu);
    best.Wall = std::min(
        best.Wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    best.Ok = best.Ok && outcome.Written && outcome.Log.Messages.empty();
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  const fs::path data = FindBenchData(argc > 1 ? argv[1] : nullptr);
  const std::string wordnet = (data / "dictionaries/WORDNET.CAT").string();
  std::string folder = (fs::temp_directory_path() / "kelvanor-conversion-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::printf("WORDNET.CAT, 178503 entries; load average %s; best of 3\n",
              bench::LoadAverage(1).c_str());
  std::printf("%-18s %10s %10s\n", "conversion", "cpu s", "elapsed s");
  bool ok = true;
  int status = 0;
  try {
    for (const char *extension : {".dic", ".yaml", ".csv"}) {
      const std::string converted = folder + "/WORDNET" + extension;
      const std::string back = folder + "/WORDNET" + extension + ".CAT";
      const Figure out = Time(wordnet, converted);
      const Figure in = Time(converted, back);
      std::printf("%-18s %10.3f %10.3f\n", (std::string(".CAT -> ") + (extension + 1)).c_str(),
                  out.Cpu, out.Wall);
      std::printf("%-18s %10.3f %10.3f\n", ((extension + 1) + std::string(" -> .CAT")).c_str(),
                  in.Cpu, in.Wall);
      ok = ok && out.Ok && in.Ok;
    }
    std::printf("target: under 1 s each way%s\n", ok ? "" : "; A CONVERSION LOST ENTRIES");
  } catch (const std::exception &e) {
    std::fprintf(stderr, "dictionary_conversion_bench: %s\n", e.what());
    status = 1;
  }
  fs::remove_all(folder);
  return ok ? status : 1;
}
