// The pseudo-random generator: seeded once at start-up from the time of day,
// replaceable by a test that needs a fixed sequence.
#pragma once

#include <random>

namespace rtl {

using RandomEngine = std::mt19937;

// The generator in use.
RandomEngine& RandomGenerator();
// Seeds it from the time of day in milliseconds (UTC).
void Randomize();
// A uniform integer from 0 to bound - 1 (0 for a bound below 1), without bias.
int Random(int bound);

}  // namespace rtl
