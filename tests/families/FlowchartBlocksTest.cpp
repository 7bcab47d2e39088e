// Flowchart and data-flow blocks beyond the kinds table: the list's caption cell, layers the
// family leaves out or adds, outlines that must not disturb the paint pass, and files.

#include "FamilyDiagramFixture.h"
#include "families/DfdBlocks.h"
#include "families/DiagramFamilies.h"
#include "families/ElectricBlocks.h"
#include "families/FlowchartBlocks.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct FamilyBlocks : FamilyDiagramFixture {
  // Pictures from this fixture are 400 by 400, as the all-white count further down relies on.
  FamilyBlocks() : FamilyDiagramFixture(400) {}
};

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
  return count;
}

// Loose thresholds let blended edge pixels of a red fill still count as red.
bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

// --- List ------------------------------------------------------------------------------------

TEST_F(FamilyBlocks, ListCaptionLivesInTheSecondCell) {
  auto* list = Add<TFlowListBlock>({10, 10, 110, 210});
  ASSERT_EQ(list->TextCells()->Count(), 2) << "the white caption font made the caption cell";
  // The caption cell's bounds are in the block's own space: the top 20 units of the 100-wide list.
  EXPECT_EQ(list->TextCells()->Cell(1)->BoundsRect(), (TSquare{0, 0, 100, 20}));
  EXPECT_EQ(list->CaptionFont()->Color(), clWhite);
  EXPECT_EQ(list->CaptionColor(), TColor(0x800000));
  list->SetCaption(QStringLiteral("Items"));
  EXPECT_EQ(list->TextCells()->Cell(1)->Text(), QStringLiteral("Items"));
  // The caption goes only to cell 1; cell 0 stays empty.
  EXPECT_EQ(list->TextCells()->Cell(0)->Text(), QString());
  list->TextCells()->Delete(1);
  ASSERT_EQ(list->TextCells()->Count(), 1);
  EXPECT_EQ(list->Caption(), QString()) << "asking adds the cell again";
  EXPECT_EQ(list->TextCells()->Count(), 2);
  // The rebuilt cell gets the same bounds as the one made with the list.
  EXPECT_EQ(list->TextCells()->Cell(1)->BoundsRect(), (TSquare{0, 0, 100, 20}));
}

TEST_F(FamilyBlocks, ListReadWithoutCellsGetsItsCaptionCellBack) {
  auto* list = Add<TFlowListBlock>({10, 10, 110, 210});
  list->SetName(QStringLiteral("List1"));
  QByteArray text = diagram->SaveToBytes(true);
  // Every cell item of the stored list removed: an empty collection.
  const qsizetype start = text.indexOf("TextCells = <");
  ASSERT_GE(start, 0);
  const qsizetype end = text.indexOf("end>", start);
  ASSERT_GT(end, start);
  text.replace(start, end + 4 - start, "TextCells = <>");
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  // The edited text is printed on failure, so a bad splice can be seen.
  ASSERT_NO_THROW(other->LoadFromBytes(text, true)) << text.toStdString();
  auto* loaded = qobject_cast<TFlowListBlock*>(other->DControls(0));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->TextCells()->Count(), 2);
  EXPECT_EQ(loaded->Caption(), QString());
  EXPECT_EQ(loaded->TextCells()->Cell(1)->BoundsRect(), (TSquare{0, 0, 100, 20}));
}

TEST_F(FamilyBlocks, TransparentListShowsItsBandOnlyOnThePathRoute) {
  auto* list = Add<TFlowListBlock>({10, 10, 110, 210});
  // The shadow is hidden, so only the list's own painting adds to the navy count.
  list->Shadow()->SetVisible(false);
  list->SetTransparent(true);
  const QRgb navy = qRgb(0, 0, 0x80);
  // Transparent, the plain route paints no navy pixels while the path route still paints the band;
  // opaque, the plain route paints it too.
  EXPECT_EQ(CountPixels(Paint(dglGDI), navy), 0);
  EXPECT_GT(CountPixels(Paint(dglGDIPlus), navy), 1000);
  list->SetTransparent(false);
  EXPECT_GT(CountPixels(Paint(dglGDI), navy), 1000);
}

// --- Outlines and the paint pass -------------------------------------------------------------

