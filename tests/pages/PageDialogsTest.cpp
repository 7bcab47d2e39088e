/*
 * Tests the print dialog's model and widget, and the page-setup model and dialog, on the fixture's
 * printer list and diagram. The print model keeps its pages text, copies text and all-pages flag
 * in step, and Accept converts the texts, throwing EConvertError when copies cannot be read. The
 * page-setup model shows the diagram's page settings as texts in the diagram's unit, and Apply
 * checks every field before it writes any of them. Each dialog is driven through its widgets and
 * then done(QDialog::Accepted), which hands the fields to its model.
 */
#include "PagesTestSupport.h"
#include "pages/PageSetup.h"
#include "platform/Exceptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using PageDialogs = PrintingFixture;

TEST_F(PageDialogs, PrintDialogModelFollowsItsFields) {
  // One copy and an empty pages text, so the model starts with all pages chosen.
  TPrintDialogModel model(*printers, 1, QString());
  EXPECT_TRUE(model.AllPages());
  EXPECT_EQ(model.CopiesText(), "1");
  model.SetPagesText(QStringLiteral("2-3"));
  EXPECT_FALSE(model.AllPages());
  model.SetPagesText(QString());
  EXPECT_TRUE(model.AllPages());
  // Characters that are not digits are dropped as the text is set, so "1a2" is kept as "12".
  model.SetCopiesText(QStringLiteral("1a2"));
  EXPECT_EQ(model.CopiesText(), "12");
  model.SetCopiesText(QString());
  // An empty copies text cannot be converted, so Accept throws instead of taking a count.
  EXPECT_THROW(model.Accept(), EConvertError);
  model.SetCopiesText(QStringLiteral("3"));
  model.SetPagesText(QStringLiteral("1"));
  model.Accept();
  EXPECT_EQ(model.Copies(), 3);
  EXPECT_EQ(model.SelectionText(), "1");
  // Choosing all pages empties the selection text that was accepted before.
  model.SetAllPages(true);
  EXPECT_EQ(model.SelectionText(), "");
}

TEST_F(PageDialogs, PrintDialogTakesItsFieldsOnOk) {
  // Starts with two copies and the selection "1,3", which the pages field must show.
  TPrintDialogModel model(*printers, 2, QStringLiteral("1,3"));
  TfmDgrPrintDialog dialog(model);
  EXPECT_EQ(dialog.windowTitle(), "Print");
  QList<QLineEdit*> pages;
  // Line edits owned by a spin box are skipped; the two that remain are, in child order, the pages
  // field and then the copies field, as the checks below use them.
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (!qobject_cast<QSpinBox*>(edit->parent())) pages << edit;
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0]->text(), "1,3");
  pages[1]->setText(QStringLiteral("4"));
  // Accepting takes the edited copies text (4) into the model, while the untouched pages text
  // stays "1,3".
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.Copies(), 4);
  EXPECT_EQ(model.SelectionText(), "1,3");
}

// Counts OnModified calls and starts each test in centimetres with an empty undo stack, so the
// checks see only what the page setup itself changes.
struct PageSetupFixture : PrintingFixture {
  int modified = 0;
  void SetUp() override {
    PrintingFixture::SetUp();
    diagram->OnModified = [this](TvxDiagram*) { ++modified; };
    diagram->SetMeasUnit(duCenti);
    // Clearing the stack after the unit change keeps that change from showing up as the next undo
    // action.
    diagram->ClearUndoStack();
  }
};

TEST_F(PageSetupFixture, OpensOnTheDiagramsSettingsInItsUnit) {
  // 12.345 mm is 1.2345 cm, which the model shows rounded to two decimals as 1.23.
  diagram->PageSettings()->SetTopMargin(12.345);
  TPageSetupModel model(*diagram, GenericPapers());
  EXPECT_EQ(model.Papers()[size_t(model.PaperIndex())].Name, "A4");
  EXPECT_FALSE(model.Landscape());
  // The default margin of 25.4 mm reads as 2.54 in centimetres, and A4's 210 x 297 mm reads as 21
  // x 29.7.
  EXPECT_EQ(model.MarginText(TMarginSide::Left), QLocale().toString(2.54));
  EXPECT_EQ(model.MarginText(TMarginSide::Top), QLocale().toString(1.23));
  EXPECT_EQ(model.WidthText(), "21");
  EXPECT_EQ(model.HeightText(), QLocale().toString(29.7));
  // Landscape swaps the shown width and height, so the width becomes A4's 29.7 cm.
  model.SetLandscape(true);
  EXPECT_EQ(model.WidthText(), QLocale().toString(29.7));
  EXPECT_EQ(model.UnitSymbol(), "cm");
}

