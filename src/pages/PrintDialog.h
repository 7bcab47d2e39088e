#pragma once
// The print dialog: a model tests drive through setters, and a thin dialog over it.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TDiagramPrinters;

class TPrintDialogModel {
public:
  TPrintDialogModel(TDiagramPrinters& printers, int copies, const QString& pages);

  QStringList PrinterNames() const;
  int PrinterIndex() const;
  // Makes the printer current (initialising it).
  void SetPrinterIndex(int index);
  QString TypeText() const;
  QString WhereText() const;
  void ShowPrinterProperties();

  bool AllPages() const { return FAllPages; }
  void SetAllPages(bool all) { FAllPages = all; }
  QString PagesText() const { return FPagesText; }
  // A text selects "Pages:", an empty one "All".
  void SetPagesText(const QString& text);
  QString CopiesText() const { return FCopiesText; }
  // Digits only; anything else is dropped.
  void SetCopiesText(const QString& text);

  // OK: the copies field must be a number (EConvertError otherwise, and the dialog stays).
  void Accept();
  // Any other close: the printer that was current when the dialog opened comes back.
  void Cancel();
  int Copies() const { return FCopies; }
  // Empty for all pages.
  QString SelectionText() const { return FAllPages ? QString() : FPagesText; }

private:
  TDiagramPrinters& FPrinters;
  int FOpeningIndex;
  bool FAllPages = true;
  QString FPagesText;
  QString FCopiesText;
  int FCopies = 1;
};

class TfmDgrPrintDialog : public QDialog {
  Q_OBJECT
public:
  explicit TfmDgrPrintDialog(TPrintDialogModel& model, QWidget* parent = nullptr);
  // Takes the fields into the model and accepts, or shows the conversion error and stays.
  void done(int result) override;

private:
  void ShowPrinter();
  TPrintDialogModel& FModel;
  QComboBox* FPrinterBox;
  QLabel* FTypeLabel;
  QLabel* FWhereLabel;
  QRadioButton* FAllButton;
  QRadioButton* FPagesButton;
  QLineEdit* FPagesEdit;
  QLineEdit* FCopiesEdit;
  QSpinBox* FCopiesUpDown;
};