// The gradient is clipped to the outline worked out for hit tests; that must not move the
// drawer the paint pass is drawing with.
TEST_F(FamilyBlocks, GradientStaysInsideTheOutlineZoomedAndScrolled) {
  auto* decision = Add<TFlowDecisionBlock>({50, 50, 150, 100});
  decision->Gradient()->SetStartColor(clRed);
  decision->Gradient()->SetEndColor(clRed);
  decision->Gradient()->SetVisible(true);
  diagram->SetZoom(200);
  // At zoom 200 the block's bounds double and the scroll moves them back by (40, 30) scaled to
  // (80, 60): x 100..300 becomes 20..220.
  const TDot scrolled{-40, -30};
  // The diamond spans canvas 20..220 x 40..140 (the offset is scaled with the zoom).
  for (int pass = 0; pass < 2; ++pass) {
    const QImage image = Paint(dglGDI, scrolled);
    // The diagram point (100, 75) maps to (120, 90); (30, 48) and (210, 132) lie inside the
    // bounding box but outside the diamond.
    EXPECT_TRUE(Reddish(image.pixel(120, 90))) << "centre, pass " << pass;
    EXPECT_FALSE(Reddish(image.pixel(30, 48))) << "bounding box corner, pass " << pass;
    EXPECT_FALSE(Reddish(image.pixel(210, 132))) << "bounding box corner, pass " << pass;
    // Hit tests take diagram coordinates, so neither the zoom nor the scroll changes this point.
    EXPECT_TRUE(decision->PointInControl({100, 75}));
  }
}

TEST_F(FamilyBlocks, HitOutlineFollowsTheDrawingRoute) {
  auto* comment = Add<TFlowCommentBlock>({50, 50, 150, 100});
  // (148, 52) lies two units inside the block's top-right corner.
  const TPoint cutCorner{148, 52};
  EXPECT_TRUE(comment->PointInControl(cutCorner)) << "raster route: the rectangle";
  diagram->SetGraphicLib(dglGDIPlus);
  EXPECT_FALSE(comment->PointInControl(cutCorner)) << "path route: the sheet without its cut corner";
  diagram->SetGraphicLib(dglGDI);
  // Switching back shows the outline is chosen by the route at each test, not kept from the first
  // path-route test.
  EXPECT_TRUE(comment->PointInControl(cutCorner));
}

TEST_F(FamilyBlocks, TallTerminalHasRoundEndsInBothRoutes) {
  // The block is 50 wide and 200 tall, so each end is a half circle of radius 25.
  auto* terminal = Add<TFlowTerminalBlock>({50, 50, 100, 250});
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib);
    diagram->SetGraphicLib(lib);
    EXPECT_TRUE(terminal->PointInControl({75, 52})) << "top of the upper end";
    EXPECT_TRUE(terminal->PointInControl({52, 150})) << "left side";
    EXPECT_TRUE(terminal->PointInControl({75, 247})) << "bottom of the lower end";
    // (52, 53) lies in the upper end's bounding corner but outside its arc; (97, 246) is the same
    // for the lower end.
    EXPECT_FALSE(terminal->PointInControl({52, 53})) << "outside the end's arc";
    EXPECT_FALSE(terminal->PointInControl({97, 246}));
  }
}

// Raster outlines and symbols are kept between passes: a block moved, resized, turned and
// scrolled after a pass must look like a block made there.
TEST_F(FamilyBlocks, RepaintAfterAChangeOfPlaceMatchesAFreshBlock) {
  using TMake = std::function<TCustomDiagramBlock*(const TSquare&)>;
  // Kinds from three families; the names are only trace labels.
  const std::pair<const char*, TMake> kinds[] = {
      {"terminal", [this](const TSquare& r) { return Add<TFlowTerminalBlock>(r); }},
      {"document", [this](const TSquare& r) { return Add<TFlowDocumentBlock>(r); }},
      {"database", [this](const TSquare& r) { return Add<TDatabaseBlock>(r); }},
      {"inductor", [this](const TSquare& r) { return Add<TInductorBlock>(r); }},
      {"lamp", [this](const TSquare& r) { return Add<TLampBlock>(r); }},
  };
  const TSquare first{40, 40, 140, 100};
  const TSquare second{90, 70, 250, 150};
  const TDot scroll{-13, 7};
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    TCustomDiagramBlock* moved = make(first);
    // The first paint leaves raster outlines and symbols made at the first place.
    Paint(dglGDI);
    moved->SetBoundsRect(second);
    moved->SetAngle(30);
    const QImage repainted = Paint(dglGDI, scroll);
    // The moved block is freed before the fresh one is made, so each picture holds a single block.
    Free(moved);

    TCustomDiagramBlock* fresh = make(second);
    fresh->SetAngle(30);
    const QImage expected = Paint(dglGDI, scroll);
    Free(fresh);
    // QImage equality compares every pixel, with no tolerance.
    EXPECT_TRUE(repainted == expected);
    // The empty diagram's picture must differ, so a block that paints nothing cannot pass.
    EXPECT_NE(repainted, Paint(dglGDI)) << "the picture shows the block";
  }
}

