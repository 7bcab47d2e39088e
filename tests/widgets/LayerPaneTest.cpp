/*
 * Tests the layer manager pane. Its list mirrors the diagram's layers, and its actions change the
 * diagram with one named undo step each. InitiateAction sets which actions are enabled from the
 * selected row. Changes made outside the pane show up after TIdleHooks::RunNow or InitiateAction.
 * The fixture puts a diagram holding Layer1 and Layer3, the pane and a separate line edit in one
 * form. Confirmations are answered from ScriptedPrompts.
 */
#include "ScriptedPrompts.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "platform/WindowApplication.h"
#include "widgets/LayerPane.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct LayerPaneTest : ::testing::Test {
  // The diagram library is initialised once for the suite, before any fixture creates a diagram.
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  ScriptedPrompts::Guard prompts;
  QWidget form;
  // Members are initialised in declaration order, so form exists before the diagram, pane and line
  // edit that take it as parent.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  TDgrLayerManager* pane = new TDgrLayerManager(&form);
  QLineEdit* elsewhere = new QLineEdit(&form);
  int modified = 0;

  LayerPaneTest() {
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(diagram);
    layout->addWidget(pane);
    layout->addWidget(elsewhere);
    form.resize(300, 500);
    diagram->Layers()->Add(QStringLiteral("Layer1"));
    diagram->Layers()->Add(QStringLiteral("Layer3"));
    // Undo is cleared after the two layers are added, and OnModified is hooked afterwards, so both
    // reflect only pane actions.
    diagram->ClearUndoStack();
    diagram->OnModified = [this](TvxDiagram*) { ++modified; };
    pane->SetDiagram(diagram);
    form.show();
    // Execute comes after SetDiagram; ExecuteNeedsADiagram shows it throws when no diagram is set.
    pane->Execute();
  }

  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < pane->List()->count(); ++i) rows << pane->List()->item(i)->text();
    return rows;
  }
  QStringList Layers() const {
    QStringList names;
    for (int i = 0; i < diagram->Layers()->Count(); ++i) names << diagram->Layers()->Layer(i)->LayerName();
    return names;
  }
  void SelectRow(int row) {
    pane->List()->setCurrentRow(row);
    // InitiateAction is called so the pane's selected layer and action states follow the new
    // current row.
    pane->InitiateAction();
  }
  // The inline caption editor is a QLineEdit child of the list viewport; findChild returns null
  // when no editor exists.
  QLineEdit* Editor() const { return pane->List()->viewport()->findChild<QLineEdit*>(); }
  void TypeIntoEditor(const QString& text) {
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits in a queued call
    // Deferred deletes are flushed so a later Editor() call does not find the closed editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QPoint MarkCentre(int row, bool visibleMark) const {
    const QRect rect = pane->List()->visualItemRect(pane->List()->item(row));
    // The point is taken from the delegate's own static rect helpers, applied to the row's visual
    // rect.
    return (visibleMark ? TLayerItemDelegate::VisibleMarkRect(rect) : TLayerItemDelegate::EditableMarkRect(rect)).center();
  }
};

TEST_F(LayerPaneTest, ExecuteNeedsADiagram) {
  TDgrLayerManager lonely;
  try {
    lonely.Execute();
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Diagram not specified."));
  }
}

TEST_F(LayerPaneTest, ListsTheLayersWithNothingSelected) {
  EXPECT_EQ(Rows(), QStringList({QStringLiteral("Layer1"), QStringLiteral("Layer3")}));
  pane->InitiateAction();
  EXPECT_EQ(pane->SelectedLayer(), nullptr);
  // With no row selected, Add is the only enabled action.
  EXPECT_TRUE(pane->AddAction()->isEnabled());
  for (QAction* action : {pane->RemoveAction(), pane->DeleteControlsAction(), pane->MoveUpAction(),
                          pane->MoveDownAction(), pane->VisibleAction(), pane->RenameAction()})
    EXPECT_FALSE(action->isEnabled()) << action->toolTip().toStdString() << action->text().toStdString();
}

