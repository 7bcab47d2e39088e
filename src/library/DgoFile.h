#pragma once
// The ".dgo" file of one library item: a resource header of the 16-bit resource format
// followed by the binary object stream of the item.
//
//   offset 0   0xFF, then the resource type 10 (2 bytes, little-endian)
//          3   "TDGRLIBRARYITEM" and a zero byte
//         19   memory flags 0x1030 (2 bytes)
//         21   byte count n of the stream (4 bytes)
//         25   n bytes: "TPF0", a TDgrLibraryItem root with an empty name, no children
//
// The reader also takes the 32-bit resource format (its 32-byte empty entry, then one
// entry of type 10). Every length in the file is checked against the bytes left.

#include <QByteArray>

class TDgrLibraryItem;

QByteArray WriteDgoFile(TDgrLibraryItem* item);

// The object stream the header announces. Raises EFilerError ("Invalid stream format") for
// an unknown header and EReadError ("Stream read error") when a length runs past the end.
QByteArray DgoStreamBytes(const QByteArray& file);

// Reads a whole file onto item (meant to be a fresh one: what was read stays when reading
// fails half way). Raises the errors above and those of the object stream; a stream whose
// root is not a library item is an invalid format.
void ReadDgoFile(const QByteArray& file, TDgrLibraryItem* item);
