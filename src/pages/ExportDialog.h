#pragma once
// The "Export Picture" dialog: file name and format, the picture's size mode, scale,
// transparency, and for PDF one page per diagram page. The model holds every rule; the
// dialog only shows it.

#include "pages/ExportFiles.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TvxDiagram;

class TExportDialogModel {
public:
  explicit TExportDialogModel(TvxDiagram& diagram);

  const std::vector<TPictureFormatInfo>& Formats() const { return PictureFormats(); }
  int FormatIndex() const { return FFormatIndex; }
  // Choosing a format gives the file name that format's extension.
  void SetFormatIndex(int index);
  const TPictureFormatInfo& Format() const { return Formats()[size_t(FFormatIndex)]; }

  QString FileName() const { return FFileName; }
  // A name whose extension names a format chooses that format.
  void SetFileName(const QString& fileName);

  TExportSize Size() const { return FOptions.Size; }
  void SetSize(TExportSize size) { FOptions.Size = size; }
  QString ScaleText() const { return FScaleText; }
  void SetScaleText(const QString& text) { FScaleText = text; }
  bool Transparent() const { return FOptions.Transparent; }
  void SetTransparent(bool transparent) { FOptions.Transparent = transparent; }
  bool Paged() const { return FOptions.Paged; }
  void SetPaged(bool paged) { FOptions.Paged = paged; }
  QString PagesText() const { return FOptions.Pages; }
  void SetPagesText(const QString& text) { FOptions.Pages = text; }

  // What the current format can take.
  bool CanScale() const { return !Format().Vector; }
  bool CanBeTransparent() const { return Format().Alpha; }
  bool CanBePaged() const { return Format().Format == TPictureFormat::Pdf; }
  bool PagesApply() const { return CanBePaged() && FOptions.Paged; }

  // The picture's size in pixels ("1200 x 800 pixels") or the pages a paged PDF gets; a
  // message when the picture cannot be made (an empty diagram).
  QString SizeText() const;

  // Empty when the fields can be exported, else the message to show.
  QString Check() const;
  // The options the fields give; only valid when Check() is empty.
  TExportOptions Options() const;
  // Writes the picture (EFilerError and the export's errors reach the caller).
  void Export();

private:
  bool ParseScale(double& scale) const;
  TvxDiagram& FDiagram;
  int FFormatIndex = 0;
  QString FFileName;
  QString FScaleText = QStringLiteral("1");
  TExportOptions FOptions;
};

class TfmDgrExport : public QDialog {
  Q_OBJECT
public:
  explicit TfmDgrExport(TExportDialogModel& model, QWidget* parent = nullptr);
  // Accepting checks the fields and exports; an error is shown and the dialog stays open.
  void done(int result) override;
  QLineEdit* FileNameEdit() const { return FFileName; }
  QComboBox* FormatBox() const { return FFormat; }
  QComboBox* SizeBox() const { return FSize; }
  QLineEdit* ScaleEdit() const { return FScale; }
  QCheckBox* TransparentBox() const { return FTransparent; }
  QCheckBox* PagedBox() const { return FPaged; }
  QLineEdit* PagesEdit() const { return FPages; }
  QLabel* SizeLabel() const { return FSizeLabel; }
  QString LastError() const { return FLastError; }
  // Errors go to a message box unless the program sets another way to show them.
  std::function<void(const QString&)> ShowError;

private:
  void Browse();
  void ShowModel();
  TExportDialogModel& FModel;
  QLineEdit* FFileName;
  QComboBox* FFormat;
  QComboBox* FSize;
  QLineEdit* FScale;
  QCheckBox* FTransparent;
  QCheckBox* FPaged;
  QLineEdit* FPages;
  QLabel* FSizeLabel;
  QString FLastError;
  bool FShowing = false;
};

// Runs the dialog on the diagram; true when a picture was written.
bool ExportDlg(TvxDiagram& diagram, QWidget* parent = nullptr);
