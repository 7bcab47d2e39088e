/*
 * Tests the library item editor dialog over a LibraryFixture with two libraries: Parts, whose
 * items are filed under " Mechanic ", Mechanic and Electric, and Other, with one item. It checks
 * how libraries and categories are listed and that an item stays locked to its own library. It
 * also covers Ok validation, EditLibraryItem writing back only on Ok, and how the icon comes from
 * the item's data or glyph. Modal runs are answered with AnswerNextModal.
 */
#include "WidgetsTestUtil.h"
#include "elements/Lines.h"
#include "platform/ColorMaps.h"
#include "platform/Pictures.h"
#include "library/PaletteImages.h"
#include "widgets/ElementGlyphs.h"
#include "widgets/LibraryItemDialog.h"

namespace {

constexpr TColor kRed = static_cast<TColor>(0x0000FF);

struct LibraryItemDialogTest : LibraryFixture {
  TDgrLibraryItem* fresh = nullptr;
  // loose is an item in no library, freed by TFreeing when the fixture ends.
  TFreeing<TDgrLibraryItem> loose{Create<TDgrLibraryItem>()};

  LibraryItemDialogTest() {
    AddItem(QStringLiteral("Parts"), QStringLiteral("Gear"), QStringLiteral(" Mechanic "));
    AddItem(QStringLiteral("Parts"), QStringLiteral("Wheel"), QStringLiteral("Mechanic"));
    AddItem(QStringLiteral("Parts"), QStringLiteral("Cable"), QStringLiteral("Electric"));
    AddItem(QStringLiteral("Other"), QStringLiteral("Thing"), QStringLiteral("Misc"));
  }
  QString TextOfBlock(const TSquare& bounds) {
    // The block is serialised by GetControlAsText as a red rectangle without a shadow, so its
    // icon's colours are predictable.
    TDiagramBlock* block = AddBlock(bounds);
    block->SetShape(ElementEnums::bsRectangle);
    block->SetColor(kRed);
    block->Shadow()->SetVisible(false);
    return diagram->GetControlAsText(block);
  }
};

TEST_F(LibraryItemDialogTest, ListsLibrariesAndTheCategoriesOfTheChosenOne) {
  TfmLibItemEditor dialog(manager.get());
  // Library names come sorted. Categories stay empty until a library is chosen; then " Mechanic "
  // and Mechanic collapse into one sorted Mechanic entry.
  EXPECT_EQ(dialog.LibraryNames(), QStringList({QStringLiteral("Other"), QStringLiteral("Parts")}));
  EXPECT_TRUE(dialog.Categories().isEmpty());
  dialog.SelectLibrary(QStringLiteral("Parts"));
  EXPECT_EQ(dialog.Categories(), QStringList({QStringLiteral("Electric"), QStringLiteral("Mechanic")}));
  EXPECT_EQ(dialog.SelectedLibrary(), manager->LibraryByName(QStringLiteral("Parts")));
}

TEST_F(LibraryItemDialogTest, AnItemOfALibraryKeepsItsLibrary) {
  TfmLibItemEditor dialog(manager.get());
  dialog.SelectLibrary(QStringLiteral("Parts"));
  TDgrLibraryItem* item = manager->LibraryByName(QStringLiteral("Other"))->Items(0);
  // An item that belongs to a library shows that library and locks the choice; the loose item
  // unlocks it again.
  dialog.LibItemToForm(item);
  EXPECT_EQ(dialog.LibraryName(), QStringLiteral("Other"));
  EXPECT_FALSE(dialog.LibraryChoosable());
  EXPECT_EQ(dialog.CaptionText(), QStringLiteral("Thing"));
  EXPECT_EQ(dialog.CategoryText(), QStringLiteral("Misc"));
  dialog.LibItemToForm(loose.get());
  EXPECT_TRUE(dialog.LibraryChoosable());
}

TEST_F(LibraryItemDialogTest, OkIsRefusedUntilCaptionCategoryAndLibraryAreGiven) {
  TfmLibItemEditor dialog(manager.get());
  struct TCase {
    QString caption, category, library, error;
  } cases[] = {
      {QStringLiteral("  "), QStringLiteral("C"), QStringLiteral("Parts"), QStringLiteral("Caption field cannot be empty.")},
      {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("Parts"), QStringLiteral("Category field cannot be empty.")},
      {QStringLiteral("A"), QStringLiteral("C"), QString(), QStringLiteral("Library field cannot be empty.")},
  };
  for (const TCase& c : cases) {
    prompts->Errors.clear();
    dialog.SetCaptionText(c.caption);
    dialog.SetCategoryText(c.category);
    dialog.SelectLibrary(c.library);
    // done(Accepted) runs the checks. The result is preset to Rejected, so a refused Ok shows up
    // as a result that is not Accepted, with one error per case; blank text counts as empty.
    dialog.setResult(QDialog::Rejected);
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(prompts->Errors, QStringList(c.error));
    EXPECT_NE(dialog.result(), QDialog::Accepted) << c.error.toStdString();
  }
}

TEST_F(LibraryItemDialogTest, OkWritesTheFormIntoTheItemAndTheChosenLibrary) {
  TDgrLibrary* library = manager->LibraryByName(QStringLiteral("Other"));
  AnswerNextModal(QDialogButtonBox::Ok, [](QDialog& dialog) {
    auto& editor = static_cast<TfmLibItemEditor&>(dialog);
    editor.SelectLibrary(QStringLiteral("Parts"));
    editor.SetCaptionText(QStringLiteral(" Valve "));
    editor.SetCategoryText(QStringLiteral("Fluid "));
  });
  // On Ok, caption and category are stored as typed, spaces included. The library out-parameter is
  // set to the chosen library, and a glyph is filled in.
  EXPECT_TRUE(TfmLibItemEditor::EditLibraryItem(loose.get(), manager.get(), library));
  EXPECT_EQ(library, manager->LibraryByName(QStringLiteral("Parts")));
  EXPECT_EQ(loose->Caption(), QStringLiteral(" Valve "));
  EXPECT_EQ(loose->Category(), QStringLiteral("Fluid "));
  EXPECT_FALSE(loose->Glyph()->Empty());
}

TEST_F(LibraryItemDialogTest, CancelLeavesItemAndLibrary) {
  loose->SetCaption(QStringLiteral("Kept"));
  TDgrLibrary* library = nullptr;
  AnswerNextModal(QDialogButtonBox::Cancel, [](QDialog& dialog) {
    static_cast<TfmLibItemEditor&>(dialog).SetCaptionText(QStringLiteral("Changed"));
  });
  // Cancel leaves the library null, the caption unchanged and the glyph empty.
  EXPECT_FALSE(TfmLibItemEditor::EditLibraryItem(loose.get(), manager.get(), library));
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(loose->Caption(), QStringLiteral("Kept"));
  EXPECT_TRUE(loose->Glyph()->Empty());
}

TEST_F(LibraryItemDialogTest, TheIconShowsTheBlockFittedInto24Pixels) {
  // A 100 by 50 block fitted into 24 pixels becomes 24 by 12, centred on a 25 by 25 icon.
  loose->SetData(TextOfBlock({0, 0, 100, 50}));
  TfmLibItemEditor dialog(manager.get());
  dialog.LibItemToForm(loose.get());
  ASSERT_EQ(dialog.Icon()->Width(), 25);
  ASSERT_EQ(dialog.Icon()->Height(), 25);
  const QImage icon = PictureImage(*dialog.Icon());
  const QRgb red = ColorToQColor(kRed).rgb();
  EXPECT_EQ(icon.pixel(12, 12), red);
  EXPECT_EQ(icon.pixel(2, 8), red);
  EXPECT_EQ(icon.pixel(21, 16), red);
  EXPECT_NE(icon.pixel(12, 3), red);   // 24 x 12 centred: rows 6..17
  EXPECT_NE(icon.pixel(12, 20), red);
  EXPECT_NE(icon.pixel(24, 12), red);  // extended column
}

TEST_F(LibraryItemDialogTest, DataWithoutBlockAndItemGlyphsGiveTheirIcons) {
  auto* line = Create<TDiagramLine>(&form);
  line->SetDiagram(diagram);
  // The data holds a line but no block, so the icon is DefaultObjectImage. A glyph set on the item
  // is then shown as it is, 7 pixels wide.
  loose->SetData(diagram->GetControlAsText(line));
  TfmLibItemEditor dialog(manager.get());
  dialog.LibItemToForm(loose.get());
  const QImage expected = DefaultObjectImage().convertToFormat(QImage::Format_ARGB32);
  const QImage shown = PictureImage(*dialog.Icon()).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shown, expected);

