// The in-place text editor: opening by double click, typing, moving through cells, keeping
// or discarding the text, its font and place at different zooms, and the clipboard.
#include "InteractionFixture.h"

#include "elements/TextCells.h"
#include "interaction/EditingInteraction.h"

#include <QApplication>
#include <QClipboard>

namespace {

// Adds access to the open editor and helpers that send input to it rather than to the diagram.
class TextEditor : public InteractionTest {
public:
  // The editor widget, or null whenever the diagram is not in its editing interaction, such as
  // after the editor closed.
  TDiagramMemo* Memo() const {
    auto* interaction = dynamic_cast<TEditingInteraction*>(diagram->Interaction());
    return interaction ? interaction->Memo() : nullptr;
  }
  // A 120 by 60 block at (100, 100) holding the text. The undo stack is cleared afterwards so
  // counts start after setup.
  TDiagramBlock* BlockWithText(const QString& text) {
    auto* block = AddBlock(100, 100, 120, 60);
    block->DefaultTextCell()->SetText(text);
    diagram->ClearUndoStack();
    return block;
  }
  void DoubleClick(const QPoint& p) { QTest::mouseDClick(Area(), Qt::LeftButton, Qt::NoModifier, p); }
  // Keys go to the editor widget itself, so an editor must be open.
  void Type(const QString& text) { QTest::keyClicks(Memo(), text); }
  void MemoKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Memo(), key, mods); }
};

// A double click opens the block's default cell on its old text. Enter adds a line, and Ctrl+Enter
// closes the editor, keeping the text as one undo step.
TEST_F(TextEditor, ADoubleClickOpensTheEditorAndCtrlEnterKeepsTheText) {
  auto* block = BlockWithText(QStringLiteral("old"));
  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  // (160, 130) is the middle of the block: 100 + 60 and 100 + 30.
  DoubleClick(At({160, 130}));
  ASSERT_TRUE(diagram->EditingText());
  EXPECT_EQ(diagram->EditingCell(), block->DefaultTextCell());
  ASSERT_NE(Memo(), nullptr);
  EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("old"));
  Type(QStringLiteral("new "));  // the caret starts at the beginning
  MemoKey(Qt::Key_Return);        // a plain Enter breaks the line
  MemoKey(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(diagram->EditingText());
  EXPECT_EQ(block->DefaultTextCell()->Text(), QStringLiteral("new \nold"));
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("text edit"));
  EXPECT_EQ(UndoCount(), 2);
  EXPECT_GE(modified, 1);
  diagram->Undo();
  // After the undo the block is reached through the diagram again, not through block.
  EXPECT_EQ(qobject_cast<TDiagramBlock*>(diagram->Blocks(0))->DefaultTextCell()->Text(), QStringLiteral("old"));
}

