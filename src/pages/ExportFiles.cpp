// Writing diagram pictures: raster formats through Qt's image writers, SVG through our SVG
// paint device (text stays text), PDF through QPdfWriter, enhanced metafiles through the
// metafile paint device. Every format draws the same bitmap-style pass.
#include "pages/ExportFiles.h"

#include "document/DiagramPrinter.h"
#include "document/PageLayout.h"
#include "document/vxDiagram.h"
#include "pages/EmfPaintDevice.h"
#include "pages/PrintJob.h"
#include "pages/SvgPaintDevice.h"
#include "pages/PrintPass.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Pictures.h"
#include "platform/SaveFile.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <memory>

namespace {

// Maps raster formats to Qt image writer names; BMP, EMF, SVG and PDF get an empty name because
// their own code writes them.
QByteArray WriterFormat(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Png: return "png";
    case TPictureFormat::Jpeg: return "jpeg";
    case TPictureFormat::Tiff: return "tiff";
    case TPictureFormat::Webp: return "webp";
    default: return {};
  }
}

bool CanWrite(const QByteArray& writerFormat) {
  // The list depends on the image plugins present at run time, so TIFF or WebP may be missing.
  return QImageWriter::supportedImageFormats().contains(writerFormat);
}

std::vector<TPictureFormatInfo> AvailableFormats() {
  // The order here is the order of the dialog's format box and file filter, with PNG first.
  const std::vector<TPictureFormatInfo> all = {
      {TPictureFormat::Png, QStringLiteral("PNG image"), {QStringLiteral("png")}, false, true},
      {TPictureFormat::Bmp, QStringLiteral("Bitmap"), {QStringLiteral("bmp")}, false, false},
      {TPictureFormat::Emf, QStringLiteral("Enhanced metafile, also for .wmf names"),
       {QStringLiteral("emf"), QStringLiteral("wmf")}, true, false},
      {TPictureFormat::Svg, QStringLiteral("SVG drawing"), {QStringLiteral("svg")}, true, true},
      {TPictureFormat::Pdf, QStringLiteral("PDF document"), {QStringLiteral("pdf")}, true, false},
      {TPictureFormat::Jpeg, QStringLiteral("JPEG image"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, false, false},
      {TPictureFormat::Tiff, QStringLiteral("TIFF image"), {QStringLiteral("tif"), QStringLiteral("tiff")}, false, true},
      {TPictureFormat::Webp, QStringLiteral("WebP image"), {QStringLiteral("webp")}, false, true},
  };
  std::vector<TPictureFormatInfo> available;
  for (const TPictureFormatInfo& info : all) {
    const QByteArray writer = WriterFormat(info.Format);
    // Formats with their own writers are always kept; image-writer formats are kept only when Qt
    // can encode them.
    if (writer.isEmpty() || CanWrite(writer)) available.push_back(info);
  }
  return available;
}

const TPictureFormatInfo& InfoOf(TPictureFormat format) {
  for (const TPictureFormatInfo& info : PictureFormats())
    if (info.Format == format) return info;
  // Reached for a format dropped by AvailableFormats, such as WebP without its plugin.
  throw EInvalidOperation(QStringLiteral("This picture format cannot be written here"));
}

QImage RasterPicture(TvxDiagram& diagram, TPictureFormat format, const TExportOptions& options) {
  const bool transparent = options.Transparent && InfoOf(format).Alpha;
  QImage image = diagram.RenderExportImage(RasterExportFrame(diagram, options), transparent);
  // Conversion gives the encoder a fixed pixel layout; RGB32 drops alpha for formats such as JPEG.
  return transparent ? image.convertToFormat(QImage::Format_ARGB32) : image.convertToFormat(QImage::Format_RGB32);
}

TPngOptions PngOptionsOf(const TExportOptions& options) {
  TPngOptions png;
  // Compression is the only option that the PNG writer takes from the export options.
  png.Compression = options.Compression;
  return png;
}

// Bands of about this many bytes of pixels: few enough bands that an element is seldom drawn
// in more than one, small enough to keep the memory of a wide picture low. Every band draws
// the elements near it too, so a band is never lower than kMinBandRows: at the widest
// pictures (32767 pixels) bands of 128 rows drew each element more than twice.
constexpr qint64 kBandBytes = 16 * 1024 * 1024;
constexpr qint64 kMinBandRows = 256;

int BandRows(int width) {
  // At 4 bytes a pixel a 4000-pixel width gives 16777216 / 16000 = 1048 rows; 32767 pixels gives
  // 128, raised to 256; 1000 pixels gives 4194, lowered to 4096.
  return int(std::clamp<qint64>(kBandBytes / (qint64(width) * 4), kMinBandRows, 4096));
}

QByteArray EncodeImage(const QImage& image, const QByteArray& format) {
  // PNG goes through EncodePng; other formats go through QImageWriter into memory, and a failed
  // write raises EWriteError.
  if (format == "png") return EncodePng(image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) throw EWriteError(QStringLiteral("Stream write error"));
  return bytes;
}

QByteArray BmpPicture(TvxDiagram& diagram, TExportSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The diagram writes the bitmap itself from the size mode, so BMP takes no scale and no
  // transparency.
  diagram.ExportAsBMPStream(buffer, size);
  return bytes;
}

QByteArray SvgPicture(TvxDiagram& diagram, const TExportOptions& options) {
  // A vector picture uses the frame at the size mode only, at the screen's resolution.
  const TExportFrame frame = diagram.ExportFrame(options.Size);
  TSvgPaintDevice device(frame.Width, frame.Height, ScreenPixelsPerInch(), diagram.Name());
  {
    TCanvas canvas(&device);
    diagram.PaintExport(&canvas, frame, options.Transparent);
  }
  return device.Bytes();
}

// One page the size of the picture, drawn at the screen's resolution.
QByteArray PdfPicture(TvxDiagram& diagram, const TExportOptions& options) {
  const TExportFrame frame = diagram.ExportFrame(options.Size);
  const int dpi = ScreenPixelsPerInch();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(dpi);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels become points at 72 per inch: 960 pixels at 96 dpi is 720 points, ten inches. With
    // zero margins the frame fills the page.
    writer.setPageSize(QPageSize(QSizeF(frame.Width * 72.0 / dpi, frame.Height * 72.0 / dpi), QPageSize::Point,
                                 QString(), QPageSize::ExactMatch));
    writer.setTitle(diagram.Name());
    writer.setCreator(QStringLiteral("Diagram"));
    TCanvas canvas(&writer);
    diagram.PaintExport(&canvas, frame);
    canvas.Unbind();
  }
  return bytes;
}

