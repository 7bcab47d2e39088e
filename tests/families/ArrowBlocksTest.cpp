// Arrow blocks beyond the kinds table: the limits and factors of every kind, the shaft setters,
// files that carry shafts beyond the initial limits, and the shaft handle dragged directly and
// with the mouse in both drag styles.

#include "../interaction/InteractionFixture.h"
#include "FamilyDiagramFixture.h"
#include "document/ControlRegistry.h"
#include "families/ArrowBlocks.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Fixture with a 400-unit square diagram. It also has a second diagram on its own form, used to
// read saved arrows back.
struct ArrowBlocks : FamilyDiagramFixture {
  ArrowBlocks() : FamilyDiagramFixture(400) {}

  // The arrow read back from the text form, after edit changed the text.
  TCustomArrowBlock* ReadBack(const std::function<void(QByteArray&)>& edit = {}) {
    // The true argument selects the text form that the edit callback rewrites.
    QByteArray text = diagram->SaveToBytes(true);
    if (edit) edit(text);
    other->LoadFromBytes(text, true);
    // The cast gives null when the first control read back is not an arrow. Callers check for that
    // before using the result.
    return qobject_cast<TCustomArrowBlock*>(other->DControls(0));
  }
  QWidget otherForm;
  TvxDiagram* other = Create<TvxDiagram>(&otherForm);
};

// One row of the kinds table: a class ID and the values expected for it, read through the kind's
// named members.
struct TKindCase {
  const char* Id;
  TCustomArrowBlock::TArrowKind Kind;
};

TEST_F(ArrowBlocks, EveryKindStartsWithItsLimitsShaftAndFactors) {
  const TKindCase cases[] = {
      {"TStandardArrowBlock", {95, 0, 100, 5, 60, 40, -2, 1}},
      {"TDoubleArrowBlock", {90, 0, 100, 5, 60, 40, -2, 2}},
      {"TQuadArrowBlock", {70, 0, 100, 5, 60, 40, -2, 2}},
      {"TTripleArrowBlock", {70, 0, 100, 5, 60, 40, -2, 2}},
      {"TChevronArrowBlock", {95, 10, 100, 5, 60, 40, -2, -2}},
      {"TBlockSingleArrowBlock", {95, 10, 100, 5, 60, 40, -2, -2}},
      {"TBlockDoubleArrowBlock", {90, 20, 80, 5, 40, 20, -2, -3}},
      {"TCornerSingleArrowBlock", {95, 0, 100, 5, 60, 40, 1, 1}},
      {"TCornerDoubleArrowBlock", {90, 0, 69, 5, 60, 20, 1, 1}},
  };
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Id);
    // Each arrow is created by its class ID alone, without a rectangle, so the checks see the
    // class's starting values.
    auto* arrow = qobject_cast<TCustomArrowBlock*>(CreateDControlByID(diagram, QString::fromLatin1(c.Id)));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->MaxShaftLength(), c.Kind.MaxLength);
    EXPECT_EQ(arrow->MinShaftLength(), c.Kind.MinLength);
    EXPECT_EQ(arrow->MaxShaftWidth(), c.Kind.MaxWidth);
    EXPECT_EQ(arrow->MinShaftWidth(), c.Kind.MinWidth);
    EXPECT_EQ(arrow->ShaftLength(), c.Kind.Length);
    EXPECT_EQ(arrow->ShaftWidth(), c.Kind.Width);
    EXPECT_EQ(arrow->WidthDeltaFactor(), c.Kind.WidthDeltaFactor);
    EXPECT_EQ(arrow->LengthDeltaFactor(), c.Kind.LengthDeltaFactor);
    EXPECT_EQ(arrow->ShaftHandle()->Style(), hsCustom);
    // Each arrow is freed before the next row, so every row starts alone on the diagram.
    Free(arrow);
  }
}

