// The settings keys of the command line: value cuts, the number conversion, the tests in
// order, the messages word for word, and the last valid value winning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/command_line.h"
#include "state/settings.h"
#include "support/banner.h"
#include "support/capture_platform.h"
#include "support/run_program.h"

namespace chroma {
namespace {

using testing::CapturePlatform;

// One run of the parser inside the test process. The messages are expected in this order and
// without line ends, and an empty list also means that Settings.ArgumentError has to read "No".
struct ParseCase {
  std::vector<std::string> arguments;
  std::vector<std::string> messages;
  // Checked after parsing, starting from the defaults with Pattern 7.
  void (*check)(const SettingsRecord&);
};

// Test names show the arguments of the case.
void PrintArguments(const std::vector<std::string>& arguments, std::ostream* os) {
  *os << "[";
  // The separator goes before every word but the first: two words print as [Delay:5 Delay:7], and
  // no words as [].
  for (std::size_t i = 0; i < arguments.size(); ++i) *os << (i ? " " : "") << arguments[i];
  *os << "]";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const ParseCase& c, std::ostream* os) { PrintArguments(c.arguments, os); }

// Inside chroma, testing:: means the project's own chroma::testing with its helpers, so
// GoogleTest's names need the leading :: here and in the tables.
class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// Runs ParseCommandLine on one case against a platform that captures its output. Settings and the
// platform are global, so each case resets the first and installs and releases the second;
// otherwise a case would see what the one before it left.
TEST_P(ParseCommandLineTest, SettingsAndMessages) {
  const ParseCase& c = GetParam();
  auto platform = std::make_unique<CapturePlatform>();
  // InstallPlatform takes the unique_ptr, so this plain pointer is what is left for reading the
  // captured output. It is used only before ReleasePlatform.
  CapturePlatform* capture = platform.get();
  InstallPlatform(std::move(platform));
  Settings = SettingsRecord{};
  // Set ahead of SetDefaultSettings, which has to leave Pattern alone: the case without arguments
  // still expects 7 afterwards. The refused patterns expect 7 too, which shows that they did not
  // overwrite the value.
  Settings.Pattern = 7;
  SetDefaultSettings();
  SetCommandLineArguments(c.arguments);
  ParseCommandLine();
  EXPECT_EQ(capture->err, c.messages);
  EXPECT_TRUE(capture->out.empty());
  // A single refused value is enough for "Yes", even when a later one for the same key is good:
  // Delay:300 followed by Delay:9 ends with Delay 9, the message and "Yes".
  EXPECT_EQ(Settings.ArgumentError, c.messages.empty() ? "No" : "Yes");
  c.check(Settings);
  ReleasePlatform();
}

// The lambda captures nothing, so it converts to the plain function pointer in ParseCase. The
// expression has to call the record s, and its text is printed on failure. A comma outside
// parentheses would split it into two macro arguments.
#define CHECK(expr) [](const SettingsRecord& s) { EXPECT_TRUE(expr) << #expr; }

// These texts are compared in full, spelling included. The cases that run the binary write them
// out again, so a changed message has to be changed in both places.
const char* const kDelay = "The delay value is incorrect";
// Text that is not a number reads as 0, and the range decides what follows: Delay:abc passes
// because 0 is a valid delay, while LPS:abc is refused because LPS starts at 1. Mirror:x fails for
// the same reason.
const char* const kLps = "The LPS value is incorrect";
const char* const kMirror = "The mirrors value is incorrect";
// Word values are cut to a length and then compared with case. Res:Mediumx is cut to "Medium" and
// passes; Res:High1 is short enough to stay whole and fails. Unlike a refused number, a refused
// word is still stored, so the checks expect "High1" in the record.
const char* const kRes = "The res value is incorect";
const char* const kPalette = "The palette value is incorect";
const char* const kTimer = "The timer value is incorrect";
const char* const kQuote = "The quote value is incorect";
// Pattern:069 tells a cut to two characters from a longer one: two would leave "06" and pass, but
// the whole text reads as 69, one above the highest pattern, 68.
const char* const kPattern = "The pattern value is incorrect";
const char* const kStatic = "The static value is incorrect";

// Numbers are cut first, then converted as a whole, then tested for being whole and in range.
// Delay:1000 becomes "100" and passes; Delay:256 keeps its three characters and fails above 255.
// Delay:5ms gives 0 and not 5, since trailing letters spoil the number. Delay:2.0 and Delay:1e2
// are whole and pass, Delay:2.5 is not. With repeated keys, Delay:x after Delay:5 gives 0 because
// it is a valid 0, while LPS:0 after LPS:5 is refused and leaves 5. Words without a known key and
// colon, such as delay:5 or Mirror5, are ignored without a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{{}, {}, CHECK(s.Delay == 0 && s.LPS == 100 && s.Mirror == 1 && s.Res == "High" &&
                                s.Palette == "Tricolor" && s.Timer == 1 && s.Quotes == "On" &&
                                s.Static == 0 && s.Pattern == 7)},
        ParseCase{{"Delay:100"}, {}, CHECK(s.Delay == 100)},
        ParseCase{{"Delay:1000"}, {}, CHECK(s.Delay == 100)},  // only "100" is read
        ParseCase{{"Delay:256"}, {kDelay}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:abc"}, {}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:"}, {}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:5ms"}, {}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:2.5"}, {kDelay}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:2.0"}, {}, CHECK(s.Delay == 2)},
        ParseCase{{"Delay:1e2"}, {}, CHECK(s.Delay == 100)},
        ParseCase{{"Delay:-0"}, {}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay:-1"}, {kDelay}, CHECK(s.Delay == 0)},
        ParseCase{{"Delay: 7"}, {}, CHECK(s.Delay == 7)},  // leading blanks are skipped
        ParseCase{{"Delay:0x1"}, {}, CHECK(s.Delay == 0)},  // not a decimal number
        ParseCase{{"LPS:abc"}, {kLps}, CHECK(s.LPS == 100)},
        ParseCase{{"LPS:0"}, {kLps}, CHECK(s.LPS == 100)},
        ParseCase{{"LPS:159"}, {}, CHECK(s.LPS == 159)},
        ParseCase{{"LPS:160"}, {kLps}, CHECK(s.LPS == 100)},
        ParseCase{{"LPS:1.5e2"}, {}, CHECK(s.LPS == 150)},
        ParseCase{{"LPS:1e999"}, {kLps}, CHECK(s.LPS == 100)},  // infinite: not whole
        ParseCase{{"LPS:3e9"}, {kLps}, CHECK(s.LPS == 100)},    // outside 32 bits
        ParseCase{{"Mirror:10"}, {}, CHECK(s.Mirror == 1)},     // only "1" is read
        ParseCase{{"Mirror:9"}, {}, CHECK(s.Mirror == 9)},
        ParseCase{{"Mirror:0"}, {kMirror}, CHECK(s.Mirror == 1)},
        ParseCase{{"Mirror:x"}, {kMirror}, CHECK(s.Mirror == 1)},
        ParseCase{{"Pattern:68"}, {}, CHECK(s.Pattern == 68)},
        ParseCase{{"Pattern:69"}, {kPattern}, CHECK(s.Pattern == 7)},
        ParseCase{{"Pattern:069"}, {kPattern}, CHECK(s.Pattern == 7)},
        ParseCase{{"Pattern:-1"}, {kPattern}, CHECK(s.Pattern == 7)},
        ParseCase{{"Timer:0"}, {}, CHECK(s.Timer == 0)},
        ParseCase{{"Timer:256"}, {kTimer}, CHECK(s.Timer == 1)},
        ParseCase{{"Res:Medium"}, {}, CHECK(s.Res == "Medium")},
        ParseCase{{"Res:Mediumx"}, {}, CHECK(s.Res == "Medium")},
        ParseCase{{"Res:medium"}, {kRes}, CHECK(s.Res == "medium")},
        ParseCase{{"Res:High1"}, {kRes}, CHECK(s.Res == "High1")},
        ParseCase{{"Quotes:Offline"}, {}, CHECK(s.Quotes == "Off")},
        ParseCase{{"Quotes:Onx"}, {kQuote}, CHECK(s.Quotes == "Onx")},
        ParseCase{{"Palette:Bars"}, {}, CHECK(s.Palette == "Bars")},
        ParseCase{{"Palette:Tricolorx"}, {kPalette}, CHECK(s.Palette == "Tricolorx")},
        ParseCase{{"Static:255"}, {}, CHECK(s.Static == 255)},
        ParseCase{{"Static:256"}, {kStatic}, CHECK(s.Static == 0)},
        ParseCase{{"Delay:5", "Delay:7"}, {}, CHECK(s.Delay == 7)},
        ParseCase{{"Delay:5", "Delay:x"}, {}, CHECK(s.Delay == 0)},
        ParseCase{{"LPS:5", "LPS:0"}, {kLps}, CHECK(s.LPS == 5)},
        ParseCase{{"delay:5", "Delay", "Mirror5", "hello"}, {}, CHECK(s.Delay == 0 && s.Mirror == 1)},
        ParseCase{{"Delay:300", "Mirror:0", "Delay:9"}, {kDelay, kMirror}, CHECK(s.Delay == 9)}));

