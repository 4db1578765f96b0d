/*
 * Every call shares one function-local engine, which keeps its default seed until Randomize
 * reseeds it; Random draws from it.
 */
#include "platform/rtl/random.h"

#include "platform/rtl/clock.h"

namespace rtl {

RandomEngine& RandomGenerator() {
  static RandomEngine engine;
  return engine;
}

void Randomize() { RandomGenerator().seed(TimeOfDayMs()); }

int Random(int bound) {
  if (bound <= 1) return 0;
  std::uniform_int_distribution<int> dist(0, bound - 1);
  return dist(RandomGenerator());
}

}  // namespace rtl
