// UML shapes beyond the kinds table: the lifeline's stem (length, link points, drags, pen),
// the node's depth, parts drawn beyond the bounds, minimum sizes, corners and the signal's
// notch.

#include "FamilyDiagramFixture.h"
#include "document/UndoStack.h"
#include "elements/Lines.h"
#include "elements/StretchHandles.h"
#include "families/UmlShapes.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh diagram from FamilyDiagramFixture; blocks are added to it and removed
// with Free when a loop reuses the space.
struct UmlShapes : FamilyDiagramFixture {
  UmlShapes() : FamilyDiagramFixture(400) {}

  // Collects the y offsets of the stem's link points. It starts at index 2 to skip the two box
  // points. For a 60-unit stem it gives 20, 40, 60.
  std::vector<double> StemPoints(const TUMLObjectLifelineBlock& lifeline) {
    std::vector<double> ys;
    for (int i = 2; i < lifeline.LinkPoints()->Count(); ++i) ys.push_back(lifeline.LinkPoints()->Point(i)->OrY());
    return ys;
  }
  // Runs a handle drag through both phases the block handles here: a haPositionCursor step, then
  // haMoved with the same delta.
  static void Drag(TCustomDiagramBlock& block, TStretchHandle* handle, const TDot& delta) {
    block.StartHandleMoving();
    THandleMoveInfo info;
    info.AHandle = handle;
    info.Delta = delta;
    info.Action = haPositionCursor;
    block.HandleMoving(info);
    info.Action = haMoved;
    block.HandleMoving(info);
  }
  // Rows between y1 and y2 (inclusive) where a vertical line along x (a pixel edge, which
  // smoothing spreads over the columns on both sides) leaves a dark pixel.
  static int DarkInColumn(const QImage& image, int x, int y1, int y2) {
    // A row counts as dark when either column beside the edge is below gray 200, since smoothing
    // may put the line in either one.
    int count = 0;
    for (int y = y1; y <= y2; ++y)
      if (std::min(qGray(image.pixel(x - 1, y)), qGray(image.pixel(x, y))) < 200) ++count;
    return count;
  }
  // Counts the pixels inside area that satisfy test, with QRect's inclusive right and bottom
  // edges.
  static int Matching(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (test(image.pixel(x, y))) ++count;
    return count;
  }
  // Strong red with little green or blue, so shadow pixels are told apart from black outlines and
  // white background.
  static bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }
};

// --- Lifeline -------------------------------------------------------------------------------

TEST_F(UmlShapes, TheStemCarriesALinkPointEveryTwentyUnitsAndOneAtItsEnd) {
  // Each case gives the requested length, the stored one and the expected stem offsets. A point
  // falls every 20 units, plus one at the end: 50 gives 20, 40, 50. Lengths of 5 and -40 are
  // raised to the floor of 10, leaving one point.
  struct TCase {
    int Length;
    int Stored;
    std::vector<double> Points;
  };
  const TCase cases[] = {{60, 60, {20, 40, 60}}, {50, 50, {20, 40, 50}}, {10, 10, {10}}, {5, 10, {10}}, {-40, 10, {10}},
                         {100, 100, {20, 40, 60, 80, 100}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Length);
    auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 40, 120, 80});
    lifeline->SetLifeLineLength(c.Length);
    EXPECT_EQ(lifeline->LifeLineLength(), c.Stored);
    EXPECT_EQ(StemPoints(*lifeline), c.Points);
    const TLinkPoint* last = lifeline->LinkPoints()->Point(lifeline->LinkPoints()->Count() - 1);
    // For the 40..120 box the end point lies at x 80, the box's middle, and y 80 plus the stored
    // length.
    EXPECT_EQ(lifeline->LinkPointClientPoint(last), (TDot{80, 80.0 + c.Stored})) << "below the middle of the box";
    // Freed so the next case starts from a fresh lifeline.
    Free(lifeline);
  }
}

// A huge length keeps the link point count bounded while the last point still sits at the full
// length. Setting 60 afterwards rebuilds the usual list.
TEST_F(UmlShapes, AHostileStemLengthGetsABoundedNumberOfLinkPoints) {
  auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 40, 120, 80});
  lifeline->SetLifeLineLength(2000000000);
  EXPECT_LE(lifeline->LinkPoints()->Count(), TUMLObjectLifelineBlock::MaxStemLinkPoints + 3);
  EXPECT_EQ(StemPoints(*lifeline).back(), 2000000000);
  lifeline->SetLifeLineLength(60);
  EXPECT_EQ(StemPoints(*lifeline), (std::vector<double>{20, 40, 60}));
}