// The pages of the diagram's page settings at the current printer's resolution: the same
// sheets printing makes.
QByteArray PdfPagesPicture(TvxDiagram& diagram, const TExportOptions& options) {
  // Called before the grid and the printable rectangle are read, since the pages are built from
  // them.
  diagram.UpdatePrintConv();
  const TPageGrid grid = diagram.PageGrid();
  const TPageSelection selection = ExpandPageSelection(options.Pages, grid.Count);
  // An empty selection raises an error instead of writing a PDF without pages.
  if (selection.Empty()) throw EInvalidOperation(QStringLiteral("The page selection chooses no page"));
  const TDiagramPageSettings& settings = *diagram.PageSettings();
  const QPoint dpi = EffectivePrinterDpi(diagram.DPrinter());
  const TSquare printable = diagram.PrintableRect();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TPrintPassGuard pass(diagram);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(dpi.x());
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(settings.PaperWidth(), settings.PaperHeight()), QPageSize::Millimeter,
                                 settings.PaperName(), QPageSize::ExactMatch));
    writer.setPageOrientation(settings.Orientation() == dpoLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString title = diagram.PrintSettings()->Title;
    writer.setTitle(title.isEmpty() ? diagram.Name() : title);
    writer.setCreator(QStringLiteral("Diagram"));
    QPainter painter(&writer);
    // Explicit numbers keep the order of the selection, so "3,1" writes page 3 first; a selection
    // of all pages adds 1 to Count.
    std::vector<int> pages(selection.Pages.begin(), selection.Pages.end());
    if (selection.All)
      for (int page = 1; page <= grid.Count; ++page) pages.push_back(page);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // The writer starts with one page, so a new page is added only between pages.
      if (i > 0) writer.newPage();
      PaintPrintedPage(diagram, painter, pages[i], grid, printable);
    }
  }
  return bytes;
}

}  // namespace

TExportFrame RasterExportFrame(const TvxDiagram& diagram, const TExportOptions& options, QString* note) {
  // Adapts the diagram's unchecked frame to FitRasterFrame, which first measures at the requested
  // scale and then at the fitted scale.
  return FitRasterFrame([&](double scale, int64_t& width, int64_t& height) {
    return diagram.UncheckedExportFrame(options.Size, scale, width, height);
  }, options, note);
}

