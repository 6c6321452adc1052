// The program driver: start-up, the outer loop of shows and screens, and the exit.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

// The whole program: options, settings, shows, exit. Returns the process exit status.
int RunProgram(int argc, char** argv);

}  // namespace chroma
