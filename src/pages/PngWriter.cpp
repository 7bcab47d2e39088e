/*
 * Writes PNG data from 32-bit QImage bands without holding the whole picture. The constructor
 * writes the signature, IHDR and an optional pHYs chunk. AddRows splits each band into pieces that
 * are compressed on their own, in the background when asked. WritePending writes the previous
 * band's pieces as IDAT chunks before the next band starts, so at most one band is in flight.
 * Every row uses the Up filter, and a band's first row is filtered against the packed last row of
 * the band before, kept in FPreviousRow. Pieces end on a byte boundary, so their raw deflate
 * outputs follow one zlib header, and the stream's Adler-32 is combined from each piece's
 * checksum. Finish must follow the last row.
 */
#include "pages/PngWriter.h"

#include "pages/FastDeflate.h"

#include "platform/Exceptions.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kFilterUp = 2;
// Pieces smaller than this are not worth a thread of their own.
constexpr qint64 kMinPieceBytes = 256 * 1024;
// zlib takes at most 4 GiB in one call; pieces stay far below.
constexpr qint64 kMaxPieceBytes = qint64(256) * 1024 * 1024;
// Rows are filtered and compressed about this many bytes at a time.
constexpr qint64 kChunkBytes = 512 * 1024;

void PutBigEndian(QByteArray& bytes, quint32 value) {
  bytes.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// The zlib stream header: deflate with a 32 KiB window, the level class as a hint.
QByteArray ZlibHeader(int level) {
  const unsigned char flags = level >= 0 && level <= 1 ? 0x01 : level <= 5 ? 0x5E : level == 6 ? 0x9C : 0xDA;
  return QByteArray("\x78", 1) + char(flags);
}

// One row of pixels as PNG samples (RGB or RGBA bytes).
void PackRow(const QImage& image, int y, bool alpha, unsigned char* out) {
  // Expects the 32-bit formats WriterRows yields and reads each pixel as a QRgb.
  const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  const int width = image.width();
  if (alpha) {
    for (int x = 0; x < width; ++x) {
      const QRgb p = pixels[x];
      out[0] = static_cast<unsigned char>(qRed(p));
      out[1] = static_cast<unsigned char>(qGreen(p));
      out[2] = static_cast<unsigned char>(qBlue(p));
      out[3] = static_cast<unsigned char>(qAlpha(p));
      out += 4;
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    const QRgb p = pixels[x];
    out[0] = static_cast<unsigned char>(qRed(p));
    out[1] = static_cast<unsigned char>(qGreen(p));
    out[2] = static_cast<unsigned char>(qBlue(p));
    out += 3;
  }
}

// A row filtered Up against the row above it in the same image, packed on the way.
void FilterUpFromImage(const QImage& image, int y, bool alpha, unsigned char* out) {
  const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  const auto* above = reinterpret_cast<const QRgb*>(image.constScanLine(y - 1));
  const int width = image.width();
  // Differences wrap modulo 256, as the Up filter defines them.
  const auto difference = [](int a, int b) { return static_cast<unsigned char>(a - b); };
  if (alpha) {
    for (int x = 0; x < width; ++x, out += 4) {
      const QRgb p = pixels[x], q = above[x];
      out[0] = difference(qRed(p), qRed(q));
      out[1] = difference(qGreen(p), qGreen(q));
      out[2] = difference(qBlue(p), qBlue(q));
      out[3] = difference(qAlpha(p), qAlpha(q));
    }
    return;
  }
  for (int x = 0; x < width; ++x, out += 3) {
    const QRgb p = pixels[x], q = above[x];
    // A shortcut for unchanged pixels; when only the unused top byte differs, the differences
    // below are zero anyway.
    if (p == q) {
      out[0] = out[1] = out[2] = 0;
      continue;
    }
    out[0] = difference(qRed(p), qRed(q));
    out[1] = difference(qGreen(p), qGreen(q));
    out[2] = difference(qBlue(p), qBlue(q));
  }
}

// Rows as the writer takes them: 32-bit, straight alpha when alpha is written.
QImage WriterRows(const QImage& rows, bool alpha) {
  switch (rows.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: return rows;
    // Without alpha, premultiplied rows are read as they are and only their RGB bytes are packed.
    case QImage::Format_ARGB32_Premultiplied: return alpha ? rows.convertToFormat(QImage::Format_ARGB32) : rows;
    default: return rows.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
}

}  // namespace

// Rows first..last - 1 of a band, filtered and compressed on their own. The rows are filtered
// a chunk at a time into a small buffer, so a piece holds little more than its output.
struct TPngWriter::TPiece {
  int First = 0;
  int Last = 0;
  bool Final = false;
  QByteArray Compressed;
  unsigned long Adler = 1;
  qint64 RawSize = 0;
  bool Failed = false;

  void Run(const QImage& rows, const QByteArray& rowAbove, bool alpha, int level, bool fast) {
    const qint64 rowBytes = qint64(rows.width()) * (alpha ? 4 : 3);
    // Counts the filter byte of each row too, since adler32_combine needs the exact length the
    // checksum covers.
    RawSize = (Last - First) * (rowBytes + 1);
    // Example: a 1000-pixel RGB row is 3001 bytes, so 524288 / 3001 = 174 rows per chunk, capped
    // by the piece's rows and at least 1 even for one huge row.
    const int chunkRows = int(std::clamp<qint64>(kChunkBytes / (rowBytes + 1), 1, std::max(1, Last - First)));
    // Every byte is written below: no need to clear the buffer first.
    const auto raw = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(chunkRows * (rowBytes + 1)));
    z_stream stream{};
    // Window bits -15 give raw deflate without a header or checksum, because the writer writes one
    // header and computes the Adler-32 itself; the fast path needs no zlib stream.
    if (!fast && deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      Failed = true;
      return;
    }
    // The checksum follows each row while it is still in the cache.
    unsigned long adler = 1;
    for (int first = First; first < Last && !Failed; first += chunkRows) {
      const int last = std::min(Last, first + chunkRows);
      unsigned char* out = raw.get();
      for (int y = first; y < last; ++y) {
        out[0] = kFilterUp;
        // Only the band's row 0 has its row above outside this image.
        if (y > 0) FilterUpFromImage(rows, y, alpha, out + 1);
        else FilterUpFromPacked(rows, rowAbove, alpha, out + 1);
        adler = adler32_z(adler, out, static_cast<size_t>(rowBytes + 1));
        out += rowBytes + 1;
      }
      const size_t size = static_cast<size_t>(out - raw.get());
      const bool lastChunk = last == Last;
      // Between chunks zlib gets no flush; the piece's last chunk ends with a sync flush, or
      // Z_FINISH for the picture's last piece. In fast mode each chunk is a block of its own.
      if (fast) AppendFast(raw.get(), size, alpha, Final && lastChunk);
      else Failed = !AppendDeflated(stream, raw.get(), size, !lastChunk ? Z_NO_FLUSH : Final ? Z_FINISH : Z_SYNC_FLUSH);
    }
    Adler = adler;
    // Frees the zlib state whether or not a chunk failed.
    if (!fast) deflateEnd(&stream);
  }

  // The band's first row: the row above it is the previous band's last, kept packed.
  static void FilterUpFromPacked(const QImage& rows, const QByteArray& rowAbove, bool alpha, unsigned char* out) {
    const qint64 rowBytes = qint64(rows.width()) * (alpha ? 4 : 3);
    PackRow(rows, 0, alpha, out);
    // With no band before, the row above counts as zeros, so the packed bytes are the filtered
    // bytes.
    if (rowAbove.isEmpty()) return;
    const auto* above = reinterpret_cast<const unsigned char*>(rowAbove.constData());
    for (qint64 i = 0; i < rowBytes; ++i) out[i] = static_cast<unsigned char>(out[i] - above[i]);
  }

  void AppendFast(const unsigned char* raw, size_t size, bool alpha, bool last) {
    const qsizetype before = Compressed.size();
    // Grows by the bound, then shrinks to what was written.
    Compressed.resize(before + qsizetype(FastDeflateBound(size)));
    const size_t written =
        FastDeflate(raw, size, alpha ? 4 : 3, last, reinterpret_cast<unsigned char*>(Compressed.data() + before));
    Compressed.resize(before + qsizetype(written));
  }

  // Feeds a chunk to stream; flush says whether the piece ends here (Z_SYNC_FLUSH or Z_FINISH).
  bool AppendDeflated(z_stream& stream, unsigned char* raw, size_t size, int flush) {
    stream.next_in = raw;
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
      const qsizetype before = Compressed.size();
      // Room for the remaining input plus slack for the flush marker; output space that remains
      // after deflate shows nothing is left pending.
      const uLong room = deflateBound(&stream, static_cast<uLong>(stream.avail_in)) + 64;
      Compressed.resize(before + static_cast<qsizetype>(room));
      stream.next_out = reinterpret_cast<Bytef*>(Compressed.data() + before);
      stream.avail_out = static_cast<uInt>(room);
      const int status = deflate(&stream, flush);
      Compressed.resize(before + static_cast<qsizetype>(room - stream.avail_out));
      if (status == Z_STREAM_ERROR) return false;
      // Z_FINISH is done only at stream end; other flushes are done once all input is taken and
      // the output was not filled, else the loop gives more room.
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) return true;
    }
  }
};