// The line is attached to point 4, the end of the 60-unit stem. Shortening to 30 leaves the box
// points, 20 and 30, plus that point kept hidden at 30 so the line stays anchored. Its end moves
// to (180, 80+30).
TEST_F(UmlShapes, AShortenedStemKeepsAnAttachedPointHiddenAtItsEnd) {
  auto* lifeline = Add<TUMLObjectLifelineBlock>({140, 40, 220, 80});
  TDiagramLine* line = AddLineTo({20, 140}, {180, 140}, lifeline, 4);  // the end of the 60-unit stem
  lifeline->SetLifeLineLength(30);
  ASSERT_EQ(lifeline->LinkPoints()->Count(), 5) << "two box points, 20, 30, and the attached one";
  const TLinkPoint* kept = lifeline->LinkPoints()->Point(4);
  EXPECT_FALSE(kept->Visible());
  EXPECT_EQ(kept->OrY(), 30);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), kept);
  EXPECT_EQ(LineEnd(*line), (TDot{180, 110}))
      << "the line followed the end of the stem";
  // Lengthening again shows the kept point and puts it back at 60, its place before the
  // shortening, not at the new end.
  lifeline->SetLifeLineLength(100);
  EXPECT_TRUE(lifeline->LinkPoints()->Point(4)->Visible());
  EXPECT_EQ(lifeline->LinkPoints()->Point(4)->OrY(), 60);
}

// The stem handle starts at (80, 80+60). Dragging up 30 gives 30. Dragging up 100 would give -70,
// which is raised to 10. Dragging (5,90) gives 100 and ignores the x part, leaving the handle at
// (80,180).
TEST_F(UmlShapes, DraggingTheStemHandleChangesTheLength) {
  auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 40, 120, 80});
  EXPECT_EQ(lifeline->StemHandle()->DiagramPoint(), (TDot{80, 140}));
  Drag(*lifeline, lifeline->StemHandle(), {0, -30});
  EXPECT_EQ(lifeline->LifeLineLength(), 30);
  Drag(*lifeline, lifeline->StemHandle(), {0, -100});
  EXPECT_EQ(lifeline->LifeLineLength(), 10);
  Drag(*lifeline, lifeline->StemHandle(), {5, 90});
  EXPECT_EQ(lifeline->LifeLineLength(), 100);
  EXPECT_EQ(lifeline->StemHandle()->DiagramPoint(), (TDot{80, 180}));
}

// Rows 90..270 are 181 rows. While no pen is chosen, the dashed stem darkens only 60 to 170 of
// them. Once a pen is set, all 181 rows are dark in both libraries, and the chosen flag must
// survive a binary file and an undo step.
TEST_F(UmlShapes, TheStemIsDashedUntilThePenIsChosenAndTheChoiceIsKept) {
  auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 40, 120, 80});
  lifeline->SetLifeLineLength(200);
  // The stem runs down x = 80 from y 80 to 280.
  const int dashed = DarkInColumn(Paint(dglGDI), 80, 90, 270);
  EXPECT_GT(dashed, 60);
  EXPECT_LT(dashed, 170) << "gaps between the dashes";
  EXPECT_FALSE(lifeline->PenChosen());
  TPen pen;
  pen.SetColor(clNavy);
  lifeline->SetPen(&pen);
  EXPECT_TRUE(lifeline->PenChosen());
  EXPECT_EQ(DarkInColumn(Paint(dglGDI), 80, 90, 270), 181) << "the chosen pen is solid";
  EXPECT_EQ(DarkInColumn(Paint(dglGDIPlus), 80, 90, 270), 181);

  lifeline->SetName(QStringLiteral("Lifeline1"));
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  other->LoadFromBytes(diagram->SaveToBytes(false), false);
  auto* read = qobject_cast<TUMLObjectLifelineBlock*>(other->DControls(0));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->PenChosen()) << "the choice survives a file";

  diagram->ClearUndoStack();
  lifeline->SetLeft(60);
  diagram->PushUndoStack(QStringLiteral("move"));
  diagram->Undo();
  // The control is looked up again after Undo rather than reusing the old pointer.
  auto* undone = qobject_cast<TUMLObjectLifelineBlock*>(diagram->DControls(0));
  ASSERT_NE(undone, nullptr);
  EXPECT_TRUE(undone->PenChosen()) << "and an undo step";
}

