// CCITT coding against bit strings written out by hand from the code tables
// of ITU-T T.4 / T.6: run-length codes, end-of-line handling and the
// two-dimensional modes, decoded and encoded.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/formats/ccitt_decode.h"
#include "imaging/formats/ccitt_encode.h"
#include "imaging/formats/ccitt_rows.h"

namespace pictaro::ccitt {
namespace {

// "0011 0101" -> bytes, most significant bit first, zero-padded; spaces ignored.
std::vector<std::uint8_t> Bits(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  int n = 0;
  for (char ch : text) {
    if (ch != '0' && ch != '1') continue;
    if (n % 8 == 0) bytes.push_back(0);
    if (ch == '1') bytes.back() |= std::uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return bytes;
}

std::string BitString(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += (bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return s;
}

std::string Strip(const std::string& text) {
  std::string s;
  for (char ch : text)
    if (ch == '0' || ch == '1') s += ch;
  return s;
}

// A row written as runs, e.g. {4, 4, 8}: 4 white, 4 black, 8 white.
std::vector<std::uint8_t> RowOf(std::initializer_list<int> runs) {
  int width = 0;
  for (int r : runs) width += r;
  std::vector<std::uint8_t> row(std::size_t((width + 7) / 8), 0);
  int x = 0;
  bool black = false;
  for (int r : runs) {
    if (black) SetBitRange(row.data(), x, x + r);
    x += r;
    black = !black;
  }
  return row;
}

struct CodedRows {
  const char* Name;
  TScheme Scheme;
  bool TwoD;
  int Width;
  std::vector<std::vector<int>> Runs;  // the rows, as runs starting white
  const char* Code;                    // the strip, as written in the standards
  bool Encodes;                        // our encoder produces exactly these bits
};

void PrintTo(const CodedRows& c, std::ostream* os) { *os << c.Name; }

std::vector<std::uint8_t> RowFromRuns(const std::vector<int>& runs) {
  std::vector<std::uint8_t> row;
  int width = 0;
  for (int r : runs) width += r;
  row.assign(std::size_t((width + 7) / 8), 0);
  int x = 0;
  bool black = false;
  for (int r : runs) {
    if (black) SetBitRange(row.data(), x, x + r);
    x += r;
    black = !black;
  }
  return row;
}

const CodedRows kRows[] = {
    // Terminating and make-up codes (modified Huffman, rows byte-aligned).
    {"terminating_codes", TScheme::ModifiedHuffman, false, 16, {{3, 5, 8}}, "1000 0011 10011", true},
    {"white_makeup_1792", TScheme::ModifiedHuffman, false, 2000, {{1800, 200}},
     "00000001000 10011 000011001001 000101", true},
    {"black_makeup_64_then_zero", TScheme::ModifiedHuffman, false, 66, {{0, 64, 2}},
     "00110101 0000001111 0000110111 0111", true},
    {"black_2560_plus_1", TScheme::ModifiedHuffman, false, 2561, {{0, 2561}}, "00110101 000000011111 010", true},
    {"white_run_over_2560", TScheme::ModifiedHuffman, false, 5200, {{5200}},
     "000000011111 000000011111 11011 101010", true},
    {"rows_start_on_bytes", TScheme::ModifiedHuffman, false, 8, {{8}, {1, 7}},
     "10011 000  000111 00011", true},
    // End-of-line codes (Group 3, one-dimensional).
    {"eol_before_each_row", TScheme::Group3, false, 8, {{8}, {2, 6}},
     "000000000001 10011  000000000001 0111 0010", true},
    {"first_row_without_eol", TScheme::Group3, false, 8, {{8}, {8}}, "10011 000000000001 10011", false},
    {"fill_bits_and_aligned_eol", TScheme::Group3, false, 8, {{8}, {8}},
     "0000 000000000001 10011 0000000 000000000001 10011", false},
    {"repeated_eol", TScheme::Group3, false, 8, {{8}, {8}},
     "000000000001 10011 000000000001 000000000001 10011 000000000001", false},
    // Two-dimensional Group 3: tag bit 1 = one-dimensional row, 0 = two-dimensional.
    {"g3_2d_tag_bits", TScheme::Group3, true, 16, {{4, 4, 8}, {5, 2, 9}},
     "000000000001 1 1011 011 10011  000000000001 0 011 010 1", true},
    // Group 4 modes against the row above; the first row is coded against white.
    {"horizontal_then_v0", TScheme::Group4, false, 16, {{4, 4, 8}}, "001 1011 011 1", true},
    {"vr1_vl1", TScheme::Group4, false, 16, {{4, 4, 8}, {5, 2, 9}}, "001 1011 011 1  011 010 1", true},
    {"vr2_vr3", TScheme::Group4, false, 16, {{4, 4, 8}, {6, 5, 5}}, "001 1011 011 1  000011 0000011 1", true},
    {"vl2_vl3", TScheme::Group4, false, 16, {{4, 4, 8}, {2, 3, 11}}, "001 1011 011 1  000010 0000010 1", true},
    {"pass_mode", TScheme::Group4, false, 16, {{4, 4, 8}, {12, 2, 2}}, "001 1011 011 1  0001 001 1011 11 1", true},
    {"v0_copies_row_above", TScheme::Group4, false, 16, {{4, 4, 8}, {4, 4, 8}}, "001 1011 011 1  1 1 1", true},
    // A zero-length run still makes two changes at one place, and the next
    // row's b1 and b2 fall on them (as fax software writes it and libtiff
    // reads it): row 1 passes to 0, not to the black run at 4.
    {"empty_runs_stay_in_the_reference_row", TScheme::Group4, false, 16, {{4, 4, 8}, {2, 3, 11}},
     "001 00110101 0000110111  001 1011 011  1    0001 001 0111 10 1", false},
};

class CcittRows : public ::testing::TestWithParam<CodedRows> {};
class CcittEncodedRows : public ::testing::TestWithParam<CodedRows> {};

std::vector<CodedRows> RowsOurEncoderWrites() {
  std::vector<CodedRows> rows;
  for (const auto& r : kRows)
    if (r.Encodes) rows.push_back(r);
  return rows;
}

TEST_P(CcittRows, DecodeTheHandWrittenCode) {
  const CodedRows& c = GetParam();
  auto data = Bits(c.Code);
  TCcittDecoder decoder(data, c.Width, c.Scheme, c.TwoD);
  std::vector<std::uint8_t> row(std::size_t((c.Width + 7) / 8));
  for (std::size_t i = 0; i < c.Runs.size(); ++i) {
    ASSERT_TRUE(decoder.DecodeRow(row.data())) << "row " << i;
    EXPECT_EQ(row, RowFromRuns(c.Runs[i])) << "row " << i;
  }
}

TEST_P(CcittEncodedRows, EncodeToTheHandWrittenCode) {
  const CodedRows& c = GetParam();
  TCcittEncoder encoder(c.Width, c.Scheme, c.TwoD);
  for (const auto& runs : c.Runs) encoder.EncodeRow(RowFromRuns(runs).data());
  encoder.Finish();  // the closing codes follow the rows
  const std::string expected = Strip(c.Code);
  const auto& bytes = encoder.Bytes();
  ASSERT_GE(bytes.size() * 8, expected.size());
  EXPECT_EQ(BitString(bytes, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, CcittRows, ::testing::ValuesIn(kRows),
                         [](const auto& param) { return std::string(param.param.Name); });
INSTANTIATE_TEST_SUITE_P(Codes, CcittEncodedRows, ::testing::ValuesIn(RowsOurEncoderWrites()),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(Ccitt, StripEndsAsTheSchemeSays) {
  // Group 4: two end-of-line codes, then zero bits to the byte boundary.
  TCcittEncoder g4(16, TScheme::Group4, false);
  g4.EncodeRow(RowOf({16}).data());
  g4.Finish();
  EXPECT_EQ(BitString(g4.Bytes(), g4.Bytes().size() * 8), Strip("1 000000000001 000000000001 0000000"));
  // Group 3: one closing end-of-line code.
  TCcittEncoder g3(8, TScheme::Group3, true);
  g3.EncodeRow(RowOf({8}).data());
  g3.Finish();
  EXPECT_EQ(BitString(g3.Bytes(), g3.Bytes().size() * 8), Strip("000000000001 1 10011 000000000001 00"));
}

struct BadCode {
  const char* Name;
  TScheme Scheme;
  int Width;
  const char* Code;
  int GoodRows;  // rows that decode before the fault
};

const BadCode kBad[] = {
    {"invalid_white_code", TScheme::ModifiedHuffman, 16, "00000000 00000000", 0},
    {"eol_inside_a_2d_row", TScheme::Group4, 16, "0000000 00001", 0},
    {"change_going_backwards", TScheme::Group4, 16, "001 1011 010 1  1 0000010", 1},  // VL3 left of a0
    {"uncompressed_extension", TScheme::Group4, 16, "0000001 111", 0},
    {"data_ends_in_a_row", TScheme::Group4, 2000, "001 1011", 0},
    {"data_ends_before_second_row", TScheme::ModifiedHuffman, 8, "10011", 1},
};

TEST(Ccitt, BadRowsAreReportedNotGuessed) {
  for (const auto& b : kBad) {
    SCOPED_TRACE(b.Name);
    auto data = Bits(b.Code);
    TCcittDecoder decoder(data, b.Width, b.Scheme, false);
    std::vector<std::uint8_t> row(std::size_t((b.Width + 7) / 8));
    for (int i = 0; i < b.GoodRows; ++i) ASSERT_TRUE(decoder.DecodeRow(row.data())) << "row " << i;
    EXPECT_FALSE(decoder.DecodeRow(row.data()));
  }
}

TEST(Ccitt, RandomPagesSurviveEveryScheme) {
  std::mt19937 random(7);
  struct Scheme {
    TScheme S;
    bool TwoD;
  };
  const Scheme schemes[] = {{TScheme::ModifiedHuffman, false}, {TScheme::Group3, false}, {TScheme::Group3, true},
                            {TScheme::Group4, false}};
  for (int width : {1, 7, 8, 9, 63, 64, 65, 1728, 2561, 5200}) {
    // Rows of random runs, short and long, each also a small change of the row above.
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> row(std::size_t((width + 7) / 8), 0);
    for (int r = 0; r < 24; ++r) {
      int flips = int(random() % 6);
      for (int f = 0; f < flips; ++f) {
        int from = int(random() % unsigned(width));
        int to = std::min(width, from + 1 + int(random() % (r % 3 == 0 ? 3000u : 5u)));
        for (int x = from; x < to; ++x) row[std::size_t(x / 8)] ^= std::uint8_t(0x80 >> (x % 8));
      }
      if (width % 8) row.back() &= std::uint8_t(0xFF << (8 - width % 8));
      rows.push_back(row);
    }
    for (const auto& s : schemes) {
      SCOPED_TRACE("width " + std::to_string(width));
      TCcittEncoder encoder(width, s.S, s.TwoD);
      for (const auto& r : rows) encoder.EncodeRow(r.data());
      encoder.Finish();
      std::vector<std::uint8_t> data = encoder.Bytes();
      TCcittDecoder decoder(data, width, s.S, s.TwoD);
      std::vector<std::uint8_t> out(row.size());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(decoder.DecodeRow(out.data())) << "row " << i;
        ASSERT_EQ(out, rows[i]) << "row " << i;
      }
    }
  }
}

}  // namespace
}  // namespace pictaro::ccitt