// Through the real binary: what a user sees on the terminal and the exit status.
struct RunCase {
  // Added after the fixed words that the test puts in front.
  std::vector<std::string> arguments;
  std::string err;  // exact standard error
  // 0 for a finished run, 2 for a command line that was refused, 1 when an output could not be
  // written.
  int status;
  bool banner;      // "Chromaspindle v5" and an empty line on standard output
};

void PrintTo(const RunCase& c, std::ostream* os) { PrintArguments(c.arguments, os); }

// Ends the messages about options. Those about settings values, and those about a file that cannot
// be written, come without it.
const std::string kTryHelp = "usage: chromaspindle [OPTION ...] [Key:Value ...]\nTry 'chromaspindle --help'.\n";

// The message of a bad option value: what was given (control bytes shown as \xNN) and what
// the value has to be.
std::string BadValue(const std::string& shown, const std::string& allowed) {
  // The caller passes the argument as the program shows it, so control bytes are spelled with a
  // doubled backslash: "\\x1b" here is four printable characters, not an escape byte.
  return "chromaspindle: bad value in '" + shown + "': " + allowed + "\n" + kTryHelp;
}

// Two tables feed this fixture. Their prefixes, Cases and Conventions, have to differ, because
// GoogleTest builds the full test names from them.
class CommandLineRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRunTest, MessagesStatusAndBanner) {
  const RunCase& c = GetParam();
  // Keeps a run short and without a window. The case's words follow, so they can override these:
  // --frames=18446744073709551615 is accepted as a value and then needs its own --frames=1 to end
  // the run.
  std::vector<std::string> arguments = {"--display=none", "--frames=1", "Quotes:Off"};
  // Being last matters to the cases about missing values: a final --scale has no word after it to
  // take, and a final -fps can only be the overlay. A "--" in a case likewise leaves the options
  // in front of it in force.
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const auto result = testing::RunProgram(arguments);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exit_status, c.status);
  // A refused command line has to leave standard output empty, so the arguments must be checked
  // before the banner is written.
  EXPECT_EQ(result.out, c.banner ? testing::kBanner : "");
}

