/*
 * Each action test gets a fresh form that is passed as owner to the diagram and to every control
 * the helpers create. Its undo stack is cleared after setup, so UndoSteps counts only the
 * snapshots the test itself causes. Tests bind actions to diagram, pick controls through Select
 * and then check the actions' state and the undo stack.
 */
#pragma once
// A shown diagram with the interaction installed and helpers that place blocks and lines.

#include "document/DiagramLibrary.h"
#include "document/UndoStack.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "interaction/MouseInteraction.h"

#include <QWidget>
#include <gtest/gtest.h>

class ActionTest : public ::testing::Test {
public:
  // The library and mouse interaction are set up before the diagram is created. ClearUndoStack
  // comes last so that anything pushed while building and showing the form leaves the stack at its
  // base.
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

  // The bounds are given as left, top, width and height and turned into a rectangle, so
  // AddBlock(10, 10) covers (10, 10) to (50, 50). They are set before the block joins the diagram.
  TDiagramBlock* AddBlock(double left, double top, double width = 40, double height = 40) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect({left, top, left + width, top + height});
    block->SetDiagram(diagram);
    return block;
  }
  // The line gets its two end points through ControlInserting with action iaInserted, P1 and P2,
  // after it has been attached to the diagram.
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
  // The selection is cleared and then built in the given order. Tests that treat the first
  // selected control specially, such as edit text or the alignment champion, depend on this order.
  void Select(std::initializer_list<TDiagramControl*> controls) {
    diagram->UnselectAll();
    for (TDiagramControl* control : controls) control->SetSelected(true);
  }
  // Snapshots on the undo stack above the base one.
  int UndoSteps() const { return diagram->UndoStack()->Current(); }

  QWidget form;
  TvxDiagram* diagram = nullptr;
};
