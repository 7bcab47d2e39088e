// Electric symbols beyond the kinds table: the caption cell's side, pens and ignored looks,
// the kept engine path and what a lamp keeps in files.

#include "FamilyDiagramFixture.h"
#include "families/DiagramFamilies.h"
#include "families/ElectricBlocks.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Fixture with a 300-unit diagram. Paint converts to non-premultiplied ARGB32, so pixel colours
// read directly.
struct ElectricBlocks : FamilyDiagramFixture {
  ElectricBlocks() : FamilyDiagramFixture(300) {}
  QImage Paint(TDgrGraphicLib lib) { return FamilyDiagramFixture::Paint(lib).convertToFormat(QImage::Format_ARGB32); }
};

// Dark pixels in row y from column fromX to toX: the thickness of a vertical stroke.
int DarkRun(const QImage& image, int y, int fromX, int toX) {
  int count = 0;
  // Counts pixels in the inclusive range darker than gray 128.
  for (int x = fromX; x <= toX; ++x) count += qGray(image.pixel(x, y)) < 128;
  return count;
}

TEST_F(ElectricBlocks, CaptionCellSitsBelowOrAboveTheSymbol) {
  auto* resistor = Add<TResistorBlock>({20, 20, 80, 40});
  // The caption's default side is taRightBottom, which puts the cell directly below the symbol.
  // taLeftTop mirrors it the same distance above.
  EXPECT_EQ(resistor->TextAlign(), taRightBottom);
  EXPECT_EQ(resistor->TextCells()->Cell(0)->BoundsRect(), (TSquare{0, 40, 80, 80}));
  resistor->SetTextAlign(taLeftTop);
  EXPECT_EQ(resistor->TextCells()->Cell(0)->BoundsRect(), (TSquare{0, -40, 80, 0}));
  // A symbol with its own reference rectangle places its cell against that rectangle.
  auto* comparator = Add<TComparatorBlock>({100, 20, 140, 60});
  // The comparator's cell is placed against its own reference rectangle, so its cell is twice the
  // resistor's in both size and offset.
  EXPECT_EQ(comparator->TextCells()->Cell(0)->BoundsRect(), (TSquare{0, 80, 80, 160}));
  comparator->SetTextAlign(taLeftTop);
  EXPECT_EQ(comparator->TextCells()->Cell(0)->BoundsRect(), (TSquare{0, -80, 80, 0}));
}

TEST_F(ElectricBlocks, CapacitorPlatesFollowThePenOnlyOnThePathRoute) {
  auto* capacitor = Add<TCapacitorBlock>({20, 20, 100, 60});  // reference scale 1
  // A 5-wide pen tests whether the plates take the pen width on each engine.
  capacitor->Pen()->SetWidth(5);
  // Across the left plate (x = 55; the right one is at 65), away from the lead.
  EXPECT_EQ(DarkRun(Paint(dglGDI), 28, 48, 60), 3);
  // On the path engine the plate takes the 5-wide pen. One extra pixel is allowed for
  // anti-aliasing.
  const int pathWidth = DarkRun(Paint(dglGDIPlus), 28, 48, 60);
  EXPECT_GE(pathWidth, 5);
  EXPECT_LE(pathWidth, 6);
}

TEST_F(ElectricBlocks, SymbolsIgnoreFillGradientAndShadow) {
  for (auto* block : std::initializer_list<TCustomDiagramBlock*>{Add<TDiodeBlock>({20, 20, 100, 60}),
                                                                  Add<TNPNTransistorBlock>({120, 20, 200, 100}),
                                                                  Add<TLampBlock>({20, 150, 60, 190})}) {
    // Fill, shadow and gradient are all made red, so any of them reaching the image would show as
    // reddish pixels.
    block->SetColor(clRed);
    block->Shadow()->SetVisible(true);
    block->Shadow()->SetColor(clRed);
    block->Gradient()->SetStartColor(clRed);
    block->Gradient()->SetEndColor(clRed);
    block->Gradient()->SetVisible(true);
  }
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib);
    const QImage image = Paint(lib);
    int red = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        red += qRed(p) > 150 && qGreen(p) < 100;
        dark += qGray(p) < 100;
      }
    EXPECT_EQ(red, 0);
    // The dark count shows that the symbols were still drawn, so the red count of zero means
    // something.
    EXPECT_GT(dark, 200) << "the symbols themselves";
  }
}

