/*
 * Checks the diagram toolbar combo boxes for zoom, font size, font name and layer. Typing commits
 * only on Enter or a row click, and each commit records exactly one undo step with a named label.
 * Refreshing from the diagram, refilling lists and changing filters apply nothing. Each test
 * builds its combo through ComboTest::Make and drives it with keystrokes into the combo's line
 * edit. Undo effects are read back with UndoSteps and LastUndoLabel.
 */
#include "ActionFixture.h"
#include "elements/DiagramLayers.h"
#include "elements/TextCells.h"
#include "widgets/DiagramComboBoxes.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Uses form, diagram, AddBlock, Select and UndoSteps without declaring them here; every combo made
// below shares that one diagram.
class ComboTest : public ActionTest {
public:
  // Reads the action name of the stack's current entry. A negative Current() means nothing has
  // been recorded, and then an empty QString is returned, so tests can compare labels without
  // checking the stack first.
  QString LastUndoLabel() const {
    const TDiagramUndoStack* stack = diagram->UndoStack();
    return stack->Current() >= 0 ? stack->Item(stack->Current())->ActionName : QString();
  }
  template <class T>
  T* Make() {
    // The combo is parented to form, which therefore owns and deletes it. The diagram is attached
    // before show(), so the widget is already bound when it first appears.
    auto* combo = new T(&form);
    combo->SetDiagram(diagram);
    combo->show();
    return combo;
  }
  // Focus and selectAll make the typed text replace the whole field instead of being inserted at
  // the cursor. keyClicks sends one key event per character, so completion and validation run as
  // they would for a user.
  static void Type(TDgrCustomComboBox* combo, const QString& text) {
    combo->Edit()->setFocus();
    combo->Edit()->selectAll();
    QTest::keyClicks(combo->Edit(), text);
  }
};

// Zoom is applied with no element selected. One Return gives exactly one undo step, labelled zoom.
TEST_F(ComboTest, ZoomEnterAppliesOnceEvenWithNothingSelected) {
  auto* zoom = Make<TDgrZoomSelector>();
  EXPECT_EQ(zoom->Text(), QStringLiteral("100%"));
  Type(zoom, QStringLiteral("250%"));
  QTest::keyClick(zoom->Edit(), Qt::Key_Return);
  EXPECT_EQ(diagram->Zoom(), 250);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(LastUndoLabel(), QStringLiteral("zoom"));
  // Bad text and zero fall back to the current zoom and rewrite the field.
  for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-5%")}) {
    Type(zoom, typed);
    QTest::keyClick(zoom->Edit(), Qt::Key_Return);
    // Each rejected text leaves the zoom at 250, and the field is rewritten to the current zoom
    // with its percent sign.
    EXPECT_EQ(diagram->Zoom(), 250) << typed.toStdString();
    EXPECT_EQ(zoom->Text(), QStringLiteral("250%"));
  }
  // Blanks around the number and a missing percent sign are accepted, and the field is normalised
  // to 75%. The keypad Enter key commits like Return.
  Type(zoom, QStringLiteral(" 75 "));
  QTest::keyClick(zoom->Edit(), Qt::Key_Enter);
  EXPECT_EQ(diagram->Zoom(), 75);
  EXPECT_EQ(zoom->Text(), QStringLiteral("75%"));
}

TEST_F(ComboTest, ZoomFollowsTheDiagramWhileNotFocused) {
  auto* zoom = Make<TDgrZoomSelector>();
  diagram->SetZoom(150);
  // UpdateFromDiagram copies the diagram's zoom into the field without recording an undo step.
  zoom->UpdateFromDiagram();
  EXPECT_EQ(zoom->Text(), QStringLiteral("150%"));
  EXPECT_EQ(UndoSteps(), 0);
}

// A size typed with a block selected goes to that block in one step labelled font size. Zero,
// negatives and non-numbers are refused: the field reverts and the block's size stays at least 1.
TEST_F(ComboTest, FontSizeEnterAppliesOnceAndRefusesSizesBelowOne) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* size = Make<TDgrFontSizeSelector>();
  Type(size, QStringLiteral("14"));
  QTest::keyClick(size->Edit(), Qt::Key_Return);
  EXPECT_EQ(block->Font()->Size(), 14);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(LastUndoLabel(), QStringLiteral("font size"));
  for (const QString& typed : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("big")}) {
    Type(size, typed);
    QTest::keyClick(size->Edit(), Qt::Key_Return);
    // The field is reset from diagram->Font(), not from the block's font.
    EXPECT_EQ(size->Text(), QString::number(diagram->Font()->Size())) << typed.toStdString();
    EXPECT_GE(block->Font()->Size(), 1);
  }
}

