// Patterns 0 to 34: one formula each, written as it is defined. The waves of patterns 3, 5,
// 7 and 10 recur later on and are the shared terms B3, V, W and L.
#include <array>
#include <utility>

#include "patterns/pattern_terms.h"

namespace chroma::patterns {

namespace {

// Turns a pixel position into a pattern's integer result. A numbered case builds an
// extended-precision value, truncates it to 32 bits with T, and sometimes multiplies or divides
// that integer afterwards. The same body serves one pixel or several lanes, depending on the
// operand types RenderColumnWith passes in. RenderColumnOf supplies the pattern number as a
// template argument, so each table entry is a separate column loop, which stores the low byte of
// each result.
struct Formulas {
  template <class Real, class Word>
  [[gnu::always_inline]] static IntegerResult<Real> Value(int pattern, Real x, Real y, Word X, Word Y);
};

template <class Real, class Word>
inline IntegerResult<Real> Formulas::Value(int pattern, Real x, Real y, Word X, Word Y) {
  switch (pattern) {
    // The product wraps to 16 bits before it becomes a real. At (0, 0), 500 * 2000 = 1000000 wraps
    // to 16960; half of that over 200 / 200 is 8480, whose low byte is colour 32.
    case 0: return T(I((X + 500) * (Y + 2000)) / 2 / (I(Y + 200) / I(X + 200)));
    case 1: return T(B1(X, Y) * 255);
    case 2: return T(B2(X, Y) * 255);
    case 3: return T(B3(x, y) * 255);
    case 4: return T(C(S(x / 100)) * 1000 + Sin(C(y / 10)) * 15 - y);
    case 5: return T(V(x, Y) * 255);
    case 6: return T(S(x / 100) * S(y / 64) / C(x / 100) * 250);
    case 7: return T(W(x, X, Y) * 255);
    // Where the divisor is zero the quotient is infinite or a NaN; T then gives -2^31, whose low
    // byte is colour 0.
    case 8: return T(S(x / 101) / S(I(Y + 1) / 63) * 255);
    case 9: return T(S(I(X + 100) / 30 / S(I(Y + 1) / 10)) * 40 + C(I(X + Y) / 60) * 255);
    case 10: return T(L(x, y, X, Y) * 255);
    case 11: return T((S(I(X * X) / 2000) + C(I(Y * Y) / 1000)) * 255);
    case 12: return T(S(I(X + 40) / (S(I(Y + 1) / 2 * 25) - 30) + C((x + y / 2 + 50) / 40)) * 255);
    case 13: return T(S(I(6 * Y) / I(X + 51)) * C(I(X + 50) / 200) * 255);
    case 14: return T(C(I(30 * Y) + x / 20) / (x / 1000 + 1) * 255);
    case 15: return T((y / 100 + 1) / S(I(X + Y + 1) / 50) * 255);
    case 16: return T((y / 10 + 1) * S(I(X + Y + 1) / 60) * 255);
    case 17: return T(I(X + 500) * S(y / 25 + x / 400) * 10);
    // 149 * Y - 150 is 32630 at y = 220 but wraps to -32757 at y = 221, so the wave jumps there.
    case 18: return T(S(I(149 * Y - 150) / 2000) / (x / 70 + 1) * 255 + I(2 * X));
    // Multiplying after the truncation makes each result a multiple of 4: 10.9 becomes 10, then
    // 40, not 43.
    case 19: return Times(4, T(S(x / 15) * C(y / 15) * 63 + y + I(2 * X)));
    case 20: return T(S(x / 10) * C(y / 10) * 700 + I(3 * (X * X + Y * Y)) / 4);
    case 21: return T(S(I(X + 16) / 16) * S(I(Y + 70) / 16) * 700 +
                      I(3 * ((X + 16) * (X + 16) + (Y + 70) * (Y + 70))) / 4);
    case 22: return T(S(I(X + 16) / 53) * S(I(Y + 70) / 43) * C(I(X * Y) / 600) * 255);
    case 23: return T((S(x / 101) * S(y / 64) * C(x / 2 * y / 2000) + I(2 * X) + y) * 255);
    case 24: return T((S(x / 101) * S(y / 64) * C(x / 5 * y * 2 / 500) + I(10 * X) + I(2 * Y)) * 255);
    case 25: return T(Q(x, y) * x * 255);
    case 26: return T(Q(x, y) * 1000 + B2(X, Y) * 255);
    case 27: return T(Q(x, y) * 20000);
    case 28: return T(Q(x, y) * 255 + S(I(8 * X) / I(Y + 100)) * 200);
    case 29: return T(y / 10 + x * Sin(x / 5000) * 20 + S(y / I(X + Y + 1)) * 600 + B1(X, Y) * 30);
    case 30: return Times(3, T(C(x / 80) / C(x / 80 * y / 50 + 1) * 67 + y));
    case 31: return Div(T(C(x / 30) * C(x / 30 * y / 30 + 1) * 255 + I(3 * X) + Q(x, y) * 1000), 5);
    case 32: return T(S(x / 15) * C(y / 15) * 64 + Q(x, y) * 750);
    case 33: return T(C(I(30 * Y) + x / 20) / (x / 500 + 1) * 255 + Q(x, y) * 500);
    case 34: return T(S(x / S(I(Y + 1))) * 30 + C(I(X + Y) / 10) * 255);
    default: return 0;
  }
}

constexpr auto kRenderers = ColumnRenderersOf<Formulas, 0>(std::make_index_sequence<35>{});

}  // namespace

// The header's extern declaration gives this reference external linkage, although the array it
// binds to is local to this unit.
const std::array<ColumnRenderer, 35>& ColumnRenderers0To34 = kRenderers;

}  // namespace chroma::patterns
