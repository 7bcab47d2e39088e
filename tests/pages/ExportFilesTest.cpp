// Diagram pictures in every format: the raster files hold the rendered pixels, the vector
// files turned back into pictures by other programs look like them, and files are only
// replaced by complete pictures.
#include "PictureChecks.h"

#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "pages/ExportFiles.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QWidget>

namespace {

// An empty array on failure, which never equals the "old" content the tests expect.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The largest difference of a channel between two pictures of the same size (256 otherwise).
int LargestChannelDifference(const QImage& a, const QImage& b) {
  // 256 is above any real channel difference of at most 255, so a size mismatch fails every
  // threshold.
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // Alpha is compared as well, so a band with a different transparency counts as a difference.
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return largest;
}

// The generator's fixed seed makes the same six blocks and five lines on every run. The yellow
// ellipse's "Hello" text and fill are what the vector tests look for.
struct ExportFiles : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = nullptr;
  QTemporaryDir dir;

  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
    diagram->resize(500, 400);
    TGenerateOptions options;
    options.Blocks = 6;
    options.Lines = 5;
    options.Seed = 3;
    GenerateDiagram(diagram, &form, options);
    auto* ellipse = Create<TDiagramBlock>(&form);
    ellipse->SetBoundsRect({40, 300, 200, 380});
    ellipse->SetShape(ElementEnums::bsEllipse);
    ellipse->SetColor(clYellow);
    ellipse->Strings()->SetText(QStringLiteral("Hello"));
    ellipse->SetDiagram(diagram);
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QImage Rendered(TExportSize size, double scale = 1) {
    // Converted to RGB32 so it compares equal with decoded files whose pixel format differs.
    return diagram->RenderExportImage(diagram->ExportFrame(size, scale)).convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(ExportFiles, PngHoldsTheRenderedPixelsAtEveryScale) {
  TExportOptions options;
  options.Size = esNetto;
  ExportPicture(*diagram, Path("plain.png"), TPictureFormat::Png, options);
  EXPECT_EQ(QImage(Path("plain.png")).convertToFormat(QImage::Format_RGB32), Rendered(esNetto));
  options.Scale = 2;
  ExportPicture(*diagram, Path("double.png"), TPictureFormat::Png, options);
  const QImage doubled(Path("double.png"));
  // The scale-2 file must equal a scale-1 render at zoom 200, and rendering for export leaves the
  // zoom as set.
  diagram->SetZoom(200);
  EXPECT_EQ(doubled.convertToFormat(QImage::Format_RGB32), Rendered(esNetto)) << "scale 2 draws as zoom 200";
  EXPECT_EQ(diagram->Zoom(), 200);
}

// Bands that cut through blocks, lines and text, each drawn on its own, against the whole
// picture drawn at once.
void ExpectBandsMakeTheWholePicture(TvxDiagram& diagram, int zoom) {
  // The zoom is set before the frame is taken, so the frame's size follows it.
  diagram.SetZoom(zoom);
  const TExportFrame frame = diagram.ExportFrame(esNetto);
  for (const bool transparent : {false, true}) {
    const QImage whole = diagram.RenderExportImage(frame, transparent);
    // Band heights of 1, 37 and 130 rows. The last band of each pass is cut short by the min; with
    // a height of 300 and 130 rows, for example, the bands are 0+130, 130+130 and 260+40.
    for (const int rows : {1, 37, 130}) {
      for (int top = 0; top < frame.Height; top += rows) {
        const int count = std::min(rows, frame.Height - top);
        const QImage band = diagram.RenderExportBand(frame, top, count, transparent);
        // Gradients and anti-aliased edges cut at another place on the device may round a
        // few steps differently (up to 5 at zoom 40); a missing piece differs by far more.
        EXPECT_LE(LargestChannelDifference(band, whole.copy(0, top, frame.Width, count)), 8)
            << "zoom " << zoom << ", rows " << top << " + " << count;
      }
    }
  }
}

TEST_F(ExportFiles, BandsDrawnOnTheirOwnMakeTheWholePicture) {
  // Above 100 % and below it, where the margin kept around a band shrinks with the zoom.
  for (const int zoom : {150, 40}) ExpectBandsMakeTheWholePicture(*diagram, zoom);
  const TExportFrame frame = diagram->ExportFrame(esNetto);
  // A band starting at the last row with two rows would end one row past the frame, which is
  // rejected.
  EXPECT_THROW(diagram->RenderExportBand(frame, frame.Height - 1, 2), EInvalidOperation);
}

TEST_F(ExportFiles, RasterFramesFitTheSizeAskedAndTheLargestSide) {
  TExportOptions options;
  options.Size = esNetto;
  const TExportFrame natural = diagram->ExportFrame(esNetto);
  QString note;
  options.Width = natural.Width / 2;
  TExportFrame frame = RasterExportFrame(*diagram, options, &note);
  EXPECT_EQ(frame.Width, natural.Width / 2);
  // The height follows the width's ratio, within one pixel of rounding.
  EXPECT_NEAR(frame.Height, natural.Height / 2.0, 1.0);
  EXPECT_TRUE(note.isEmpty()) << "asked for, so nothing to say";
  options.Height = natural.Height / 4;
  frame = RasterExportFrame(*diagram, options, &note);
  // With both sides asked for, the smaller of the two fits decides, here a quarter of the height.
  EXPECT_EQ(frame.Height, natural.Height / 4) << "the narrower fit wins";
  EXPECT_LE(frame.Width, natural.Width / 2);

  // A width and height of 0 mean no size is asked for, so only the scale counts.
  options.Width = options.Height = 0;
  options.Scale = 90;  // far beyond the largest side
  frame = RasterExportFrame(*diagram, options, &note);
  EXPECT_EQ(std::max(frame.Width, frame.Height), MaxRasterSide);
  EXPECT_LT(frame.Scale, 90);
  // The reduced scale is reported through note, which is only written when the frame differs from
  // what was asked.
  EXPECT_TRUE(note.startsWith(QStringLiteral("The picture was scaled to "))) << note.toStdString();
  // Too large for one image in memory, but a PNG is drawn band by band.
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  options.Width = 3000;
  frame = RasterExportFrame(*diagram, options, &note);
  // The frame for width 3000 goes straight to WritePngPicture, whose output is decoded from memory
  // to check its width.
  WritePngPicture(*diagram, frame, sink, false);
  const QImage decoded = QImage::fromData(sink.data(), "PNG");
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.width(), 3000);
}

TEST_F(ExportFiles, TransparentPngLeavesTheBackgroundOut) {
  TExportOptions options;
  options.Size = esNetto;
  options.Transparent = true;
  const QImage image = QImage::fromData(ExportPictureBytes(*diagram, TPictureFormat::Png, options));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.hasAlphaChannel());
  // The corner pixel (0, 0) is background, fully transparent here and opaque without the option.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  options.Transparent = false;
  EXPECT_EQ(qAlpha(QImage::fromData(ExportPictureBytes(*diagram, TPictureFormat::Png, options)).pixel(0, 0)), 255);
}

