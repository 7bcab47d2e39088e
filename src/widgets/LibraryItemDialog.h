#pragma once
// "Library item": the library, icon, caption and category of a library item. The icon is
// the item's glyph, or its element drawn small, or the default object picture.

#include "library/LibraryManager.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TPicture;

class TfmLibItemEditor : public QDialog {
  Q_OBJECT
public:
  explicit TfmLibItemEditor(TDgrLibraryManager* manager, QWidget* parent = nullptr);
  ~TfmLibItemEditor() override;

  // Shows the dialog for item with library proposed; on OK writes caption, category and
  // glyph into item and the chosen library into library. true iff OK was pressed.
  static bool EditLibraryItem(TDgrLibraryItem* item, TDgrLibraryManager* manager, TDgrLibrary*& library,
                              QWidget* parent = nullptr);
  // The dialog as the library manager's "Add to Library" question.
  static TLibraryItemDialog ItemDialog(QWidget* parent = nullptr);

  void LibItemToForm(TDgrLibraryItem* item);
  void FormToLibItem(TDgrLibraryItem* item);
  // The library the item goes to (nullptr while none is chosen).
  TDgrLibrary* SelectedLibrary() const;

  QStringList LibraryNames() const;
  QString LibraryName() const;
  void SelectLibrary(const QString& name);
  bool LibraryChoosable() const;
  QStringList Categories() const;
  QString CaptionText() const;
  void SetCaptionText(const QString& text);
  QString CategoryText() const;
  void SetCategoryText(const QString& text);
  const TPicture* Icon() const { return FIcon.get(); }
  // "Load icon...": a picture file the user picks becomes the icon (errors are shown).
  void LoadIcon();
  // The icon made from the item's element; false (icon unchanged) when it has none.
  bool GenerateIcon(TDgrLibraryItem* item);
  // Raises the message of the first field that is not filled, focusing it.
  void Validate();
  // OK closes only after the fields were validated; an error is shown and the dialog stays.
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillLibraries();
  void RebuildCategories();
  void SetIconImage(const QImage& image);
  void ShowIcon();

  TDgrLibraryManager* FLibraryManager;
  std::unique_ptr<TPicture> FIcon;
  QComboBox* FLibraryBox;
  QLabel* FIconLabel;
  QLineEdit* FCaptionEdit;
  QComboBox* FCategoryBox;
};
