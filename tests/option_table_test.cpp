// The option table as the user meets it: every option with a value refuses a bad one with
// a reason, a mistyped option gets the one it likely stands for, and the help shows every
// row of the table with its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/option_help.h"
#include "shell/option_parser.h"
#include "shell/option_suggestion.h"
#include "shell/option_table.h"
#include "support/run_program.h"

namespace chroma {
namespace {

const std::string kTryHelp = "usage: chromaspindle [OPTION ...] [Key:Value ...]\nTry 'chromaspindle --help'.\n";

OptionsReading Read(const std::vector<std::string>& words) {
  Options options;
  std::vector<std::string> settings;
  return ReadOptions(words, nullptr, options, settings);
}

std::string Dashed(const OptionRow& row) { return "--" + std::string(row.name); }

// Values that some option or other refuses: none is a whole number in range, a word of a
// choice, a time or a complete key script.
const std::vector<std::string> kBadValues = {"", "bogus", "-1", "{", "99999999999999999999"};

// Every option with a value refuses at least one of the bad values, each through the real
// program with exit status 2 and a message that says what the value may be.
TEST(OptionTableTest, EveryValueOptionRefusesABadValueWithAReason) {
  for (const OptionRow& row : OptionTable()) {
    if (!row.TakesValue()) continue;
    int refused = 0;
    for (const std::string& bad : kBadValues) {
      const std::string word = Dashed(row) + "=" + bad;
      if (Read({word}).outcome != OptionsOutcome::ExitUsage) continue;
      ++refused;
      const auto result = testing::RunProgram({"--display=none", "--frames=1", word});
      EXPECT_EQ(result.exit_status, 2) << word;
      EXPECT_TRUE(result.out.empty()) << word;
      const std::string start = "chromaspindle: bad value in '" + word + "': ";
      ASSERT_EQ(result.err.rfind(start, 0), 0u) << result.err;
      ASSERT_GE(result.err.size(), start.size() + kTryHelp.size()) << result.err;
      EXPECT_EQ(result.err.substr(result.err.size() - kTryHelp.size()), kTryHelp) << word;
      const std::string reason = result.err.substr(start.size(), result.err.size() - start.size() - kTryHelp.size());
      EXPECT_GT(reason.size(), 1u) << word << " is refused without a reason";
      EXPECT_EQ(reason.find('\n'), reason.size() - 1) << word << ": one line";
    }
    EXPECT_GT(refused, 0) << Dashed(row) << " took every one of the bad values";
  }
}

// The reason is the row's list of what it accepts, unless the reader says more precisely
// what was wrong (the key script does); the same in the next-word form and with one dash.
TEST(OptionTableTest, TheReasonNamesWhatIsAccepted) {
  for (const OptionRow& row : OptionTable()) {
    if (!row.TakesValue() || row.name == "keys") continue;
    for (const std::string& bad : kBadValues) {
      const OptionsReading joined = Read({Dashed(row) + "=" + bad});
      if (joined.outcome != OptionsOutcome::ExitUsage) continue;
      EXPECT_EQ(joined.text, "bad value in '" + Dashed(row) + "=" + bad + "': " + std::string(row.accepted));
      // An option with a meaning alone takes the next word only when it begins with a digit.
      if (!row.alone.empty() && (bad.empty() || bad[0] < '0' || bad[0] > '9')) continue;
      const std::string one_dash = Dashed(row).substr(1);
      const OptionsReading next = Read({one_dash, bad});
      EXPECT_EQ(next.text, "bad value in '" + one_dash + " " + bad + "': " + std::string(row.accepted));
    }
  }
}

// Every row that sets a field has a reader; the help and version rows only act.
TEST(OptionTableTest, RowsThatSetHaveAReader) {
  for (const OptionRow& row : OptionTable()) {
    EXPECT_EQ(row.read != nullptr, row.action == OptionAction::Set) << Dashed(row);
  }
}

// Without its value an option with one says so (unless it means something alone); with a
// value one without says so.
TEST(OptionTableTest, ValueMissingOrNotTaken) {
  for (const OptionRow& row : OptionTable()) {
    if (!row.alone.empty() || row.action == OptionAction::Refuse) continue;
    const OptionsReading read = Read({Dashed(row) + (row.TakesValue() ? "" : "=1")});
    EXPECT_EQ(read.outcome, OptionsOutcome::ExitUsage) << Dashed(row);
    EXPECT_EQ(read.text, "option '" + Dashed(row) + (row.TakesValue() ? "' needs a value" : "' takes no value"));
  }
}

TEST(OptionTableTest, EditDistance) {
  struct Case {
    std::string_view a, b;
    std::size_t distance;
  };
  for (const Case& c : {Case{"", "", 0}, Case{"", "abc", 3}, Case{"scale", "scale", 0}, Case{"scale", "scal", 1},
                        Case{"scale", "sxale", 1}, Case{"scale", "sacle", 2}, Case{"kitten", "sitting", 3},
                        Case{"colour", "colors", 2}, Case{"flaw", "lawn", 2}}) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

// A screensaver hack's options: "-window" is the program's own window, "-fps" alone (or
// before a word that is not a number) the frame-rate overlay and with a number the cap,
// "-delay" is refused whatever follows it, for the setting that stands for it.
struct HackCase {
  std::vector<std::string> words = {};
  std::string refused = {};  // the message; empty: read
  DisplayChoice display = DisplayChoice::Auto;
  std::optional<int> fps = std::nullopt;
  bool show_fps = false;
  std::vector<std::string> settings = {};
};
void PrintTo(const HackCase& c, std::ostream* os) {
  for (const std::string& word : c.words) *os << word << ' ';
}

class HackOptionTest : public ::testing::TestWithParam<HackCase> {};

TEST_P(HackOptionTest, Read) {
  const HackCase& c = GetParam();
  Options options;
  std::vector<std::string> settings;
  const OptionsReading read = ReadOptions(c.words, nullptr, options, settings);
  if (!c.refused.empty()) {
    EXPECT_EQ(read.outcome, OptionsOutcome::ExitUsage);
    EXPECT_EQ(read.text, c.refused);
    return;
  }
  ASSERT_EQ(read.outcome, OptionsOutcome::Run) << read.text;
  EXPECT_EQ(options.display, c.display);
  EXPECT_EQ(options.fps, c.fps);
  EXPECT_EQ(options.show_fps, c.show_fps);
  EXPECT_EQ(settings, c.settings);
}

const std::string kDelayRefused = "is not an option: the pause between columns is the setting Delay:0..255";

INSTANTIATE_TEST_SUITE_P(
    Cases, HackOptionTest,
    ::testing::Values(
        HackCase{{"-window"}, "", DisplayChoice::Window},
        HackCase{{"--display=terminal", "-window"}, "", DisplayChoice::Window},
        HackCase{{"-window", "--display=none"}, "", DisplayChoice::None},
        // With --root or --window-id the given window is the window.
        HackCase{{"-window", "-root"}, "", DisplayChoice::Window},
        HackCase{{"-fps"}, "", DisplayChoice::Auto, std::nullopt, true},
        HackCase{{"--fps"}, "", DisplayChoice::Auto, std::nullopt, true},
        HackCase{{"-root", "-fps"}, "", DisplayChoice::Window, std::nullopt, true},
        HackCase{{"-fps", "Timer:2"}, "", DisplayChoice::Auto, std::nullopt, true, {"Timer:2"}},
        HackCase{{"-fps", "--seed=3"}, "", DisplayChoice::Auto, std::nullopt, true},
        HackCase{{"-fps", "30"}, "", DisplayChoice::Auto, 30, false},
        HackCase{{"-fps", "0", "-fps"}, "", DisplayChoice::Auto, 0, true},
        HackCase{{"--fps=25"}, "", DisplayChoice::Auto, 25, false},
        HackCase{{"--show-fps", "--fps", "60"}, "", DisplayChoice::Auto, 60, true},
        HackCase{{"-fps", "abc"}, "", DisplayChoice::Auto, std::nullopt, true, {"abc"}},
        HackCase{{"--fps="}, "bad value in '--fps=': a whole number 0..1000 (0: no cap)"},
        HackCase{{"-fps", "9x"}, "bad value in '-fps 9x': a whole number 0..1000 (0: no cap)"},
        HackCase{{"-delay"}, "'-delay' " + kDelayRefused},
        HackCase{{"-delay", "20000"}, "'-delay' " + kDelayRefused},
        HackCase{{"--delay=5"}, "'--delay=5' " + kDelayRefused},
        HackCase{{"--show-fps=1"}, "option '--show-fps' takes no value"},
        HackCase{{"--window=1"}, "option '--window' takes no value"}));

// A screensaver's window in $XSCREENSAVER_WINDOW is drawn into with "-window" as without it.
TEST(HackOptionTest, WindowInTheScreensaversWindow) {
  Options options;
  std::vector<std::string> settings;
  EXPECT_EQ(ReadOptions({"-window", "-fps"}, "0x1200007", options, settings).outcome, OptionsOutcome::Run);
  EXPECT_EQ(options.display, DisplayChoice::Window);
  EXPECT_EQ(options.window_id, 0x1200007u);
  EXPECT_TRUE(options.show_fps);
}

struct SuggestionCase {
  std::string word;
  std::string suggestion;  // empty: none
};
void PrintTo(const SuggestionCase& c, std::ostream* os) { *os << c.word; }

class SuggestionTest : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestionTest, UnknownOptionMessage) {
  const SuggestionCase& c = GetParam();
  const OptionsReading read = Read({c.word, "Delay:5"});
  EXPECT_EQ(read.outcome, OptionsOutcome::ExitUsage);
  const std::string unknown = "unknown option '" + c.word + "'";
  EXPECT_EQ(read.text, c.suggestion.empty() ? unknown : unknown + "; did you mean '" + c.suggestion + "'?");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestionTest,
    ::testing::Values(
        // One edit away.
        SuggestionCase{"--seeds", "--seed"}, SuggestionCase{"--roots", "--root"},
        SuggestionCase{"--fpx=3", "--fps"}, SuggestionCase{"-fullscreem", "--fullscreen"},
        SuggestionCase{"--Scale", "--scale"}, SuggestionCase{"--record_text", "--record-text"},
        SuggestionCase{"---scale", "--scale"},
        // Two edits away.
        SuggestionCase{"--sacle=2", "--scale"}, SuggestionCase{"--colour=red", "--colors"},
        SuggestionCase{"--verison", "--version"}, SuggestionCase{"--stast", "--stats"},
        // The beginning of one option only.
        SuggestionCase{"--dur=5", "--duration"}, SuggestionCase{"-k", "--keys"},
        SuggestionCase{"--record-i=exact", "--record-indexes"}, SuggestionCase{"--h", "--help"},
        SuggestionCase{"--window-i", "--window-id"}, SuggestionCase{"-show", "--show-fps"},
        SuggestionCase{"-x", "--xscreensaver-setup"},
        // The beginning of several: none, even where one is a few edits away ("-s" from fps).
        SuggestionCase{"--rec", ""}, SuggestionCase{"--windo", ""}, SuggestionCase{"-s", ""}, SuggestionCase{"--record-", ""},
        SuggestionCase{"--=5", ""},
        // Equally near several (help, keys and seed are two edits from it): none.
        SuggestionCase{"--keep", ""},
        // Far from every option.
        SuggestionCase{"--bogus", ""}, SuggestionCase{"-q", ""}, SuggestionCase{"--colourful", ""},
        SuggestionCase{"--scaleeee", ""}));

// Through the real program: the suggestion is on the message's line, then the usage.
TEST(SuggestionTest, ThroughTheProgram) {
  const auto result = testing::RunProgram({"--display=none", "-sacle", "2"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err, "chromaspindle: unknown option '-sacle'; did you mean '--scale'?\n" + kTryHelp);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The words of `text`, one blank between each.
std::string Words(std::string_view text) {
  std::string words;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// The one paragraph of the help whose first line starts with `form` and two blanks: that
// line after the form, and the lines after it that go on in the description column.
std::string Entry(const std::vector<std::string>& lines, const std::string& form, std::size_t& at) {
  const std::string start = "  " + form + "  ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) != 0) continue;
    at = i;
    std::string text = lines[i].substr(start.size());
    for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind(std::string(27, ' '), 0) == 0; ++j) {
      text += " " + lines[j];
    }
    return Words(text);
  }
  return {};
}

// The lines of `text` after its first.
std::string_view Rest(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
}

// Every form of every row has its line in the help with the row's text, in the table's
// order, and no line is wider than 79 columns.
TEST(OptionTableTest, HelpListsEveryRow) {
  const auto help = testing::RunProgram({"--help"});
  ASSERT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.out, HelpText());
  const std::vector<std::string> lines = Lines(help.out);
  for (const std::string& line : lines) EXPECT_LE(line.size(), kHelpWidth) << line;
  std::size_t previous = 0;
  for (const OptionRow& row : OptionTable()) {
    std::string name;
    if (row.letter != '\0') name.append("-").append(1, row.letter).append(", ");
    name += Dashed(row);
    std::string_view forms = row.value, paragraphs = row.help;
    do {
      const std::string form = row.TakesValue() ? name + "=" + std::string(forms.substr(0, forms.find('\n'))) : name;
      std::size_t at = 0;
      EXPECT_EQ(Entry(lines, form, at), Words(paragraphs.substr(0, paragraphs.find('\n')))) << form;
      EXPECT_GT(at, previous) << form << " is out of the table's order";
      previous = at;
      forms = Rest(forms);
      paragraphs = Rest(paragraphs);
    } while (!forms.empty());
  }
  EXPECT_EQ(lines.back(), "See chromaspindle(6) for everything else.");
}

// The help's examples are command lines the program takes as they stand.
TEST(OptionTableTest, HelpExamplesAreRunsAsWritten) {
  const std::vector<std::string> lines = Lines(HelpText());
  const auto examples = std::find(lines.begin(), lines.end(), "Examples:");
  ASSERT_NE(examples, lines.end());
  int seen = 0;
  for (auto line = examples + 1; line != lines.end(); ++line) {
    const std::string prefix = "  chromaspindle ";
    if (line->rfind(prefix, 0) != 0) continue;
    // The command ends where two blanks begin what it does.
    const std::string command = line->substr(prefix.size(), line->find("  ", prefix.size()) - prefix.size());
    std::vector<std::string> words;
    for (std::size_t at = 0; at < command.size();) {
      const std::size_t end = std::min(command.find(' ', at), command.size());
      words.push_back(command.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(Read(words).outcome, OptionsOutcome::Run) << *line;
    ++seen;
  }
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace chroma