TPngWriter::TPngWriter(QIODevice& out, int width, int height, bool alpha, const TPngOptions& options,
                       int dotsPerMeter)
    : FOut(out), FWidth(width), FHeight(height), FAlpha(alpha), FAdler(1) {
  // Refuses empty pictures and rows above 2^30 bytes with the filter byte, for example RGBA rows
  // of about 268 million pixels.
  if (width <= 0 || height <= 0 || qint64(width) * (alpha ? 4 : 3) + 1 > (qint64(1) << 30))
    throw EInvalidOperation(QStringLiteral("A PNG picture of %1 x %2 pixels cannot be written").arg(width).arg(height));
  const bool fast = options.Compression == TPngOptions::FastCompression;
  // In fast mode the level serves only as the header's hint.
  FLevel = fast ? 1 : std::clamp(options.Compression, 0, 9);
  FFast = fast;
  // hardware_concurrency may answer 0, hence the floor of one thread.
  FThreads = options.Threads > 0 ? options.Threads : std::max(1, int(std::thread::hardware_concurrency()));
  FBackground = options.Background;
  Write(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  QByteArray header;
  PutBigEndian(header, quint32(width));
  PutBigEndian(header, quint32(height));
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then compression, filter and interlace methods
  // 0.
  header.append(char(8)).append(char(alpha ? 6 : 2)).append(char(0)).append(char(0)).append(char(0));
  WriteChunk("IHDR", header);
  if (dotsPerMeter > 0) {
    QByteArray physical;
    PutBigEndian(physical, quint32(dotsPerMeter));
    PutBigEndian(physical, quint32(dotsPerMeter));
    // Unit byte 1: the same resolution across and down, in dots per metre.
    physical.append(char(1));
    WriteChunk("pHYs", physical);
  }
}

// A band still being compressed is waited for and dropped: the file is incomplete anyway.
TPngWriter::~TPngWriter() = default;

void TPngWriter::Write(const char* data, qint64 size) {
  // A short write raises, even partway through a chunk.
  if (FOut.write(data, size) != size) throw EWriteError(QStringLiteral("Stream write error"));
}

void TPngWriter::WriteChunk(const char* type, const QByteArray& data) {
  QByteArray head;
  PutBigEndian(head, quint32(data.size()));
  head.append(type, 4);
  // The CRC covers the type and data, not the length.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), static_cast<size_t>(data.size()));
  QByteArray tail;
  PutBigEndian(tail, quint32(crc));
  Write(head.constData(), head.size());
  Write(data.constData(), data.size());
  Write(tail.constData(), tail.size());
}

// A band being compressed in the background while the caller makes the next one.
struct TPngWriter::TBand {
  QImage Rows;
  QByteArray RowAbove;
  std::vector<TPiece> Pieces;
  // Declared last, so it is destroyed first: std::jthread joins there, before Rows and Pieces go
  // away.
  std::jthread Worker;
};

void TPngWriter::AddRows(const QImage& band) {
  // An empty band changes nothing, even after Finish.
  if (band.isNull() || band.height() == 0) return;
  if (FFinished || band.width() != FWidth || qint64(FRowsDone) + band.height() > FHeight)
    throw EInvalidOperation(QStringLiteral("The rows do not fit the picture"));
  // The previous band is written first, so chunks keep row order and only one band waits at a
  // time.
  WritePending();
  auto job = std::make_unique<TBand>();
  job->Rows = WriterRows(band, FAlpha);
  job->RowAbove = FPreviousRow;
  const int height = job->Rows.height();
  const qint64 bandBytes = qint64(height) * FWidth * (FAlpha ? 4 : 3);
  // Pieces for every core, none below the size worth a thread, none beyond what zlib takes in one call.
  const qint64 wanted = std::max<qint64>(std::min<qint64>(FThreads, bandBytes / kMinPieceBytes), bandBytes / kMaxPieceBytes + 1);
  const int count = int(std::clamp<qint64>(wanted, 1, height));
  job->Pieces.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Splits rows evenly: a 10-row band in 3 pieces gives rows 0..3, 3..6 and 6..10.
    job->Pieces[size_t(i)].First = int(qint64(height) * i / count);
    job->Pieces[size_t(i)].Last = int(qint64(height) * (i + 1) / count);
  }
  // Only the last piece of the picture's last band finishes the deflate stream.
  job->Pieces.back().Final = FRowsDone + height == FHeight;
  FPreviousRow.resize(qsizetype(FWidth) * (FAlpha ? 4 : 3));
  // Packed now, while the new band's RowAbove still holds the earlier row.
  PackRow(job->Rows, height - 1, FAlpha, reinterpret_cast<unsigned char*>(FPreviousRow.data()));
  FRowsDone += height;
  TBand& pending = *job;
  const bool alpha = FAlpha;
  const int level = FLevel;
  const bool fast = FFast;
  // Without background work the pieces run here, one after another; their output still waits for
  // the next AddRows or Finish.
  if (!FBackground) {
    for (TPiece& piece : pending.Pieces) piece.Run(pending.Rows, pending.RowAbove, alpha, level, fast);
    FPending = std::move(job);
    return;
  }
  // The band is on the heap, so the captured reference stays valid after the unique_ptr moves. The
  // worker runs piece 0 itself; the helpers' jthreads join when the lambda returns, so joining
  // Worker means every piece is done.
  pending.Worker = std::jthread([&pending, alpha, level, fast] {
    std::vector<std::jthread> helpers;
    for (size_t i = 1; i < pending.Pieces.size(); ++i)
      helpers.emplace_back([&pending, i, alpha, level, fast] {
        pending.Pieces[i].Run(pending.Rows, pending.RowAbove, alpha, level, fast);
      });
    pending.Pieces[0].Run(pending.Rows, pending.RowAbove, alpha, level, fast);
  });
  FPending = std::move(job);
}