TEST_F(PageSetupFixture, UneditedMarginsKeepTheirExactValue) {
  // A third of a millimetre has no exact two-decimal text, so writing back the shown text must not
  // count as an edit.
  diagram->PageSettings()->SetTopMargin(1.0 / 3);
  TPageSetupModel model(*diagram, GenericPapers());
  // Setting the text the field already shows leaves the margin unedited: Apply returns false,
  // keeps the exact value, fires no OnModified and adds no undo step.
  model.SetMarginText(TMarginSide::Top, model.MarginText(TMarginSide::Top));
  EXPECT_FALSE(model.Apply());
  EXPECT_EQ(diagram->PageSettings()->TopMargin(), 1.0 / 3);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(diagram->NextUndoAction(), "");
}

TEST_F(PageSetupFixture, EveryFieldIsCheckedBeforeAnyIsApplied) {
  TPageSetupModel model(*diagram, GenericPapers());
  // A valid orientation and top margin are set beside an unreadable bottom margin; Apply throws,
  // and neither valid field reaches the diagram (portrait, top 25.4 mm).
  model.SetLandscape(true);
  model.SetMarginText(TMarginSide::Top, QLocale().toString(1.5));
  model.SetMarginText(TMarginSide::Bottom, QStringLiteral("wide"));
  EXPECT_THROW(model.Apply(), EConvertError);
  EXPECT_EQ(diagram->PageSettings()->Orientation(), dpoPortrait);
  EXPECT_EQ(diagram->PageSettings()->TopMargin(), 25.4);
  EXPECT_EQ(modified, 0);
}

TEST_F(PageSetupFixture, ARealChangeIsModifiedAndUndoable) {
  TPageSetupModel model(*diagram, GenericPapers());
  model.SetPaperIndex(0);  // Letter
  model.SetLandscape(true);
  // 1.5 in the diagram's centimetres is stored as 15 mm, while the untouched top margin keeps its
  // exact 25.4.
  model.SetMarginText(TMarginSide::Left, QLocale().toString(1.5));
  EXPECT_TRUE(model.Apply());
  const TDiagramPageSettings* page = diagram->PageSettings();
  EXPECT_EQ(page->PaperName(), "Letter");
  EXPECT_EQ(page->PaperId(), 1);
  EXPECT_EQ(page->Orientation(), dpoLandscape);
  EXPECT_DOUBLE_EQ(page->LeftMargin(), 15);
  EXPECT_EQ(page->TopMargin(), 25.4);
  // Apply may raise OnModified more than once, so only at least one call is required.
  EXPECT_GE(modified, 1);
  EXPECT_EQ(diagram->NextUndoAction(), "page setup");
  // A single Undo brings back both paper and orientation, so the whole apply is one undo step.
  diagram->Undo();
  EXPECT_EQ(diagram->PageSettings()->PaperName(), "A4");
  EXPECT_EQ(diagram->PageSettings()->Orientation(), dpoPortrait);
}

TEST_F(PageSetupFixture, DialogShowsAndAppliesTheModel) {
  TPageSetupModel model(*diagram, GenericPapers());
  TfmDgrPageSettings dialog(model);
  EXPECT_EQ(dialog.windowTitle(), "Page Settings");
  // The paper box lists 68 entries and selects the diagram's A4.
  EXPECT_EQ(dialog.PaperBox()->count(), 68);
  EXPECT_EQ(dialog.PaperBox()->currentText(), "A4");
  EXPECT_EQ(dialog.WidthEdit()->text(), "21");
  // Checking the landscape button updates the model at once, so the height edit shows the former
  // width, 21.
  dialog.LandscapeButton()->setChecked(true);
  EXPECT_EQ(dialog.HeightEdit()->text(), "21");
  // An unreadable right margin makes the accept fail: the error is kept in LastError and the
  // diagram stays portrait, so the dialog can be accepted again.
  dialog.MarginEdit(TMarginSide::Right)->setText(QStringLiteral("x"));
  dialog.done(QDialog::Accepted);
  EXPECT_FALSE(dialog.LastError().isEmpty());
  EXPECT_EQ(diagram->PageSettings()->Orientation(), dpoPortrait);
  // Once the margin reads 2 cm, accepting applies landscape and a right margin of 20 mm.
  dialog.MarginEdit(TMarginSide::Right)->setText(QStringLiteral("2"));
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(diagram->PageSettings()->Orientation(), dpoLandscape);
  EXPECT_DOUBLE_EQ(diagram->PageSettings()->RightMargin(), 20);
}

}  // namespace