TEST_F(ArrowBlocks, SettersKeepTheShaftWithinTheLimits) {
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  // The standard arrow's shaft length runs from 0 to 95. So 120 is cut to 95 and −5 is raised to
  // 0.
  standard->SetShaftLength(120);
  EXPECT_EQ(standard->ShaftLength(), 95);
  standard->SetShaftLength(-5);
  EXPECT_EQ(standard->ShaftLength(), 0);
  // NaN is refused, so the length keeps its previous 0.
  standard->SetShaftLength(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(standard->ShaftLength(), 0) << "not a number is refused";
  standard->SetShaftLength(60);
  // Lowering the maximum below the current length cuts the length at once. Raising the minimum
  // width above the current width widens the shaft in the same way.
  standard->SetMaxShaftLength(50);
  EXPECT_EQ(standard->ShaftLength(), 50) << "a lower maximum shortens the shaft at once";
  standard->SetMinShaftWidth(55);
  EXPECT_EQ(standard->ShaftWidth(), 55) << "a higher minimum widens it";
  // An infinite maximum leaves the maximum width at 100.
  standard->SetMaxShaftWidth(std::numeric_limits<double>::infinity());
  EXPECT_EQ(standard->MaxShaftWidth(), 100);

  auto* chevron = Add<TChevronArrowBlock>({40, 140, 140, 190});
  // The chevron's minimum length is 10, so −5 becomes 10. Its notch link point sits at half the
  // shaft length: 10 gives x 5.
  chevron->SetShaftLength(-5);
  EXPECT_EQ(chevron->ShaftLength(), 10);
  EXPECT_EQ(chevron->LinkPoints()->Point(0)->OrPoint(), (TDot{5, 50})) << "the notch point follows the shaft";
}

TEST_F(ArrowBlocks, AShaftBeyondTheInitialLimitsSurvivesAFile) {
  auto* chevron = Add<TChevronArrowBlock>({40, 40, 140, 90});
  // The maximum is raised first, so a length of 120, beyond the class's starting 95, is accepted.
  chevron->SetMaxShaftLength(150);
  chevron->SetShaftLength(120);
  ASSERT_EQ(chevron->ShaftLength(), 120);
  TCustomArrowBlock* read = ReadBack();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->MaxShaftLength(), 150);
  EXPECT_EQ(read->ShaftLength(), 120) << "the stored length is not cut to the class's first maximum";
  // The notch follows the loaded length: 120/2 = 60.
  EXPECT_EQ(read->LinkPoints()->Point(0)->OrPoint(), (TDot{60, 50}));
}

TEST_F(ArrowBlocks, AShaftBeyondItsStoredLimitsIsKeptWithinThemOnLoad) {
  auto* chevron = Add<TChevronArrowBlock>({40, 40, 140, 90});
  chevron->SetShaftLength(80);
  TCustomArrowBlock* read = ReadBack([](QByteArray& text) {
    QString edited = QString::fromUtf8(text);
    // The stored length is replaced with 400, far past the stored maximum of 95.
    edited.replace(QRegularExpression(QStringLiteral("\\bShaftLength = [^\\r\\n]*")), QStringLiteral("ShaftLength = 400"));
    text = edited.toUtf8();
  });
  ASSERT_NE(read, nullptr);
  // Loading clamps the length to the stored maximum of 95, and the notch moves to 95/2 = 47.5.
  EXPECT_EQ(read->ShaftLength(), 95);
  EXPECT_EQ(read->LinkPoints()->Point(0)->OrPoint(), (TDot{47.5, 50}));
}

TEST_F(ArrowBlocks, EveryShaftSettingIsWrittenEvenWhenZero) {
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  // A zero length must still be written out in the text form.
  standard->SetShaftLength(0);
  const QString text = QString::fromUtf8(diagram->SaveToBytes(true));
  for (const char* name :
       {"ShaftLength", "ShaftWidth", "MaxShaftLength", "MinShaftLength", "MaxShaftWidth", "MinShaftWidth"})
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1 = ").arg(QLatin1String(name))))) << name;
  // The starting minimum length of 0 is also written out, not left out as a default.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bMinShaftLength = 0"))));
}

TEST_F(ArrowBlocks, TheShaftHandleSitsOnTheInnerCornerOfTheShaft) {
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  EXPECT_EQ(standard->ShaftHandle()->DiagramPoint(), (TDot{100, 55}));
  standard->SetAngle(90);
  // Turned a quarter about the centre (90, 65): (100, 55) goes to (100, 75).
  const TDot p = standard->ShaftHandle()->DiagramPoint();
  EXPECT_NEAR(p.X, 100, 1e-9);
  EXPECT_NEAR(p.Y, 75, 1e-9);
}

