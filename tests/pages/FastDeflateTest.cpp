// The run-only deflate encoder: its pieces, alone or one after another, inflate with zlib to
// the bytes given, for runs of every length around the format's limits, for literals of both
// code lengths and at every match distance.
#include "pages/FastDeflate.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

using TBytes = std::vector<unsigned char>;

// Appends the piece for size bytes of data to out.
void Deflate(const unsigned char* data, size_t size, int distance, bool last, TBytes& out) {
  const size_t start = out.size();
  out.resize(start + FastDeflateBound(size));
  out.resize(start + FastDeflate(data, size, distance, last, out.data() + start));
}

// Inflates a raw deflate stream; false unless it ends exactly with a final block.
bool Inflate(const TBytes& stream, size_t expectedSize, TBytes& result) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  result.assign(expectedSize + 16, 0);
  z.next_in = const_cast<unsigned char*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = result.data();
  z.avail_out = static_cast<uInt>(result.size());
  const int status = inflate(&z, Z_FINISH);
  result.resize(z.total_out);
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

TBytes Runs(std::initializer_list<std::pair<int, unsigned char>> runs) {
  TBytes bytes;
  for (const auto& [count, value] : runs) bytes.insert(bytes.end(), size_t(count), value);
  return bytes;
}

TBytes Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  TBytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// Pixels of three or four bytes: rows of one colour, a few changes, repeated.
TBytes Pixels(int bytesPerPixel, int count) {
  TBytes bytes;
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < bytesPerPixel; ++c) bytes.push_back(static_cast<unsigned char>((i / 50) * 37 + c * 91));
  return bytes;
}

struct TDeflateCase {
  const char* Name;
  TBytes Data;
};

class FastDeflateCases : public ::testing::TestWithParam<TDeflateCase> {};

TEST_P(FastDeflateCases, InflatesToTheBytesGivenAtEveryDistanceAndInPieces) {
  const TBytes& data = GetParam().Data;
  for (int distance = 1; distance <= 4; ++distance) {
    SCOPED_TRACE(distance);
    TBytes whole;
    Deflate(data.data(), data.size(), distance, true, whole);
    TBytes inflated;
    ASSERT_TRUE(Inflate(whole, data.size(), inflated));
    EXPECT_EQ(inflated, data);

    // Three pieces (the first may be empty) one after another make one stream.
    const size_t cut1 = data.size() / 3, cut2 = data.size() * 2 / 3;
    TBytes joined;
    Deflate(data.data(), cut1, distance, false, joined);
    Deflate(data.data() + cut1, cut2 - cut1, distance, false, joined);
    Deflate(data.data() + cut2, data.size() - cut2, distance, true, joined);
    ASSERT_TRUE(Inflate(joined, data.size(), inflated));
    EXPECT_EQ(inflated, data);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FastDeflateCases,
    ::testing::Values(TDeflateCase{"Empty", {}}, TDeflateCase{"OneByte", {200}},
                      TDeflateCase{"ShortRuns", Runs({{1, 0}, {2, 5}, {3, 7}, {4, 7}, {5, 143}, {6, 144}, {2, 255}})},
                      // A full-length match leaves tails of 0, 1, 2 and 3 bytes behind.
                      TDeflateCase{"RunsAroundTheLongestMatch",
                                   Runs({{258 + 4, 0}, {1, 1}, {259 + 4, 0}, {1, 1}, {260 + 4, 0}, {1, 1}, {261 + 4, 9}})},
                      TDeflateCase{"LongRun", Runs({{1000003, 0}})},
                      TDeflateCase{"Noise", Noise(70001, 3)}, TDeflateCase{"RgbPixels", Pixels(3, 20000)},
                      TDeflateCase{"RgbaPixels", Pixels(4, 20000)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FastDeflate, RunsCostFarLessThanTheirBytes) {
  const TBytes blank(1 << 20, 0);
  TBytes compressed;
  Deflate(blank.data(), blank.size(), 3, true, compressed);
  // 13 bits for every 258 bytes.
  EXPECT_LT(compressed.size(), blank.size() / 150);
}

}  // namespace