TExportFrame FitRasterFrame(const TFrameAtScale& frameAt, const TExportOptions& options, QString* note) {
  if (note) note->clear();
  if (options.Width < 0 || options.Height < 0)
    throw EInvalidOperation(QStringLiteral("The picture size must not be negative"));
  int64_t width = 0, height = 0;
  frameAt(options.Scale, width, height);
  // The fit asked for, then the reduction every raster picture gets beyond the limit.
  double factor = 1;
  // A frame of 2000 x 1000 with Width 500 and Height 400 gives min(0.25, 0.4) = 0.25, so 500 x
  // 250.
  if (options.Width > 0) factor = double(options.Width) / double(width);
  if (options.Height > 0) {
    const double down = double(options.Height) / double(height);
    factor = options.Width > 0 ? std::min(factor, down) : down;
  }
  const double largest = double(std::max(width, height)) * factor;
  const bool reduced = largest > MaxRasterSide;
  // Beyond the requested fit, the larger side is cut down to MaxRasterSide, and only that cut is
  // reported in the note.
  if (reduced) factor *= MaxRasterSide / largest;
  const auto fits = [&](int64_t w, int64_t h) {
    // A zero Width or Height sets no limit on that side.
    return std::max(w, h) <= MaxRasterSide && (options.Width == 0 || w <= options.Width) &&
           (options.Height == 0 || h <= options.Height);
  };
  double scale = options.Scale * factor;
  TExportFrame frame = frameAt(scale, width, height);
  // Rounding may leave a side a pixel over.
  for (int attempt = 1; attempt <= 16 && !fits(width, height); ++attempt) {
    // Each try shrinks the scale a little more than the one before: 0.001 %, then 0.002 % more, up
    // to 16 tries.
    scale *= 1 - 1e-5 * attempt;
    frame = frameAt(scale, width, height);
  }
  // A frame still over the limits is left to CheckPictureSize.
  if (!fits(width, height)) CheckPictureSize(width, height);
  frame.Width = int(width);
  frame.Height = int(height);
  if (reduced && note)
    *note = QStringLiteral("The picture was scaled to %1 % to fit %2 pixels: %3 x %4")
                .arg(scale * 100, 0, 'g', 4)
                .arg(MaxRasterSide)
                .arg(frame.Width)
                .arg(frame.Height);
  return frame;
}

void WritePngPicture(TvxDiagram& diagram, const TExportFrame& frame, QIODevice& out, bool transparent,
                     const TPngOptions& options) {
  // The resolution is read from a 1 x 1 screen image, so the PNG gets the same dots per metre as
  // screen images.
  const int dotsPerMeter = NewScreenImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
  TPngWriter writer(out, frame.Width, frame.Height, transparent, options, dotsPerMeter);
  const int rows = BandRows(frame.Width);
  // The last band is shorter: 1000 rows in bands of 256 start at 0, 256, 512 and 768, and the last
  // band has 232 rows.
  for (int top = 0; top < frame.Height; top += rows)
    writer.AddRows(diagram.RenderExportBand(frame, top, std::min(rows, frame.Height - top), transparent));
  writer.Finish();
}

void ExportPngFile(TvxDiagram& diagram, const TExportFrame& frame, const QString& fileName, bool transparent,
                   const TPngOptions& options) {
  // QSaveFile writes to a temporary file, and commit replaces the target, so a failed export
  // leaves an existing file untouched.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFilerError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  try {
    WritePngPicture(diagram, frame, file, transparent, options);
  } catch (...) {
    // The temporary file is discarded before the error is passed on.
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) throw EWriteError(QStringLiteral("Stream write error"));
}

const std::vector<TPictureFormatInfo>& PictureFormats() {
  // Built once on first use, so the set of formats stays fixed for the life of the program.
  static const std::vector<TPictureFormatInfo> formats = AvailableFormats();
  return formats;
}

QString PictureFileFilter() {
  QStringList entries;
  for (const TPictureFormatInfo& info : PictureFormats()) {
    QStringList patterns;
    for (const QString& extension : info.Extensions) patterns << QStringLiteral("*.") + extension;
    // Gives entries such as "JPEG image (*.jpg *.jpeg)" joined by ";;", the filter syntax that
    // QFileDialog reads.
    entries << QStringLiteral("%1 (%2)").arg(info.Caption, patterns.join(QLatin1Char(' ')));
  }
  return entries.join(QStringLiteral(";;"));
}

