// The notation in which the mirror layouts are written down: a pass of a layout is its
// window limits, its window columns and rows, and lists of destinations such as
//   Pixels({"318-c", "c"}, {"198-F[r]", "F[r]"})
// meaning: for x = 318 - c write at y = 198 - F[r], then at y = F[r]; then the same for
// x = c. A run is written "316-2c..317-2c" (both ends included). Everything here is
// evaluated while compiling; a malformed entry stops the build.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace chroma::layout {

// What a term counts in: the window column c, the window row r, or their folded rows.
enum class Var : std::uint8_t { None, C, R, FC, FR };

// base + mul * var
struct Term {
  int base = 0;
  int mul = 0;
  Var var = Var::None;
};

// One x entry: a single pixel (width 1) or a run of `width` pixels starting at `start`.
struct XDest {
  Term start;
  int width = 1;
};

enum class Mark : std::uint8_t { Pixels, Runs, Blocks };

// Destinations x in (xs...) times y in (ys...), x the outer loop, both in list order.
struct Group {
  Mark mark = Mark::Pixels;
  int nx = 0;
  XDest xs[4]{};
  int ny = 0;
  Term ys[8]{};
};

enum class Window : std::uint8_t {
  Rectangle,  // rows 0..rows-1 in every column
  Triangle,   // rows 0..c in column c
  Idle,       // no drawing: the pass only moves the window and paces its columns
};

struct Limits {
  std::uint16_t xlo, xhi, ylo, yhi;
};

struct Pass {
  Limits limits{};
  int c_first = 0, c_last = 0;
  Window window = Window::Idle;
  int rows = 0;  // Rectangle only
  int ngroups = 0;
  Group groups[2]{};
};

struct Layout {
  int npasses = 0;
  Pass passes[2]{};
};

// Not constexpr: reaching it while a table is being compiled is a compile error.
inline void NotationError() {}

consteval Term ParseTerm(std::string_view text) {
  Term term;
  std::size_t i = 0;
  if (text.empty()) NotationError();
  while (i < text.size()) {
    int sign = 1;
    if (text[i] == '+') {
      ++i;
    } else if (text[i] == '-') {
      sign = -1;
      ++i;
    } else if (i != 0) {
      NotationError();
    }
    int number = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number = number * 10 + (text[i] - '0');
      digits = true;
      ++i;
    }
    Var var = Var::None;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("F[c]")) {
      var = Var::FC;
      i += 4;
    } else if (rest.starts_with("F[r]")) {
      var = Var::FR;
      i += 4;
    } else if (rest.starts_with("c")) {
      var = Var::C;
      i += 1;
    } else if (rest.starts_with("r")) {
      var = Var::R;
      i += 1;
    }
    if (var == Var::None) {
      if (!digits) NotationError();
      term.base += sign * number;
    } else {
      if (term.var != Var::None) NotationError();  // one variable per term
      term.var = var;
      term.mul = sign * (digits ? number : 1);
    }
  }
  return term;
}

// "a" or "a..b" with a and b differing by a constant.
consteval XDest ParseX(std::string_view text) {
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) return XDest{ParseTerm(text), 1};
  const Term from = ParseTerm(text.substr(0, dots));
  const Term to = ParseTerm(text.substr(dots + 2));
  if (from.var != to.var || from.mul != to.mul || to.base < from.base) NotationError();
  return XDest{from, to.base - from.base + 1};
}

consteval Group MakeGroup(Mark mark, std::initializer_list<std::string_view> xs,
                          std::initializer_list<std::string_view> ys) {
  Group group;
  group.mark = mark;
  if (xs.size() > 4 || ys.size() > 8) NotationError();
  for (std::string_view x : xs) group.xs[group.nx++] = ParseX(x);
  for (std::string_view y : ys) group.ys[group.ny++] = ParseTerm(y);
  for (int k = 0; k < group.nx; ++k) {
    const bool run = group.xs[k].width > 1;
    if (run != (mark == Mark::Runs)) NotationError();
  }
  return group;
}

consteval Group Pixels(std::initializer_list<std::string_view> xs, std::initializer_list<std::string_view> ys) {
  return MakeGroup(Mark::Pixels, xs, ys);
}
consteval Group Runs(std::initializer_list<std::string_view> xs, std::initializer_list<std::string_view> ys) {
  return MakeGroup(Mark::Runs, xs, ys);
}
// 2 x 2 blocks: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) for each listed (x, y).
consteval Group Blocks(std::initializer_list<std::string_view> xs, std::initializer_list<std::string_view> ys) {
  return MakeGroup(Mark::Blocks, xs, ys);
}

consteval Var Swapped(Var var) {
  switch (var) {
    case Var::C: return Var::R;
    case Var::R: return Var::C;
    case Var::FC: return Var::FR;
    case Var::FR: return Var::FC;
    case Var::None: break;
  }
  return Var::None;
}

// The same list with c and r exchanged everywhere, inside F[] as well.
consteval Group Exchanged(Group group) {
  for (int k = 0; k < group.nx; ++k) group.xs[k].start.var = Swapped(group.xs[k].start.var);
  for (int k = 0; k < group.ny; ++k) group.ys[k].var = Swapped(group.ys[k].var);
  return group;
}

struct Columns {
  int first, last;
};
struct Rows {
  int count;  // rows 0..count-1
};
inline constexpr struct TriangleRows {} kTriangle;  // rows 0..c

// A rectangular window with one or two destination lists.
consteval Pass RectanglePass(Limits limits, Columns columns, Rows rows, Group first) {
  return Pass{limits, columns.first, columns.last, Window::Rectangle, rows.count, 1, {first, Group{}}};
}
consteval Pass RectanglePass(Limits limits, Columns columns, Rows rows, Group first, Group second) {
  return Pass{limits, columns.first, columns.last, Window::Rectangle, rows.count, 2, {first, second}};
}
// A triangular window: the direct list, then the exchanged one, for every (c, r).
consteval Pass TrianglePass(Limits limits, Columns columns, TriangleRows, Group direct) {
  return Pass{limits, columns.first, columns.last, Window::Triangle, 0, 2, {direct, Exchanged(direct)}};
}
consteval Pass IdlePass(Limits limits, Columns columns) {
  return Pass{limits, columns.first, columns.last, Window::Idle, 0, 0, {}};
}

consteval Layout OnePass(Pass pass) { return Layout{1, {pass, Pass{}}}; }
consteval Layout TwoPasses(Pass first, Pass second) { return Layout{2, {first, second}}; }

constexpr int LastRow(const Pass& pass) {
  return pass.window == Window::Triangle ? pass.c_last : pass.rows - 1;
}

}  // namespace chroma::layout
