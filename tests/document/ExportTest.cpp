// Pictures of the diagram: the frame of each size mode at several zooms, where the content
// lands in the picture, BMP files and streams, and the failures that must leave files alone.
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "platform/BmpCodec.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a new form holding a 400 x 300 diagram drawn with dglGDI. AddBlock puts a filled
// block with the given bounds into that diagram, red by default so the pixel checks can look for
// red.
struct Export : ::testing::Test {
  QWidget form;
  // Members are built in declaration order, so form already exists when this initializer passes
  // its address.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);

  void SetUp() override {
    diagram->resize(400, 300);
    diagram->SetGraphicLib(dglGDI);
  }
  TDiagramBlock* AddBlock(const TSquare& rect, TColor color = clRed) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect(rect);
    block->SetColor(color);
    block->SetDiagram(diagram);
    return block;
  }
};

// One expected frame: the picture's size in output pixels for a size mode at a zoom, and the
// Offset applied to the content. The cases show that the Offset stays in unzoomed units.
struct TFrameCase {
  TExportSize Size;
  int Zoom;
  int Width;
  int Height;
  TPoint Offset;
};

class ExportFrames : public Export, public ::testing::WithParamInterface<TFrameCase> {};

// The block spans 100..300 x 50..150; the netto margin is 3.
TEST_P(ExportFrames, SizeAndOffsetFollowTheModeAndTheZoom) {
  const TFrameCase c = GetParam();
  AddBlock({100, 50, 300, 150});
  diagram->SetZoom(c.Zoom);
  const TExportFrame frame = diagram->ExportFrame(c.Size);
  EXPECT_EQ(frame.Width, c.Width);
  EXPECT_EQ(frame.Height, c.Height);
  EXPECT_EQ(frame.Offset, c.Offset);
}

// Netto is the content plus a margin of 3, scaled by the zoom, on each side. At 100 that is 200 +
// 2*3 = 206 by 100 + 6 = 106, at 200 it is 400 + 2*6 = 412, and at 50 it is 100 + 2*1.5 = 103. Its
// Offset of -(100 - 3), -(50 - 3) moves the content's corner onto the margin and does not change
// with zoom. Centered repeats the gap from the origin on the far side: 100 + 200 + 100 = 400 by 50
// + 100 + 50 = 200, doubled or halved with the zoom.
INSTANTIATE_TEST_SUITE_P(Modes, ExportFrames,
                         ::testing::Values(TFrameCase{esNetto, 100, 206, 106, {-97, -47}},
                                           TFrameCase{esNetto, 200, 412, 212, {-97, -47}},
                                           TFrameCase{esNetto, 50, 103, 53, {-97, -47}},
                                           TFrameCase{esCentered, 100, 400, 200, {0, 0}},
                                           TFrameCase{esCentered, 200, 800, 400, {0, 0}},
                                           TFrameCase{esCentered, 50, 200, 100, {0, 0}}));

TEST_F(Export, StandardCoversTheScrollableAreaWithoutZoomingItTwice) {
  // The block reaches 900 x 700, so the scroll ranges can outgrow the client area. The expected
  // frame takes whichever is larger on each axis.
  AddBlock({100, 50, 900, 700});
  for (int zoom : {50, 100, 200}) {
    diagram->SetZoom(zoom);
    const TExportFrame frame = diagram->ExportFrame(esStandard);
    EXPECT_EQ(frame.Width, std::max(diagram->ClientWidth(), diagram->HorzScrollBar()->Range())) << zoom;
    EXPECT_EQ(frame.Height, std::max(diagram->ClientHeight(), diagram->VertScrollBar()->Range())) << zoom;
    EXPECT_EQ(frame.Offset, (TPoint{0, 0}));
  }
  // At zoom 200 the block ends at 900 * 2 = 1800 output pixels. A width of 3600 or more would mean
  // the already zoomed scroll range had been multiplied by the zoom a second time.
  diagram->SetZoom(200);
  EXPECT_GE(diagram->ExportFrame(esStandard).Width, 1800) << "the zoomed content fits";
  EXPECT_LT(diagram->ExportFrame(esStandard).Width, 3600) << "but is not zoomed again";
}

