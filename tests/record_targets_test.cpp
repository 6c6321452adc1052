// What stands at a recording's name, through the real program: a FIFO takes a GIF or a y4m
// recording as a stream (what its reader gets is the very file a regular file would hold)
// and stays a FIFO; the formats that need a regular file refuse it with status 2; the null
// device, named through a link, takes every format and stays where it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/gif_reading.h"
#include "support/run_program.h"

namespace chroma {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> Args(const std::string& target, int frames = 40) {
  return {"--display=none", "--seed=4",   "--start-time=10:00:00", "--frames=" + std::to_string(frames),
          "Quotes:Off",     "--record=" + target};
}

bool IsFifo(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

std::size_t CountEntries(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The other end of a FIFO: a thread that opens it for reading, as a program reading a pipe
// does, and reads until the writer closes it (or only the first `keep` bytes, then closes).
class FifoReader {
 public:
  explicit FifoReader(std::string path, std::size_t keep = SIZE_MAX)
      : path_(std::move(path)), thread_([this, keep] { Read(keep); }) {}
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  ~FifoReader() { Finish(); }

  // What was read, once the writer is gone. A reader still waiting for a writer that never
  // came is let go by a writer that opens and closes at once.
  const std::string& Finish() {
    while (!done_.load()) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(10ms);
    }
    if (thread_.joinable()) thread_.join();
    return data_;
  }

 private:
  void Read(std::size_t keep) {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t got = 0; fd >= 0 && data_.size() < keep && (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      data_.append(buffer, static_cast<std::size_t>(got));
    }
    if (fd >= 0) ::close(fd);
    done_.store(true);
  }

  const std::string path_;
  std::string data_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The stream through the FIFO is byte for byte the file the same run writes to a regular
// file; the FIFO is a FIFO still, and nothing else (no temporary, no partial file) is left.
TEST(RecordingTargets, AFifoTakesAGifOrY4mStreamAndStaysAFifo) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  for (const char* name : {"show.gif", "show.y4m", "SHOW.GIF"}) {
    SCOPED_TRACE(name);
    const std::string file = dir + "/file-" + name;
    ASSERT_EQ(testing::RunProgram(Args(file)).exit_status, 0);
    const std::string expected = testing::ReadFile(file);
    ASSERT_GT(expected.size(), 1000u);

    const std::string fifo = dir + "/" + name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    testing::ProgramSetup setup;
    setup.time_limit_seconds = 60;
    const auto result = testing::RunProgram(Args(fifo), setup);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string& streamed = reader.Finish();
    EXPECT_EQ(streamed.size(), expected.size());
    EXPECT_TRUE(streamed == expected) << "the stream differs from the file";
    EXPECT_TRUE(IsFifo(fifo));
    fs::remove(file);
    fs::remove(fifo);
    EXPECT_EQ(CountEntries(dir), 0u);
  }
  // The stream read back is a whole GIF.
  const std::string fifo = dir + "/again.gif";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoReader reader(fifo);
  ASSERT_EQ(testing::RunProgram(Args(fifo)).exit_status, 0);
  const std::string copy = dir + "/copy.gif";
  { std::ofstream(copy, std::ios::binary) << reader.Finish(); }
  const testing::GifFile gif = testing::ReadGif(copy);
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 240);
}

// A reader that stops early ends the run with a message and status 1; the FIFO stays.
TEST(RecordingTargets, AFifoReaderThatGoesAwayEndsTheRunWithAMessage) {
  const testing::TempDir temp;
  const std::string fifo = temp.Path() + "/show.y4m";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoReader reader(fifo, 1000);
  testing::ProgramSetup setup;
  setup.time_limit_seconds = 60;
  const auto result = testing::RunProgram(Args(fifo, 2000), setup);  // far more than the reader takes
  reader.Finish();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "chromaspindle: recording failed: the reader of '" + fifo +
                            "' went away before the recording ended\n");
  EXPECT_TRUE(IsFifo(fifo));
  EXPECT_EQ(CountEntries(temp.Path()), 1u);
}

// PNG, a directory of frames and the video files need a regular file (or directory): a
// FIFO there is refused at once with one line and status 2, without waiting for a reader,
// and stays as it was.
TEST(RecordingTargets, FormatsThatNeedARegularFileRefuseAFifo) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const std::string needs_a_file =
      "it is a FIFO; only a GIF or a y4m recording is written into one (as a stream), this one needs a regular file";
  struct Case {
    const char* name;    // the FIFO's name
    const char* target;  // the --record target
    std::string reason;
  };
  const Case cases[] = {
      {"wall.png", "wall.png", needs_a_file},  {"show.mp4", "show.mp4", needs_a_file},
      {"show.webm", "show.webm", needs_a_file}, {"master.mkv", "master.mkv", needs_a_file},
      {"frames", "frames/", "it is a FIFO, not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string fifo = dir + "/" + c.name;
    const std::string target = dir + "/" + c.target;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::ProgramSetup setup;
    setup.time_limit_seconds = 20;
    const auto result = testing::RunProgram(Args(target), setup);
    EXPECT_FALSE(result.timed_out) << "waited for a reader";
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "chromaspindle: cannot record to '" + target + "': " + c.reason + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(IsFifo(fifo));
    fs::remove(fifo);
    EXPECT_EQ(CountEntries(dir), 0u);
  }
}

// The null device behind a link takes every format that a file does: status 0, the link
// still leads there and nothing is written beside it.
TEST(RecordingTargets, TheNullDeviceTakesEveryFormatAndStays) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  for (const char* name : {"show.gif", "show.y4m", "wall.png", "show.mp4", "show.webm", "master.mkv"}) {
    SCOPED_TRACE(name);
    const std::string link = dir + "/" + name;
    fs::create_symlink("/dev/null", link);
    const auto result = testing::RunProgram(Args(link));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_symlink(link)) << "replaced";
    EXPECT_EQ(fs::read_symlink(link), "/dev/null");
    EXPECT_EQ(CountEntries(dir), 1u);
    fs::remove(link);
  }
}

}  // namespace
}  // namespace chroma