// The limits are tried on both sides where wrapping could hide a mistake: 18446744073709551615 is
// the largest 64-bit number, and one more has to be refused and not become 0; {wait 4294967296}
// does the same for 32 bits. In the escape cases, c2 9b is valid UTF-8 but encodes a C1 control,
// so it is shown as \xNN, while c3 a9 passes through unchanged. That literal is split before "2J"
// because a hex escape would otherwise take the 2 as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRunTest,
    ::testing::Values(
        RunCase{{}, "", 0, true},
        RunCase{{"Delay:1000", "Mirror:10", "Res:Mediumx"}, "", 0, true},
        RunCase{{"Delay:abc", "ignored", "delay:999"}, "", 0, true},
        RunCase{{"Delay:256"}, "The delay value is incorrect\n", 2, false},
        RunCase{{"Mirror:3", "LPS:0", "Res:Low"}, "The LPS value is incorrect\n", 2, false},
        RunCase{{"Pattern:069", "Static:256"},
                "The pattern value is incorrect\nThe static value is incorrect\n", 2, false},
        RunCase{{"Res:low", "Palette:Tricolorx", "Quotes:Onx", "Timer:1.5"},
                "The res value is incorect\nThe palette value is incorect\n"
                "The quote value is incorect\nThe timer value is incorrect\n",
                2, false},
        // Bad option values name what is allowed.
        RunCase{{"--scale=0"}, BadValue("--scale=0", "a whole number 1..16"), 2, false},
        RunCase{{"--scale=17"}, BadValue("--scale=17", "a whole number 1..16"), 2, false},
        RunCase{{"--fps=1001"}, BadValue("--fps=1001", "a whole number 0..1000 (0: no cap)"), 2, false},
        RunCase{{"--frames=0"}, BadValue("--frames=0", "a whole number 1..18446744073709551615"), 2, false},
        RunCase{{"--frames=18446744073709551616"},
                BadValue("--frames=18446744073709551616", "a whole number 1..18446744073709551615"), 2, false},
        RunCase{{"--frames=18446744073709551615", "--frames=1"}, "", 0, true},
        RunCase{{"--seed=-1"}, BadValue("--seed=-1", "a whole number 0..18446744073709551615"), 2, false},
        RunCase{{"--display=tv"}, BadValue("--display=tv", "auto, window, terminal or none"), 2, false},
        RunCase{{"--aspect=wide"}, BadValue("--aspect=wide", "square or 4:3"), 2, false},
        RunCase{{"--colors=8"}, BadValue("--colors=8", "auto, full, 256 or 16"), 2, false},
        RunCase{{"--start-time=24:00"}, BadValue("--start-time=24:00", "HH:MM or HH:MM:SS, from 00:00 to 23:59:59"),
                2, false},
        RunCase{{"--keys={wait 4294967296}"},
                BadValue("--keys={wait 4294967296}", "bad {wait N} in --keys: N is a whole number 0..4294967295"),
                2, false},
        // User text in a message never reaches the terminal as control bytes: C0, DEL, C1 and
        // bytes that are not UTF-8 are shown as \xNN; other UTF-8 text stays as it is.
        RunCase{{"--bogus\x1b]0;X\x07\x1b[2J"},
                "chromaspindle: unknown option '--bogus\\x1b]0;X\\x07\\x1b[2J'\n" + kTryHelp, 2, false},
        RunCase{{"--f\x7f\xc2\x9b" "2J\x9b\xff-\xc3\xa9\xe2\x96\x80"},
                "chromaspindle: unknown option '--f\\x7f\\xc2\\x9b2J\\x9b\\xff-\xc3\xa9\xe2\x96\x80'\n" + kTryHelp,
                2, false},
        RunCase{{"--keys={\x1b[2J}"},
                BadValue("--keys={\\x1b[2J}", "unknown key {\\x1b[2J} in --keys"), 2, false},
        RunCase{{"--record=\x1b[2J.avi"},
                BadValue("--record=\\x1b[2J.avi", "a directory ending in '/', a FILE.png, FILE.gif, FILE.mp4, "
                                                    "FILE.webm, FILE.mkv, FILE.y4m or - for standard output"),
                2, false},
        RunCase{{"--record=/nonexistent/\x1b]0;X\x07.gif"},
                "chromaspindle: cannot write '/nonexistent/\\x1b]0;X\\x07.gif': No such file or directory\n", 1,
                false}));

