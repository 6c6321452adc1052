// The program's one random source: uniform reals in [0, 1), seeded once.
#pragma once

#include <cstdint>
#include <random>

namespace chroma {

void Randomize(std::uint64_t seed);
// A uniform real in [0, 1).
double Random();
// Trunc(Random * n): 0..n-1.
int RandomBelow(int n);
// Round(Random): 1 when the draw is above one half, else 0.
int RandomRound();

// The source's whole state, to draw the same numbers again from a point on.
using RandomState = std::mt19937_64;
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);

}  // namespace chroma
