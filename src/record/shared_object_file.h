// A check of a shared object's file before the dynamic loader maps it. The loader maps the
// file's load segments into memory without comparing them with the file's size: a file cut
// short (a copy or an installation that did not finish) then ends the process with SIGBUS
// at the first touch of a page past its end. This check finds such a file first. It looks
// only at where things lie, not at what they hold: a file of the right size with other
// damage is the loader's to refuse (or not).
#pragma once

#include <cstdint>
#include <string>

namespace chroma {

// Why the 64-bit ELF file open at `fd`, `size` bytes long, cannot be mapped whole: its ELF
// header is cut short ("file too short", as the loader says), or its program headers, a
// segment (the load segments, the dynamic section ...) or its section headers reach past its
// end. "" when all of them lie within the file, and also for a file that is no 64-bit ELF
// file of this machine's byte order at all, whose header the loader itself refuses.
std::string SharedObjectFileFault(int fd, std::uint64_t size);

}  // namespace chroma
