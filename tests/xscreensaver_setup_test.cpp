// --xscreensaver-setup: the entry added at the end of the user's list of hacks, or of the
// system's list when the user's file has none, everything else kept; through the program on
// temporary home directories: a missing file, one without a list, one with a list, a second
// run, the backup, the permissions and a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "shell/xscreensaver_list.h"
#include "shell/xscreensaver_setup.h"
#include "support/files.h"
#include "support/run_program.h"

namespace chroma {
namespace {

const std::string kEntry = std::string("\t\t\t\t") + std::string(kHackEntry) + "\t\t    \\n";

const std::string kSystem =
    "! the system's resources\n"
    "*fade:\tTrue\n"
    "*programs:\t\\\n"
    "\t\t\t\tmaze --root\t\\n\\\n"
    "- GL:\t\t\t\tqix --root\t\\n\n"
    "\n"
    "*hacks.maze.name:\tMaze\n";

using Kind = ListChange::Kind;

struct ListCase {
  const char* name;
  std::string user;
  std::optional<std::string> system;
  Kind kind;
  std::string text;  // the new file (AlreadyListed: none)
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class HackListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(HackListTest, EntryAdded) {
  const ListCase& c = GetParam();
  const ListChange change = AddHackToList(c.user, c.system);
  EXPECT_EQ(change.kind, c.kind);
  EXPECT_EQ(change.text, c.text);
}

const std::string kUserList =
    "mode:\t\tone\n"
    "selected:\t1\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "  \"Qix (solid)\" \tqix -root -solid\t\t    \\n\\\n"
    "-\t\t\t\tmaze -root\t\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis: 10\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HackListTest,
    ::testing::Values(
        // The user's list: the entry after its last, the rest as it was.
        ListCase{"user_list", kUserList, kSystem, Kind::Added,
                 "mode:\t\tone\nselected:\t1\nprograms:\t\t\t\t\t\t\t      \\\n"
                 "  \"Qix (solid)\" \tqix -root -solid\t\t    \\n\\\n"
                 "-\t\t\t\tmaze -root\t\t\t\t    \\n\\\n" + kEntry + "\n\npointerHysteresis: 10\n"},
        ListCase{"list_ends_blank", "programs:\t\\\n\tmaze -root \\n\\\n\nfade: False\n", kSystem, Kind::Added,
                 "programs:\t\\\n\tmaze -root \\n\\\n" + kEntry + "\\\n\nfade: False\n"},
        ListCase{"one_line_list", "programs: maze -root\n", kSystem, Kind::Added,
                 "programs: maze -root \\n\\\n" + kEntry + "\n"},
        ListCase{"empty_list", "programs:\ntimeout: 0:10:00\n", kSystem, Kind::Added,
                 "programs:\t\\\n" + kEntry + "\ntimeout: 0:10:00\n"},
        ListCase{"file_ends_in_list", "programs:\t\\\n\tmaze -root \\n\\", kSystem, Kind::Added,
                 "programs:\t\\\n\tmaze -root \\n\\\n" + kEntry + "\n"},
        ListCase{"named_resource", "xscreensaver.programs: maze -root\n", kSystem, Kind::Added,
                 "xscreensaver.programs: maze -root \\n\\\n" + kEntry + "\n"},
        // No list of the user's: the system's, as "programs:", after the user's lines.
        ListCase{"no_user_file", "", kSystem, Kind::AddedToSystemList,
                 "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n- GL:\t\t\t\tqix --root\t\\n\\\n" + kEntry + "\n"},
        ListCase{"user_without_list", "mode: one\nselected: 1\ntextprograms: x\n! programs: y\nfade: False",
                 kSystem, Kind::AddedToSystemList,
                 "mode: one\nselected: 1\ntextprograms: x\n! programs: y\nfade: False\n"
                 "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n- GL:\t\t\t\tqix --root\t\\n\\\n" + kEntry + "\n"},
        ListCase{"no_system_list", "fade: False\n", std::nullopt, Kind::AddedAlone,
                 "fade: False\nprograms:\t\\\n" + kEntry + "\n"},
        ListCase{"system_without_list", "", std::string("*fade: True\n"), Kind::AddedAlone,
                 "programs:\t\\\n" + kEntry + "\n"},
        // A list that runs the program already, also switched off or by its path: no change.
        ListCase{"listed", "programs: \\\n  \"Chromaspindle (bars)\"  chromaspindle --root Palette:Bars \\n\\\n"
                           "\tmaze -root \\n\n", kSystem, Kind::AlreadyListed, ""},
        ListCase{"listed_off", "programs: \\\n-\t/usr/libexec/xscreensaver/chromaspindle -root \\n\n", kSystem,
                 Kind::AlreadyListed, ""},
        ListCase{"listed_by_the_system", "mode: random\n",
                 std::string("*programs: \\\n GL: chromaspindle --root \\n\\\n maze --root \\n\n"),
                 Kind::AlreadyListed, ""},
        // Only the name, or a longer command: not the program.
        ListCase{"name_only", "programs: \"chromaspindle\" maze -root\n", kSystem, Kind::Added,
                 "programs: \"chromaspindle\" maze -root \\n\\\n" + kEntry + "\n"},
        ListCase{"other_command", "programs: chromaspindle-like -root \\n\n", kSystem, Kind::Added,
                 "programs: chromaspindle-like -root \\n\\\n" + kEntry + "\n"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Through the program, with HOME a temporary directory.

struct SetupRun {
  int status;
  std::string out, err;
};

SetupRun RunSetup(const std::string& home) {
  testing::StartedProgram program({"--xscreensaver-setup"}, {"HOME=" + home});
  const std::optional<int> status = program.WaitForExit(std::chrono::seconds(60));
  return {status.value_or(-1), program.Out(), program.Err()};
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::optional<std::string> SystemFile() {
  if (access(kSystemScreensaverDefaults, R_OK) != 0) return std::nullopt;
  return testing::ReadFile(kSystemScreensaverDefaults);
}

TEST(XscreensaverSetupTest, MissingFileStartsFromTheSystemList) {
  testing::TempDir home;
  const SetupRun first = RunSetup(home.Path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const std::string text = testing::ReadFile(home / ".xscreensaver");
  const std::optional<std::string> system = SystemFile();
  EXPECT_EQ(text, AddHackToList("", system).text);
  EXPECT_EQ(text.rfind("programs:", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - kEntry.size() - 1), kEntry + "\n");
  if (system) {
    // Every entry of the system's list is kept: each of its lines with "\n" is in the file.
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos; at += 2) ++entries;
    EXPECT_GT(entries, 10u);
    EXPECT_NE(text.find("maze --root"), std::string::npos);
  }
  EXPECT_EQ(ModeOf(home / ".xscreensaver"), 0644);
  EXPECT_FALSE(std::filesystem::exists(home / ".xscreensaver.before-chromaspindle")) << "nothing to back up";
  EXPECT_NE(first.out.find("Added \"Chromaspindle\"  chromaspindle --root --calm to the screensaver's list in " +
                           home.Path() + "/.xscreensaver"),
            std::string::npos)
      << first.out;

  // Again: nothing changes.
  const SetupRun second = RunSetup(home.Path());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "The screensaver's list in " + home.Path() +
                            "/.xscreensaver runs chromaspindle already; nothing changed.\n");
  EXPECT_EQ(testing::ReadFile(home / ".xscreensaver"), text);
  EXPECT_FALSE(std::filesystem::exists(home / ".xscreensaver.before-chromaspindle"));
}

// A file with or without a list: the new text, the old one in the backup with the file's
// permissions, and a second run that changes neither.
TEST(XscreensaverSetupTest, ExistingFileKeptAndBackedUp) {
  for (const std::string& before : {kUserList, std::string("mode: one\nselected: 4\nfade: False\n")}) {
    testing::TempDir home;
    WriteFile(home / ".xscreensaver", before, 0600);
    const SetupRun first = RunSetup(home.Path());
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string after = testing::ReadFile(home / ".xscreensaver");
    EXPECT_EQ(after, AddHackToList(before, SystemFile()).text);
    EXPECT_EQ(after.rfind(before.substr(0, before.find("programs:")), 0), 0u) << "the lines before are kept";
    EXPECT_EQ(testing::ReadFile(home / ".xscreensaver.before-chromaspindle"), before);
    EXPECT_EQ(ModeOf(home / ".xscreensaver"), 0600);
    EXPECT_EQ(ModeOf(home / ".xscreensaver.before-chromaspindle"), 0600);
    EXPECT_NE(first.out.find("The file as it was is in " + home.Path() + "/.xscreensaver.before-chromaspindle.\n"),
              std::string::npos)
        << first.out;
    EXPECT_FALSE(std::filesystem::exists(home / ".xscreensaver.chromaspindle-new"));

    const SetupRun second = RunSetup(home.Path());
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.out.find("nothing changed"), std::string::npos) << second.out;
    EXPECT_EQ(testing::ReadFile(home / ".xscreensaver"), after);
    EXPECT_EQ(testing::ReadFile(home / ".xscreensaver.before-chromaspindle"), before);
  }
}

// A link stays a link; the file it leads to is changed.
TEST(XscreensaverSetupTest, LinkFollowed) {
  testing::TempDir home;
  WriteFile(home / "dotfiles-xscreensaver", "programs: maze -root\n", 0644);
  std::filesystem::create_symlink("dotfiles-xscreensaver", home / ".xscreensaver");
  EXPECT_EQ(RunSetup(home.Path()).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(home / ".xscreensaver"));
  EXPECT_EQ(testing::ReadFile(home / "dotfiles-xscreensaver"), "programs: maze -root \\n\\\n" + kEntry + "\n");
}

TEST(XscreensaverSetupTest, WithoutHomeOrWritableHome) {
  testing::StartedProgram no_home({"--xscreensaver-setup"}, {"HOME"});
  EXPECT_EQ(no_home.WaitForExit(std::chrono::seconds(60)), 1);
  EXPECT_EQ(no_home.Err(), "chromaspindle: HOME is not set: no ~/.xscreensaver to add the program to\n");
  testing::TempDir parent;
  const SetupRun missing_home = RunSetup(parent / "gone");
  EXPECT_EQ(missing_home.status, 1);
  EXPECT_NE(missing_home.err.find("chromaspindle: cannot write "), std::string::npos) << missing_home.err;
}

}  // namespace
}  // namespace chroma