bool PictureFormatOfFileName(const QString& fileName, TPictureFormat& format) {
  // Lower-cased, so "Pic.WMF" maps to the metafile format; on no match the format argument is left
  // unchanged.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (const TPictureFormatInfo& info : PictureFormats())
    if (info.Extensions.contains(suffix)) {
      format = info.Format;
      return true;
    }
  return false;
}

QByteArray ExportPictureBytes(TvxDiagram& diagram, TPictureFormat format, const TExportOptions& options) {
  switch (format) {
    case TPictureFormat::Bmp: return BmpPicture(diagram, options.Size);
    case TPictureFormat::Emf: return MetafileBytes(diagram, options.Size);
    case TPictureFormat::Svg: return SvgPicture(diagram, options);
    case TPictureFormat::Pdf: return options.Paged ? PdfPagesPicture(diagram, options) : PdfPicture(diagram, options);
    case TPictureFormat::Png: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // PNG is streamed band by band into memory; JPEG, TIFF and WebP are rendered whole and then
      // encoded.
      WritePngPicture(diagram, RasterExportFrame(diagram, options), buffer, options.Transparent, PngOptionsOf(options));
      return bytes;
    }
    default: return EncodeImage(RasterPicture(diagram, format, options), WriterFormat(format));
  }
}

void ExportPicture(TvxDiagram& diagram, const QString& fileName, TPictureFormat format, const TExportOptions& options) {
  if (format == TPictureFormat::Png) {
    // PNG is encoded straight into the file band by band; the other formats are built in memory
    // and then saved atomically.
    ExportPngFile(diagram, RasterExportFrame(diagram, options), fileName, options.Transparent, PngOptionsOf(options));
    return;
  }
  SaveFileAtomically(fileName, ExportPictureBytes(diagram, format, options));
}

QByteArray MetafileBytes(TvxDiagram& diagram, TExportSize size) {
  // Drawn at the size mode only, without scale or transparency.
  const TExportFrame frame = diagram.ExportFrame(size);
  TEmfPaintDevice device(frame.Width, frame.Height, ScreenPixelsPerInch());
  {
    // The recorder is closed (the canvas's painter ended) also when painting fails.
    TCanvas canvas(&device);
    diagram.PaintExport(&canvas, frame);
  }
  return device.Bytes();
}

void ExportAsWMF(TvxDiagram& diagram, const QString& fileName, TExportSize size) {
  SaveFileAtomically(fileName, MetafileBytes(diagram, size));
}

void ExportAsWMFStream(TvxDiagram& diagram, QIODevice& stream, TExportSize size) {
  const QByteArray bytes = MetafileBytes(diagram, size);
  // A short write counts as a failure.
  if (stream.write(bytes) != bytes.size()) throw EWriteError(QStringLiteral("Stream write error"));
}

void ExportToFile(TvxDiagram& diagram, const QString& fileName, TExportFormat format, TExportSize size) {
  if (format == efAuto) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Only a ".wmf" or ".emf" suffix picks the metafile; any other suffix, or none, gives a
    // bitmap.
    format = suffix == QLatin1String("wmf") || suffix == QLatin1String("emf") ? efWMF : efBMP;
  }
  if (format == efWMF) ExportAsWMF(diagram, fileName, size);
  else diagram.ExportAsBMP(fileName, size);
}

QString MetafileMimeType() { return QStringLiteral("image/x-emf"); }

void CopyMetafileToClipboard(TvxDiagram& diagram, TExportSize size) {
  auto data = std::make_unique<QMimeData>();
  data->setData(MetafileMimeType(), MetafileBytes(diagram, size));
  // The clipboard takes ownership of the mime data, so the pointer is released to it.
  QApplication::clipboard()->setMimeData(data.release());
}

void CopyImageToClipboard(TvxDiagram& diagram, TExportSize size) {
  // Apart from Size the options keep their defaults, and the same raster image serves as both the
  // image data and the PNG bytes.
  TExportOptions options;
  options.Size = size;
  auto data = std::make_unique<QMimeData>();
  const QImage image = RasterPicture(diagram, TPictureFormat::Png, options);
  data->setImageData(image);
  data->setData(QStringLiteral("image/png"), EncodeImage(image, "png"));
  data->setData(QStringLiteral("image/svg+xml"), SvgPicture(diagram, options));
  data->setData(MetafileMimeType(), MetafileBytes(diagram, size));
  // Each representation is offered so that a pasting program can choose the one it reads.
  QApplication::clipboard()->setMimeData(data.release());
}

void WriteImageFile(const QImage& image, const QString& fileName, const QByteArray& format) {
  SaveFileAtomically(fileName, EncodeImage(image, format));
}

