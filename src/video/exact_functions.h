// The exact sine and cosine of the formulas, in extended precision.
#pragma once

namespace chroma {

// sin and cos of an extended real, accurate to extended precision. Arguments beyond a
// quarter turn are first brought into [-pi/4, pi/4] with a three-part pi/2.
long double Sin(long double v);
long double Cos(long double v);

}  // namespace chroma
