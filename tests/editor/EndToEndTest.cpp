// The designer driven as a user would: blocks inserted and linked with the mouse, a text
// typed in place, the diagram saved, the window closed, a new one opened on the file.

#include "EditorFixture.h"

#include "elements/LinkPoints.h"
#include "elements/TextCells.h"
#include "widgets/DiagramActions.h"

namespace {

// Converts a diagram position with ClientToCanvas and rounds each coordinate to the nearest
// integer, because QTest mouse events take integer points.
QPoint CanvasPoint(TvxDiagram* diagram, const TDot& client) {
  const TDot p = diagram->ClientToCanvas(client);
  return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
}

// Performs a drag: a press, four moves and a release. Every move reports the left button as held,
// so the diagram sees one continuous drag.
void Drag(QWidget* area, const QPoint& from, const QPoint& to) {
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
  for (int step = 1; step <= 4; ++step) {
    // Each move covers a quarter more of the way. For example, (0,0) to (100,40) gives (25,10),
    // (50,20), (75,30) and (100,40).
    const QPoint p = from + (to - from) * step / 4;
    QMouseEvent move(QEvent::MouseMove, QPointF(p), area->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
  }
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
}

// Returns the block's first link point that faces the given orientation, or nullptr if none does.
TLinkPoint* PointFacing(TDiagramControl* block, TAnchorOrientation orientation) {
  for (int i = 0; i < block->LinkPoints()->Count(); ++i)
    if (block->LinkPoints()->Point(i)->Orientation() == orientation) return block->LinkPoints()->Point(i);
  return nullptr;
}

}  // namespace

TEST_F(EditorTest, InsertLinkTypeSaveCloseAndOpenAgain) {
  TvxDiagram* diagram = Diagram();
  QWidget* area = diagram->ClientArea();
  auto* insert = new TDiagramInsertBlock(form.get());
  insert->SetDiagram(diagram);
  insert->SetDControlID(QStringLiteral("TFlowActionBlock"));

  // The insert action is triggered again before each click, so each click places exactly one block
  // at that point.
  for (const TDot& at : {TDot{80, 80}, TDot{320, 80}}) {
    Update();
    insert->trigger();
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, CanvasPoint(diagram, at));
  }
  ASSERT_EQ(diagram->BlockCount(), 2);
  TDiagramControl* first = diagram->Blocks(0);
  TDiagramControl* second = diagram->Blocks(1);
  TLinkPoint* from = PointFacing(first, aoRight);
  TLinkPoint* to = PointFacing(second, aoLeft);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  // Dragging from the first block's right-facing point to the second block's left-facing point
  // draws the one link checked below.
  Drag(area, CanvasPoint(diagram, from->DiagramPoint()), CanvasPoint(diagram, to->DiagramPoint()));
  ASSERT_EQ(diagram->LinkCount(), 1);

  diagram->UnselectAll();
  first->SetSelected(true);
  Update();
  // F2 opens the in-place editor on the selected block, and the typed text goes to whichever
  // widget then has focus.
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_TRUE(diagram->EditingText());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Start here"));

  prompts->FileNames = {FilePath(QStringLiteral("flow"))};
  Update();
  // Ctrl+S on a new diagram asks for a name. The scripted name has no extension, and the saved
  // path gains ".dgr".
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  const QString saved = FilePath(QStringLiteral("flow.dgr"));
  ASSERT_EQ(Actions()->CurrentDiagramFileName(), saved);
  EXPECT_FALSE(Actions()->Modified());
  EXPECT_TRUE(form->close()) << "saved: closes without a question";
  EXPECT_TRUE(prompts->Questions.isEmpty());
  form.reset();

  form = NewForm();
  prompts->FileNames = {saved};
  Update();
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  TvxDiagram* reopened = Diagram();
  ASSERT_EQ(reopened->BlockCount(), 2);
  ASSERT_EQ(reopened->LinkCount(), 1);
  EXPECT_EQ(reopened->Blocks(0)->TextCells()->Cell(0)->Text(), QStringLiteral("Start here"));
  auto* line = qobject_cast<TCustomDiagramLine*>(reopened->Links(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink()->DControl(), reopened->Blocks(0));
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink()->DControl(), reopened->Blocks(1));
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer - flow.dgr"));

  const QString again = FilePath(QStringLiteral("again.dgr"));
  reopened->SaveToFile(again);
  // A fresh save of the reopened diagram must match the first file byte for byte.
  EXPECT_EQ(Contents(again), Contents(saved)) << "opened and saved again, the file keeps its bytes";
}