// --- Data flow ------------------------------------------------------------------------------

TEST_F(FamilyBlocks, DataStoreShowsOnlyItsOpenOutline) {
  auto* store = Add<TDFDDataStoreBlock>({50, 50, 150, 100});
  store->SetColor(clRed);
  store->Shadow()->SetVisible(true);
  store->Gradient()->SetStartColor(clRed);
  store->Gradient()->SetEndColor(clRed);
  // Fill colour, shadow and gradient are all set red, yet no red pixel may appear in either route.
  store->Gradient()->SetVisible(true);
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib);
    const QImage image = Paint(lib);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) red += Reddish(image.pixel(x, y));
    EXPECT_EQ(red, 0);
    EXPECT_LT(qGray(image.pixel(100, 50)), 128) << "top edge";
    EXPECT_LT(qGray(image.pixel(50, 75)), 128) << "left edge";
    // x 149 is just inside the right edge, where the open side leaves the background showing.
    EXPECT_GT(qGray(image.pixel(149, 75)), 200) << "the right side stays open";
  }
  store->Pen()->SetStyle(psClear);
  // With a clear pen nothing is drawn at all: all 160000 pixels stay white.
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) EXPECT_EQ(CountPixels(Paint(lib), qRgb(255, 255, 255)), 400 * 400);
}

TEST_F(FamilyBlocks, ProcessGradientFillsItsWholeRectangleOnThePathRoute) {
  auto* process = Add<TDFDProcessBlock>({50, 50, 150, 100});
  process->Gradient()->SetStartColor(clRed);
  process->Gradient()->SetEndColor(clRed);
  process->Gradient()->SetVisible(true);
  const QImage image = Paint(dglGDIPlus);
  // (52, 52) lies in the bounding rectangle's corner, where a rounded outline would leave it
  // unfilled.
  EXPECT_TRUE(Reddish(image.pixel(52, 52))) << "the rounded corner gets the gradient";
  // PointInControl follows the diagram's route, which Paint does not set for it.
  diagram->SetGraphicLib(dglGDIPlus);
  EXPECT_TRUE(process->PointInControl({51, 51})) << "and a click there hits the block";
}

TEST_F(FamilyBlocks, DataFlowLineEndsInASolidArrow) {
  // The line is made outside any diagram, so only its own arrow defaults are read, and it is freed
  // by hand.
  auto* line = Create<TDFDDataFlowLine>(&form);
  EXPECT_EQ(line->TargetArrow()->Shape(), asSolidArrow);
  EXPECT_EQ(line->SourceArrow()->Shape(), asNone);
  Free(line);
}

// --- Files ----------------------------------------------------------------------------------

TEST_F(FamilyBlocks, ReadingAFileRecreatesTheClassLinkPoints) {
  auto* decision = Add<TFlowDecisionBlock>({50, 50, 150, 100});
  decision->SetName(QStringLiteral("Decision1"));
  decision->SetShape(ElementEnums::bsEllipse);
  const QByteArray saved = diagram->SaveToBytes(true);
  // The slice starts at the element's object, so text about the diagram itself cannot match the
  // searches.
  const QByteArray text = saved.mid(saved.indexOf("object Decision1"));
  EXPECT_FALSE(text.contains("LinkPoints")) << text.toStdString();
  // The ellipse shape set above is not written, and the loaded block reports no outline shape.
  EXPECT_FALSE(text.contains("Shape")) << text.toStdString();
  EXPECT_TRUE(text.contains("TFlowDecisionBlock"));
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  other->LoadFromBytes(saved, true);
  auto* loaded = qobject_cast<TFlowDecisionBlock*>(other->DControls(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->OutlineShape(), bsNoShape);
  // The four link points are rebuilt by the class on loading, in the order up, down, left, right.
  ASSERT_EQ(loaded->LinkPoints()->Count(), 4);
  const TAnchorOrientation order[] = {aoUp, aoDown, aoLeft, aoRight};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded->LinkPoints()->Point(i)->Orientation(), order[i]);
}

}  // namespace
