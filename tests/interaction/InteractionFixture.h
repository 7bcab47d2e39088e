/*
 * Each test gets a 640 by 480 form holding a 600 by 440 diagram, created after the diagram library
 * and mouse interaction are installed and with the undo stack cleared. The helpers add blocks and
 * lines directly, group controls, map client points to canvas pixels with At, and send press,
 * move, release and key events to the diagram's client area. The held flag is the one shared piece
 * of state: Drag sets it around its moves, and tests that press and release by hand set it
 * themselves so that Move reports the left button down.
 */
#pragma once
// A diagram shown offscreen with the mouse state machine installed, driven by QTest mouse
// and key events on its client area.

#include "document/DiagramLibrary.h"
#include "document/UndoStack.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "interaction/MouseInteraction.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

class InteractionTest : public ::testing::Test {
public:
  void SetUp() override {
    InitializeDiagramLibrary();
    InstallMouseInteraction();
    form.resize(640, 480);
    diagram = Create<TvxDiagram>(&form);
    diagram->SetName(QStringLiteral("Diagram1"));
    diagram->setGeometry(0, 0, 600, 440);
    form.show();
    diagram->ClearUndoStack();
  }

  TDiagramBlock* AddBlock(double left, double top, double width = 40, double height = 40) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect({left, top, left + width, top + height});
    block->SetDiagram(diagram);
    return block;
  }
  // The line gets its two ends through ControlInserting with iaInserted, as if it had been
  // inserted from P1 to P2.
  TDiagramLine* AddLine(const TDot& from, const TDot& to) {
    auto* line = Create<TDiagramLine>(&form);
    line->SetDiagram(diagram);
    TControlInsertInfo info;
    info.Action = iaInserted;
    info.P1 = from;
    info.P2 = to;
    line->ControlInserting(info);
    return line;
  }
  // Only the listed members are selected while grouping, and the selection is emptied again
  // afterwards.
  TGroupBlock* Group(std::initializer_list<TDiagramControl*> members) {
    diagram->UnselectAll();
    for (TDiagramControl* member : members) member->SetSelected(true);
    TGroupBlock* group = diagram->GroupSelectedBlocks();
    diagram->UnselectAll();
    return group;
  }
  // Canvas pixel of a client point.
  QPoint At(const TDot& client) const {
    const TDot p = diagram->ClientToCanvas(client);
    return QPoint(Round(p.X), Round(p.Y));
  }
  QWidget* Area() const { return diagram->ClientArea(); }
  void Press(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Area(), button, mods, p);
  }
  // The event changes no button, and the buttons it reports as down come from held; it is
  // delivered with sendEvent.
  void Move(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A move with the left button held, as during a drag.
    QMouseEvent event(QEvent::MouseMove, QPointF(p), Area()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      held ? Qt::LeftButton : Qt::NoButton, mods);
    QCoreApplication::sendEvent(Area(), &event);
  }
  void Release(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(Area(), button, mods, p);
  }
  // Press, a few steps and the release.
  void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(from);
    held = true;
    // QPoint division rounds the halfway step, so a (13, 11) drag first moves by (7, 6).
    const QPoint step = (to - from) / 2;
    Move(from + step, mods);
    Move(to, mods);
    held = false;
    Release(to, mods);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(diagram, key, mods); }
  QByteArray Bytes() { return diagram->SaveToBytes(false); }
  int UndoCount() const { return diagram->UndoStack()->Count(); }

  QWidget form;
  TvxDiagram* diagram = nullptr;
  bool held = false;
};