// The banner cannot be written (standard output is a full device): a message, exit status 1.
TEST(CommandLineRunTest, FailedBannerWriteFails) {
  testing::ProgramSetup setup;
  // Only standard output is full; the message is still read from standard error.
  setup.out = testing::ProgramSetup::Output::Full;
  const auto result = testing::RunProgram({"--display=none", "--frames=1"}, setup);
  EXPECT_EQ(result.exit_status, 1);
  // The words after the last colon are the system's text for ENOSPC.
  EXPECT_EQ(result.err, "chromaspindle: cannot write the banner: No space left on device\n");
}

// Options with a value in the space form, one dash, the end of the options, and the messages.

INSTANTIATE_TEST_SUITE_P(
    Conventions, CommandLineRunTest,
    ::testing::Values(
        RunCase{{"--seed", "5", "--start-time", "10:00", "--aspect", "square"}, "", 0, true},
        RunCase{{"-seed", "5", "-record-text", "Mirror:2"}, "", 0, true},
        RunCase{{"--", "--bogus", "-h", "Delay:1000"}, "", 0, true},  // settings words only
        RunCase{{"--", "Delay:256"}, "The delay value is incorrect\n", 2, false},
        RunCase{{"-"}, "", 0, true},  // a lone dash is a word like any other
        RunCase{{"--colour=red"}, "chromaspindle: unknown option '--colour=red'; did you mean '--colors'?\n" + kTryHelp,
                2, false},
        RunCase{{"-q", "Delay:5"}, "chromaspindle: unknown option '-q'\n" + kTryHelp, 2, false},
        RunCase{{"-Delay:5"}, "chromaspindle: unknown option '-Delay:5'\n" + kTryHelp, 2, false},
        RunCase{{"--scale"}, "chromaspindle: option '--scale' needs a value\n" + kTryHelp, 2, false},
        RunCase{{"--scale", "99"}, "chromaspindle: bad value in '--scale 99': a whole number 1..16\n" + kTryHelp, 2, false},
        RunCase{{"-fps", "1001"}, "chromaspindle: bad value in '-fps 1001': a whole number 0..1000 (0: no cap)\n" + kTryHelp, 2, false},
        RunCase{{"-fps", "12x"}, "chromaspindle: bad value in '-fps 12x': a whole number 0..1000 (0: no cap)\n" + kTryHelp, 2, false},
        // Alone, or before a word that is not a number, "-fps" is the frame-rate overlay.
        RunCase{{"-fps"}, "", 0, true},
        RunCase{{"-fps", "Delay:256"}, "The delay value is incorrect\n", 2, false},
        RunCase{{"-delay", "20000"},
                "chromaspindle: '-delay' is not an option: the pause between columns is the setting Delay:0..255\n" + kTryHelp,
                2, false},
        RunCase{{"--stats=1"}, "chromaspindle: option '--stats' takes no value\n" + kTryHelp, 2, false},
        RunCase{{"--", "--scale", "99"}, "", 0, true},
        RunCase{{"--window-id", "0"}, "chromaspindle: bad value in '--window-id 0': an X window id, decimal or 0x hex, 1..0xffffffff\n" + kTryHelp, 2, false},
        RunCase{{"--window-id=0x"}, "chromaspindle: bad value in '--window-id=0x': an X window id, decimal or 0x hex, 1..0xffffffff\n" + kTryHelp, 2, false},
        RunCase{{"-window-id", "12x"}, "chromaspindle: bad value in '-window-id 12x': an X window id, decimal or 0x hex, 1..0xffffffff\n" + kTryHelp, 2, false},
        RunCase{{"--window-id=0x100000000"},
                "chromaspindle: bad value in '--window-id=0x100000000': an X window id, decimal or 0x hex, 1..0xffffffff\n" + kTryHelp, 2, false},
        RunCase{{"--root=1"}, "chromaspindle: option '--root' takes no value\n" + kTryHelp, 2, false},
        // The prefix chose --display=none: a given window cannot be drawn into there.
        RunCase{{"-root"},
                "chromaspindle: --root and --window-id draw into an X window, not with this --display\n" + kTryHelp,
                2, false},
        RunCase{{"--window-id", "0x1a"},
                "chromaspindle: --root and --window-id draw into an X window, not with this --display\n" + kTryHelp,
                2, false}));

