/*
 * Checks each diagram action bound to a fixture diagram: when it is enabled or checked after
 * Update, and what trigger changes, including the label and count of undo steps it pushes.
 * ScriptedPrompts::Guard stands in for the colour, gradient, shadow and font dialogs with scripted
 * answers, so cancel and accept paths run without user input. Actions are made either unbound, for
 * the no-diagram cases, or through Bound, which binds them at once.
 */
#include "ActionFixture.h"
#include "ScriptedPrompts.h"

#include "document/ControlRegistry.h"
#include "drawing/Gradient.h"
#include "platform/Exceptions.h"
#include "widgets/DiagramActions.h"

#include <QTemporaryDir>
#include <memory>

namespace {

// The action has no parent and belongs to the returned pointer. As a local of the test body, it is
// destroyed before the fixture's form and diagram.
template <class T>
std::unique_ptr<T> Bound(TvxDiagram* diagram) {
  auto action = std::make_unique<T>();
  action->SetDiagram(diagram);
  return action;
}

}  // namespace

// Every action starts enabled and checked, so the test passes only if Update clears both states
// when no diagram is bound.
TEST_F(ActionTest, WithoutDiagramEveryActionIsDisabledAndUnchecked) {
  std::vector<std::unique_ptr<TDiagramAction>> actions;
  actions.push_back(std::make_unique<TDiagramCancelInsert>());
  actions.push_back(std::make_unique<TDiagramInsertBlock>());
  actions.push_back(std::make_unique<TDiagramConnectionId>());
  actions.push_back(std::make_unique<TDiagramGrid>());
  actions.push_back(std::make_unique<TDiagramSetZoom>());
  for (auto& action : actions) {
    action->setEnabled(true);
    action->setChecked(true);
    action->Update();
    EXPECT_FALSE(action->isEnabled()) << action->metaObject()->className();
    EXPECT_FALSE(action->isChecked()) << action->metaObject()->className();
  }
}

// Freeing the bound diagram must reset the action's diagram to null. Update then disables it, and
// a later trigger must not touch the freed diagram.
TEST_F(ActionTest, ActionForgetsADiagramThatGoesAway) {
  TDiagramCancelInsert action;
  auto* other = Create<TvxDiagram>(&form);
  action.SetDiagram(other);
  action.Update();
  EXPECT_TRUE(action.isEnabled());
  Free(other);
  EXPECT_EQ(action.Diagram(), nullptr);
  action.Update();
  EXPECT_FALSE(action.isEnabled());
  action.trigger();  // nothing to act on
}

// Delete is enabled only with a selection and no insert under way. Deleting the one block must
// push one step labelled "delete".
TEST_F(ActionTest, DeleteNeedsASelectionWhileBrowsing) {
  auto del = Bound<TDiagramDelete>(diagram);
  EXPECT_EQ(del->toolTip(), QStringLiteral("Delete"));
  TDiagramBlock* block = AddBlock(10, 10);
  del->Update();
  EXPECT_FALSE(del->isEnabled());
  Select({block});
  del->Update();
  EXPECT_TRUE(del->isEnabled());
  // Starting an insert should disable Delete, and the block is selected again before the trigger.
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  del->Update();
  EXPECT_FALSE(del->isEnabled()) << "not while an insert is under way";
  diagram->CancelInsertingBlock();
  Select({block});
  del->Update();
  del->trigger();
  EXPECT_EQ(diagram->BlockCount(), 0);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("delete"));
}

// Cancel is checked while no insert is under way. An insert action is checked only while the
// diagram's insert control has that action's own id, so the line action stays unchecked during a
// block insert.
TEST_F(ActionTest, InsertBlockStartsItsKindAndIsCheckedWhileItIsInserted) {
  auto insert = Bound<TDiagramInsertBlock>(diagram);
  auto other = Bound<TDiagramInsertBlock>(diagram);
  auto cancel = Bound<TDiagramCancelInsert>(diagram);
  EXPECT_EQ(cancel->toolTip(), QStringLiteral("Cancel inserting"));
  insert->SetDControlID(QStringLiteral("TDiagramBlock"));
  other->SetDControlID(QStringLiteral("TDiagramLine"));
  cancel->Update();
  EXPECT_TRUE(cancel->isChecked());

  insert->trigger();
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->InsertDControl()->DControlID(), QStringLiteral("TDiagramBlock"));
  // The casts give the initializer list a single element type, the common base.
  for (auto* action : {static_cast<TDiagramAction*>(insert.get()), static_cast<TDiagramAction*>(other.get()),
                       static_cast<TDiagramAction*>(cancel.get())})
    action->Update();
  EXPECT_TRUE(insert->isChecked());
  EXPECT_FALSE(other->isChecked());
  EXPECT_FALSE(cancel->isChecked());

  cancel->trigger();
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  insert->Update();
  cancel->Update();
  EXPECT_FALSE(insert->isChecked());
  EXPECT_TRUE(cancel->isChecked());
}

