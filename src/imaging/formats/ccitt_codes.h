#pragma once
// The code words of ITU-T T.4 and T.6 (fax run lengths and two-dimensional
// modes), shared by the CCITT decoder and encoder.
#include <array>
#include <cstdint>

namespace pictaro::ccitt {

struct TCode {
  std::uint16_t Bits = 0;   // the code word, right-aligned
  std::uint8_t Length = 0;  // in bits
};

// Builds a code from its written form, e.g. Code("00110101").
consteval TCode Code(const char* text) {
  TCode c;
  for (; *text; ++text) {
    c.Bits = std::uint16_t((c.Bits << 1) | (*text == '1' ? 1 : 0));
    ++c.Length;
  }
  return c;
}

// Terminating codes for runs 0 ... 63.
extern const std::array<TCode, 64> kWhiteTerminating;
extern const std::array<TCode, 64> kBlackTerminating;
// Make-up codes for runs 64, 128, ... 1728 (index = run / 64 - 1).
extern const std::array<TCode, 27> kWhiteMakeup;
extern const std::array<TCode, 27> kBlackMakeup;
// Make-up codes shared by both colours for 1792, 1856, ... 2560
// (index = (run - 1792) / 64).
extern const std::array<TCode, 13> kExtendedMakeup;

inline constexpr TCode kEol = Code("000000000001");

// Two-dimensional modes.
enum TMode : std::uint8_t {
  mdInvalid, mdPass, mdHorizontal, mdV0, mdVR1, mdVR2, mdVR3, mdVL1, mdVL2, mdVL3, mdExtension, mdEol,
};
inline constexpr TCode kPassCode = Code("0001");
inline constexpr TCode kHorizontalCode = Code("001");
// Vertical codes for a1 - b1 = -3 ... +3 (index = offset + 3).
inline constexpr std::array<TCode, 7> kVerticalCodes{
    Code("0000010"), Code("000010"), Code("010"), Code("1"), Code("011"), Code("000011"), Code("0000011"),
};

}  // namespace pictaro::ccitt