// Dragging the shaft handle by delta (client units) and letting go.
void DragShaft(TCustomArrowBlock& arrow, const TDot& delta) {
  // The drag starts with StartHandleMoving. haPositionCursor then records the delta, and haMoved
  // stores the result, as at a drop.
  arrow.StartHandleMoving();
  THandleMoveInfo info;
  info.AHandle = arrow.ShaftHandle();
  info.Delta = delta;
  info.Action = haPositionCursor;
  arrow.HandleMoving(info);
  info.Action = haMoved;
  arrow.HandleMoving(info);
}

TEST_F(ArrowBlocks, DraggingTheShaftHandleFollowsTheFactors) {
  // 100 x 50: a reference unit is 1 client unit across and half a unit down.
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  // The 100×50 block maps 10 client units across to 10 reference units, and the length factor of 1
  // gives 60 + 10 = 70. Going 5 up is −10 units, and the width factor of −2 gives 40 + 20 = 60.
  DragShaft(*standard, {10, -5});
  EXPECT_EQ(standard->ShaftLength(), 70);
  EXPECT_EQ(standard->ShaftWidth(), 60);
  auto* chevron = Add<TChevronArrowBlock>({40, 140, 140, 190});
  // The chevron's length factor is −2, so 10 units across shorten the shaft by 20, from 60 to 40.
  DragShaft(*chevron, {10, 0});
  EXPECT_EQ(chevron->ShaftLength(), 40);
  auto* turned = Add<TStandardArrowBlock>({40, 240, 140, 290});
  turned->SetAngle(180);
  // Turned 180°, a drag 10 to the left in client space is 10 to the right in the block's frame, so
  // the length still grows to 70.
  DragShaft(*turned, {-10, 0});
  EXPECT_NEAR(turned->ShaftLength(), 70, 1e-9) << "the drag is measured in the block's own frame";
}

TEST_F(ArrowBlocks, OutlineAndHandleFollowTheTemporaryShaftOnlyWhileDrawingTheDrag) {
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  standard->StartHandleMoving();
  THandleMoveInfo info;
  info.AHandle = standard->ShaftHandle();
  info.Delta = {20, 0};
  info.Action = haPositionCursor;
  // Only haPositionCursor is sent, so the dragged length stays temporary.
  standard->HandleMoving(info);
  EXPECT_EQ(standard->EffectiveShaftLength(), 60) << "outside the cursor geometry the stored shaft draws";
  // The temporary length of 60 + 20 = 80 shows only between ApplyCursorGeometry and
  // RestoreSavedGeometry. The handle moves with it.
  standard->ApplyCursorGeometry();
  EXPECT_EQ(standard->EffectiveShaftLength(), 80);
  EXPECT_EQ(standard->ShaftHandle()->DiagramPoint(), (TDot{120, 55}));
  // The link points still use the stored length of 60 until a drop.
  EXPECT_EQ(standard->LinkPoints()->Point(1)->OrPoint(), (TDot{100, 50})) << "link points wait for the drop";
  standard->RestoreSavedGeometry();
  EXPECT_EQ(standard->EffectiveShaftLength(), 60);
  // Restoring brings back the stored length, which never changed because no haMoved was sent.
  EXPECT_EQ(standard->ShaftLength(), 60);
}

