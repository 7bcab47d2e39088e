/*
 * Checks the designer's file commands through the fixture's form. It covers naming, extensions and
 * replacement on save, the discard questions on new and open, a failed open, closing with unsaved
 * work, commands blocked during an insert gesture, and the start configuration applied to files
 * that are opened. File names and answers are scripted through prompts. A question with no
 * scripted answer acts as a cancel, as the new-diagram case shows. Outcomes are read from Actions,
 * the diagram, the caption and the bytes on disk.
 */
#include "EditorFixture.h"

#include "platform/Exceptions.h"
#include "platform/WindowApplication.h"

#include <QFileInfo>

namespace {

// ASSERT_TRUE inside this void helper returns only from the helper when the open fails, so the
// calling test carries on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

TEST_F(EditorTest, SavingANewDiagramAsksForANameAndCancelChangesNothing) {
  AddBlock(10, 10);
  // No file name is scripted, so the save dialog counts as cancelled and the document stays new,
  // modified and unnamed.
  Run("acSaveDiagram");
  EXPECT_EQ(prompts->FileDialogs, QStringList{QStringLiteral("Select diagram file")});
  EXPECT_TRUE(Actions()->IsNewDiagram());
  EXPECT_TRUE(Actions()->Modified());
  EXPECT_EQ(Actions()->CurrentDiagramFileName(), QString());
}

TEST_F(EditorTest, SaveAsAddsTheExtensionAndAsksBeforeReplacing) {
  AddBlock(10, 10);
  const QString existing = FilePath(QStringLiteral("old.dgr"));
  WriteFile(existing, "keep me");
  // The name is given without an extension. ".dgr" is added, which makes the target the existing
  // old.dgr and triggers the replace question.
  prompts->FileNames = {FilePath(QStringLiteral("old"))};
  prompts->Answers = {TPromptAnswer::No};
  Run("acSaveDiagramAs");
  ASSERT_EQ(prompts->Questions.size(), 1);
  EXPECT_TRUE(prompts->Questions[0].contains(QStringLiteral("old.dgr")));
  EXPECT_EQ(Contents(existing), QByteArray("keep me"));
  // Declining the replacement leaves the old file's bytes and the new, unnamed document as they
  // were.
  EXPECT_TRUE(Actions()->IsNewDiagram());

  prompts->FileNames = {FilePath(QStringLiteral("old"))};
  prompts->Answers = {TPromptAnswer::Yes};
  Run("acSaveDiagramAs");
  EXPECT_EQ(Actions()->CurrentDiagramFileName(), existing);
  // A written diagram file begins with the text "object".
  EXPECT_TRUE(Contents(existing).startsWith("object"));

  prompts->FileNames = {FilePath(QStringLiteral("other.dgr"))};
  Run("acSaveDiagramAs");
  // SavePresets records the name each save dialog opened with, here the document's current file.
  EXPECT_EQ(prompts->SavePresets.last(), existing) << "the dialog starts at the current name";
}

TEST_F(EditorTest, OpenReplacesTheDiagramAndAsksWhenModified) {
  AddBlock(10, 10);
  AddBlock(100, 10);
  const QString path = FilePath(QStringLiteral("two.dgr"));
  Diagram()->SaveToFile(path);
  Run("acNewDiagram");
  EXPECT_EQ(prompts->Questions, QStringList{QStringLiteral("Create new diagram and discard changes?")});
  EXPECT_EQ(Diagram()->BlockCount(), 2) << "no answer scripted: cancelled";

  // Yes answers the discard question, after which the open dialog returns the saved path.
  prompts->Answers = {TPromptAnswer::Yes};
  prompts->FileNames = {path};
  Run("acOpenDiagram");
  EXPECT_EQ(prompts->Questions.last(), QStringLiteral("Open new diagram and discard current changes?"));
  EXPECT_EQ(Diagram()->BlockCount(), 2);
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer - two.dgr"));
  EXPECT_FALSE(Actions()->Modified());
  EXPECT_FALSE(Actions()->IsNewDiagram());
  // A freshly opened file is unmodified, so acSaveDiagram is disabled.
  EXPECT_FALSE(Act("acSaveDiagram")->isEnabled());
}

TEST_F(EditorTest, FailedOpenKeepsTheDocumentItsNameAndCaption) {
  QStringList errors;
  const TExceptionHandler previous =
      SetApplicationExceptionHandler([&](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
  TDiagramBlock* block = AddBlock(10, 10);
  const QString good = FilePath(QStringLiteral("good.dgr"));
  prompts->FileNames = {good};
  Run("acSaveDiagram");
  const QByteArray saved = Contents(good);
  const QString broken = FilePath(QStringLiteral("broken.dgr"));
  // The stream stops after "Zoom = " with no value, so reading it fails partway.
  WriteFile(broken, "object Diagram: TvxDiagram\n  Zoom = ");
  block->SetLeft(50);
  // Moving the block and pushing a step makes the document modified before the open is tried.
  Diagram()->PushUndoStack(QStringLiteral("move"));
  prompts->FileNames = {broken};
  prompts->Answers = {TPromptAnswer::Yes};
  Run("acOpenDiagram");
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(Diagram()->BlockCount(), 1);
  EXPECT_EQ(Actions()->CurrentDiagramFileName(), good);
  // After the failed open, the name, the "*" that marks changes, and the block are all as they
  // were before.
  EXPECT_EQ(form->Caption(), QStringLiteral("Diagram Designer - good.dgr*"));
  EXPECT_TRUE(Actions()->Modified());
  // This save goes to good.dgr, the document's own file, and never to the file that failed to
  // open.
  Run("acSaveDiagram");
  EXPECT_EQ(Contents(broken), QByteArray("object Diagram: TvxDiagram\n  Zoom = ")) << "never written over";
  EXPECT_NE(Contents(good), saved) << "the move went to the diagram's own file";
}

TEST_F(EditorTest, NewStartsAFreshConfiguredDiagramThatUndoKeeps) {
  AddBlock(10, 10);
  Diagram()->TopRuler()->SetVisible(false);
  Diagram()->Background()->SetVisible(true);
  prompts->Answers = {TPromptAnswer::Yes};
  Run("acNewDiagram");
  EXPECT_EQ(Diagram()->BlockCount(), 0);
  EXPECT_TRUE(Diagram()->TopRuler()->Visible());
  EXPECT_FALSE(Diagram()->Background()->Visible()) << "settings go back to those of a new diagram";
  EXPECT_TRUE(Diagram()->SnapGrid()->Visible());
  EXPECT_TRUE(Diagram()->PageLines()->Visible());
  EXPECT_TRUE(Diagram()->WheelZoom());
  EXPECT_TRUE(Diagram()->AutoPage());
  // The fresh configuration forms the only undo step, so undo is disabled straight after New.
  EXPECT_EQ(Diagram()->UndoStack()->Count(), 1);
  EXPECT_FALSE(Act("DiagramUndoAction1")->isEnabled());
  // Undoing on the base step leaves the configuration in place.
  Diagram()->Undo();
  EXPECT_TRUE(Diagram()->SnapGrid()->Visible()) << "the configuration is part of the base step";
  EXPECT_TRUE(Actions()->IsNewDiagram());
  EXPECT_FALSE(Actions()->Modified());
}

TEST_F(EditorTest, CloseAsksToSaveUnsavedChanges) {
  form->close();
  EXPECT_FALSE(form->isVisible()) << "nothing to save: closes";
  form->show();
  AddBlock(10, 10);
  // Cancel on the save question keeps the window open.
  prompts->Answers = {TPromptAnswer::Cancel};
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(prompts->Questions.last(), QStringLiteral("Save changes to the current diagram?"));
  prompts->Answers = {TPromptAnswer::Yes};  // and the save dialog is cancelled
  form->close();
  EXPECT_TRUE(form->isVisible());
  prompts->Answers = {TPromptAnswer::Yes};
  prompts->FileNames = {FilePath(QStringLiteral("closing.dgr"))};
  // With Yes and a scripted file name, the diagram is saved and the window closes.
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("closing.dgr"))));
}