// Where the block's fill lands: its corner is `margin` output pixels from the picture's
// corner at every zoom.
TEST_F(Export, NettoContentStartsAtTheMarginAtEveryZoom) {
  AddBlock({100, 50, 300, 150});
  for (int zoom : {50, 100, 200}) {
    diagram->SetZoom(zoom);
    const double ratio = zoom / 100.0;
    const QImage image = diagram->RenderExportImage(diagram->ExportFrame(esNetto));
    // This is the margin in output pixels, truncated, plus 3 pixels into the fill: zoom 50 gives 1
    // + 3 = 4, zoom 100 gives 6, and zoom 200 gives 9.
    const int inside = static_cast<int>(3 * ratio) + 3;
    EXPECT_EQ(image.pixelColor(inside, inside), QColor(Qt::red)) << zoom;
    EXPECT_EQ(image.pixelColor(image.width() - inside, image.height() - inside), QColor(Qt::red)) << zoom;
    // The outer corners lie in the margin, which comes out white when no export background colour
    // is set.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << zoom;
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white)) << zoom;
  }
}

TEST_F(Export, CenteredHasEqualMarginsOnBothSides) {
  AddBlock({100, 50, 300, 150});
  // At zoom 100 the centered picture is 400 x 200, with the block's fill at 100..300 x 50..150.
  // Each probe sits 5 or 10 pixels to either side of an edge, along the middle row and the middle
  // column.
  const QImage image = diagram->RenderExportImage(diagram->ExportFrame(esCentered));
  ASSERT_EQ(image.size(), QSize(400, 200));
  EXPECT_EQ(image.pixelColor(95, 100), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(110, 100), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(290, 100), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(305, 100), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(200, 45), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(200, 155), QColor(Qt::white));
}

TEST_F(Export, BackgroundColourOrTransparency) {
  AddBlock({100, 50, 300, 150});
  // The export background fills the margin around the content.
  diagram->SetExportBackgroundColor(clBlue);
  const TExportFrame frame = diagram->ExportFrame(esNetto);
  EXPECT_EQ(diagram->RenderExportImage(frame).pixelColor(0, 0), QColor(Qt::blue));
  // With transparency the margin gets alpha 0 while the block stays opaque red.
  const QImage transparent = diagram->RenderExportImage(frame, true);
  EXPECT_EQ(qAlpha(transparent.pixel(0, 0)), 0);
  EXPECT_EQ(transparent.pixelColor(20, 20), QColor(Qt::red));
  // A later render without the flag shows the setting applies only to the call that passed it.
  EXPECT_EQ(diagram->RenderExportImage(frame).pixelColor(0, 0), QColor(Qt::blue)) << "transparency is not kept";
}

TEST_F(Export, LeavesPaintStyleZoomAndScrollPositionAsTheyWere) {
  // A block far larger than the client area gives the horizontal scroll bar room to move. The
  // position is read back after setting so the comparison uses the value the bar actually holds.
  AddBlock({100, 50, 1300, 950});
  diagram->SetZoom(150);
  diagram->HorzScrollBar()->SetPosition(40);
  const int position = diagram->HorzScrollBar()->Position();
  diagram->RenderExportImage(diagram->ExportFrame(esNetto));
  EXPECT_EQ(diagram->PaintStyle(), psScreen);
  EXPECT_EQ(diagram->Zoom(), 150);
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), position);
}

TEST_F(Export, EmptyOrHugeFramesFailBeforeAnythingIsAllocated) {
  // With no elements there is no content to frame, so netto and centered refuse, while standard
  // uses the client area.
  EXPECT_THROW(diagram->ExportFrame(esNetto), EInvalidOperation);
  EXPECT_THROW(diagram->ExportFrame(esCentered), EInvalidOperation);
  EXPECT_NO_THROW(diagram->ExportFrame(esStandard)) << "the client area is never empty";
  // At zoom 100 a 60000 x 60000 block asks for a picture that is refused with EInvalidGraphic. At
  // zoom 10 the same block needs about 6000 pixels a side and is accepted.
  AddBlock({0, 0, 60000, 60000});
  EXPECT_THROW(diagram->ExportFrame(esNetto), EInvalidGraphic);
  diagram->SetZoom(10);
  EXPECT_NO_THROW(diagram->ExportFrame(esNetto)) << "small enough at a small zoom";
  // The size check must hold for a product far beyond the int range and must not wrap around.
  EXPECT_THROW(diagram->ExportFrame(esNetto, 1e300), EInvalidGraphic) << "no overflow on the way";
  // A scale that is zero, negative or NaN is an invalid call, even in standard mode.
  for (double scale : {0.0, -1.0, std::nan("")}) EXPECT_THROW(diagram->ExportFrame(esStandard, scale), EInvalidOperation);
}

