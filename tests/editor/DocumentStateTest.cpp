/*
 * Checks how the editor actions decide whether the document is modified, which is by comparison
 * with the undo position it was last saved at. A change reported without an undo step counts until
 * the next step is pushed. A save callback replaces the file dialog for both save commands, and a
 * callback that throws leaves the document modified. The window caption and status panel follow
 * the file name and the modified state.
 */
#include "EditorFixture.h"

#include "platform/Exceptions.h"

#include <QLabel>

TEST_F(EditorTest, ModifiedFollowsTheUndoPosition) {
  EXPECT_FALSE(Actions()->Modified());
  AddBlock(10, 10);
  Update();
  EXPECT_TRUE(Actions()->Modified());
  // With no scripted file name, the save prompt gets nothing back and Save As returns false.
  EXPECT_FALSE(Actions()->SaveDiagramAs()) << "no file name given: cancelled";
  EXPECT_TRUE(Actions()->Modified());

  prompts->FileNames = {FilePath(QStringLiteral("a.dgr"))};
  ASSERT_TRUE(Actions()->SaveDiagram());
  EXPECT_FALSE(Actions()->Modified());
  AddBlock(100, 10);
  Update();
  EXPECT_TRUE(Actions()->Modified());
  // Undo back to the saved step clears the modified state. A further undo goes before that step
  // and sets it again, and redo returns to the saved step.
  Run("DiagramUndoAction1");
  EXPECT_FALSE(Actions()->Modified()) << "back at the saved step";
  Run("DiagramUndoAction1");
  EXPECT_TRUE(Actions()->Modified()) << "before the saved step";
  Run("DiagramRedoAction1");
  EXPECT_FALSE(Actions()->Modified());
}

TEST_F(EditorTest, ChangeWithoutUndoStepCountsUntilTheNextStep) {
  TDiagramBlock* block = AddBlock(10, 10);
  prompts->FileNames = {FilePath(QStringLiteral("a.dgr"))};
  ASSERT_TRUE(Actions()->SaveDiagram());
  block->SetLeft(40);  // reported through OnModified, no step yet
  Update();
  EXPECT_TRUE(Actions()->Modified());
  EXPECT_TRUE(Act("acSaveDiagram")->isEnabled());
  // Pushing a step makes the move undoable, so the undo below lands on the saved state.
  Diagram()->PushUndoStack(QStringLiteral("move"));
  Update();
  Run("DiagramUndoAction1");
  EXPECT_FALSE(Actions()->Modified()) << "the move is undone: the saved state is back";
}

TEST_F(EditorTest, FailingSaveCallbackLeavesTheDocumentModified) {
  Actions()->OnSaveDiagram = [](QObject*) { throw Exception(QStringLiteral("disk full")); };
  AddBlock(10, 10);
  Update();
  // The callback's exception leaves SaveDiagram uncaught, and the document stays modified.
  EXPECT_THROW(Actions()->SaveDiagram(), Exception);
  EXPECT_TRUE(Actions()->Modified());
  int calls = 0;
  Actions()->OnSaveDiagram = [&](QObject* sender) {
    EXPECT_EQ(sender, Actions());
    ++calls;
  };
  Run("acSaveDiagram");
  Run("acSaveDiagramAs");
  EXPECT_EQ(calls, 2) << "both save actions call it";
  // With the callback set, no file dialog is asked for by either command.
  EXPECT_TRUE(prompts->FileDialogs.isEmpty()) << "and no dialog shows";
  EXPECT_FALSE(Actions()->Modified());
}

TEST_F(EditorTest, CaptionShowsTitleFileNameAndModifiedMarker) {
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer"));
  AddBlock(10, 10);
  Update();
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer*"));
  EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral("Modified"));
  // The scripted name has no extension, and the caption shows it with ".dgr" appended.
  prompts->FileNames = {FilePath(QStringLiteral("plan"))};
  Run("acSaveDiagram");
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer - plan.dgr"));
  EXPECT_EQ(form->StatusPanel()->text(), QString());
  EXPECT_FALSE(Act("acSaveDiagram")->isEnabled()) << "enabled only while new or modified";
}
