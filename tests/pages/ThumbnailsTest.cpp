// Thumbnails: the content fitted into a square, never enlarged, drawn (not resampled) at
// the smaller scale.
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "pages/Thumbnails.h"
#include "platform/Exceptions.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Fixture: each added block is filled red, so the thumbnail's middle pixel can be checked for it.
struct Thumbnails : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = nullptr;

  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
  }
  void AddBlock(const TSquare& rect) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect(rect);
    block->SetColor(clRed);
    block->SetDiagram(diagram);
  }
};

struct TFitCase {
  TSquare Block;
  int Size;
};

TEST_F(Thumbnails, FitTheLongerSideAndKeepTheShape) {
  const TFitCase cases[] = {
      {{0, 0, 800, 200}, 128},   // wide
      {{10, 10, 210, 1010}, 64},  // tall
      {{0, 0, 500, 500}, 100},   // square
      {{0, 0, 300, 60}, 30},     // a few pixels high
  };
  for (const TFitCase& c : cases) {
    // The diagram is cleared between cases, so each thumbnail holds a single block.
    diagram->ClearDControls();
    AddBlock(c.Block);
    const TExportFrame natural = diagram->ExportFrame(esNetto);
    const QImage image = DiagramThumbnail(*diagram, c.Size);
    // The longer side must equal the requested size, for example 128 wide for the 800 x 200 block.
    EXPECT_EQ(std::max(image.width(), image.height()), c.Size) << c.Size;
    const double naturalShape = double(natural.Width) / natural.Height;
    const double shape = double(image.width()) / image.height();
    // One pixel of rounding on the shorter side moves the ratio by about ratio / short side, and
    // twice that is allowed. For a 30 x 6 image with ratio 5, that is 5 x 2 / 6, about 1.67.
    EXPECT_NEAR(shape, naturalShape, naturalShape * 2.0 / std::min(image.width(), image.height())) << c.Size;
    // The block is drawn, in its colour, in the middle.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(middle.red(), 200) << c.Size;
    EXPECT_LT(middle.green(), 60) << c.Size;
  }
}

TEST_F(Thumbnails, DoNotEnlargeSmallDiagrams) {
  AddBlock({20, 20, 120, 80});
  const TExportFrame natural = diagram->ExportFrame(esNetto);
  const QImage image = DiagramThumbnail(*diagram, 1000);
  // The frame is far below 1000 pixels, so the image keeps the frame's own size instead of being
  // scaled up.
  EXPECT_EQ(image.size(), QSize(natural.Width, natural.Height));
}

TEST_F(Thumbnails, RefuseEmptyDiagramsAndSizesBelowAPixel) {
  // An empty diagram throws even when the size is valid. A size of 0 throws once the diagram has
  // content.
  EXPECT_THROW(DiagramThumbnail(*diagram, 64), EInvalidOperation);
  AddBlock({0, 0, 10, 10});
  EXPECT_THROW(DiagramThumbnail(*diagram, 0), EInvalidOperation);
}

}  // namespace