// $XSCREENSAVER_WINDOW stands for --window-id, unless the picture goes elsewhere.
TEST(CommandLineRunTest, ScreensaverWindowFromTheEnvironment) {
  // The variable is set in the test process for the program to inherit, with a value that cannot
  // be an id. A run that reads it has to fail, so the exit status shows whether it was read.
  setenv("XSCREENSAVER_WINDOW", "not-a-window", 1);
  const auto headless = testing::RunProgram({"--display=none", "--frames=1", "Quotes:Off"});
  // Without --display=none the variable counts, and the message names it as the source of the bad
  // value instead of an option.
  const auto given = testing::RunProgram({"--frames=1", "Quotes:Off"});
  // Removed before the checks, so that programs started by later tests do not inherit it.
  unsetenv("XSCREENSAVER_WINDOW");
  EXPECT_EQ(headless.exit_status, 0) << headless.err;
  EXPECT_EQ(headless.out, "Chromaspindle v5\n\n");
  EXPECT_EQ(given.exit_status, 2);
  EXPECT_EQ(given.err, "chromaspindle: bad value in XSCREENSAVER_WINDOW 'not-a-window': an X window id, decimal or 0x hex, 1..0xffffffff\n" + kTryHelp);
}

// Splits at line ends and leaves them out, keeping empty lines: "a\n\nb\n" gives "a", "" and "b".
// Text after the last line end is not returned but fails the calling test.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // After the loop, start is just past the last line end, so it equals the size only for empty
  // text or text that ends in one: "a\nb" stops at 2 of 3. ASSERT_EQ cannot be used here, since it
  // returns without a value.
  EXPECT_EQ(start, text.size()) << "the text ends with a whole line";
  return lines;
}

