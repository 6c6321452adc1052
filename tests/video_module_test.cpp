// Finding and loading the video module (chromaspindle-video.so): the program looks for it
// only from its own place, and a video target without a module that loads ends the run with
// one line naming the file and the reason, exit status 1, before anything is written. A
// module cut short is refused before the loader maps it (never a SIGBUS).
#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "record/video_module_interface.h"
#include "support/run_program.h"

namespace chroma {
namespace {

namespace fs = std::filesystem;

// The program copied alone into DIR/bin/, as an installed one stands; its module belongs in
// DIR/bin/CHROMA_VIDEO_MODULE_DIR/.
class CopiedProgram {
 public:
  CopiedProgram() {
    fs::create_directories(temp_ / "bin");
    fs::copy_file(CHROMA_BINARY, Binary());
    fs::create_directories(temp_ / "out");
  }
  std::string Binary() const { return temp_ / "bin/chromaspindle"; }
  std::string Module() const {
    return (fs::path(temp_ / "bin") / CHROMA_VIDEO_MODULE_DIR / kVideoModuleName).lexically_normal().string();
  }
  std::string Out(const std::string& name) const { return temp_ / ("out/" + name); }
  void PlaceModule(const std::string& from) const {
    fs::create_directories(fs::path(Module()).parent_path());
    fs::copy_file(from, Module());
  }
  void PlaceModuleBytes(const std::string& bytes) const {
    fs::create_directories(fs::path(Module()).parent_path());
    std::ofstream(Module(), std::ios::binary | std::ios::trunc) << bytes;
  }
  testing::ProgramResult Record(const std::string& target, const std::string& directory = "") const {
    testing::ProgramSetup setup;
    setup.binary = Binary();
    setup.directory = directory;
    return testing::RunProgram({"--display=none", "--seed=5", "--frames=10", "Quotes:Off", "--record=" + target},
                               setup);
  }

 private:
  testing::TempDir temp_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VideoModule, WithoutAModuleThatLoadsAVideoTargetEndsWithOneLineBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    const char* module;  // the file put where the module belongs; "" none, "text" not a library
    std::string reason;
  };
  const Case cases[] = {
      {"no module", "", "cannot open shared object file: No such file or directory"},
      {"not a library", "text", "file too short"},
      {"no entry point", CHROMA_FAKE_MODULE_NO_ENTRY, "it has no chroma_video_module"},
      {"another version", CHROMA_FAKE_MODULE_OTHER_VERSION,
       "it is version " + std::to_string(kVideoModuleVersion + 1) + ", this program needs version " +
           std::to_string(kVideoModuleVersion)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CopiedProgram program;
    if (std::string(c.module) == "text") {
      fs::create_directories(fs::path(program.Module()).parent_path());
      std::ofstream(program.Module()) << "not a library\n";
    } else if (*c.module != '\0') {
      program.PlaceModule(c.module);
    }
    for (const char* name : {"show.mp4", "show.webm", "show.mkv"}) {
      const std::string target = program.Out(name);
      { std::ofstream(target) << "earlier recording"; }
      const auto result = program.Record(target);
      EXPECT_EQ(result.exit_status, 1) << result.err;
      EXPECT_EQ(result.err, "chromaspindle: cannot record to '" + target + "': cannot load the video module " +
                                program.Module() + ": " + c.reason + "\n");
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(ReadAll(target), "earlier recording");
      EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(target).parent_path()), fs::directory_iterator()), 1)
          << "a file besides the earlier recording";
      fs::remove(target);
    }
  }
}