// No diagram is bound, so KeepInserting is decided by the mode and the control id alone. With
// kmOnShiftPressed and no Shift key held, the result is false.
TEST_F(ActionTest, KeepInsertingFollowsTheMode) {
  TDiagramInsertBlock insert;
  insert.SetDControlID(QStringLiteral("TDiagramLine"));
  const struct {
    TKeepInsertingMode Mode;
    QString Id;
    bool Keep;
  } cases[] = {
      {kmNever, QStringLiteral("TDiagramLine"), false},
      {kmAlways, QStringLiteral("TDiagramBlock"), true},
      {kmLinesOnly, QStringLiteral("TDiagramLine"), true},
      {kmLinesOnly, QStringLiteral("TDiagramBlock"), false},
      {kmOnShiftPressed, QStringLiteral("TDiagramBlock"), false},
  };
  for (const auto& c : cases) {
    insert.SetKeepInsertingMode(c.Mode);
    insert.SetDControlID(c.Id);
    EXPECT_EQ(insert.KeepInserting(), c.Keep) << int(c.Mode) << " " << c.Id.toStdString();
  }
}

// The action flips the diagram's connection line id. When the diagram's id differs (empty here),
// trigger sets it to the action's id and Update checks the action. When they match, trigger clears
// the id back to empty.
TEST_F(ActionTest, ConnectionIdTogglesTheDiagramsLineKind) {
  auto action = Bound<TDiagramConnectionId>(diagram);
  action->SetConnectionLineID(QStringLiteral("TDiagramSideLine"));
  diagram->SetConnectionLineId({});
  action->Update();
  EXPECT_FALSE(action->isChecked());
  action->trigger();
  EXPECT_EQ(diagram->ConnectionLineId(), QStringLiteral("TDiagramSideLine"));
  action->Update();
  EXPECT_TRUE(action->isChecked());
  action->trigger();
  EXPECT_EQ(diagram->ConnectionLineId(), QString());
}

// SetZoom keeps the value in 1 to 1000, so 0 becomes 1 and 5000 becomes 1000, and the caption
// follows as a percentage. Triggering sets the diagram's zoom as exactly one undo step labelled
// "zoom" and fires OnModified at least once.
TEST_F(ActionTest, SetZoomKeepsItsRangeAndIsOneLabelledStep) {
  TDiagramSetZoom zoom;
  EXPECT_EQ(zoom.Zoom(), 100);
  EXPECT_EQ(zoom.text(), QStringLiteral("100%"));
  zoom.SetZoom(0);
  EXPECT_EQ(zoom.Zoom(), 1);
  EXPECT_EQ(zoom.text(), QStringLiteral("1%"));
  zoom.SetZoom(5000);
  EXPECT_EQ(zoom.text(), QStringLiteral("1000%"));

  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  zoom.SetDiagram(diagram);
  zoom.SetZoom(150);
  zoom.trigger();
  EXPECT_EQ(diagram->Zoom(), 150);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("zoom"));
  EXPECT_GT(modified, 0);
}

// For each ruler or grid row, Update must copy the current visibility into checked. Trigger flips
// the visibility and pushes a step with that row's label, and Undo restores the visibility it had
// before.
TEST_F(ActionTest, RulerAndGridActionsToggleAndAreUndoable) {
  auto top = Bound<TDiagramViewTopRuler>(diagram);
  auto left = Bound<TDiagramViewLeftRuler>(diagram);
  auto grid = Bound<TDiagramGrid>(diagram);
  const struct {
    TDiagramAction* Action;
    std::function<bool()> Shown;
    QString Label;
  } cases[] = {
      {top.get(), [&] { return diagram->TopRuler()->Visible(); }, QStringLiteral("view top ruler")},
      {left.get(), [&] { return diagram->LeftRuler()->Visible(); }, QStringLiteral("view left ruler")},
      {grid.get(), [&] { return diagram->SnapGrid()->Visible(); }, QStringLiteral("view snap grid")},
  };
  for (const auto& c : cases) {
    c.Action->Update();
    const bool before = c.Shown();
    EXPECT_EQ(c.Action->isChecked(), before);
    c.Action->trigger();
    EXPECT_EQ(c.Shown(), !before) << c.Label.toStdString();
    EXPECT_EQ(diagram->NextUndoAction(), c.Label);
    diagram->Undo();
    EXPECT_EQ(c.Shown(), before) << c.Label.toStdString();
  }
}

