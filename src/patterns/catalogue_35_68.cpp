// Patterns 35 to 68: one formula each, written as it is defined.
#include <array>
#include <utility>

#include "patterns/pattern_terms.h"

namespace chroma::patterns {

namespace {

// Computes the results of patterns that are largely blends: weighted waves, many of them shared
// terms, are summed as reals and truncated by T, and some sums are then scaled down by Div. R
// around part of a sum rounds just that part to Real48 before the rest is added, so its extent
// affects the result. The struct has to stay in the unnamed namespace, because patterns 0 to 34
// instantiate the same RenderColumnOf template with another type of this name.
struct Formulas {
  template <class Real, class Word>
  [[gnu::always_inline]] static IntegerResult<Real> Value(int pattern, Real x, Real y, Word X, Word Y);
};

template <class Real, class Word>
inline IntegerResult<Real> Formulas::Value(int pattern, Real x, Real y, Word X, Word Y) {
  switch (pattern) {
    // Two truncations toward zero follow each other: a sum of -7.8 becomes -7 in T and -3 in Div.
    case 35: return Div(T(S(y / 15) * 100 + C(x / 15) * 100 + I(2 * Y) + I(2 * X) + Q(x, y) * 700), 2);
    case 36: return T(S(I(X + 100) / 20) * S(I(Y + 100) / 35) * 150 + Q(x, y) * 500);
    case 37: return T((C(x / 40) + S(y / 40) + (C(x / 20) + S(y / 50)) +
                       S(I(X + 200) / (S(I(25 * Y)) + 30) + C(I(2 * X + 200 + Y) / 20))) * 100);
    case 38: return T(S(I(Y + 200) / (S(I(25 * X)) - 30) + C((x * 1.5L + 100 + y) / 40)) * 255);
    // Cos here is the exact function, while the S around it is a table lookup; exchanging either
    // for its counterpart changes the values.
    case 39: return T(S(Cos(y / (x / 40 + 1) + 1)) * S(x / 105) * 255);
    case 40: return T(S(I(Y + 100) / 40 / S(I(X + 1) / 51)) * 40 + S(I(X + 100) / 30 / S(I(Y + 1) / 31)) * 40);
    case 41: return T(S(I(Y + 100) / 40 / C(I(X + 1) / 51)) * 40 + C(I(Y + 100) / 40 / S(I(X + 1) / 51)) * 40);
    case 42: return Div(T(C((y / 10 + 50) / (x / 100 + 40) / Sin((y / 5 + 5) / I(X + 40))) * 200 +
                          (y / 100 + 1) / S(I(X + Y + 1) / 50) * 200), 2);
    case 43: return Div(T(S(x / 15) * C(y / 15) * 85 + y + I(3 * X) + S(x / 20) * S(y / 50) * 200), 5);
    // Pattern 33 with the weight of Q raised from 500 to 9000.
    case 44: return T(C(I(30 * Y) + x / 20) / (x / 500 + 1) * 255 + Q(x, y) * 9000);
    case 45: return Div(T(D1(X, Y) * 300 + D2(x, y) * 300 + B1(X, Y) * 255), 9);
    case 46: return Div(T(D1(X, Y) * 60 + D2(x, y) * 60 + S(x / I(Y + 50) + C(I(X + Y) / 30)) * 400), 4);
    case 47: return Div(T(D1(X, Y) * 50 + D2(x, y) * 50 + L(x, y, X, Y) * 600), 5);
    case 48: return T(B1(X, Y) * 255 + V(x, Y) * 255);
    case 49: return T(B2(X, Y) * 255 + R(S(x / 100) * S(y / 64) / C(x / 100) * 300));
    case 50: return T(B3(x, y) * 500 + R(W(x, X, Y) * 100));
    case 51: return T(L(x, y, X, Y) * 400 + W(x, X, Y) * 100);
    case 52: return T(S(I(6 * Y) / I(X + 51)) * C(I(X + 50) / 200) * 200 + W(x, X, Y) * 250);
    case 53: return T(W(x, X, Y) * 255 + S(x / 15) * C(y / 15) * 200 + y + I(2 * X));
    case 54: return T(S(Z(x, y)) * 10 + C(x / 50) * S(y / 50) * 400);
    case 55: return T(S(Z(x, y)) * 5 + Q(x, y) * 300);
    case 56: return T(S(y / 100 / C(x / 100)) * 40 + S(x / 100 / C(I(Y + 50) / 100)) * 40);
    case 57: return T(S(y / 10 / C(I(X + 170) / 110)) * 40 + S(x / 100 / C(I(Y + 155) / 100)) * 40);
    case 58: return T(S(I(Y - 100) / 100 / C(I(X + 12) / 110)) * 1000 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 1000);
    // Unlike H, the first quotient divides by C rather than S, so the shared term cannot replace
    // this expression.
    case 59: return T(S(I(Y - 100) / 100 / C(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40);
    case 60: return T(H(X, Y));
    case 61: return T(R(H(X, Y)) + S(x / 101) / S(I(Y + 1) / 63) * 255);
    case 62: return T(R(H(X, Y)) + B3(x, y) * 255);
    // The unrounded terms are those of H, but they are added to the R part one after the other.
    // Writing H(X, Y) would add them together first and could round differently. Inside R the
    // second quotient divides by S and weighs 100.
    case 63: return T(R(S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / S(I(Y + 56) / 100)) * 100) +
                      S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40);
    case 64: return T(G(x, y));
    case 65: return T(x / 5 * S(y / 10) + y / 5 * S(x / 10) * C(I(X + Y)) + C(I(X + Y) / 40) * 50);
    case 66: return T(G(x, y) + Q(x, y) * 1000 + V(x, Y) * 255);
    case 67: return T(Q(x, y) * 1000 + V(x, Y) * 200);
    // At x = -1 or y = -1 a divisor is zero; the lookup of an infinity or a NaN reads table entry
    // 0, so the result stays finite.
    case 68: return T(S(I(X - 160) / I(Y + 1) + I(Y - 100) / I(X + 1)) * 200 - I(2 * X) - I(2 * Y));
    default: return 0;
  }
}

// Offsets 0 to 33 become patterns 35 to 68; the first pattern and the length must change together
// with the cases.
constexpr auto kRenderers = ColumnRenderersOf<Formulas, 35>(std::make_index_sequence<34>{});

}  // namespace

const std::array<ColumnRenderer, 34>& ColumnRenderers35To68 = kRenderers;

}  // namespace chroma::patterns