// The further symbols show their pictures over the symbol; the first three do not.
TEST_F(ElectricBlocks, PicturesShowOnTheFurtherSymbolsOnly) {
  QImage green(8, 8, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  auto* transistor = Add<TNPNTransistorBlock>({20, 20, 100, 100});
  transistor->Bitmap()->SetImage(green);
  transistor->Gradient()->SetStartColor(clRed);
  transistor->Gradient()->SetEndColor(clRed);
  transistor->Gradient()->SetVisible(true);
  auto* resistor = Add<TResistorBlock>({150, 20, 230, 60});
  resistor->Bitmap()->SetImage(green);
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib);
    const QImage image = Paint(lib);
    const auto isGreen = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; };
    const auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60; };
    // (60, 30) lies inside the transistor, where the green bitmap shows. (190, 30) lies inside the
    // resistor, whose bitmap is not drawn.
    EXPECT_TRUE(isGreen(image.pixel(60, 30))) << "the transistor's bitmap";
    EXPECT_FALSE(isGreen(image.pixel(190, 30))) << "the resistor draws only its symbol";
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) red += isRed(image.pixel(x, y));
    // The transistor's red gradient is set visible, yet no pixel anywhere is red.
    EXPECT_EQ(red, 0) << "no gradient over the symbol";
  }
}

TEST_F(ElectricBlocks, KeptEnginePathFollowsTheEngine) {
  auto* diode = Add<TDiodeBlock>({20, 20, 100, 60});
  // Painting with the path engine records which engine built the kept path.
  Paint(dglGDIPlus);
  EXPECT_EQ(diode->KeptPathLib(), std::optional(dglGDIPlus));
  Paint(dglDirect2D);
  EXPECT_EQ(diode->KeptPathLib(), std::optional(dglDirect2D));
  Paint(dglGDI);
  // The bitmap engine keeps no path, so the record is cleared.
  EXPECT_EQ(diode->KeptPathLib(), std::nullopt);
}

// Undo snapshots and the clipboard write the same published list as files.
TEST_F(ElectricBlocks, LampKeepsItsLooksInFiles) {
  auto* lamp = Add<TLampBlock>({20, 20, 50, 50});
  lamp->SetName(QStringLiteral("Lamp1"));
  lamp->SetAngle(30);
  lamp->Pen()->SetColor(clBlue);
  lamp->Pen()->SetWidth(2);
  lamp->DefaultTextCell()->SetText(QStringLiteral("L1"));
  // Each published setting is moved off its default, so a setting the files drop would make one of
  // the checks fail.
  lamp->SetLayer(0);
  lamp->SetTransparency(40);
  const QByteArray saved = diagram->SaveToBytes(true);
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  other->LoadFromBytes(saved, true);
  auto* loaded = qobject_cast<TLampBlock*>(other->DControls(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Angle(), 30);
  EXPECT_EQ(loaded->Pen()->Color(), clBlue);
  EXPECT_EQ(loaded->Pen()->Width(), 2);
  EXPECT_EQ(loaded->DefaultTextCell()->Text(), QStringLiteral("L1"));
  EXPECT_EQ(loaded->Transparency(), 40);
  // Saving the loaded diagram gives the same bytes, so nothing is lost or added in the round trip.
  EXPECT_EQ(other->SaveToBytes(true), saved);
}

TEST_F(ElectricBlocks, LampFromAnOlderFileWithOnlyItsBoundsLoads) {
  // The file gives only the lamp's position and size. Every other setting comes from the class's
  // defaults.
  const QByteArray old =
      "object TvxDiagram\n"
      "  object Lamp1: TLampBlock\n"
      "    Left = 40.000000000000000000\n"
      "    Top = 30.000000000000000000\n"
      "    Width = 36.000000000000000000\n"
      "    Height = 36.000000000000000000\n"
      "  end\n"
      "end\n";
  ASSERT_NO_THROW(diagram->LoadFromBytes(old, true));
  auto* lamp = qobject_cast<TLampBlock*>(diagram->DControls(0));
  ASSERT_NE(lamp, nullptr);
  // Left 40 plus width 36 gives right 76, and top 30 plus height 36 gives bottom 66.
  EXPECT_EQ(lamp->BoundsRect(), (TSquare{40, 30, 76, 66}));
  EXPECT_EQ(lamp->Angle(), 0);
  // A lamp read back from only its bounds still gets its 2 link points.
  EXPECT_EQ(lamp->LinkPoints()->Count(), 2);
}

}  // namespace
