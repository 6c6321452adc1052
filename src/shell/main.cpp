/*
 * Hands the command line to RunProgram and returns its exit status.
 */
#include "shell/driver.h"

int main(int argc, char** argv) { return chroma::RunProgram(argc, argv); }
