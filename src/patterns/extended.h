// The extended real of the pattern engine: the processor's own 80-bit type where the compiler
// provides it, the software one (SoftExtended) everywhere else, or wherever the build asks for
// it with CHROMA_SOFT_EXTENDED. Both give the same colours to the last bit.
#pragma once

#include "patterns/soft_extended.h"

namespace chroma {

#if defined(CHROMA_SOFT_EXTENDED) || __LDBL_MANT_DIG__ != 64
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

}  // namespace chroma
