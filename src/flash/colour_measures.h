// What the flash thresholds measure in one colour: relative luminance and the saturated-red
// quantity, both on linearised sRGB, and their fixed-point codes for the per-pixel analysis.
#pragma once

#include <array>
#include <cstdint>

#include "video/frame.h"

namespace chroma {

// The linear intensity 0..1 of an 8-bit sRGB channel value.
double LinearIntensity(std::uint8_t value);

// Relative luminance 0..1: 0.2126 R + 0.7152 G + 0.0722 B of the linear channels.
double RelativeLuminance(Rgb color);

// The red measure of the red flash threshold: max(0, (R - G - B) x 320) of the linear
// channels, 0..320.
double RedMeasure(Rgb color);

// Saturated red: R / (R + G + B) >= 0.8 of the linear channels (black is not).
bool IsSaturatedRed(Rgb color);

// Fixed-point codes, one table entry per colour index, built once a frame (15 bits, so the
// per-pixel analysis compares them as signed 16-bit lanes):
//   luminance: round(L x 32767);
//   red: bits 0..14 round(RedMeasure / 320 x 32767), bit 15 set for a saturated red.
constexpr int kLuminanceScale = 32767;
constexpr int kRedScale = 32767;
constexpr std::uint16_t kSaturatedRedBit = 0x8000;
constexpr std::uint16_t kRedValueMask = 0x7FFF;

// Thresholds in those codes. A general transition changes luminance by at least 0.1 with the
// darker end below 0.8; a red transition changes the red measure by more than 20.
constexpr int kLuminanceStep = 3277;       // ceil(0.1 x 32767)
constexpr int kDarkerEndLimit = 26214;     // round(0.8 x 32767): codes below it
constexpr int kRedStep = 2048;             // the least code above 20 / 320 x 32767 = 2047.9

struct MeasureTables {
  std::array<std::uint16_t, 256> luminance{};
  std::array<std::uint16_t, 256> red{};
  std::array<std::uint32_t, 256> both{};  // luminance | red << 16: one look-up a pixel
};

void BuildMeasureTables(const std::array<Rgb, 256>& colors, MeasureTables& tables);

}  // namespace chroma
