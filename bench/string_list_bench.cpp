// The counted-word list under a realistic load: 1,000,000 distinct words entered one by one into
// a sorted TS_StringList, then AddCount calls drawn from a Zipf-like distribution, 20,000,000
// calls in all. Prints the CPU time per call (the cost of drawing a word is measured apart and
// taken off) and the memory per entry from the process's resident size.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "core/string_list.h"

namespace {

// CPU time of this process: the figures stay meaningful on a machine shared with other work.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

double Seconds(Clock::time_point from) {
  return Clock::now() - from;
}

// Distinct words: seven letters from a bijective scramble of the index, and an ending.
std::string Word(uint32_t i) {
  uint32_t x = i * 2654435761u;
  std::string word;
  for (int k = 0; k < 7; ++k) {
    word += static_cast<char>('a' + x % 26);
    x /= 26;
  }
  static const char *const kEndings[] = {"", "s", "ing", "ed"};
  return word + kEndings[i % 4];
}

// Zipf-like ranks (exponent 1) by inverse lookup in the cumulative weights.
class ZipfDraw {
 public:
  explicit ZipfDraw(size_t n) : cumulative_(n) {
    double sum = 0;
    for (size_t r = 0; r < n; ++r) cumulative_[r] = (sum += 1.0 / static_cast<double>(r + 1));
  }
  size_t operator()(std::mt19937_64 &rng) {
    const double u = std::uniform_real_distribution<double>(0, cumulative_.back())(rng);
    return static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), u) -
                               cumulative_.begin()) %
           cumulative_.size();
  }

 private:
  std::vector<double> cumulative_;
};

}  // namespace

int main() {
  constexpr size_t kWords = 1'000'000;
  constexpr size_t kCalls = 20'000'000;
  std::vector<std::string> words(kWords);
  for (size_t i = 0; i < kWords; ++i) words[i] = Word(static_cast<uint32_t>(i));
  std::vector<uint32_t> firstOrder(kWords);
  for (size_t i = 0; i < kWords; ++i) firstOrder[i] = static_cast<uint32_t>(i);
  std::mt19937_64 rng(2024);
  std::shuffle(firstOrder.begin(), firstOrder.end(), rng);
  ZipfDraw zipf(kWords);

  const long rssBefore = long(kelvanor::bench::StatusKb("VmRSS"));
  kelvanor::core::TS_StringList list(true);

  // Phase 1: every word enters once, in random order (each call adds a new entry).
  std::printf("Adding %zu distinct words one by one to a sorted list:\n", kWords);
  auto start = Clock::now();
  auto quarter = start;
  for (size_t i = 0; i < kWords; ++i) {
    list.AddCount(words[firstOrder[i]], static_cast<int32_t>(i / 50 + 1), 1);
    if ((i + 1) % (kWords / 4) == 0) {
      std::printf("  entries %7zu-%7zu: %6.0f ns per new entry\n", i + 1 - kWords / 4, i + 1,
                  Seconds(quarter) * 1e9 / static_cast<double>(kWords / 4));
      quarter = Clock::now();
    }
  }
  const double insertSeconds = Seconds(start);
  const long rssFilled = long(kelvanor::bench::StatusKb("VmRSS"));

  // Phase 2: the remaining calls on words drawn Zipf-like (all of them already present).
  const size_t zipfCalls = kCalls - kWords;
  start = Clock::now();
  size_t checksum = 0;
  for (size_t i = 0; i < zipfCalls; ++i) checksum += zipf(rng);
  const double drawSeconds = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < zipfCalls; ++i) {
    list.AddCount(words[zipf(rng)], static_cast<int32_t>(i / 50 + 1), 1);
  }
  const double zipfSeconds = Seconds(start) - drawSeconds;

  // Reading every entry in order by index.
  start = Clock::now();
  int64_t total = 0;
  for (int i = 0; i < list.Count(); ++i) total += list.GetValue(i, kelvanor::core::FrequencySlot);
  const double scanSeconds = Seconds(start);

  std::printf("Distinct entries: %d, total frequency %lld (calls %zu), checksum %zu\n",
              list.Count(), static_cast<long long>(total), kCalls, checksum % 10);
  std::printf("New entries:        %8.0f ns per AddCount (%.2f s for %zu)\n",
              insertSeconds * 1e9 / kWords, insertSeconds, kWords);
  std::printf(
      "Existing entries:   %8.0f ns per AddCount (%.2f s for %zu, word drawing taken off)\n",
      zipfSeconds * 1e9 / static_cast<double>(zipfCalls), zipfSeconds, zipfCalls);
  std::printf("All calls:          %8.0f ns per AddCount\n",
              (insertSeconds + zipfSeconds) * 1e9 / static_cast<double>(kCalls));
  std::printf("Sequential read:    %8.1f ns per entry (GetValue by index)\n",
              scanSeconds * 1e9 / static_cast<double>(list.Count()));
  std::printf("Memory:             %8.1f bytes per entry (VmRSS +%ld kB; VmHWM %ld kB)\n",
              static_cast<double>(rssFilled - rssBefore) * 1024.0 / list.Count(),
              rssFilled - rssBefore, long(kelvanor::bench::StatusKb("VmHWM")));
  return 0;
}