void TPngWriter::WritePending() {
  if (!FPending) return;
  const std::unique_ptr<TBand> band = std::move(FPending);
  // Not joinable when the pieces ran in the foreground.
  if (band->Worker.joinable()) band->Worker.join();
  for (TPiece& piece : band->Pieces) {
    // A failed piece raises before its bytes are written, though earlier pieces of the band may
    // already be in the output.
    if (piece.Failed) throw EWriteError(QStringLiteral("Stream write error"));
    QByteArray data;
    // The zlib header goes in front of the first piece's data only.
    if (!FHeaderWritten) {
      data = ZlibHeader(FLevel);
      FHeaderWritten = true;
    }
    data += piece.Compressed;
    // Appends this piece's checksum as covering RawSize more bytes of the stream.
    FAdler = adler32_combine(FAdler, piece.Adler, static_cast<z_off_t>(piece.RawSize));
    if (piece.Final) PutBigEndian(data, quint32(FAdler));
    if (!data.isEmpty()) WriteChunk("IDAT", data);
  }
}

void TPngWriter::Finish() {
  if (FFinished) return;
  // Calling Finish again does nothing; calling it before all rows raises.
  if (FRowsDone != FHeight) throw EInvalidOperation(QStringLiteral("The picture is missing rows"));
  WritePending();
  WriteChunk("IEND", QByteArray());
  FFinished = true;
}

bool ImageIsOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  // Other formats are converted; premultiplied pixels keep their alpha value, which is all this
  // checks.
  const QImage pixels = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

QByteArray EncodePng(const QImage& image, const TPngOptions& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Only the horizontal resolution is used, for both axes of pHYs.
  const int dotsPerMeter = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 0;
  // Alpha is written only when some pixel is not fully opaque, so opaque pictures with an alpha
  // channel get RGB.
  TPngWriter writer(buffer, image.width(), image.height(), !ImageIsOpaque(image), options, dotsPerMeter);
  // The whole image is one band; Finish writes it, waiting for background work if any.
  writer.AddRows(image);
  writer.Finish();
  return bytes;
}