TEST(CommandLineRunTest, HelpFitsEightyColumnsAndDashHIsHelp) {
  const auto help = testing::RunProgram({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.err.empty());
  // size() counts bytes, so a character outside ASCII counts more than once and the limit can only
  // be stricter than the columns on screen.
  for (const std::string& line : Lines(help.out)) EXPECT_LE(line.size(), 79u) << line;
  // Help wins over the words around it: the setting before -h changes nothing, and the unknown
  // option after it is not reported.
  const auto short_help = testing::RunProgram({"Delay:5", "-h", "--bogus"});
  EXPECT_EQ(short_help.exit_status, 0);
  EXPECT_EQ(short_help.out, help.out);
}

TEST(CommandLineRunTest, VersionInTheGnuForm) {
  const auto version = testing::RunProgram({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  const auto lines = Lines(version.out);
  // Has to stop the test on failure, because the first and third lines are indexed below.
  ASSERT_GE(lines.size(), 3u);
  // The program's name and its version, which starts after the last space.
  const std::string prefix = "chromaspindle ";
  // rfind with position 0 looks only at the start of the line, which makes it a prefix test. It is
  // an ASSERT because substr below throws when the line is shorter than the prefix.
  ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
  const std::string number = lines[0].substr(prefix.size());
  const std::size_t dot = number.find('.');
  ASSERT_NE(dot, std::string::npos) << lines[0];
  // Requires digits, one dot, digits. With 5.12 the dot is at 1, more text follows, and the dot is
  // the only character that is not a digit. "5." and ".1" fail for an empty side, "5.1.2" for its
  // second dot, and "v5.1" because its first non-digit is at 0, not at the dot.
  EXPECT_TRUE(dot > 0 && dot + 1 < number.size() &&
              number.find_first_not_of("0123456789", dot + 1) == std::string::npos &&
              number.find_first_not_of("0123456789") == dot)
      << lines[0];
  EXPECT_EQ(lines[2].rfind("License MIT", 0), 0u) << lines[2];
  // The form with one dash has to give the same text, byte for byte.
  EXPECT_EQ(testing::RunProgram({"-version"}).out, version.out);
}

TEST(CommandLineRunTest, OptionsOutsideTheSettings) {
  const auto unknown = testing::RunProgram({"--colour=red"});
  EXPECT_EQ(unknown.exit_status, 2);
  // Looks only for the offending argument and the usage line, so it still holds when the
  // suggestion in between is reworded; the exact text is compared in the Conventions table.
  EXPECT_NE(unknown.err.find("--colour=red"), std::string::npos);
  EXPECT_NE(unknown.err.find("usage: chromaspindle"), std::string::npos);

  const auto help = testing::RunProgram({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  // Each settings key with its colon, and the main options, have to appear somewhere in the help.
  // A new setting is not covered until it is added to this list.
  for (const char* word : {"Delay:", "LPS:", "Mirror:", "Res:", "Palette:", "Timer:", "Quotes:",
                           "Pattern:", "Static:", "--display", "--record", "--seed", "--frames"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // An unknown key name is refused as a bad command line, with status 2, and not skipped when the
  // keys are played.
  EXPECT_EQ(testing::RunProgram({"--display=none", "--keys={Bogus}"}).exit_status, 2);
}

}  // namespace
}  // namespace chroma