// With three lines selected, one trigger puts a diamond at each source end, leaves each target at
// asNone and adds exactly one undo step. The action is checked while all selected lines match, and
// unchecked once one source arrow differs.
TEST_F(ActionTest, ArrowShapeIsOneStepForAllSelectedLines) {
  auto action = Bound<TDiagramArrowShape>(diagram);
  action->SetShape(asDiamond);
  action->SetSource(true);
  TDiagramLine* a = AddLine({0, 0}, {100, 0});
  TDiagramLine* b = AddLine({0, 50}, {100, 50});
  TDiagramLine* c = AddLine({0, 90}, {100, 90});
  action->Update();
  EXPECT_FALSE(action->isEnabled());
  Select({a, b, c});
  action->Update();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(action->isChecked());
  const int before = UndoSteps();
  action->trigger();
  for (TDiagramLine* line : {a, b, c}) {
    EXPECT_EQ(line->SourceArrow()->Shape(), asDiamond);
    EXPECT_EQ(line->TargetArrow()->Shape(), asNone);
  }
  EXPECT_EQ(UndoSteps(), before + 1);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("arrow shape"));
  action->Update();
  EXPECT_TRUE(action->isChecked());
  b->SourceArrow()->SetShape(asEllipse);
  action->Update();
  EXPECT_FALSE(action->isChecked()) << "the lines differ";
}

// With no colour scripted, both dialogs count as cancelled: two requests, no colour change and no
// undo step.
TEST_F(ActionTest, ColorDialogsChangeNothingWhenCancelled) {
  ScriptedPrompts::Guard prompts;
  auto shape = Bound<TDiagramShapeColor>(diagram);
  auto lineColor = Bound<TDiagramLineColor>(diagram);
  TDiagramBlock* block = AddBlock(10, 10);
  TDiagramLine* line = AddLine({0, 100}, {100, 100});
  Select({block, line});
  const TColor before = block->Color();
  const int steps = UndoSteps();
  shape->trigger();
  lineColor->trigger();
  EXPECT_EQ(prompts->ColorRequests, 2);
  EXPECT_EQ(block->Color(), before);
  EXPECT_EQ(UndoSteps(), steps);

  // Once a colour is scripted, the shape colour sets both Color and SelColor of blocks. The line
  // colour sets the pen of the selected block and the line, and the line's SelPen as well.
  prompts->Color = clRed;
  shape->trigger();
  EXPECT_EQ(block->Color(), clRed);
  EXPECT_EQ(block->SelColor(), clRed);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("color"));
  prompts->Color = clBlue;
  lineColor->trigger();
  EXPECT_EQ(block->Pen()->Color(), clBlue);
  EXPECT_EQ(line->Pen()->Color(), clBlue);
  EXPECT_EQ(line->SelPen()->Color(), clBlue);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("line color"));
}

// A selection of just a line disables the gradient and shadow actions. For a selected group, the
// expectation follows whatever SelectedBlockCount with cfIgnoreGroups reports.
TEST_F(ActionTest, GradientAndShadowNeedAPlainBlock) {
  ScriptedPrompts::Guard prompts;
  auto gradient = Bound<TDiagramGradientSetting>(diagram);
  auto shadow = Bound<TDiagramShadow>(diagram);
  TDiagramBlock* a = AddBlock(10, 10);
  TDiagramBlock* b = AddBlock(100, 10);
  TDiagramLine* line = AddLine({0, 100}, {100, 100});
  Select({line});
  gradient->Update();
  shadow->Update();
  EXPECT_FALSE(gradient->isEnabled()) << "a line has no gradient";
  EXPECT_FALSE(shadow->isEnabled());
  Select({a, b});
  TGroupBlock* group = diagram->GroupSelectedBlocks();
  ASSERT_NE(group, nullptr);
  diagram->UnselectAll();
  group->SetSelected(true);
  gradient->Update();
  // The group's members are selected with it, and they are plain blocks.
  EXPECT_EQ(gradient->isEnabled(), diagram->SelectedBlockCount(cfIgnoreGroups) > 0);

  Select({a});
  a->SetColor(clAqua);
  TColor seenStart = clNone;
  // The scripted editor records the start colour it is handed and sets an end colour. Returning
  // true applies the edit, which makes the gradient visible.
  prompts->GradientEdit = [&](TDiagramGradient& g) {
    seenStart = g.StartColor();
    g.SetEndColor(clNavy);
    return true;
  };
  gradient->Update();
  EXPECT_TRUE(gradient->isEnabled());
  gradient->trigger();
  EXPECT_EQ(seenStart, clAqua) << "an invisible gradient starts from the block's colour";
  EXPECT_TRUE(a->Gradient()->Visible());
  EXPECT_EQ(a->Gradient()->EndColor(), clNavy);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("gradient"));

  prompts->ShadowEdit = [](TBlockShadow& s) {
    s.SetHOffset(7);
    return true;
  };
  shadow->Update();
  shadow->trigger();
  EXPECT_TRUE(a->Shadow()->Visible());
  EXPECT_EQ(a->Shadow()->HOffset(), 7);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("shadow"));
}