// Escape throws typed text away. Ctrl+Enter on unchanged text closes with no undo step and no
// OnModified.
TEST_F(TextEditor, EscapeDiscardsAndAnUnchangedTextIsNoEdit) {
  auto* block = BlockWithText(QStringLiteral("same"));
  std::vector<bool> closes;
  // Records each close's update flag: false for Escape, true for Ctrl+Enter even with nothing
  // changed.
  diagram->OnCloseEditor = [&](TvxDiagram*, TTextCell* cell, bool update) {
    EXPECT_EQ(cell, block->DefaultTextCell());
    closes.push_back(update);
  };
  diagram->EditControlText(block);
  Type(QStringLiteral("typed"));
  MemoKey(Qt::Key_Escape);
  EXPECT_EQ(block->DefaultTextCell()->Text(), QStringLiteral("same"));
  EXPECT_EQ(UndoCount(), 1);

  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  diagram->EditControlText(block);
  MemoKey(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

TEST_F(TextEditor, TabMovesThroughTheCellsOfTheElementKeepingEachText) {
  auto* block = BlockWithText(QStringLiteral("one"));
  TTextCell* second = block->TextCells()->Add();
  second->SetText(QStringLiteral("two"));
  diagram->ClearUndoStack();
  diagram->EditControlText(block);
  Type(QStringLiteral("1"));
  // Tab keeps the typed text in the first cell and opens the next cell of the same block.
  MemoKey(Qt::Key_Tab);
  EXPECT_EQ(diagram->EditingCell(), second);
  EXPECT_EQ(block->DefaultTextCell()->Text(), QStringLiteral("1one"));
  EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("two"));  // the tab went nowhere else
  // Shift+Tab goes back to the default cell.
  MemoKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(diagram->EditingCell(), block->DefaultTextCell());
  MemoKey(Qt::Key_Escape);
}

// Opening another element's cell commits the open one; a press on the diagram then commits the
// second.
TEST_F(TextEditor, OpeningAnotherCellCommitsTheOpenOne) {
  auto* first = BlockWithText(QStringLiteral("a"));
  auto* other = AddBlock(300, 100);
  other->DefaultTextCell()->SetText(QStringLiteral("b"));
  diagram->EditControlText(first);
  Type(QStringLiteral("x"));
  diagram->EditControlText(other);
  EXPECT_EQ(first->DefaultTextCell()->Text(), QStringLiteral("xa"));
  EXPECT_EQ(diagram->EditingCell(), other->DefaultTextCell());
  // A press on the diagram closes the editor keeping its text.
  Type(QStringLiteral("y"));
  Press(At({500, 400}));
  Release(At({500, 400}));
  EXPECT_FALSE(diagram->EditingText());
  EXPECT_EQ(other->DefaultTextCell()->Text(), QStringLiteral("yb"));
}

// Freeing the element under edit closes the editor and hides it. A later CloseEditor then has
// nothing to commit.
TEST_F(TextEditor, TheEditorGoesWithItsElement) {
  auto* block = BlockWithText(QStringLiteral("t"));
  diagram->EditControlText(block);
  ASSERT_TRUE(diagram->EditingText());
  Free(block);
  EXPECT_FALSE(diagram->EditingText());
  Area()->repaint();
  EXPECT_FALSE(Memo()->isVisible());
  diagram->CloseEditor(true);  // nothing left to close
  EXPECT_EQ(UndoCount(), 1);
}

TEST_F(TextEditor, NoEditorForElementsThatMayNotBeEdited) {
  auto* block = BlockWithText(QStringLiteral("t"));
  block->SetRestrictions(TControlRestrictions(crNoEdit));
  DoubleClick(At({160, 130}));
  EXPECT_FALSE(diagram->EditingText());
}

// The editor skips a hidden default cell and opens the next visible one.
TEST_F(TextEditor, AHiddenDefaultCellOpensTheNextVisibleOne) {
  auto* block = BlockWithText(QStringLiteral("hidden"));
  TTextCell* shown = block->TextCells()->Add();
  block->DefaultTextCell()->SetVisible(false);
  diagram->EditControlText(block);
  EXPECT_EQ(diagram->EditingCell(), shown);
  diagram->CloseEditor(false);
}

// The editor's font is the cell's size scaled by zoom. Its box spans the cell plus the document
// margin on each side.
TEST_F(TextEditor, TheFontFollowsTheZoomAndTheEditorCoversTheCell) {
  for (int zoom : {50, 100, 200}) {
    SCOPED_TRACE(zoom);
    diagram->Clear();
    diagram->SetZoom(zoom);
    auto* block = BlockWithText(QStringLiteral("text"));
    TTextCell* cell = block->DefaultTextCell();
    cell->Font()->SetSize(10);
    diagram->EditControlText(block);
    ASSERT_TRUE(diagram->EditingText());
    // Size 10 gives 5, 10 and 20 points at zoom 50, 100 and 200.
    EXPECT_EQ(Memo()->font().pointSize(), 10 * zoom / 100);
    const TSquare r = diagram->ClientToCanvas(cell->DiagramRect());
    const QRect place = Memo()->geometry();
    // As wide as the cell and its margins, over the cell's left edge.
    EXPECT_NEAR(place.width(), r.Right - r.Left + 2 * Memo()->document()->documentMargin(), 2 + zoom / 100.0);
    EXPECT_NEAR(place.left(), r.Left - Memo()->document()->documentMargin(), 1.5);
    // Vertically the editor stays within the cell, with one pixel of slack.
    EXPECT_GE(place.top(), r.Top - 1);
    EXPECT_LE(place.bottom(), r.Bottom + 1);
    diagram->CloseEditor(false);
  }
  diagram->SetZoom(10);
  auto* tiny = BlockWithText(QStringLiteral("tiny"));
  tiny->DefaultTextCell()->Font()->SetSize(2);
  diagram->EditControlText(tiny);
  // Size 2 at zoom 10 would scale to 0.2 points; the editor still uses 1.
  EXPECT_EQ(Memo()->font().pointSize(), 1);
}

// While the editor is open, copy, cut and paste work on its text, not on the elements.
TEST_F(TextEditor, ClipboardCommandsGoToTheOpenEditor) {
  auto* block = BlockWithText(QStringLiteral("copy me"));
  block->SetSelected(true);
  diagram->EditControlText(block);
  Memo()->selectAll();
  diagram->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy me"));
  diagram->CutToClipboard();
  EXPECT_EQ(diagram->DControlCount(), 1);  // the element stays
  // Cut removed the selected text from the editor.
  EXPECT_EQ(Memo()->toPlainText(), QString());
  diagram->PasteFromClipboard();
  diagram->PasteFromClipboard();
  // Each paste inserts the copied text at the caret, so two give it twice.
  EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("copy mecopy me"));
  EXPECT_EQ(diagram->DControlCount(), 1);
  diagram->CloseEditor(true);
  EXPECT_EQ(block->DefaultTextCell()->Text(), QStringLiteral("copy mecopy me"));
}

// A group opens the editor on its first member that may be edited. a is restricted, so b's cell
// opens.
TEST_F(TextEditor, AGroupEditsItsFirstEditableMember) {
  auto* a = AddBlock(40, 40);
  auto* b = AddBlock(140, 40);
  a->SetRestrictions(TControlRestrictions(crNoEdit));
  a->DefaultTextCell();
  b->DefaultTextCell()->SetText(QStringLiteral("member"));
  TGroupBlock* group = Group({a, b});
  diagram->EditControlText(group);
  EXPECT_EQ(diagram->EditingCell(), b->DefaultTextCell());
  diagram->CloseEditor(false);
}

}  // namespace
