/*
 * Encodes a byte buffer as one deflate block with fixed Huffman codes, where the only matches are
 * runs that repeat the byte a fixed distance back. TTables works out, once per process through
 * Tables(), the ready-to-write bits of every literal and of every match length at each of the four
 * distances, so each symbol costs one TBitWriter::Put. FastDeflate walks the data, measures each
 * run with RepeatLength and splits it into lengths the format allows. It then ends the piece
 * either as the final block or with an empty stored block, so the next piece starts on a byte.
 */
#include "pages/FastDeflate.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

struct TCode {
  // Already bit-reversed where needed, so the writer only ORs it in at its current position; Count
  // is at most 18 (an 8-bit length code, 5 extra bits, a 5-bit distance code).
  std::uint32_t Bits = 0;  // in the order they go into the stream (first bit lowest)
  int Count = 0;
};

// Huffman codes go into the stream from their highest bit down.
std::uint32_t Reversed(std::uint32_t code, int count) {
  std::uint32_t result = 0;
  // Example: code 0b110 with count 3 becomes 0b011.
  for (int i = 0; i < count; ++i) result |= ((code >> i) & 1u) << (count - 1 - i);
  return result;
}

// The fixed literal/length code of symbol 0..287.
TCode FixedCode(int symbol) {
  // The format's fixed code ranges: 0..143 take 8 bits from 0x30, 144..255 take 9 bits, 256..279
  // take 7 bits and 280..287 take 8 bits from 0xC0; symbol 65, for instance, is 0x71 reversed in 8
  // bits.
  if (symbol < 144) return {Reversed(0x30u + std::uint32_t(symbol), 8), 8};
  if (symbol < 256) return {Reversed(0x190u + std::uint32_t(symbol - 144), 9), 9};
  if (symbol < 280) return {Reversed(std::uint32_t(symbol - 256), 7), 7};
  return {Reversed(0xC0u + std::uint32_t(symbol - 280), 8), 8};
}

constexpr int kMinMatch = 3, kMaxMatch = 258;

struct TTables {
  std::array<TCode, 256> Literals;
  // Length code with its extra bits and the distance code, for match lengths 0..258 and
  // distances 1..4.
  std::array<std::array<TCode, kMaxMatch + 1>, 4> Matches;
  TCode EndOfBlock;

  TTables() {
    for (int i = 0; i < 256; ++i) Literals[size_t(i)] = FixedCode(i);
    EndOfBlock = FixedCode(256);
    static constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int length = kMinMatch; length <= kMaxMatch; ++length) {
      // Finds the largest base not above length: for length 20, kBase[12] = 19, so symbol 269 with
      // 20 - 19 = 1 in its 2 extra bits. Entries for lengths 0..2 stay empty and are never used.
      int index = 28;
      while (kBase[index] > length) --index;
      const TCode symbol = FixedCode(257 + index);
      for (int distance = 1; distance <= 4; ++distance) {
        TCode& code = Matches[size_t(distance - 1)][size_t(length)];
        // Symbol code first, then the extra bits lowest first (not reversed), then the 5-bit fixed
        // distance code, which for distances 1..4 is 0..3 reversed with no extra bits.
        code.Bits = symbol.Bits | (std::uint32_t(length - kBase[index]) << symbol.Count) |
                    (Reversed(std::uint32_t(distance - 1), 5) << (symbol.Count + kExtra[index]));
        code.Count = symbol.Count + kExtra[index] + 5;
      }
    }
  }
};

const TTables& Tables() {
  // A function-local static is built once, and its first use is thread-safe, which matters because
  // PNG pieces call FastDeflate on several threads.
  static const TTables tables;
  return tables;
}

class TBitWriter {
public:
  explicit TBitWriter(unsigned char* out) : FOut(out) {}
  // count plus the fewer than 32 pending bits always fits the 64-bit buffer; each full 32 bits go
  // out as four bytes, lowest first.
  void Put(std::uint32_t bits, int count) {
    FBits |= std::uint64_t(bits) << FCount;
    FCount += count;
    if (FCount >= 32) {
      const auto word = static_cast<std::uint32_t>(FBits);
      for (int i = 0; i < 4; ++i) *FOut++ = static_cast<unsigned char>(word >> (8 * i));
      FBits >>= 32;
      FCount -= 32;
    }
  }
  void Put(const TCode& code) { Put(code.Bits, code.Count); }
  // Pads the last byte with zero bits.
  void AlignToByte() {
    // Any bits still pending go out byte by byte; the high bits of FBits are zero, which pads the
    // last byte.
    while (FCount > 0) {
      *FOut++ = static_cast<unsigned char>(FBits);
      FBits >>= 8;
      FCount = FCount > 8 ? FCount - 8 : 0;
    }
    FBits = 0;
  }
  void PutByte(unsigned char byte) { *FOut++ = byte; }
  unsigned char* End() const { return FOut; }

private:
  unsigned char* FOut;
  std::uint64_t FBits = 0;
  int FCount = 0;
};

std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// How many bytes from position on repeat the byte distance places back.
std::size_t RepeatLength(const unsigned char* data, std::size_t position, std::size_t size, int distance) {
  std::size_t i = position;
  while (i + 8 <= size) {
    // Compares eight bytes at a time against the bytes distance back, then finishes byte by byte;
    // overlapping is allowed, so for "AAAAA" at position 1 with distance 1 the answer is 4.
    const std::uint64_t difference = Load64(data + i) ^ Load64(data + i - std::size_t(distance));
    if (difference) return i - position + std::size_t(std::countr_zero(difference) / 8);
    i += 8;
  }
  while (i < size && data[i] == data[i - std::size_t(distance)]) ++i;
  return i - position;
}

}  // namespace

// The worst case is every byte a 9-bit literal, size + size / 8 bytes; the 16 bytes cover the
// block header, end code, stored block and padding.
std::size_t FastDeflateBound(std::size_t size) { return size + size / 8 + 16; }

std::size_t FastDeflate(const unsigned char* data, std::size_t size, int distance, bool last, unsigned char* out) {
  const TTables& tables = Tables();
  const auto& matches = tables.Matches[std::size_t(distance - 1)];
  TBitWriter writer(out);
  // The block-final bit, then block type 01.
  writer.Put(last ? 1u : 0u, 1);
  writer.Put(1u, 2);  // fixed codes
  std::size_t i = 0;
  while (i < size) {
    // Matches look back only inside this piece, so its first distance bytes are always literals
    // and the piece depends on no earlier one.
    std::size_t run = i >= std::size_t(distance) ? RepeatLength(data, i, size, distance) : 0;
    if (run < kMinMatch) {
      writer.Put(tables.Literals[data[i]]);
      ++i;
      continue;
    }
    while (run >= kMinMatch) {
      std::size_t length = std::min<std::size_t>(run, kMaxMatch);
      // Leave no tail shorter than a match behind a full-length one.
      if (run > kMaxMatch && run - kMaxMatch < kMinMatch) length = run - kMinMatch;
      writer.Put(matches[length]);
      run -= length;
      i += length;
    }
  }
  writer.Put(tables.EndOfBlock);
  // Three zero bits: not final, stored type; after the padding, LEN 0 and NLEN 0xFFFF complete it.
  if (!last) writer.Put(0u, 3);  // an empty stored block: the piece ends on a byte
  writer.AlignToByte();
  if (!last) {
    for (const unsigned char byte : {0x00, 0x00, 0xFF, 0xFF}) writer.PutByte(byte);
  }
  return std::size_t(writer.End() - out);
}