// While a text cell is being edited, a size choice reaches only that cell, even though a second
// block is also selected.
TEST_F(ComboTest, FontSizeWhileEditingTextChangesOnlyThatCell) {
  TDiagramBlock* block = AddBlock(10, 10);
  TDiagramBlock* other = AddBlock(100, 10);
  block->TextCells()->Add();
  Select({block, other});
  const int otherSize = other->Font()->Size();
  diagram->EditTextCell(block->TextCells()->Cell(0));
  ASSERT_TRUE(diagram->EditingText());
  auto* size = Make<TDgrFontSizeSelector>();
  // SetText followed by SetItemIndex on the "20" row mimics picking that row from the list.
  size->SetText(QStringLiteral("20"));
  size->SetItemIndex(size->Items().indexOf(QStringLiteral("20")));
  EXPECT_EQ(block->TextCells()->Cell(0)->Font()->Size(), 20);
  EXPECT_EQ(other->Font()->Size(), otherSize);
}

TEST_F(ComboTest, RefillingTheFontListAppliesNothing) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  int modified = 0;
  // Counting OnModified calls also catches changes that bypass the undo stack.
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  auto* font = Make<TDgrFontSelector>();
  const QString before = block->Font()->Name();
  // Both LoadFontNames overloads and a detach/reattach of the diagram are exercised. The later
  // steps rely on the second list containing DejaVu Serif.
  font->LoadFontNames();
  font->LoadFontNames({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")});
  font->SetDiagram(nullptr);
  font->SetDiagram(diagram);
  EXPECT_EQ(block->Font()->Name(), before);
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(modified, 0);

  // An empty or unknown name is never applied.
  Type(font, QString());
  QTest::keyClick(font->Edit(), Qt::Key_Return);
  // A name that is not among the items is refused on Enter, just like the empty text above.
  font->SetText(QStringLiteral("No Such Font"));
  QTest::keyClick(font->Edit(), Qt::Key_Return);
  EXPECT_EQ(UndoSteps(), 0);

  // Enter matches the items case-insensitively and replaces the field with the item's own spelling
  // before applying it.
  font->SetText(QStringLiteral("dejavu serif"));
  QTest::keyClick(font->Edit(), Qt::Key_Return);
  EXPECT_EQ(font->Text(), QStringLiteral("DejaVu Serif")) << "Enter takes the item's exact text";
  EXPECT_EQ(block->Font()->Name(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(LastUndoLabel(), QStringLiteral("font"));
  EXPECT_EQ(UndoSteps(), 1);
}

// FontTypesOf gives an outline kind (TrueType or PostScript) plus a pitch (proportional or fixed).
// Families missing from the font database are skipped, so only installed fonts are checked.
TEST_F(ComboTest, FontTypesFollowTheFontFiles) {
  struct TCase {
    const char* Family;
    TDgrFontTypes Types;
  };
  const TCase cases[] = {{"DejaVu Sans", aftTrueType | aftProportional},
                         {"DejaVu Sans Mono", aftTrueType | aftFixedPitch},
                         {"Nimbus Sans", aftPostScript | aftProportional},
                         {"Nimbus Mono PS", aftPostScript | aftFixedPitch}};
  for (const TCase& c : cases) {
    const QString family = QString::fromLatin1(c.Family);
    if (!QFontDatabase::hasFamily(family)) continue;
    EXPECT_EQ(FontTypesOf(family), c.Types) << c.Family;
  }
  // A family the database does not know falls back to TrueType with proportional pitch.
  EXPECT_EQ(FontTypesOf(QStringLiteral("No Such Family 31")), aftTrueType | aftProportional);
}

TEST_F(ComboTest, AllowedFontTypesFilterTheListWithoutApplying) {
  const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
                             QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Mono PS")};
  for (const QString& family : families)
    if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << family.toStdString() << " is not installed";
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  const QString before = block->Font()->Name();
  auto* font = Make<TDgrFontSelector>();
  EXPECT_EQ(font->AllowedFontTypes(), AllFontTypes);
  font->LoadFontNames(families);
  struct TCase {
    TDgrFontTypes Allowed;
    QStringList Listed;
  };
  // A family is listed only if both its outline kind and its pitch are allowed. For example,
  // TrueType|PostScript|Bitmap|FixedPitch keeps just the two mono fonts. An empty mask, or one
  // without TrueType and PostScript, lists nothing.
  const TCase cases[] = {
      {AllFontTypes, families},
      {TDgrFontTypes(), {}},
      {aftTrueType | aftPostScript | aftBitmap | aftFixedPitch, {"DejaVu Sans Mono", "Nimbus Mono PS"}},
      {aftTrueType | aftProportional | aftFixedPitch, {"DejaVu Sans", "DejaVu Sans Mono"}},
      {aftPostScript | aftProportional, {"Nimbus Sans"}},
      {aftBitmap | aftPrinter | aftProportional | aftFixedPitch, {}},
  };
  for (const TCase& c : cases) {
    font->SetAllowedFontTypes(c.Allowed);
    EXPECT_EQ(font->Items(), c.Listed) << c.Allowed.toInt();
  }
  // Filtering alone changes no font, records no step and fires no OnModified.
  EXPECT_EQ(block->Font()->Name(), before);
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(modified, 0);

  // Rows of one type carry one glyph, another type another.
  font->SetAllowedFontTypes(AllFontTypes);
  // DropDown fills the list widget whose row icons are compared next.
  font->DropDown();
  const auto glyph = [font](const QString& family) {
    const QList<QListWidgetItem*> rows = font->List()->findItems(family, Qt::MatchExactly);
    // A family with no row yields a null image. The isNull check below keeps the equality checks
    // from passing on two null images.
    return rows.isEmpty() ? QImage() : rows.front()->icon().pixmap(12).toImage();
  };
  EXPECT_FALSE(glyph(QStringLiteral("DejaVu Sans")).isNull());
  // Icons follow the outline kind only: proportional and mono fonts of one kind share a glyph, and
  // the two kinds differ.
  EXPECT_EQ(glyph(QStringLiteral("DejaVu Sans")), glyph(QStringLiteral("DejaVu Sans Mono")));
  EXPECT_EQ(glyph(QStringLiteral("Nimbus Sans")), glyph(QStringLiteral("Nimbus Mono PS")));
  EXPECT_NE(glyph(QStringLiteral("DejaVu Sans")), glyph(QStringLiteral("Nimbus Sans")));
  font->CloseUp();
}

// Typing a prefix completes to the first matching item. The typed characters stay as typed ("deja"
// stays lower-case) and the completed tail is selected, so further typing overwrites it.
TEST_F(ComboTest, TypingCompletesFromTheItems) {
  auto* font = Make<TDgrFontSelector>();
  font->LoadFontNames({QStringLiteral("Alpha"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")});
  Type(font, QStringLiteral("deja"));
  EXPECT_EQ(font->Text(), QStringLiteral("dejaVu Sans"));
  EXPECT_EQ(font->Edit()->selectedText(), QStringLiteral("Vu Sans"));
  // Typing over the selected tail re-completes: "Vu Se" switches the match from DejaVu Sans to
  // DejaVu Serif.
  QTest::keyClicks(font->Edit(), QStringLiteral("Vu Se"));
  EXPECT_EQ(font->Text(), QStringLiteral("dejaVu Serif"));
}

TEST_F(ComboTest, RecentListKeepsAtMostDropDownCountLessTwo) {
  auto* font = Make<TDgrFontSelector>();
  QStringList names;
  // Builds the names Font00 to Font11, zero-padded to two digits.
  for (int i = 0; i < 12; ++i) names << QStringLiteral("Font%1").arg(i, 2, 10, QLatin1Char('0'));
  font->LoadFontNames(names);
  for (int i = 0; i < 10; ++i) font->SetItemIndex(i);
  // Ten picks overflow the recent list, which keeps 7 entries, the newest last. Re-picking Font05
  // moves it to the end without a duplicate.
  EXPECT_EQ(font->RecentSelection().size(), 7);
  EXPECT_EQ(font->RecentSelection().back(), QStringLiteral("Font09"));
  font->SetItemIndex(5);
  EXPECT_EQ(font->RecentSelection().back(), QStringLiteral("Font05"));
  EXPECT_EQ(font->RecentSelection().count(QStringLiteral("Font05")), 1);

  font->DropDown();
  ASSERT_TRUE(font->DroppedDown());
  EXPECT_EQ(font->List()->item(0)->text(), QStringLiteral("Font05")) << "newest first";
  // The drop-down shows the 7 recent names first, newest at the top, and then all 12 items. So row
  // 7 + 2 is the third item, Font02, and clicking it closes the list.
  EXPECT_EQ(font->List()->count(), 7 + 12);
  font->ClickRow(7 + 2);
  EXPECT_FALSE(font->DroppedDown());
  EXPECT_EQ(font->Text(), QStringLiteral("Font02"));
}

TEST_F(ComboTest, ItemIndexAcceptsMinusOneToCountLessOne) {
  auto* size = Make<TDgrFontSizeSelector>();
  size->SetItemIndex(2);
  EXPECT_EQ(size->ItemIndex(), 2);
  EXPECT_EQ(size->Text(), QStringLiteral("10"));
  // An index outside -1 to Count()-1 is ignored, so 16 and -2 leave index 2. With no items, any
  // index leaves the selector at -1.
  size->SetItemIndex(16);
  EXPECT_EQ(size->ItemIndex(), 2);
  size->SetItemIndex(-2);
  EXPECT_EQ(size->ItemIndex(), 2);
  size->SetItems({});
  size->SetItemIndex(3);
  EXPECT_EQ(size->ItemIndex(), -1);
}

TEST_F(ComboTest, LayerSelectorCarriesTheLayerAndRecordsOneStep) {
  diagram->Layers()->Add(QStringLiteral("Walls"));
  diagram->Layers()->Add(QStringLiteral("(no layer)"));
  TDiagramBlock* a = AddBlock(10, 10);
  TDiagramBlock* b = AddBlock(100, 10);
  // Clears the steps from adding layers and blocks, so the counts below start at zero.
  diagram->ClearUndoStack();
  auto* layer = Make<TDgrLayerSelector>();
  layer->UpdateFromDiagram();
  EXPECT_FALSE(layer->isEnabled()) << "nothing selected";
  EXPECT_EQ(layer->Text(), QStringLiteral("(no layer)"));
  // Row 0 is the none entry, followed by the layers in order, which gives 3 items for two layers.
  // With nothing selected the selector is disabled.
  EXPECT_EQ(layer->Items().size(), 3);

  Select({a, b});
  layer->UpdateFromDiagram();
  EXPECT_TRUE(layer->isEnabled());
  EXPECT_EQ(UndoSteps(), 0) << "following the selection applies nothing";

  layer->DropDown();
  // Clicking a row sets that layer on every selected element, in one step labelled layer.
  layer->ClickRow(1);
  EXPECT_EQ(a->LayerName(), QStringLiteral("Walls"));
  EXPECT_EQ(b->LayerName(), QStringLiteral("Walls"));
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(LastUndoLabel(), QStringLiteral("layer"));

  // The layer literally named "(no layer)" is a layer, row 0 is none.
  layer->DropDown();
  layer->ClickRow(2);
  EXPECT_EQ(a->LayerName(), QStringLiteral("(no layer)"));
  layer->DropDown();
  layer->ClickRow(0);
  // Row 0 sets an empty layer name. Three row clicks made three undo steps.
  EXPECT_EQ(a->LayerName(), QString());
  EXPECT_EQ(b->LayerName(), QString());
  EXPECT_EQ(UndoSteps(), 3);

  // The layer is set directly, and UpdateFromDiagram then only reads the selected element's layer,
  // recording nothing.
  a->SetLayerName(QStringLiteral("Walls"));
  Select({a});
  layer->UpdateFromDiagram();
  EXPECT_EQ(layer->LayerName(), QStringLiteral("Walls"));
  EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(ComboTest, DropDownListStyleTypesToSelect) {
  diagram->Layers()->Add(QStringLiteral("Walls"));
  diagram->Layers()->Add(QStringLiteral("Doors"));
  auto* layer = Make<TDgrLayerSelector>();
  layer->UpdateFromDiagram();
  // The previous test shows the selector is disabled with nothing selected, so it is enabled by
  // hand. Pressing D then selects the first item starting with that letter, Doors, without
  // applying it.
  layer->setEnabled(true);
  layer->Edit()->setFocus();
  QTest::keyClick(layer->Edit(), Qt::Key_D);
  EXPECT_EQ(layer->Text(), QStringLiteral("Doors"));
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ComboTest, TextFieldsKeepTheirEditingKeys) {
  auto* zoom = Make<TDgrZoomSelector>();
  QAction selectAll(QStringLiteral("Select all"), &form);
  selectAll.setShortcut(QKeySequence::SelectAll);
  form.addAction(&selectAll);
  int triggered = 0;
  // Ctrl+A reaches the focused line edit as select-all, so the form's SelectAll shortcut action
  // never fires.
  QObject::connect(&selectAll, &QAction::triggered, [&] { ++triggered; });
  zoom->Edit()->setFocus();
  zoom->Edit()->deselect();
  QTest::keyClick(zoom->Edit(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(zoom->Edit()->selectedText(), QStringLiteral("100%"));
}

}  // namespace