// A red shadow offset by 10 is turned on for both libraries. The box's shadow must appear, and the
// stem must still be drawn, but the strip at x 85..94 beside the stem must stay light: the stem
// casts no shadow.
TEST_F(UmlShapes, TheStemIsNotDrawnInTheShadowOrFillLayers) {
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib == dglGDI ? "plain" : "path");
    auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 40, 120, 80});
    lifeline->SetLifeLineLength(200);
    lifeline->Shadow()->SetVisible(true);
    lifeline->Shadow()->SetColor(clRed);
    lifeline->Shadow()->SetHOffset(10);
    lifeline->Shadow()->SetVOffset(10);
    const QImage image = Paint(lib);
    // The box has its red shadow; the stem (x = 80) has none beside it at x = 90.
    EXPECT_GT(Matching(image, {50, 50, 80, 40}, Reddish), 100);
    EXPECT_GT(DarkInColumn(image, 80, 100, 270), 50);
    EXPECT_EQ(Matching(image, {85, 100, 10, 170}, [](QRgb p) { return qGray(p) < 230; }), 0);
    Free(lifeline);
  }
}

// --- Parts drawn beyond the bounds ----------------------------------------------------------

TEST_F(UmlShapes, PartsBeyondTheBoundsArePaintedWhenOnlyTheyAreInView) {
  // The lifeline's control rect reaches its stem end, 50+350=400. The node's depth of 100 extends
  // its rect 100 up and 100 right, to (200,200)-(380,380).
  auto* lifeline = Add<TUMLObjectLifelineBlock>({40, 10, 120, 50});
  lifeline->SetLifeLineLength(350);
  auto* node = Add<TUMLNodeBlock>({200, 300, 280, 380});
  node->SetDepth(100);
  EXPECT_EQ(lifeline->ControlRect(), (TSquare{40, 10, 120, 400}));
  EXPECT_EQ(node->ControlRect(), (TSquare{200, 200, 380, 380}));
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib == dglGDI ? "plain" : "path");
    // The view starts at y 150: the lifeline's box is above it, only its stem is in view;
    // the node's front face is below it, only its receding faces are.
    const QImage image = Paint(lib, {0, -150});
    EXPECT_GT(DarkInColumn(image, 80, 0, 200), 50) << "the stem";
    EXPECT_GT(Matching(image, {300, 40, 80, 80}, [](QRgb p) { return qGray(p) < 128; }), 20) << "the faces";
  }
}

// --- Node -----------------------------------------------------------------------------------

TEST_F(UmlShapes, TheNodeDepthHasAFloorAndItsHandleDragsUpToDeepen) {
  // With depth 40, the depth handle sits at (160,140), 40 right of the front face. SetDepth(2) is
  // raised to the floor of 5. From 40, a drag up of 20 gives 60, and a drag down of 100 falls to
  // the floor.
  auto* node = Add<TUMLNodeBlock>({40, 100, 120, 180});
  EXPECT_EQ(node->DepthHandle()->DiagramPoint(), (TDot{160, 140}));
  node->SetDepth(2);
  EXPECT_EQ(node->Depth(), 5);
  node->SetDepth(40);
  Drag(*node, node->DepthHandle(), {0, -20});
  EXPECT_EQ(node->Depth(), 60);
  Drag(*node, node->DepthHandle(), {0, 100});
  EXPECT_EQ(node->Depth(), 5);
  // With depth 40, the top point is at (80+20, 100-20), the right one at (120+20, 140-20), and the
  // bottom one at the front face's bottom middle.
  node->SetDepth(40);
  // The top and right link points sit on the middles of the receding faces.
  EXPECT_EQ(node->LinkPointClientPoint(node->LinkPoints()->Point(0)), (TDot{100, 80}));
  EXPECT_EQ(node->LinkPointClientPoint(node->LinkPoints()->Point(1)), (TDot{140, 120}));
  EXPECT_EQ(node->LinkPointClientPoint(node->LinkPoints()->Point(2)), (TDot{80, 180}));
}