TEST_F(ExportFiles, JpegAndOtherRasterFormatsDecode) {
  TExportOptions options;
  options.Size = esNetto;
  const QImage expected = Rendered(esNetto);
  for (const TPictureFormatInfo& info : PictureFormats()) {
    // Each remaining raster format is compared with LookAlike rather than for equality, since JPEG
    // is lossy.
    if (info.Vector || info.Format == TPictureFormat::Bmp) continue;
    const QImage decoded = QImage::fromData(ExportPictureBytes(*diagram, info.Format, options));
    EXPECT_TRUE(LookAlike(expected, decoded, 2.0)) << info.Caption.toStdString();
  }
}

TEST_F(ExportFiles, SvgKeepsTextAsTextAndLooksLikeThePng) {
  TExportOptions options;
  options.Size = esNetto;
  const QByteArray svg = ExportPictureBytes(*diagram, TPictureFormat::Svg, options);
  EXPECT_TRUE(svg.contains("<text")) << "text stays text";
  EXPECT_TRUE(svg.contains("Hello"));
  const QImage back = SvgToImage(svg, dir);
  if (back.isNull()) GTEST_SKIP() << "rsvg-convert is not installed";
  EXPECT_TRUE(LookAlike(Rendered(esNetto), back.convertToFormat(QImage::Format_RGB32), 6.0));
}

