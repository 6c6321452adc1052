// Raw terminal bytes into PC keys: characters, escape sequences of the common terminals,
// a lone Esc, Ctrl-C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace chroma {
namespace {

std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct Case {
  const char* name;
  std::string bytes;
  std::string keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

// Each case fed in one piece and byte by byte: both give the same keys, with nothing held.
TEST_P(KeyDecoderTable, DecodesWholeAndSplit) {
  const Case& c = GetParam();
  {
    KeyDecoder decoder;
    std::string keys;
    decoder.Feed(c.bytes, keys);
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(decoder.Pending());
  }
  {
    KeyDecoder decoder;
    std::string keys;
    for (char b : c.bytes) decoder.Feed(std::string_view(&b, 1), keys);
    EXPECT_EQ(keys, c.keys);
  }
}

const Case kCases[] = {
    {"plain", "aO p!@\":", "aO p!@\":"},
    {"enter_tab_backspace", "\r\t\x7f\b", "\r\t\b\b"},
    // Ctrl-Space sends NUL: no key, and the byte after it is no scan code.
    {"ctrl_space_has_no_key", std::string("a\0H\0\x1bOA", 7), "aH" + Scan(72)},
    // xterm normal and application cursor keys, with and without modifiers
    {"arrows_csi", "\x1b[A\x1b[B\x1b[C\x1b[D", Scan(72) + Scan(80) + Scan(77) + Scan(75)},
    {"arrows_ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", Scan(72) + Scan(80) + Scan(77) + Scan(75)},
    {"arrow_ctrl", "\x1b[1;5A\x1b[1;2D", Scan(72) + Scan(75)},
    {"home_end_xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", Scan(71) + Scan(79) + Scan(71) + Scan(79)},
    // VT220 / tmux / screen editing keys
    {"home_end_vt220", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", Scan(71) + Scan(79) + Scan(71) + Scan(79)},
    {"ins_del_pgup_pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Scan(82) + Scan(83) + Scan(73) + Scan(81)},
    {"del_with_modifier", "\x1b[3;5~", Scan(83)},
    {"f1_f4_ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", Scan(59) + Scan(60) + Scan(61) + Scan(62)},
    {"f1_f4_vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", Scan(59) + Scan(60) + Scan(61) + Scan(62)},
    {"f1_f5_linux", "\x1b[[A\x1b[[E", Scan(59) + Scan(63)},
    {"f1_shifted_xterm", "\x1b[1;2P", Scan(59)},
    {"f5_f10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     Scan(63) + Scan(64) + Scan(65) + Scan(66) + Scan(67) + Scan(68)},
    {"f11_f12", "\x1b[23~\x1b[24~", Scan(133) + Scan(134)},
    {"unknown_sequences_swallowed", "a\x1b[?1;2c\x1b[200~b\x1b[99~c", "abc"},
    {"esc_then_letter", "\x1bx", "\x1bx"},
    {"esc_esc_then_arrow", "\x1b\x1b[A", std::string(1, '\x1b').append(Scan(72))},
    {"utf8_dropped", "a\xc3\xa9\xe2\x95\x94z", "az"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(KeyDecoder, LoneEscapeComesAfterTimeout) {
  KeyDecoder decoder;
  std::string keys;
  decoder.Feed("\x1b", keys);
  EXPECT_EQ(keys, "");
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout(keys);
  EXPECT_EQ(keys, "\x1b");
  EXPECT_FALSE(decoder.Pending());
  // Alt+[ cut short is Esc then '['; a sequence cut off further in is dropped.
  decoder.Feed("\x1b[", keys);
  decoder.Timeout(keys);
  EXPECT_EQ(keys, "\x1b\x1b[");
  decoder.Feed("\x1b[1;", keys);
  decoder.Timeout(keys);
  EXPECT_EQ(keys, "\x1b\x1b[");
  decoder.Feed("q", keys);
  EXPECT_EQ(keys, "\x1b\x1b[q");
}

TEST(KeyDecoder, CtrlCIsAnInterruptNotAKey) {
  KeyDecoder decoder;
  std::string keys;
  decoder.Feed("a", keys);
  EXPECT_FALSE(decoder.InterruptSeen());
  decoder.Feed("\x03", keys);
  EXPECT_TRUE(decoder.InterruptSeen());
  EXPECT_EQ(keys, "a");
}

// Ctrl-Z asks for a stop, once; Ctrl-\ stays a key like any other control character.
TEST(KeyDecoder, CtrlZIsAStopNotAKeyButCtrlBackslashIsAKey) {
  KeyDecoder decoder;
  std::string keys;
  decoder.Feed("a\x1a\x1c", keys);
  EXPECT_EQ(keys, "a\x1c");
  EXPECT_TRUE(decoder.TakeSuspend());
  EXPECT_FALSE(decoder.TakeSuspend());
  EXPECT_FALSE(decoder.InterruptSeen());
}

TEST(KeyDecoder, ControlByteBreaksASequence) {
  KeyDecoder decoder;
  std::string keys;
  decoder.Feed("\x1b[1\rx", keys);
  EXPECT_EQ(keys, "\rx");
}

// SGR mouse reports are no keys: presses (buttons and the wheel) and movements are kept
// apart with their cells; releases say nothing new. Fed byte by byte as a slow line gives them.
TEST(KeyDecoder, MouseReportsAreKeptApartFromKeys) {
  KeyDecoder decoder;
  std::string keys;
  const std::string bytes = "a\x1b[<0;12;7M\x1b[<0;12;7mb\x1b[<35;130;44M\x1b[<64;1;1M\x1b[<32;3;4Mc";
  for (char b : bytes) decoder.Feed(std::string_view(&b, 1), keys);
  EXPECT_EQ(keys, "abc");
  const std::vector<MouseReport> reports = decoder.TakeMouse();
  ASSERT_EQ(reports.size(), 4U);
  const MouseReport want[] = {{true, 12, 7}, {false, 130, 44}, {true, 1, 1}, {false, 3, 4}};
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].pressed, want[i].pressed) << i;
    EXPECT_EQ(reports[i].column, want[i].column) << i;
    EXPECT_EQ(reports[i].row, want[i].row) << i;
  }
  EXPECT_TRUE(decoder.TakeMouse().empty());
}

}  // namespace
}  // namespace chroma
