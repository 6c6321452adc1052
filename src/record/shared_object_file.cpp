#include "record/shared_object_file.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace chroma {

namespace {

// The parts of the 64-bit ELF layout the check reads (offsets into the ELF header and into
// a program header), as the ELF standard gives them.
constexpr std::size_t kElfHeaderBytes = 64;
constexpr std::size_t kProgramHeaderBytes = 56;
constexpr std::size_t kSectionHeaderBytes = 64;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kElfLittleEndian = 1;
constexpr std::uint8_t kElfBigEndian = 2;
constexpr std::uint32_t kSegmentLoad = 1;
constexpr std::uint32_t kSegmentDynamic = 2;

// Reads up to `bytes` at `offset`: how many the file had.
std::size_t ReadAt(int fd, std::uint64_t offset, void* out, std::size_t bytes) {
  auto* to = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ::pread(fd, to + done, bytes - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// A field in the machine's own byte order (a file of the other order is the loader's to refuse).
template <typename T>
T Field(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Whether `count` items of `each` bytes from `offset` end within `size`; `end` is where they
// end (or would, were it no larger than 2^64).
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t each, std::uint64_t size, std::uint64_t& end) {
  if (count != 0 && each > (UINT64_MAX - offset) / count) {
    end = UINT64_MAX;
    return false;
  }
  end = offset + count * each;
  return end <= size;
}

// `what` names the part and says that it reaches ("load segments reach").
std::string Truncated(std::uint64_t size, const char* what, std::uint64_t end) {
  return "the file is truncated: it has " + std::to_string(size) + " bytes, its " + what + " byte " +
         std::to_string(end);
}

}  // namespace

std::string SharedObjectFileFault(int fd, std::uint64_t size) {
  std::array<unsigned char, kElfHeaderBytes> header{};
  const std::size_t got = ReadAt(fd, 0, header.data(), header.size());
  // Not a 64-bit ELF file: the loader reads its header itself and says why it is none.
  if (got < 5 || std::memcmp(header.data(), "\x7f" "ELF", 4) != 0 || header[4] != kElfClass64) return "";
  if (got < header.size()) return "file too short";
  constexpr std::uint8_t kOwnOrder = std::endian::native == std::endian::little ? kElfLittleEndian : kElfBigEndian;
  if (header[5] != kOwnOrder) return "";
  const auto program_offset = Field<std::uint64_t>(&header[32]);
  const auto section_offset = Field<std::uint64_t>(&header[40]);
  const auto program_entry = Field<std::uint16_t>(&header[54]);
  const auto program_count = Field<std::uint16_t>(&header[56]);
  const auto section_entry = Field<std::uint16_t>(&header[58]);
  const auto section_count = Field<std::uint16_t>(&header[60]);
  if (program_entry != kProgramHeaderBytes) return "";  // the loader refuses its headers

  std::uint64_t end = 0;
  if (!Within(program_offset, program_count, kProgramHeaderBytes, size, end)) {
    return Truncated(size, "program headers reach", end);
  }
  for (std::uint16_t i = 0; i < program_count; ++i) {
    std::array<unsigned char, kProgramHeaderBytes> segment{};
    if (ReadAt(fd, program_offset + std::uint64_t{i} * kProgramHeaderBytes, segment.data(), segment.size()) !=
        segment.size()) {
      return "cannot read its program headers";  // the file shrank while being read
    }
    const auto type = Field<std::uint32_t>(&segment[0]);
    const auto offset = Field<std::uint64_t>(&segment[8]);
    const auto file_bytes = Field<std::uint64_t>(&segment[32]);
    if (!Within(offset, 1, file_bytes, size, end)) {
      const char* what = type == kSegmentLoad      ? "load segments reach"
                         : type == kSegmentDynamic ? "dynamic section reaches"
                                                   : "segments reach";
      return Truncated(size, what, end);
    }
  }
  // The section headers, which the loader does not read, usually end the file: where they
  // reach past it, the file was cut short even though all that is mapped is there. A count
  // of 0 with headers there says the real count is in the first one: at least that one.
  if (section_offset != 0 && section_entry == kSectionHeaderBytes &&
      !Within(section_offset, section_count != 0 ? section_count : 1, kSectionHeaderBytes, size, end)) {
    return Truncated(size, "section headers reach", end);
  }
  return "";
}

}  // namespace chroma