TEST_F(ExportFiles, PdfIsOnePageThatLooksLikeThePng) {
  TExportOptions options;
  options.Size = esNetto;
  const QByteArray pdf = ExportPictureBytes(*diagram, TPictureFormat::Pdf, options);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  // Matching "/Type /Page" followed by a newline or a space leaves out "/Type /Pages", so only
  // page objects are counted.
  EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1) << "one page";
  // Converted back at the screen resolution, so its pixel size matches the rendered picture.
  const QImage back = PdfToImage(pdf, ScreenPixelsPerInch(), dir);
  if (back.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
  EXPECT_TRUE(LookAlike(Rendered(esNetto), back.convertToFormat(QImage::Format_RGB32), 6.0));
}

TEST_F(ExportFiles, MetafileConvertsBackWithItsShapesAndTexts) {
  const QByteArray emf = MetafileBytes(*diagram, esNetto);
  const std::map<quint32, int> records = EmfRecordCounts(emf);
  const TExportFrame frame = diagram->ExportFrame(esNetto);
  const int dpi = ScreenPixelsPerInch();
  // 2540 hundredths of a millimetre make an inch; for example, 500 pixels at 96 dpi give 500 ×
  // 2540 / 96 ≈ 13229.
  EXPECT_EQ(EmfFrame(emf), QSize(qRound(frame.Width * 2540.0 / dpi), qRound(frame.Height * 2540.0 / dpi)))
      << "frame from the logical resolution";
  EXPECT_GT(records.count(84), 0u) << "text as text (EXTTEXTOUTW)";
  const QString svg = EmfToSvg(emf);
  EXPECT_TRUE(svg.contains(QStringLiteral("Hello")));
  // The converter may write a namespaced text element such as "svg:text", so both spellings are
  // accepted.
  EXPECT_TRUE(svg.contains(QStringLiteral("<text"), Qt::CaseInsensitive) || svg.contains(QStringLiteral(":text")));
  EXPECT_TRUE(svg.contains(QStringLiteral("#FFFF00"), Qt::CaseInsensitive)) << "the yellow ellipse's fill";
  const QImage back = SvgToImage(svg.toUtf8(), dir);
  if (back.isNull()) GTEST_SKIP() << "rsvg-convert is not installed";
  // Scaled to the frame's pixel size before the comparison, with a wider tolerance than the SVG
  // and PDF checks.
  EXPECT_TRUE(LookAlike(Rendered(esNetto), back.scaled(frame.Width, frame.Height).convertToFormat(QImage::Format_RGB32), 12.0));
}

TEST_F(ExportFiles, ExportToFileChoosesByExtension) {
  struct TCase {
    const char* Name;
    TExportFormat Format;
    const char* Magic;
  };
  // Bitmaps start with "BM"; an EMF carries " EMF" at byte 40 of its header. With efAuto only .emf
  // and .wmf names give a metafile, and even .png gives a bitmap. An explicit format overrides the
  // extension, as d.emf and e.bmp show.
  const TCase cases[] = {{"a.EMF", efAuto, " EMF"},  {"b.wmf", efAuto, " EMF"}, {"c.png", efAuto, "BM"},
                         {"noextension", efAuto, "BM"}, {"d.emf", efBMP, "BM"},  {"e.bmp", efWMF, " EMF"}};
  for (const TCase& c : cases) {
    ExportToFile(*diagram, Path(c.Name), c.Format, esNetto);
    const QByteArray bytes = ReadFile(Path(c.Name));
    const QByteArray magic(c.Magic);
    EXPECT_EQ(magic == "BM" ? bytes.left(2) : bytes.mid(40, 4), magic) << c.Name;
  }
}

