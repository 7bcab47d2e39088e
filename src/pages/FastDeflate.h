#pragma once
// A deflate encoder made for filtered picture rows, which are mostly runs: one block with the
// format's fixed codes, where every byte that repeats the byte `distance` places back (a pixel
// of the same colour, or of the same change from the row above) is part of a match at that
// distance, and any other byte a literal. No hashing, no window search: it costs about as much
// as reading the bytes. Runs of many thousand bytes cost 13 bits for each 258.
//
// The output is a raw deflate piece (no zlib header or checksum): with last false it ends with
// an empty stored block (a sync flush), so pieces written one after another, the last with
// last true, form one valid deflate stream.

#include <cstddef>

// At most this many bytes for a piece of size bytes.
std::size_t FastDeflateBound(std::size_t size);

// Writes the deflate piece for data to out, which has room for FastDeflateBound(size) bytes,
// and returns its length. distance is 1 to 4 (bytes per pixel).
std::size_t FastDeflate(const unsigned char* data, std::size_t size, int distance, bool last, unsigned char* out);