TEST_F(ArrowBlocks, EveryDragStartsWithoutTheLastTemporaryShaft) {
  auto* standard = Add<TStandardArrowBlock>({40, 40, 140, 90});
  standard->StartHandleMoving();
  THandleMoveInfo shaft;
  shaft.AHandle = standard->ShaftHandle();
  shaft.Delta = {20, 0};
  shaft.Action = haPositionCursor;
  // The cancelled drag leaves a temporary length of 80 behind, unless a new drag clears it.
  standard->HandleMoving(shaft);  // then the drag is cancelled: no haMoved
  for (const bool handleDrag : {true, false}) {
    SCOPED_TRACE(handleDrag ? "resize" : "move");
    if (handleDrag) {
      standard->StartHandleMoving();
      THandleMoveInfo corner;
      // The handle with data 5 is used as the resize handle here.
      corner.AHandle = standard->Handles()->FindByData(5);
      corner.Delta = {10, 10};
      corner.Action = haPositionCursor;
      standard->HandleMoving(corner);
    } else {
      standard->StartMoving();
      TControlMoveInfo move;
      move.Delta = {10, 10};
      move.Action = caPositionCursor;
      standard->ControlMoving(move);
    }
    standard->ApplyCursorGeometry();
    // Neither a resize nor a move may show the leftover 80 from the cancelled shaft drag.
    EXPECT_EQ(standard->EffectiveShaftLength(), 60);
    standard->RestoreSavedGeometry();
    // The cancelled shaft drag is repeated, so the move branch also starts after a leftover
    // temporary shaft.
    standard->HandleMoving(shaft);  // the shaft drag again, cancelled again
  }
}

TEST_F(ArrowBlocks, LinesAnchoredToAMovingLinkPointFollowIt) {
  auto* chevron = Add<TChevronArrowBlock>({140, 40, 240, 90});
  // The line's target end is anchored to link point 0, the chevron's notch. The block starts at x
  // 140.
  TDiagramLine* line = AddLineTo({20, 65}, {170, 65}, chevron, 0);
  chevron->SetShaftLength(60);
  // A shaft of 60 puts the notch 30 units in, at x 170. A shaft of 20 puts it 10 units in, at x
  // 150, and the line end moves there.
  EXPECT_EQ(LineEnd(*line), (TDot{170, 65}));
  chevron->SetShaftLength(20);
  EXPECT_EQ(LineEnd(*line), (TDot{150, 65})) << "the notch moved left and took the line with it";
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), chevron->LinkPoints()->Point(0));
}

// --- With the mouse -------------------------------------------------------------------------

struct ArrowDrag : InteractionTest {
  // Undo reads the arrow back by its class name.
  void SetUp() override {
    // The families are registered before the interaction setup runs.
    RegisterDiagramFamilies();
    InteractionTest::SetUp();
  }
};

TEST_F(ArrowDrag, TheShaftHandleDragsInBothStylesAndUndoes) {
  for (const TDiagramDragStyle style : {dsShape, dsOutline}) {
    SCOPED_TRACE(style == dsShape ? "shape" : "outline");
    // Each style uses a new arrow. The diagram is cleared at the end of each pass, so the passes
    // do not share controls or undo history.
    diagram->SetDragStyle(style);
    auto* arrow = Create<TStandardArrowBlock>(&form);
    arrow->SetBoundsRect({40, 40, 240, 140});  // a reference unit is two client units across, one down
    arrow->SetDiagram(diagram);
    arrow->SetSelected(true);
    // The undo stack is cleared after setup, so Undo reverts only the drag and not the arrow's
    // insertion.
    diagram->ClearUndoStack();
    const QByteArray before = Bytes();
    const QPoint from = At(arrow->ShaftHandle()->DiagramPoint());
    Press(from);
    ASSERT_EQ(diagram->MouseState(), msResizing);
    // The button is marked as held for the moves between the press and the release.
    held = true;
    Move(from + QPoint(10, -5));
    // Two moves show that the positions in between store nothing. Only the release commits the
    // final delta.
    Move(from + QPoint(20, -10));
    EXPECT_EQ(arrow->ShaftLength(), 60) << "nothing is stored before the drop";
    held = false;
    Release(from + QPoint(20, -10));
    // (20, −10) is 10 units across and −10 units down. That gives length 60 + 10 = 70, and width
    // 40 + (−10)(−2) = 60.
    EXPECT_EQ(arrow->ShaftLength(), 70);
    EXPECT_EQ(arrow->ShaftWidth(), 60);
    const QByteArray after = Bytes();
    diagram->Undo();
    // Undo restores the exact saved bytes from before the drag, and Redo restores the bytes from
    // after it.
    EXPECT_EQ(Bytes(), before);
    diagram->Redo();
    EXPECT_EQ(Bytes(), after);
    diagram->Clear();
  }
}

}  // namespace