// Loading a file that is not an image must throw Exception, leave the block's picture empty and
// push nothing. An 8 by 6 image then loads with width 8 as one "picture" step.
TEST_F(ActionTest, UnreadablePictureChangesNothing) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  const int steps = UndoSteps();
  EXPECT_THROW(TDiagramBlockPicture::LoadPicture(*diagram, broken), Exception);
  EXPECT_TRUE(block->Picture()->Empty());
  EXPECT_EQ(UndoSteps(), steps);

  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString good = dir.filePath(QStringLiteral("good.png"));
  ASSERT_TRUE(image.save(good));
  TDiagramBlockPicture::LoadPicture(*diagram, good);
  EXPECT_EQ(block->Picture()->Width(), 8);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("picture"));
}

// Undo is disabled while an insert or a text edit is under way. Once the editor closes, undoing
// the step pushed after AddBlock leaves no blocks, and redo brings the block back.
TEST_F(ActionTest, UndoAndRedoWaitForTheGestureToEnd) {
  auto undo = Bound<TDiagramUndoAction>(diagram);
  auto redo = Bound<TDiagramRedoAction>(diagram);
  TDiagramBlock* block = AddBlock(10, 10);
  diagram->PushUndoStack(QStringLiteral("insert"));
  undo->Update();
  redo->Update();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  undo->Update();
  EXPECT_FALSE(undo->isEnabled());
  diagram->CancelInsertingBlock();
  Select({block});
  diagram->EditControlText(block);
  ASSERT_TRUE(diagram->EditingText());
  undo->Update();
  EXPECT_FALSE(undo->isEnabled());
  diagram->CloseEditor(false);
  undo->Update();
  undo->trigger();
  EXPECT_EQ(diagram->BlockCount(), 0);
  redo->Update();
  EXPECT_TRUE(redo->isEnabled());
  redo->trigger();
  EXPECT_EQ(diagram->BlockCount(), 1);
}

// The scripted font goes to every selected block as one "text font" step. Edit text looks only at
// the first selected block: b, restricted by crNoEdit, blocks it even though a is also selected.
TEST_F(ActionTest, FontAndEditTextActOnTheSelection) {
  ScriptedPrompts::Guard prompts;
  auto font = Bound<TDiagramControlFont>(diagram);
  auto edit = Bound<TDiagramEditText>(diagram);
  TDiagramBlock* a = AddBlock(10, 10);
  TDiagramBlock* b = AddBlock(100, 10);
  edit->Update();
  EXPECT_FALSE(edit->isEnabled());
  Select({a, b});
  prompts->FontEdit = [](TFont& f) {
    f.SetName(QStringLiteral("DejaVu Sans"));
    f.SetHeight(-20);
    return true;
  };
  font->trigger();
  for (TDiagramBlock* block : {a, b}) {
    EXPECT_EQ(block->Font()->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(block->Font()->Height(), -20);
  }
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("text font"));

  b->SetRestrictions(crNoEdit);
  Select({b, a});
  edit->Update();
  EXPECT_FALSE(edit->isEnabled()) << "the first selected block may not be edited";
  Select({a});
  edit->Update();
  EXPECT_TRUE(edit->isEnabled());
  edit->trigger();
  EXPECT_TRUE(diagram->EditingText());
  // The editor is closed so the test ends with no edit open.
  diagram->CloseEditor(false);
}

// a, added first, starts at index 0. Bring to front moves it above b to index 1, and send to back
// returns it to 0 with b at 1, each as its own labelled step.
TEST_F(ActionTest, OrderActionsMoveTheSelection) {
  auto front = Bound<TDiagramBringToFront>(diagram);
  auto back = Bound<TDiagramSendToBack>(diagram);
  TDiagramBlock* a = AddBlock(10, 10);
  TDiagramBlock* b = AddBlock(20, 20);
  Select({a});
  front->trigger();
  EXPECT_EQ(diagram->IndexOfDControl(a), 1);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("bring to front"));
  back->trigger();
  EXPECT_EQ(diagram->IndexOfDControl(a), 0);
  EXPECT_EQ(diagram->IndexOfDControl(b), 1);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("send to back"));
}
