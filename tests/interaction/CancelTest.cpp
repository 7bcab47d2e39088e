// The one cancel path: Escape, undo, redo, loading, Clear and the wheel during a drag, and
// handlers that free what a press found.
#include "InteractionFixture.h"

#include "platform/Component.h"

#include <QFocusEvent>
#include <QImage>
#include <QWheelEvent>
#include <functional>

namespace {

using Cancel = InteractionTest;

// A labelled action run in the middle of a drag; it gets the fixture so it can reach the diagram
// and its client area.
struct TInterruption {
  const char* name;
  std::function<void(InteractionTest&)> act;
};

TEST_F(Cancel, EscapeRestoresEveryElementInBothDragStyles) {
  for (TDiagramDragStyle style : {dsOutline, dsShape}) {
    SCOPED_TRACE(int(style));
    diagram->Clear();
    diagram->ClearUndoStack();
    diagram->SetDragStyle(style);
    auto* a = AddBlock(40, 40);
    auto* b = AddBlock(140, 40);
    a->SetSelected(true);
    b->SetSelected(true);
    // Taken before the press and compared after the release, so neither Escape nor the later
    // release may leave any change in the saved bytes.
    const QByteArray before = Bytes();
    const QPoint start = At({60, 60});
    Press(start);
    held = true;
    Move(start + QPoint(30, 30));
    Move(start + QPoint(50, 30));
    Key(Qt::Key_Escape);
    EXPECT_EQ(diagram->MouseState(), msBrowsing);
    held = false;
    Release(start + QPoint(50, 30));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_FALSE(diagram->UsingCache());
    EXPECT_EQ(a->IntPaintMode(), pmNormal);
  }
}

TEST_F(Cancel, EscapeIsIgnoredWhenTheDiagramTakesNoEscapeAndOtherKeysDoNothingDuringADrag) {
  // With only kaMove key actions, Escape is not taken and the drag goes on. Ctrl+Right does
  // nothing while the drag holds the block, and the release still commits the 30 pixel move: 40 to
  // 70.
  diagram->SetKeyActions(TDiagramKeyActions(kaMove));
  auto* a = AddBlock(40, 40);
  a->SetSelected(true);
  const QPoint start = At({60, 60});
  Press(start);
  held = true;
  Move(start + QPoint(30, 0));
  Key(Qt::Key_Escape);
  EXPECT_EQ(diagram->MouseState(), msMoving);
  Key(Qt::Key_Right, Qt::ControlModifier);  // would move the elements the drag holds
  EXPECT_EQ(a->BoundsRect().Left, 40);
  held = false;
  Release(start + QPoint(30, 0));
  EXPECT_EQ(a->BoundsRect().Left, 70);
}

TEST_F(Cancel, EscapeDuringTheRubberBandSelectsNothing) {
  auto* a = AddBlock(40, 40);
  Press(At({10, 10}));
  held = true;
  Move(At({100, 100}));
  Key(Qt::Key_Escape);
  held = false;
  Release(At({100, 100}));
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_FALSE(a->Selected());
}

TEST_F(Cancel, DocumentOperationsDuringADragCancelItFirst) {
  const TInterruption interruptions[] = {
      {"undo", [](InteractionTest& t) { t.diagram->Undo(); }},
      {"redo", [](InteractionTest& t) { t.diagram->Redo(); }},
      {"clear", [](InteractionTest& t) { t.diagram->Clear(); }},
      {"load", [](InteractionTest& t) { t.diagram->LoadFromBytes(t.diagram->SaveToBytes(true), true); }},
      {"wheel",
       [](InteractionTest& t) {
         QWheelEvent wheel(QPointF(100, 100), t.Area()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                           Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(t.Area(), &wheel);
       }},
  };
  // Every interruption is tried during both a move drag and a handle drag.
  for (const TInterruption& interruption : interruptions) {
    for (bool handleDrag : {false, true}) {
      SCOPED_TRACE(std::string(interruption.name) + (handleDrag ? " handle" : " move"));
      diagram->Clear();
      auto* a = AddBlock(40, 40);
      auto* b = AddBlock(140, 40);
      a->SetSelected(true);
      b->SetSelected(true);
      diagram->ClearUndoStack();
      // Gives Undo an entry to act on while the drag is running.
      diagram->PushUndoStack(QStringLiteral("select"));
      const QPoint start = handleDrag ? At(a->Handles()->FindByData(5)->DiagramPoint()) : At({60, 60});
      Press(start);
      held = true;
      Move(start + QPoint(20, 20));
      ASSERT_EQ(diagram->MouseState(), handleDrag ? msResizing : msMoving);
      // Clear and load free the dragged blocks, so the later move and release must find no drag to
      // continue.
      interruption.act(*this);
      EXPECT_EQ(diagram->MouseState(), msBrowsing);
      EXPECT_FALSE(diagram->UsingCache());
      // The rest of the gesture reaches no drag and no freed element.
      Move(start + QPoint(40, 30));
      held = false;
      Release(start + QPoint(40, 30));
      EXPECT_EQ(diagram->MouseState(), msBrowsing);
    }
  }
}

TEST_F(Cancel, AnElementFreedByItsPressHandlerIsNotDragged) {
  auto* a = AddBlock(40, 40);
  QPointer<TDiagramControl> guard = a;
  // The handler deletes the pressed control; the QPointer turns null when its object is destroyed,
  // which shows the press went on without it.
  diagram->OnDControlMouseDown = [&](TvxDiagram*, TDiagramControl* control, TMouseButton, TShiftState, int, int) {
    Free(control);
  };
  const QPoint start = At({60, 60});
  Press(start);
  EXPECT_TRUE(guard.isNull());
  held = true;
  Move(start + QPoint(20, 0));
  held = false;
  Release(start + QPoint(20, 0));
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->DControlCount(), 0);
}

TEST_F(Cancel, AHandleWhoseElementIsFreedByTheHandlerIsNotDragged) {
  auto* a = AddBlock(40, 40);
  a->SetSelected(true);
  // The extended handler frees the element that owns the pressed handle, so the press must end in
  // browsing rather than start a resize.
  diagram->OnDControlMouseDownEx = [&](TvxDiagram*, TDiagramControl* control, TMouseButton, TShiftState, int, int,
                                       TStretchHandle*&) { Free(control); };
  const QPoint start = At(a->Handles()->FindByData(5)->DiagramPoint());
  Press(start);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  held = true;
  Move(start + QPoint(20, 0));
  held = false;
  Release(start + QPoint(20, 0));
  EXPECT_EQ(diagram->DControlCount(), 0);
}

}  // namespace

namespace {

TEST_F(Cancel, LosingTheFocusDuringADragCancelsIt) {
  auto* a = AddBlock(40, 40);
  const QPoint start = At({60, 60});
  Press(start);
  held = true;
  Move(start + QPoint(30, 0));
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // A focus-out sent straight to the diagram cancels the drag, so the release leaves the block at
  // 40.
  QCoreApplication::sendEvent(diagram, &focusOut);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  held = false;
  Release(start + QPoint(30, 0));
  EXPECT_EQ(a->BoundsRect().Left, 40);
}

TEST_F(Cancel, InvertedFeedbackLeavesThePictureAsItWas) {
  AddBlock(300, 300);
  diagram->EnsureBackingPainted();
  // copy() takes a deep copy, so later painting into the backing image cannot alter the reference.
  const QImage before = diagram->BackingImage().copy();
  Press(At({20, 20}));
  held = true;
  Move(At({120, 80}));
  diagram->EnsureBackingPainted();
  EXPECT_NE(diagram->BackingImage(), before);  // the band is shown
  Move(At({150, 100}));
  held = false;
  Release(At({150, 100}));
  EXPECT_EQ(diagram->BackingImage(), before);  // drawn twice: gone
}

}  // namespace