TEST_F(EditorTest, FileCommandsWaitForTheGestureAndCommitTheTextEditor) {
  TDiagramBlock* block = AddBlock(10, 10);
  // While an insert gesture is pending, New, Open and Undo are disabled.
  Diagram()->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  Update();
  EXPECT_FALSE(Act("acNewDiagram")->isEnabled());
  EXPECT_FALSE(Act("acOpenDiagram")->isEnabled());
  EXPECT_FALSE(Act("DiagramUndoAction1")->isEnabled());
  Diagram()->CancelInsertingBlock();
  Diagram()->EditControlText(block);
  ASSERT_TRUE(Diagram()->EditingText());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hi"));
  prompts->FileNames = {FilePath(QStringLiteral("text.dgr"))};
  // Saving first commits the open text editor, so the typed text reaches the file and the editor
  // is closed.
  Run("acSaveDiagram");
  EXPECT_FALSE(Diagram()->EditingText());
  EXPECT_TRUE(Contents(FilePath(QStringLiteral("text.dgr"))).contains("Hi"));
}

TEST_F(EditorTest, OpenedFileHasTheStartConfigurationWhereItSaysNothing) {
  QWidget owner;
  auto* plain = Create<TvxDiagram>(&owner);
  auto* block = Create<TDiagramBlock>(&owner);
  block->SetBoundsRect({10, 10, 70, 50});
  block->SetDiagram(plain);
  const QString plainFile = FilePath(QStringLiteral("plain.dgr"));
  plain->SaveToFile(plainFile);
  // A file that states none of the designer's settings (a plain diagram writes its wheel zoom).
  QByteArray text;
  for (const QByteArray& line : Contents(plainFile).split('\n'))
    if (!line.trimmed().startsWith("WheelZoom = ")) text += line + '\n';
  WriteContents(plainFile, text.chopped(1));
  ASSERT_FALSE(Contents(plainFile).contains("WheelZoom = ")) << "a file without the designer's settings";

  Diagram()->SnapGrid()->SetVisible(false);
  Diagram()->SetWheelZoom(false);
  Diagram()->SetColor(clYellow);
  const QString styledFile = FilePath(QStringLiteral("styled.dgr"));
  Diagram()->SaveToFile(styledFile);
  // Marking the document unmodified means the open below asks no discard question, which would
  // otherwise count as cancelled with no answer scripted.
  Actions()->DocumentState()->Reset(false);

  prompts->FileNames = {styledFile};
  Run("acOpenDiagram");
  EXPECT_FALSE(Diagram()->SnapGrid()->Visible()) << "what the file says wins";
  EXPECT_FALSE(Diagram()->WheelZoom());
  EXPECT_EQ(Diagram()->Color(), clYellow);

  prompts->FileNames = {plainFile};
  Run("acOpenDiagram");
  EXPECT_EQ(Diagram()->BlockCount(), 1);
  // The first opened file turned wheel zoom off. The plain file says nothing about it, so the
  // start configuration's value applies again.
  EXPECT_TRUE(Diagram()->WheelZoom()) << "nothing is left over from the file before";
  EXPECT_EQ(Diagram()->Color(), plain->Color()) << "what the file says wins";
  EXPECT_EQ(Diagram()->UndoStack()->Count(), 1);
  EXPECT_FALSE(Actions()->Modified());
  Diagram()->Undo();
  EXPECT_TRUE(Diagram()->WheelZoom()) << "the configuration is part of the base step";
}
