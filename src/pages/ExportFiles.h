#pragma once
// Pictures of a diagram in files, streams and on the clipboard: BMP and enhanced metafiles
// (".wmf" names get an enhanced metafile too), and PNG, JPEG, TIFF, WebP, SVG and PDF.
// Every file is written atomically: it is replaced only when the whole picture was made
// and written, so a failed export leaves an existing file as it was.

#include "document/ExportTypes.h"
#include "pages/PngWriter.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TvxDiagram;
class QIODevice;
class QMimeData;

enum class TPictureFormat { Bmp, Emf, Png, Jpeg, Tiff, Webp, Svg, Pdf };

struct TExportOptions {
  TExportSize Size = esStandard;
  // Raster formats: the picture is drawn this many times larger (on top of the zoom).
  double Scale = 1;
  // Raster formats: the picture is scaled (on top of Scale, proportions kept) to fit this
  // many pixels across and down; 0 leaves a side free. Sides beyond MaxRasterSide are
  // always reduced to fit.
  int Width = 0;
  int Height = 0;
  // PNG: zlib level 0 to 9, or the fast default (TPngOptions).
  int Compression = TPngOptions::FastCompression;
  // Formats with an alpha channel (PNG, TIFF, WebP): no background fill.
  bool Transparent = false;
  // PDF: one page for each page of the diagram's page settings, drawn as printing draws
  // them, instead of one page for the whole drawing.
  bool Paged = false;
  // With Paged: the pages to write, as the print selection text says ("1,3,5-12"); empty
  // writes every page.
  QString Pages;
};

// One entry of the export file dialog.
struct TPictureFormatInfo {
  TPictureFormat Format;
  QString Caption;         // "PNG image"
  QStringList Extensions;  // without dots, the first is the default
  bool Vector;             // scale-free drawing (metafile, SVG, PDF)
  bool Alpha;              // can leave the background transparent
};

// The formats this build can write, in the order a dialog offers them.
const std::vector<TPictureFormatInfo>& PictureFormats();
// File dialog filter text, one entry per format ("PNG image (*.png)"); the metafile entry says
// that ".wmf" names get an enhanced metafile.
QString PictureFileFilter();
// The format a file name asks for by its extension (case ignored); false when none matches.
bool PictureFormatOfFileName(const QString& fileName, TPictureFormat& format);

// The largest side of a raster picture; larger pictures are drawn smaller to fit.
inline constexpr int MaxRasterSide = 32767;

// The frame of a raster picture with the options' size, scale and fit. When the sides had to
// be reduced below what the scale and fit ask (MaxRasterSide), note says so ("The picture
// was scaled to 50 % to fit 32767 pixels: 32767 x 16384"); else it is left empty.
TExportFrame RasterExportFrame(const TvxDiagram& diagram, const TExportOptions& options, QString* note = nullptr);
// The same fit for any frame: frameAt answers the frame at a scale (offset and scale) with its
// sides in width and height, unchecked.
using TFrameAtScale = std::function<TExportFrame(double scale, int64_t& width, int64_t& height)>;
TExportFrame FitRasterFrame(const TFrameAtScale& frameAt, const TExportOptions& options, QString* note = nullptr);

// The frame's picture as PNG, drawn band by band into the writer so that only one band of
// pixels is held: memory grows with the width, not with the area.
void WritePngPicture(TvxDiagram& diagram, const TExportFrame& frame, QIODevice& out, bool transparent,
                     const TPngOptions& options = {});
// The same into a file, replaced only when the whole picture was written.
void ExportPngFile(TvxDiagram& diagram, const TExportFrame& frame, const QString& fileName, bool transparent,
                   const TPngOptions& options = {});

// The picture in the given format as bytes.
QByteArray ExportPictureBytes(TvxDiagram& diagram, TPictureFormat format, const TExportOptions& options);
void ExportPicture(TvxDiagram& diagram, const QString& fileName, TPictureFormat format, const TExportOptions& options);

// The enhanced metafile of the diagram; ExportAsWMF writes it to a file whatever the name's
// extension, ExportAsWMFStream at the stream's position.
QByteArray MetafileBytes(TvxDiagram& diagram, TExportSize size);
void ExportAsWMF(TvxDiagram& diagram, const QString& fileName, TExportSize size);
void ExportAsWMFStream(TvxDiagram& diagram, QIODevice& stream, TExportSize size);
// efBMP: a BMP file; efWMF: a metafile; efAuto: a metafile for names ending in ".wmf" or
// ".emf" (case ignored), else a BMP file under the name as given.
void ExportToFile(TvxDiagram& diagram, const QString& fileName, TExportFormat format, TExportSize size);

// Clipboard pictures. The metafile entry carries the MIME type MetafileMimeType(); "Copy as
// image" offers the bitmap, the metafile, SVG and PNG together.
QString MetafileMimeType();
void CopyMetafileToClipboard(TvxDiagram& diagram, TExportSize size);
void CopyImageToClipboard(TvxDiagram& diagram, TExportSize size);

// Writes image to fileName in the image format (QImageWriter's name, "png"), atomically.
// Raises EFilerError with the platform's file messages.
void WriteImageFile(const QImage& image, const QString& fileName, const QByteArray& format);
