#pragma once
// A PNG writer made for large pictures: rows are given band by band (nothing but the band in
// hand is held), and each band is filtered and compressed in pieces on every core. The pieces
// are raw deflate streams ended with a sync flush (the last one finished), so one after the
// other they form a single valid deflate stream; the zlib checksum of the whole is combined
// from the pieces' checksums. Opaque pictures are written as 24-bit RGB, others as 32-bit
// RGBA (straight alpha).

#include <QByteArray>
#include <QImage>
#include <memory>

class QIODevice;

struct TPngOptions {
  // zlib level 1 (fastest) to 9 (smallest); 0 stores the rows uncompressed. The default is
  // our own run-only encoder with the format's fixed codes (FastDeflate.h), which suits
  // drawings (long runs of one colour, or of one change from the row above) and costs about
  // as much as reading the rows.
  static constexpr int FastCompression = -1;
  int Compression = FastCompression;
  // Compressing threads; 0: one per core.
  int Threads = 0;
  // Whether rows are compressed in the background while the caller makes the next ones.
  // Small pictures written one after another are done sooner in the calling thread, without
  // starting and joining a thread for each.
  bool Background = true;
};

class TPngWriter {
public:
  // Writes the signature and the header. dotsPerMeter 0 leaves out the resolution chunk.
  TPngWriter(QIODevice& out, int width, int height, bool alpha, const TPngOptions& options = {},
             int dotsPerMeter = 0);
  ~TPngWriter();
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  // The next rows of the picture, top to bottom: an image exactly as wide as the picture, in
  // any 32-bit RGB format (premultiplied alpha is made straight). The rows are compressed in
  // the background while the caller makes the next ones; the previous band's bytes are
  // written first. Raises EWriteError when the device refuses bytes and EInvalidOperation
  // for rows beyond the picture's height.
  void AddRows(const QImage& rows);
  // Writes the last band and the end of the file; raises EInvalidOperation when rows are
  // missing.
  void Finish();

  int RowsGiven() const { return FRowsDone; }

private:
  struct TPiece;
  struct TBand;
  void WritePending();
  void WriteChunk(const char* type, const QByteArray& data);
  void Write(const char* data, qint64 size);

  QIODevice& FOut;
  int FWidth;
  int FHeight;
  bool FAlpha;
  int FLevel;
  bool FFast;
  int FThreads;
  bool FBackground;
  int FRowsDone = 0;
  bool FFinished = false;
  bool FHeaderWritten = false;
  std::unique_ptr<TBand> FPending;
  unsigned long FAdler;
  QByteArray FPreviousRow;  // the last row written, packed, for the Up filter
};

// A whole picture as PNG bytes; alpha only when the picture has a pixel that is not opaque.
QByteArray EncodePng(const QImage& image, const TPngOptions& options = {});

// Whether every pixel of the image is opaque.
bool ImageIsOpaque(const QImage& image);