TEST_F(LayerPaneTest, AddingEditsTheNewRowAndKeepsTheTypedNameOverIdle) {
  pane->AddAction()->trigger();
  // Add appends Layer2 and opens its caption editor. InitiateAction does not end the editing, and
  // Remove stays disabled meanwhile.
  EXPECT_EQ(Layers(), QStringList({QStringLiteral("Layer1"), QStringLiteral("Layer3"), QStringLiteral("Layer2")}));
  EXPECT_EQ(pane->List()->currentRow(), 2);
  EXPECT_TRUE(pane->EditingCaption());
  pane->InitiateAction();
  EXPECT_TRUE(pane->EditingCaption());
  EXPECT_FALSE(pane->RemoveAction()->isEnabled());
  TypeIntoEditor(QStringLiteral("Walls"));
  EXPECT_FALSE(pane->EditingCaption());
  EXPECT_EQ(Layers().last(), QStringLiteral("Walls"));
  pane->InitiateAction();
  EXPECT_EQ(Rows().last(), QStringLiteral("Walls"));
  // Add and rename each modify once. The undo stack holds the rename on top of the add.
  EXPECT_EQ(modified, 2);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("rename layer"));
  diagram->Undo();
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("add layer"));
}

TEST_F(LayerPaneTest, RenamesToEmptyOrTakenNamesAreRefused) {
  struct TCase {
    QString typed, stored;
  } cases[] = {
      {QStringLiteral("   "), QStringLiteral("Layer1")},
      {QStringLiteral("layer3"), QStringLiteral("Layer1")},
      {QStringLiteral("LAYER1"), QStringLiteral("Layer1")},  // finds itself
      {QStringLiteral(" Roof "), QStringLiteral(" Roof ")},   // kept as typed
  };
  for (const TCase& c : cases) {
    SelectRow(0);
    pane->RenameAction()->trigger();
    TypeIntoEditor(c.typed);
    EXPECT_EQ(diagram->Layers()->Layer(0)->LayerName(), c.stored) << c.typed.toStdString();
    EXPECT_EQ(pane->List()->item(0)->text(), c.stored);
  }
  EXPECT_EQ(modified, 1);
}

TEST_F(LayerPaneTest, F2RenamesOnlyWhileThePaneHasTheFocus) {
  form.activateWindow();
  // The window must be active for focus to move. F2 on the other line edit does nothing, while F2
  // on the focused list starts editing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  SelectRow(0);
  elsewhere->setFocus();
  QTest::keyClick(elsewhere, Qt::Key_F2);
  EXPECT_FALSE(pane->EditingCaption());
  pane->List()->setFocus();
  QTest::keyClick(pane->List(), Qt::Key_F2);
  EXPECT_TRUE(pane->EditingCaption());
}

TEST_F(LayerPaneTest, RemoveAsksAndRemovesOnYes) {
  SelectRow(1);
  // The first answer, No, keeps the layer and the second, Yes, removes it. The same question is
  // asked both times.
  prompts->Answers = {TPromptAnswer::No, TPromptAnswer::Yes};
  pane->RemoveAction()->trigger();
  EXPECT_EQ(Layers().size(), 2);
  SelectRow(1);
  pane->RemoveAction()->trigger();
  EXPECT_EQ(prompts->Questions, QStringList(2, QStringLiteral("Remove layer \"Layer3\"?")));
  EXPECT_EQ(Layers(), QStringList(QStringLiteral("Layer1")));
  EXPECT_EQ(Rows(), Layers());
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("remove layer"));
  EXPECT_EQ(modified, 1);
}

TEST_F(LayerPaneTest, DeleteLayerControlsFreesItsElements) {
  auto* kept = Create<TDiagramBlock>(&form);
  kept->SetDiagram(diagram);
  auto* onLayer = Create<TDiagramBlock>(&form);
  onLayer->SetDiagram(diagram);
  onLayer->SetLayerName(QStringLiteral("Layer3"));
  // QPointer goes null once the block on Layer3 is deleted. The block with no layer stays, leaving
  // one control.
  QPointer<TDiagramBlock> watch(onLayer);
  SelectRow(1);
  prompts->Answers = {TPromptAnswer::Yes};
  pane->DeleteControlsAction()->trigger();
  EXPECT_EQ(prompts->Questions,
            QStringList(QStringLiteral("Delete layer \"Layer3\" and all its controls from diagram?")));
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(diagram->DControlCount(), 1);
  EXPECT_EQ(Layers(), QStringList(QStringLiteral("Layer1")));
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("delete layer controls"));
}

