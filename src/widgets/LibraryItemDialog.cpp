/*
 * Edits a library item's caption, category and icon, and chooses the library it goes to.
 * EditLibraryItem builds a modal dialog, loads the item with LibItemToForm, and only on OK writes
 * the fields back with FormToLibItem and returns the chosen library. The library combo drives the
 * category list: each library change rebuilds the categories from that library's items while
 * keeping the typed text. The icon is held in FIcon, a picture owned by the dialog and shown in a
 * label. done runs Validate before OK may close the dialog.
 */
#include "widgets/LibraryItemDialog.h"

#include "platform/Exceptions.h"
#include "platform/Pictures.h"
#include "widgets/DialogParts.h"
#include "library/PaletteImages.h"
#include "widgets/ElementGlyphs.h"
#include "widgets/DiagramPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void SortCaseless(QStringList& list) { list.sort(Qt::CaseInsensitive); }

}  // namespace

TfmLibItemEditor::TfmLibItemEditor(TDgrLibraryManager* manager, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FLibraryManager(manager), FIcon(std::make_unique<TPicture>()) {
  setWindowTitle(QStringLiteral("Library item"));
  SetDialogFont(this, QStringLiteral("Tahoma"));
  FLibraryBox = new QComboBox(this);
  QFont bold = FLibraryBox->font();
  bold.setBold(true);
  FLibraryBox->setFont(bold);
  FIconLabel = new QLabel(this);
  FIconLabel->setFixedSize(40, 40);
  FIconLabel->setAlignment(Qt::AlignCenter);
  FIconLabel->setFrameShape(QFrame::Panel);
  FIconLabel->setFrameShadow(QFrame::Sunken);
  auto* loadIcon = new QPushButton(QStringLiteral("Load &icon..."), this);
  FCaptionEdit = new QLineEdit(this);
  FCategoryBox = new QComboBox(this);
  // The category is editable so a new one can be typed; NoInsert keeps typed text out of the list,
  // which holds only existing categories.
  FCategoryBox->setEditable(true);
  FCategoryBox->setInsertPolicy(QComboBox::NoInsert);

  auto* libraryRow = new QFormLayout;
  libraryRow->addRow(QStringLiteral("&Library:"), FLibraryBox);
  auto* iconGroup = new QGroupBox(QStringLiteral("Icon"), this);
  auto* iconLayout = new QVBoxLayout(iconGroup);
  iconLayout->addWidget(FIconLabel, 0, Qt::AlignHCenter);
  iconLayout->addWidget(loadIcon);
  auto* dataGroup = new QGroupBox(QStringLiteral("Object data"), this);
  auto* dataLayout = new QFormLayout(dataGroup);
  dataLayout->addRow(QStringLiteral("&Caption:"), FCaptionEdit);
  dataLayout->addRow(QStringLiteral("Cate&gory:"), FCategoryBox);
  auto* groups = new QHBoxLayout;
  groups->addWidget(iconGroup);
  groups->addWidget(dataGroup, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(libraryRow);
  layout->addLayout(groups);
  layout->addWidget(NewOkCancelButtons(this));
  setMinimumSize(336, 151);

  connect(loadIcon, &QPushButton::clicked, this, &TfmLibItemEditor::LoadIcon);
  connect(FLibraryBox, &QComboBox::currentIndexChanged, this, [this] { RebuildCategories(); });
  // Filling starts with no library chosen and an empty category list; the default picture stays
  // until an item is loaded.
  FillLibraries();
  SetIconImage(DefaultObjectImage());
}

TfmLibItemEditor::~TfmLibItemEditor() = default;

bool TfmLibItemEditor::EditLibraryItem(TDgrLibraryItem* item, TDgrLibraryManager* manager, TDgrLibrary*& library,
                                       QWidget* parent) {
  TfmLibItemEditor dialog(manager, parent);
  // The proposed library is preselected first; LibItemToForm then replaces it with the item's
  // owner library when the item has one.
  if (library) dialog.SelectLibrary(library->LibraryName());
  dialog.LibItemToForm(item);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.FormToLibItem(item);
  // The library out-parameter is written only on OK; on Cancel it keeps the proposed library.
  library = dialog.SelectedLibrary();
  return true;
}

TLibraryItemDialog TfmLibItemEditor::ItemDialog(QWidget* parent) {
  // The lambda captures parent, so each dialog it shows later is parented to that widget.
  return [parent](TDgrLibraryItem* item, TDgrLibraryManager* manager, TDgrLibrary*& library) {
    return EditLibraryItem(item, manager, library, parent);
  };
}

void TfmLibItemEditor::FillLibraries() {
  QStringList names;
  if (FLibraryManager) FLibraryManager->GetLibraryNames(names);
  SortCaseless(names);
  // Signals are blocked so clearing and adding names does not rebuild categories on each change;
  // RebuildCategories runs once at the end.
  const QSignalBlocker block(FLibraryBox);
  FLibraryBox->clear();
  FLibraryBox->addItems(names);
  FLibraryBox->setCurrentIndex(-1);
  RebuildCategories();
}

void TfmLibItemEditor::LibItemToForm(TDgrLibraryItem* item) {
  if (TDgrLibrary* owner = item->OwnerLibrary()) SelectLibrary(owner->LibraryName());
  // An item that already belongs to a library keeps it: the library combo is disabled.
  FLibraryBox->setEnabled(item->OwnerLibrary() == nullptr);
  FCaptionEdit->setText(item->Caption());
  FCategoryBox->setEditText(item->Category());
  // The icon comes from the item's glyph, otherwise from an icon generated from the item's data,
  // otherwise from the default picture.
  if (!item->Glyph()->Empty()) {
    FIcon->Assign(item->Glyph());
    ShowIcon();
  } else if (!GenerateIcon(item)) {
    SetIconImage(DefaultObjectImage());
  }
}

void TfmLibItemEditor::FormToLibItem(TDgrLibraryItem* item) {
  item->SetCaption(FCaptionEdit->text());
  item->SetCategory(FCategoryBox->currentText());
  item->SetGlyph(FIcon.get());
}

TDgrLibrary* TfmLibItemEditor::SelectedLibrary() const {
  if (!FLibraryManager || FLibraryBox->currentIndex() < 0) return nullptr;
  return FLibraryManager->LibraryByName(FLibraryBox->currentText());
}

QStringList TfmLibItemEditor::LibraryNames() const {
  QStringList names;
  for (int i = 0; i < FLibraryBox->count(); ++i) names << FLibraryBox->itemText(i);
  return names;
}

QString TfmLibItemEditor::LibraryName() const { return FLibraryBox->currentText(); }

void TfmLibItemEditor::SelectLibrary(const QString& name) {
  // Caseless, whole-text match. An unknown name gives -1, which leaves no library chosen.
  FLibraryBox->setCurrentIndex(FLibraryBox->findText(name, Qt::MatchFixedString));
}

bool TfmLibItemEditor::LibraryChoosable() const { return FLibraryBox->isEnabled(); }

QStringList TfmLibItemEditor::Categories() const {
  QStringList categories;
  for (int i = 0; i < FCategoryBox->count(); ++i) categories << FCategoryBox->itemText(i);
  return categories;
}

QString TfmLibItemEditor::CaptionText() const { return FCaptionEdit->text(); }
void TfmLibItemEditor::SetCaptionText(const QString& text) { FCaptionEdit->setText(text); }
QString TfmLibItemEditor::CategoryText() const { return FCategoryBox->currentText(); }
void TfmLibItemEditor::SetCategoryText(const QString& text) { FCategoryBox->setEditText(text); }

// Categories are trimmed, with blanks and duplicates skipped, then sorted caselessly. Items with "
// Shapes", "Shapes" and "" give one entry, "Shapes".
void TfmLibItemEditor::RebuildCategories() {
  QStringList categories;
  if (TDgrLibrary* library = SelectedLibrary())
    for (int i = 0; i < library->Count(); ++i) {
      const QString category = library->Items(i)->Category().trimmed();
      if (!category.isEmpty() && !categories.contains(category)) categories << category;
    }
  SortCaseless(categories);
  // The edit text is saved first because clearing and refilling the combo can replace it, and it
  // is restored afterwards.
  const QString text = FCategoryBox->currentText();
  FCategoryBox->clear();
  FCategoryBox->addItems(categories);
  FCategoryBox->setEditText(text);
}

void TfmLibItemEditor::LoadIcon() {
  const QString path = DiagramPrompts().OpenFileName(QStringLiteral("Load icon"), GraphicFileFilter());
  // An empty path means no file was picked.
  if (path.isEmpty()) return;
  try {
    // The file is loaded into a local picture first, so a failed load shows the error and leaves
    // FIcon as it was.
    TPicture picture;
    picture.LoadFromFile(path);
    FIcon->Assign(&picture);
    ShowIcon();
  } catch (const Exception& error) {
    DiagramPrompts().ShowError(error.Message());
  }
}

bool TfmLibItemEditor::GenerateIcon(TDgrLibraryItem* item) {
  TBitmap bitmap;
  // Returns false with FIcon untouched when no icon can be drawn from the item's data.
  if (!IconFromDiagramText(item->Data(), bitmap, this)) return false;
  FIcon->SetGraphic(&bitmap);
  ShowIcon();
  return true;
}

void TfmLibItemEditor::SetIconImage(const QImage& image) {
  TBitmap bitmap;
  // The image is set on a 32-bit bitmap, which then becomes FIcon's graphic.
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetImage(image);
  FIcon->SetGraphic(&bitmap);
  ShowIcon();
}

void TfmLibItemEditor::ShowIcon() { FIconLabel->setPixmap(QPixmap::fromImage(PictureImage(*FIcon))); }

// Fields are checked in order: caption, then category, then library. The first empty one gets
// focus and its message is thrown.
void TfmLibItemEditor::Validate() {
  if (FCaptionEdit->text().trimmed().isEmpty()) {
    FCaptionEdit->setFocus();
    throw Exception(QStringLiteral("Caption field cannot be empty."));
  }
  if (FCategoryBox->currentText().trimmed().isEmpty()) {
    FCategoryBox->setFocus();
    throw Exception(QStringLiteral("Category field cannot be empty."));
  }
  if (!SelectedLibrary()) {
    FLibraryBox->setFocus();
    throw Exception(QStringLiteral("Library field cannot be empty."));
  }
}

// A validation error is shown and done returns early, so the dialog stays open. Cancel and other
// results close without any check.
void TfmLibItemEditor::done(int result) {
  if (result == QDialog::Accepted) {
    try {
      Validate();
    } catch (const Exception& error) {
      DiagramPrompts().ShowError(error.Message());
      return;
    }
  }
  QDialog::done(result);
}

void TfmLibItemEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // With a library already chosen, focus starts in the caption field.
  if (FLibraryBox->currentIndex() >= 0) FCaptionEdit->setFocus();
}