TEST_F(ExportFiles, MetafileStreamIsWrittenAtThePosition) {
  QByteArray bytes("head");
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  // The metafile is written from position 4, after "head", so its signature appears at 4 + 40, and
  // "head" is kept.
  buffer.seek(4);
  ExportAsWMFStream(*diagram, buffer, esStandard);
  EXPECT_EQ(bytes.mid(4 + 40, 4), QByteArray(" EMF"));
}

TEST_F(ExportFiles, AFailedExportLeavesTheFileAsItWas) {
  // A diagram with nothing on it, which every export refuses.
  TvxDiagram* empty = Create<TvxDiagram>(&form);
  for (const TPictureFormatInfo& info : PictureFormats()) {
    // Each format is written under the first of its extensions.
    const QString path = Path("kept") + QLatin1Char('.') + info.Extensions.first();
    WriteFile(path, "old");
    TExportOptions options;
    options.Size = esNetto;
    EXPECT_THROW(ExportPicture(*empty, path, info.Format, options), EInvalidOperation) << info.Caption.toStdString();
    EXPECT_EQ(ReadFile(path), QByteArray("old")) << info.Caption.toStdString();
  }
  WriteFile(Path("kept.emf"), "old");
  EXPECT_THROW(ExportToFile(*empty, Path("kept.emf"), efAuto, esCentered), EInvalidOperation);
  EXPECT_EQ(ReadFile(Path("kept.emf")), QByteArray("old"));
  // A directory that does not exist gives a filer error rather than an invalid-operation error.
  EXPECT_THROW(ExportAsWMF(*diagram, Path("missing/dir.emf"), esNetto), EFilerError);
}

TEST_F(ExportFiles, FormatListAndFileFilter) {
  const QString filter = PictureFileFilter();
  // EMF and WMF share one entry of the filter, which also says something about .wmf names.
  EXPECT_TRUE(filter.contains(QStringLiteral("(*.emf *.wmf)")));
  EXPECT_TRUE(filter.contains(QStringLiteral(".wmf names")));
  for (const char* pattern : {"(*.png)", "(*.bmp)", "(*.svg)", "(*.pdf)"}) EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
  struct TCase {
    const char* Name;
    bool Known;
    TPictureFormat Format;
  };
  const TCase cases[] = {{"x.PNG", true, TPictureFormat::Png}, {"x.wmf", true, TPictureFormat::Emf},
                         {"x.emf", true, TPictureFormat::Emf}, {"x.svg", true, TPictureFormat::Svg},
                         {"x.jpeg", true, TPictureFormat::Jpeg}, {"x.pdf", true, TPictureFormat::Pdf},
                         {"x.dgr", false, TPictureFormat::Png}, {"x", false, TPictureFormat::Png}};
  for (const TCase& c : cases) {
    // The format starts as PNG; for an unknown name only the returned false is checked.
    TPictureFormat format = TPictureFormat::Png;
    EXPECT_EQ(PictureFormatOfFileName(QString::fromLatin1(c.Name), format), c.Known) << c.Name;
    if (c.Known) {
      EXPECT_EQ(format, c.Format) << c.Name;
    }
  }
}

TEST_F(ExportFiles, ClipboardPictures) {
  CopyMetafileToClipboard(*diagram, esStandard);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data(MetafileMimeType()).mid(40, 4), QByteArray(" EMF"));
  EXPECT_FALSE(data->hasImage()) << "replaces the clipboard's content";
  // Copying an image puts a bitmap, SVG, PNG and a metafile on the clipboard together.
  CopyImageToClipboard(*diagram, esStandard);
  data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  const TExportFrame frame = diagram->ExportFrame(esStandard);
  // The clipboard image has the frame's size in pixels.
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(frame.Width, frame.Height));
  EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
  EXPECT_TRUE(data->data(QStringLiteral("image/png")).startsWith("\x89PNG"));
  EXPECT_EQ(data->data(MetafileMimeType()).mid(40, 4), QByteArray(" EMF"));
}

}  // namespace