TEST_F(LayerPaneTest, MovesFollowTheLayerAndStopAtTheEnds) {
  SelectRow(0);
  EXPECT_FALSE(pane->MoveUpAction()->isEnabled());
  ASSERT_TRUE(pane->MoveDownAction()->isEnabled());
  pane->MoveDownAction()->trigger();
  EXPECT_EQ(Rows(), QStringList({QStringLiteral("Layer3"), QStringLiteral("Layer1")}));
  // The selection follows the moved layer, which now sits last, so Move Down is disabled.
  EXPECT_EQ(pane->SelectedLayer()->LayerName(), QStringLiteral("Layer1"));
  pane->InitiateAction();
  EXPECT_FALSE(pane->MoveDownAction()->isEnabled());
  EXPECT_TRUE(pane->MoveUpAction()->isEnabled());
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("move layer"));

  prompts->Answers = {TPromptAnswer::Yes};
  // Removes the selected Layer1. With one layer left, both move actions are disabled.
  pane->RemoveAction()->trigger();
  SelectRow(0);
  EXPECT_FALSE(pane->MoveUpAction()->isEnabled());
  EXPECT_FALSE(pane->MoveDownAction()->isEnabled());
}

TEST_F(LayerPaneTest, ClicksOnTheMarksToggleTheFlagsWithoutRefilling) {
  QListWidgetItem* row = pane->List()->item(1);
  // Clicking the visibility mark hides row 1's layer and selects it. The row item is the same
  // object after InitiateAction, so the list was not refilled.
  QTest::mouseClick(pane->List()->viewport(), Qt::LeftButton, Qt::NoModifier, MarkCentre(1, true));
  TDiagramLayer* layer = diagram->Layers()->Layer(1);
  EXPECT_FALSE(layer->Visible());
  EXPECT_EQ(pane->SelectedLayer(), layer);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("layer visibility"));
  pane->InitiateAction();
  EXPECT_EQ(pane->List()->item(1), row);
  EXPECT_TRUE(pane->VisibleAction()->isEnabled());
  EXPECT_FALSE(pane->VisibleAction()->isChecked());

  // A Ctrl-click on a mark changes nothing: layer 0 stays visible and modified counts only the two
  // plain clicks.
  QTest::mouseClick(pane->List()->viewport(), Qt::LeftButton, Qt::ControlModifier, MarkCentre(0, true));
  EXPECT_TRUE(diagram->Layers()->Layer(0)->Visible());

  QTest::mouseClick(pane->List()->viewport(), Qt::LeftButton, Qt::NoModifier, MarkCentre(0, false));
  EXPECT_FALSE(diagram->Layers()->Layer(0)->Editable());
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("layer editability"));
  EXPECT_EQ(modified, 2);
}

TEST_F(LayerPaneTest, IdleRefillsAfterChangesMadeElsewhere) {
  SelectRow(1);
  prompts->Answers = {TPromptAnswer::Yes};
  pane->RemoveAction()->trigger();
  EXPECT_EQ(Rows().size(), 1);
  diagram->Undo();
  // Undo restores the layer in the diagram, but the list catches up only when the idle hooks run.
  // InitiateAction picks up a rename made directly on the layer.
  EXPECT_EQ(Rows().size(), 1);
  TIdleHooks::RunNow();
  EXPECT_EQ(Rows(), QStringList({QStringLiteral("Layer1"), QStringLiteral("Layer3")}));
  diagram->Layers()->Layer(0)->SetLayerName(QStringLiteral("Ground"));
  pane->InitiateAction();
  EXPECT_EQ(Rows().first(), QStringLiteral("Ground"));
}

}  // namespace
