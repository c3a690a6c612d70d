#pragma once

// The program's random numbers: a 32-bit linear congruential generator,
// seed := seed * 134775813 + 1 (mod 2^32), value := seed / 2^32 in [0, 1). One generator serves
// the whole program (ProgramRandom), so that a stored seed reproduces a sample or a map.

#include <cstdint>

namespace kelvanor::core {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 0) : seed_(seed) {}

  uint32_t Seed() const { return seed_; }
  // Any integer is taken modulo 2^32 (a negative seed as its two's complement).
  void SetSeed(int64_t seed) { seed_ = static_cast<uint32_t>(static_cast<uint64_t>(seed)); }
  // seed := ((hours*60 + minutes)*60 + seconds)*1000 + milliseconds of the current UTC time.
  void SeedFromClock();

  // Advances the seed and returns it scaled into [0, 1).
  double Next();
  // An integer in [0, n): the integer part of Next() * n (0 when n <= 0).
  int32_t NextBelow(int32_t n);

 private:
  uint32_t seed_;
};

// The program-wide generator (user-interface thread only).
RandomGenerator &ProgramRandom();

// The clock seed for a time of day, exposed for tests.
uint32_t ClockSeed(int hours, int minutes, int seconds, int milliseconds);

}  // namespace kelvanor::core