// The front face spans y 100..180, so its shadow offset by 10 covers y 110..190. The strip at y
// 182..187, x 45..114, lies inside the shadow and below the face.
TEST_F(UmlShapes, TheNodeShadowIsOffsetInBothRoutes) {
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    SCOPED_TRACE(lib == dglGDI ? "plain" : "path");
    auto* node = Add<TUMLNodeBlock>({40, 100, 120, 180});
    node->Shadow()->SetVisible(true);
    node->Shadow()->SetColor(clRed);
    node->Shadow()->SetHOffset(10);
    node->Shadow()->SetVOffset(10);
    const QImage image = Paint(lib);
    // The strip right of the front face's bottom edge and below it holds shadow only.
    EXPECT_GT(Matching(image, {45, 182, 70, 6}, Reddish), 200);
    Free(node);
  }
}

// --- Sizes, corners, notches ----------------------------------------------------------------

TEST_F(UmlShapes, SmallShapesResizeFromTheirOwnSize) {
  // The actor is 32 by 88. Dragging handle 6 by (0,2) moves only the bottom, from 128 to 130. For
  // the initial and final states, handle 5 dragged by (1,1) grows them by exactly 1 each way,
  // starting from their own size.
  auto* actor = Add<TUMLActorBlock>({40, 40, 72, 128});
  EXPECT_EQ(actor->HandleDragResult(actor->Handles()->FindByData(6), {0, 2}).Rect, (TSquare{40, 40, 72, 130}));
  for (TCustomDiagramBlock* state :
       {static_cast<TCustomDiagramBlock*>(Add<TUMLInitialStateBlock>({40, 200, 72, 232})),
        static_cast<TCustomDiagramBlock*>(Add<TUMLFinalStateBlock>({140, 200, 172, 232}))}) {
    const TSquare b = state->BoundsRect();
    EXPECT_EQ(state->HandleDragResult(state->Handles()->FindByData(5), {1, 1}).Rect,
              (TSquare{b.Left, b.Top, b.Right + 1, b.Bottom + 1}));
  }
}

// These blocks are 40 wide and 200 tall. At mid-height, points 2 and 3 inside the sides must hit,
// and so must a point near the top edge. The outer corner pixel must miss: the rounding stays
// inside the block.
TEST_F(UmlShapes, RoundedCornersOfTallStatesStayWithinTheBlock) {
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    diagram->SetGraphicLib(lib);
    SCOPED_TRACE(lib == dglGDI ? "plain" : "path");
    auto* action = Add<TUMLActionStateBlock>({40, 40, 80, 240});
    auto* state = Add<TUMLStateBlock>({140, 40, 180, 240});
    for (TCustomDiagramBlock* block : {static_cast<TCustomDiagramBlock*>(action), static_cast<TCustomDiagramBlock*>(state)}) {
      const TSquare b = block->BoundsRect();
      EXPECT_TRUE(block->PointInControl({int(b.Left) + 2, 140})) << "the long sides are straight";
      EXPECT_TRUE(block->PointInControl({int(b.Right) - 3, 140}));
      EXPECT_TRUE(block->PointInControl({int(b.Left) + 20, int(b.Top) + 2}));
      EXPECT_FALSE(block->PointInControl({int(b.Left) + 1, int(b.Top) + 1})) << "the corner is round";
    }
    Free(action);
    Free(state);
  }
}

// The right link point lies 12.5 left of the 140 edge, half the 25-unit height, at the vertical
// middle 52.5. The top point stays at the middle of the top edge.
TEST_F(UmlShapes, LinesOnTheSignalReceiptsRightSideEndInTheNotch) {
  auto* receipt = Add<TUMLSignalReceiptBlock>({40, 40, 140, 65});
  const TLinkPoint* right = receipt->LinkPoints()->Point(1);
  ASSERT_EQ(right->Orientation(), aoRight);
  EXPECT_EQ(receipt->LinkPointClientPoint(right), (TDot{127.5, 52.5}));
  EXPECT_EQ(receipt->LinkPointClientPoint(receipt->LinkPoints()->Point(0)), (TDot{90, 40}));
}

// The subsystem's preset text is two lines joined by CR LF, the constraint's is braces, and the
// note's is empty.
TEST_F(UmlShapes, PresetTexts) {
  EXPECT_EQ(Add<TUMLSubsystemBlock>({0, 0, 75, 70})->DefaultTextCell()->Text(),
            QStringLiteral("\u00ABsubsystem\u00BB\r\nSubsystem1"));
  EXPECT_EQ(Add<TUMLConstraintBlock>({0, 0, 75, 70})->DefaultTextCell()->Text(), QStringLiteral("{ }"));
  EXPECT_EQ(Add<TUMLNoteBlock>({0, 0, 75, 70})->DefaultTextCell()->Text(), QString());
}

}  // namespace