// The real module cut short, as a copy or an installation that stopped half-way leaves it,
// and with its parts placed past its end: one line naming the module and what is missing,
// exit status 1, the earlier recording untouched, never a signal.
TEST(VideoModule, AModuleCutShortIsRefusedWithOneLineBeforeItIsLoaded) {
  const std::string whole = ReadAll(CHROMA_VIDEO_MODULE);
  ASSERT_GT(whole.size(), 24000u);
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  ASSERT_EQ(header.e_phentsize, sizeof(Elf64_Phdr));
  // The module with its dynamic section's place moved past its end, the rest whole.
  std::string dynamic_past_end = whole;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    char* at = dynamic_past_end.data() + header.e_phoff + i * sizeof segment;
    std::memcpy(&segment, at, sizeof segment);
    if (segment.p_type != PT_DYNAMIC) continue;
    segment.p_offset = whole.size() - segment.p_filesz / 2;
    std::memcpy(at, &segment, sizeof segment);
  }
  ASSERT_NE(dynamic_past_end, whole) << "the module has a dynamic section";
  // Cut short without its section headers: what is missing is then only what is mapped.
  std::string no_sections = whole.substr(0, 20000);
  header.e_shoff = 0;
  header.e_shnum = 0;
  std::memcpy(no_sections.data(), &header, sizeof header);

  struct Case {
    std::string bytes;
    std::string reason;  // what the message says after the module's name
  };
  const auto cut = [&](std::size_t size) {
    return Case{whole.substr(0, size), "the file is truncated: it has " + std::to_string(size) + " bytes, its "};
  };
  const Case cases[] = {
      {whole.substr(0, 40), "file too short"},
      {whole.substr(0, 64), "the file is truncated: it has 64 bytes, its program headers reach byte "},
      cut(1000),
      cut(5000),
      cut(12000),
      cut(20000),
      cut(whole.size() - 1),
      {no_sections, "the file is truncated: it has 20000 bytes, its load segments reach byte "},
      {dynamic_past_end, "the file is truncated: it has " + std::to_string(whole.size()) +
                             " bytes, its dynamic section reaches byte "},
  };
  const CopiedProgram program;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes: " + c.reason);
    program.PlaceModuleBytes(c.bytes);
    for (const char* name : {"show.mp4", "show.webm", "show.mkv"}) {
      const std::string target = program.Out(name);
      { std::ofstream(target) << "earlier recording"; }
      const auto result = program.Record(target);
      EXPECT_EQ(result.signal, 0) << name;
      EXPECT_EQ(result.exit_status, 1) << name << ": " << result.err;
      const std::string start =
          "chromaspindle: cannot record to '" + target + "': cannot load the video module " + program.Module() + ": ";
      EXPECT_EQ(result.err.substr(0, start.size() + c.reason.size()), start + c.reason) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(ReadAll(target), "earlier recording");
      fs::remove(target);
    }
  }
}

TEST(VideoModule, TheModuleIsFoundFromTheProgramsPlaceAndNeverFromTheCurrentDirectory) {
  const CopiedProgram program;
  // In the working directory, and next to where the target goes: neither is looked at.
  const std::string here = program.Out("");
  fs::copy_file(CHROMA_VIDEO_MODULE, here + kVideoModuleName);
  const std::string refused = program.Out("refused.mp4");
  const auto without = program.Record(refused, here);
  EXPECT_EQ(without.exit_status, 1) << without.err;
  EXPECT_NE(without.err.find("cannot load the video module " + program.Module() + ": "), std::string::npos)
      << without.err;
  EXPECT_FALSE(fs::exists(refused));

  program.PlaceModule(CHROMA_VIDEO_MODULE);
  const std::string target = program.Out("show.mp4");
  const auto with = program.Record(target, here);
  EXPECT_EQ(with.exit_status, 0) << with.err;
  EXPECT_EQ(with.err, "");
  const std::string video = ReadAll(target);
  ASSERT_GT(video.size(), 1000u);
  EXPECT_EQ(video.substr(4, 4), "ftyp") << "an MP4 file";
}

TEST(VideoModule, TheProgramRecordsEverythingElseWithoutFfmpegOrTheModule) {
  const std::string libraries = testing::ShellOutput(std::string("ldd '") + CHROMA_BINARY + "'");
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* library : {"libavcodec", "libavformat", "libavutil"}) {
    EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in\n" << libraries;
  }
  const CopiedProgram program;
  for (const char* name : {"show.gif", "show.y4m", "last.png", "frames/"}) {
    SCOPED_TRACE(name);
    const auto result = program.Record(program.Out(name));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace chroma
