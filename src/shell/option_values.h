// Readers of option values: whole numbers, lengths of time, a time of day, an X window id.
// Each reads the whole text or fails; none accepts a sign or blanks.
#pragma once

#include <cstdint>
#include <string_view>

namespace chroma {

// Decimal digits, 0..2^64-1.
bool ParseUnsigned(std::string_view text, std::uint64_t& value);

// Decimal digits, lo..hi.
bool ParseSmall(std::string_view text, int lo, int hi, int& value);

// A length of time in seconds: digits with an optional fraction of at most 6 digits, more
// than 0, at most a year.
bool ParseSeconds(std::string_view text, double& seconds);

// HH:MM or HH:MM:SS, two digits each, from 00:00 to 23:59:59: the seconds of the day.
bool ParseTimeOfDay(std::string_view text, int& seconds);

// An X window id: decimal or 0x hex, not 0.
bool ParseWindowId(std::string_view text, std::uint32_t& id);

}  // namespace chroma