  TBitmap glyph;
  glyph.SetImage(QImage(7, 5, QImage::Format_RGB32));
  TPicture picture;
  picture.SetGraphic(&glyph);
  loose->SetGlyph(&picture);
  dialog.LibItemToForm(loose.get());
  EXPECT_EQ(dialog.Icon()->Width(), 7);
}

TEST_F(LibraryItemDialogTest, LoadIconTakesTheChosenPictureAndReportsFailures) {
  const QString good = temp.path() + QStringLiteral("/icon.bmp");
  TBitmap bitmap(9, 6);
  bitmap.SaveToFile(good);
  prompts->FileNames = {good, temp.path() + QStringLiteral("/missing.bmp")};
  TfmLibItemEditor dialog(manager.get());
  // The first name loads the 9-pixel bitmap. The missing file gives one error, and the third call,
  // with both scripted names used up, also keeps the 9-pixel icon.
  dialog.LoadIcon();
  EXPECT_EQ(dialog.Icon()->Width(), 9);
  dialog.LoadIcon();
  EXPECT_EQ(prompts->Errors.size(), 1);
  dialog.LoadIcon();
  EXPECT_EQ(dialog.Icon()->Width(), 9);
}

TEST_F(LibraryItemDialogTest, AddToLibraryRunsTheDialog) {
  // The manager's ItemDialog hook is set to the editor, so CreateItemDlg runs it. The new item
  // ends up in the chosen library and registered by its control ID.
  manager->ItemDialog = TfmLibItemEditor::ItemDialog();
  AnswerNextModal(QDialogButtonBox::Ok, [](QDialog& dialog) {
    auto& editor = static_cast<TfmLibItemEditor&>(dialog);
    editor.SelectLibrary(QStringLiteral("Other"));
    editor.SetCaptionText(QStringLiteral("Pump"));
    editor.SetCategoryText(QStringLiteral("Fluid"));
  });
  TDgrLibraryItem* item = manager->CreateItemDlg(AddBlock({0, 0, 30, 30}));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->OwnerLibrary(), manager->LibraryByName(QStringLiteral("Other")));
  EXPECT_NE(DControlRegistry().FindByID(item->ControlID()), nullptr);
}

}  // namespace