TEST_F(Export, ScaleEnlargesThePictureAsALargerZoomWould) {
  AddBlock({100, 50, 300, 150});
  // Scale 2 at zoom 100 must give the same 412 x 212 frame as netto at zoom 200, and the same
  // pixels, while the diagram's own zoom stays 100.
  const TExportFrame scaled = diagram->ExportFrame(esNetto, 2);
  EXPECT_EQ(QSize(scaled.Width, scaled.Height), QSize(412, 212));
  const QImage image = diagram->RenderExportImage(scaled);
  EXPECT_EQ(diagram->Zoom(), 100);
  diagram->SetZoom(200);
  EXPECT_EQ(image, diagram->RenderExportImage(diagram->ExportFrame(esNetto)));
}

TEST_F(Export, ElementsThatAreNotPaintedDoNotWidenTheFrame) {
  AddBlock({100, 50, 300, 150});
  // The hidden block would stretch the netto frame to about 1006 wide, so the width of 206 must
  // come from the visible block alone.
  AddBlock({1000, 1000, 1100, 1100})->SetVisible(false);
  EXPECT_EQ(diagram->ExportFrame(esNetto).Width, 206);
}

TEST_F(Export, BmpFileHoldsTheRenderedPixels) {
  AddBlock({100, 50, 300, 150});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picture.bmp"));
  diagram->ExportAsBMP(path, esNetto);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const TBmpData bmp = ReadBmp(file.readAll());
  // A 32-bit file must come with pf32bit as the screen format, and any other depth with pf24bit.
  EXPECT_EQ(bmp.BitsPerPixel == 32 ? pf32bit : pf24bit, TvxDiagram::GetPixelFormat());
  // Both sides are converted to RGB32, so only colours are compared, not the stored format or
  // alpha.
  const QImage rendered = diagram->RenderExportImage(diagram->ExportFrame(esNetto)).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(bmp.Image.convertToFormat(QImage::Format_RGB32), rendered);
}

TEST_F(Export, BmpStreamIsWrittenAtTheCurrentPosition) {
  AddBlock({100, 50, 300, 150});
  // The buffer already holds six bytes and is positioned at their end, so the BMP must follow them
  // rather than overwrite them. BM is the BMP file signature.
  QByteArray bytes("prefix");
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  buffer.seek(bytes.size());
  diagram->ExportAsBMPStream(buffer, esNetto);
  ASSERT_TRUE(bytes.startsWith("prefixBM"));
  // Skipping the six-byte prefix leaves a complete BMP of the netto size.
  EXPECT_EQ(ReadBmp(bytes.mid(6)).Image.size(), QSize(206, 106));
}

TEST_F(Export, AFailedExportLeavesTheExistingFileUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kept.bmp"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
  }
  // With no elements there is no frame, so the export throws and the existing file keeps its
  // bytes.
  EXPECT_THROW(diagram->ExportAsBMP(path, esNetto), EInvalidOperation);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old content"));
  AddBlock({100, 50, 300, 150});
  // With content present, a path inside a directory that does not exist fails as a file error.
  EXPECT_THROW(diagram->ExportAsBMP(dir.filePath(QStringLiteral("no/such/dir.bmp")), esNetto), EFilerError);
}

TEST_F(Export, PaintToBitmapGivesTheScreenPixelFormat) {
  AddBlock({100, 50, 300, 150});
  // The bitmap starts at 5 x 5 in pf8bit. Painting must resize it to the 206 x 106 netto frame and
  // switch it to the screen's format.
  TBitmap bitmap(5, 5, pf8bit);
  diagram->PaintToBitmap(&bitmap, esNetto);
  EXPECT_EQ(bitmap.PixelFormat(), TvxDiagram::GetPixelFormat());
  EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(206, 106));
  EXPECT_EQ(bitmap.Image().pixelColor(20, 20), QColor(Qt::red));
}

TEST_F(Export, PixelFormatOfEachScreenDepth) {
  // Depths without a format of their own, 30 and 0 here, map to pf24bit.
  const std::pair<int, TPixelFormat> cases[] = {{1, pf1bit},   {4, pf4bit},   {8, pf8bit},  {15, pf15bit},
                                                {16, pf16bit}, {24, pf24bit}, {32, pf32bit}, {30, pf24bit}, {0, pf24bit}};
  for (const auto& [depth, format] : cases) EXPECT_EQ(TvxDiagram::PixelFormatOfDepth(depth), format) << depth;
}

TEST_F(Export, BitmapOnTheClipboard) {
  AddBlock({100, 50, 300, 150});
  // The clipboard receives the netto picture: 206 x 106, with red fill just inside the margin.
  diagram->CopyBitmapToClipboard(esNetto);
  const QImage image = QApplication::clipboard()->image();
  EXPECT_EQ(image.size(), QSize(206, 106));
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
}

}  // namespace
