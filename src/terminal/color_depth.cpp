#include "terminal/color_depth.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace chroma {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Terminals known to take 24-bit colours whose entry may be missing on this machine (a
// login from elsewhere brings its TERM but not its terminfo).
bool KnownFullColorName(std::string_view term) {
  for (std::string_view name : {"xterm-kitty", "alacritty", "foot", "wezterm", "contour"}) {
    if (StartsWith(term, name)) return true;
  }
  return EndsWith(term, "-direct") || EndsWith(term, "-truecolor");
}

// GNU screen passes 256-colour sequences on (mapped to what its own terminal has) but
// takes each number of a 24-bit colour for an attribute of its own. It is the innermost
// when STY is set without TMUX (whatever TERM it was told to set), or TERM says screen*
// and this is not tmux, which calls itself screen* too unless told otherwise (TMUX set,
// STY not).
bool InsideScreen(const TerminalFacts& f) {
  if (f.in_screen && !f.in_tmux) return true;
  return StartsWith(f.term, "screen") && !(f.in_tmux && !f.in_screen);
}

const char* Getenv(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once at start-up
  return value == nullptr ? "" : value;
}

}  // namespace

ColorDepth ChooseColorDepth(ColorChoice choice, const TerminalFacts& f) {
  switch (choice) {
    case ColorChoice::Full: return ColorDepth::Full;
    case ColorChoice::Palette256: return ColorDepth::Palette256;
    case ColorChoice::Palette16: return ColorDepth::Palette16;
    case ColorChoice::Auto: break;
  }
  if (f.no_color) return ColorDepth::Mono;
  if (InsideScreen(f)) return ColorDepth::Palette256;
  const TerminfoAnswers& t = f.terminfo;
  if (f.colorterm == "truecolor" || f.colorterm == "24bit" || t.rgb || t.colors >= (1 << 24) ||
      KnownFullColorName(f.term)) {
    return ColorDepth::Full;
  }
  if (t.colors >= 256 || f.term.find("256color") != std::string::npos) return ColorDepth::Palette256;
  if (StartsWith(f.term, "linux") || t.colors >= 8) return ColorDepth::Palette16;
  if (t.found || StartsWith(f.term, "vt")) return ColorDepth::Mono;
  return ColorDepth::Palette16;
}

bool TerminalUsable(const TerminalFacts& f) {
  if (f.term.empty() || f.term == "dumb") return false;
  return !f.terminfo.found || f.terminfo.cursor_addressing;
}

bool CharsetIsUtf8(const std::string& charset) {
  std::string plain;
  for (char c : charset) {
    if (c != '-' && c != '_') plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return plain == "utf8";
}

TerminalFacts ReadTerminalFacts() {
  TerminalFacts f;
  f.term = Getenv("TERM");
  f.colorterm = Getenv("COLORTERM");
  f.no_color = *Getenv("NO_COLOR") != '\0';
  f.in_tmux = *Getenv("TMUX") != '\0';
  f.in_screen = *Getenv("STY") != '\0';
  // The character set of the user's locale, without making it the program's locale.
  if (locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    f.charset = nl_langinfo_l(CODESET, user);
    freelocale(user);
  } else {
    f.charset = "ANSI_X3.4-1968";  // an unknown locale is taken as the C locale
  }
  if (!f.term.empty()) f.terminfo = QueryTerminfo(f.term);
  return f;
}

const char* ColorDepthName(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::Full: return "full";
    case ColorDepth::Palette256: return "256";
    case ColorDepth::Palette16: return "16";
    case ColorDepth::Mono: return "none";
  }
  return "full";
}

}  // namespace chroma
