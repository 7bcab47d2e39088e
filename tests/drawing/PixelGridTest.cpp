// Where both path engines put the pixels of thin outlines on raster devices: a 1-unit pen on
// whole units covers whole pixels (one row at 100 %, two at 200 %), not two grey ones.

#include "DrawingTestSupport.h"

#include "drawing/PixelGrid.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <string>

namespace {

// Pixels of a row (or column) as '#' dark, '+' grey, '.' white.
std::string Shades(const QImage& image, int from, int to, int fixed, bool row) {
  std::string shades;
  for (int i = from; i <= to; ++i) {
    const int grey = qGray(row ? image.pixel(i, fixed) : image.pixel(fixed, i));
    shades += grey < 40 ? '#' : grey > 215 ? '.' : '+';
  }
  return shades;
}

struct TEngineZoom {
  TDgrGraphicLib Lib;
  int Zoom;
  const char* Across;  // pixels 3..12 across the left edge (x = 5 units), at the zoom
};

class PixelGrid : public ::testing::TestWithParam<TEngineZoom> {};

TEST_P(PixelGrid, OneUnitOutlinesCoverWholePixels) {
  const TEngineZoom c = GetParam();
  TPathScene scene(60 * c.Zoom, 60 * c.Zoom, c.Zoom, smAntiAlias, c.Lib);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Pen()->SetColor(clBlack);
  canvas.Pen()->SetWidth(1);
  canvas.Brush()->SetBrushMode(bmClear);
  canvas.Rectangle(5, 5, 25, 25);
  canvas.DrawLine(5, 35, 25, 35);
  const QImage& image = scene.Done();
  const int z = c.Zoom;
  // Left edge across a row in the middle, top edge down a column in the middle.
  EXPECT_EQ(Shades(image, 3 * z, 3 * z + 9, 15 * z, true), c.Across);
  EXPECT_EQ(Shades(image, 3 * z, 3 * z + 9, 15 * z, false), c.Across);
  // The separate line: as many dark rows as the zoom, nothing grey around them.
  const std::string line = Shades(image, 35 * z - 3, 36 * z + 2, 15 * z, false);
  EXPECT_EQ(std::count(line.begin(), line.end(), '#'), z) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '+'), 0) << line;
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PixelGrid,
                         ::testing::Values(TEngineZoom{dglGDIPlus, 1, "..#......."},
                                           TEngineZoom{dglGDIPlus, 2, "....##...."},
                                           TEngineZoom{dglDirect2D, 1, "..#......."},
                                           TEngineZoom{dglDirect2D, 2, "....##...."}),
                         [](const auto& info) {
                           return std::string(info.param.Lib == dglGDIPlus ? "Gdip" : "Cairo") +
                                  std::to_string(info.param.Zoom * 100);
                         });

TEST(PixelGridShift, IsHalfAUnitOfTheScaleOnRasterDevicesOnly) {
  const auto expectShift = [](const QTransform& toDevice, double half) {
    const QTransform shift = PixelCentreShift(toDevice);
    EXPECT_TRUE(shift.type() == QTransform::TxTranslate);
    EXPECT_NEAR(shift.dx(), half, 0.01);
    EXPECT_NEAR(shift.dy(), half, 0.01);
  };
  expectShift(QTransform(), 0.5);
  expectShift(QTransform::fromScale(3, 3), 1.5);
  QTransform turned;
  turned.rotate(30);
  turned.scale(2, 2);
  expectShift(turned, 1.0);

  QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
  QPainter onImage(&image);
  EXPECT_TRUE(DrawsOnPixelGrid(onImage));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  QPainter onPdf(&pdf);
  EXPECT_FALSE(DrawsOnPixelGrid(onPdf));
}

TEST(PixelGridShift, PicturesKeepTheirPixelsOnTheDevicePixels) {
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  picture.setPixelColor(0, 1, QColor(0, 0, 255));
  for (const TDgrGraphicLib lib : {dglGDIPlus, dglDirect2D}) {
    SCOPED_TRACE(int(lib));
    TPathScene scene(10, 10, 1.0, smAntiAlias, lib);
    TBitmap bitmap;
    bitmap.SetImage(picture);
    scene.Canvas().StretchDraw(TSquare{2, 2, 6, 4}, static_cast<const TGraphic*>(&bitmap), 0, false);
    const QImage& result = scene.Done();
    EXPECT_TRUE(PixelNear(result, 2, 3, QColor(0, 0, 255), 0));
    EXPECT_TRUE(PixelNear(result, 5, 2, QColor(255, 0, 0), 0));
    EXPECT_TRUE(PixelNear(result, 6, 2, White, 0));
  }
}

}  // namespace
