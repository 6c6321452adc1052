/*
 * Draws all numbers from one generator, so restoring a saved state repeats the draws that followed
 * it.
 */
#include "state/random.h"

#include <random>

namespace chroma {

namespace {
RandomState gGenerator{0};
}

void Randomize(std::uint64_t seed) { gGenerator.seed(seed); }

// 53 random bits scaled by 2^-53: every value lies in [0, 1).
double Random() { return static_cast<double>(gGenerator() >> 11) * 0x1.0p-53; }

// The cast drops the fraction: a draw of 0.99 with n = 6 gives 5.
int RandomBelow(int n) { return static_cast<int>(Random() * n); }

int RandomRound() { return Random() > 0.5 ? 1 : 0; }

RandomState SaveRandom() { return gGenerator; }

void RestoreRandom(const RandomState& state) { gGenerator = state; }

}  // namespace chroma
