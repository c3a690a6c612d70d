#include "core/random.h"

#include <chrono>

namespace kelvanor::core {

uint32_t ClockSeed(int hours, int minutes, int seconds, int milliseconds) {
  return static_cast<uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds);
}

void RandomGenerator::SeedFromClock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceMidnight = now - floor<days>(now);
  const auto ms = duration_cast<milliseconds>(sinceMidnight).count();
  const hh_mm_ss<milliseconds> t{milliseconds(ms)};
  seed_ =
      ClockSeed(static_cast<int>(t.hours().count()), static_cast<int>(t.minutes().count()),
                static_cast<int>(t.seconds().count()), static_cast<int>(t.subseconds().count()));
}

double RandomGenerator::Next() {
  seed_ = seed_ * 134775813u + 1u;
  return static_cast<double>(seed_) / 4294967296.0;
}

int32_t RandomGenerator::NextBelow(int32_t n) {
  if (n <= 0) return 0;
  return static_cast<int32_t>(Next() * n);
}

RandomGenerator &ProgramRandom() {
  static RandomGenerator generator;
  return generator;
}

}  // namespace kelvanor::core
