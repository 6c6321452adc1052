// The program driver: start-up, the outer loop of shows and screens, and the exit.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

// 1 = the pattern may be chosen for the next show.
extern std::array<std::uint8_t, 69> PatternEnabled;
// FoldTable[i] = floor(5*i/8): squeezes 160 window rows into 100 screen rows.
extern std::array<std::uint8_t, 160> FoldTable;
// The character of the last key read; NUL at start.
extern char LastKey;

void BuildFoldTable();

// The whole program: options, settings, shows, exit. Returns the process exit status.
int RunProgram(int argc, char** argv);

}  // namespace chroma
