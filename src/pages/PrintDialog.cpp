/*
 * Print dialog. TPrintDialogModel holds the printer choice, the page text and the copies text. It
 * changes the shared printer list's selection at once and, on Cancel, restores the printer
 * selected when the model was built. TfmDgrPrintDialog shows these values in widgets and copies
 * the page and copy fields into the model only in done(). There, Accept parses the copies, and an
 * error keeps the dialog open. TWidgetPrintPrompt shows messages and runs this dialog over the
 * active window.
 */
#include "pages/PrintDialog.h"
#include "pages/PrintJob.h"
#include "pages/Printers.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

TPrintDialogModel::TPrintDialogModel(TDiagramPrinters& printers, int copies, const QString& pages)
    : FPrinters(printers), FOpeningIndex(printers.PrinterIndex()), FCopies(copies) {
  // Copies below 1 are shown as 1, but FCopies keeps the given value until Accept.
  FCopiesText = QString::number(std::max(copies, 1));
  FPagesText = pages;
  // Empty page text means all pages.
  FAllPages = pages.isEmpty();
}

QStringList TPrintDialogModel::PrinterNames() const {
  QStringList names;
  for (int i = 0; i < FPrinters.Count(); ++i) names << FPrinters.At(i)->DeviceName();
  return names;
}

int TPrintDialogModel::PrinterIndex() const { return FPrinters.PrinterIndex(); }

void TPrintDialogModel::SetPrinterIndex(int index) {
  // Out-of-range indices are ignored, such as the -1 a QComboBox sends when it is emptied.
  if (index < 0 || index >= FPrinters.Count()) return;
  FPrinters.SetPrinterIndex(index);
}

QString TPrintDialogModel::TypeText() const {
  const TDiagramPrinter* printer = FPrinters.Printer();
  return printer ? printer->DeviceName() : QString();
}

QString TPrintDialogModel::WhereText() const {
  const TDiagramPrinter* printer = FPrinters.Printer();
  return printer ? printer->Port() : QString();
}

void TPrintDialogModel::ShowPrinterProperties() {
  if (TDiagramPrinter* printer = FPrinters.Printer()) printer->PropertiesDlg();
}

void TPrintDialogModel::SetPagesText(const QString& text) {
  FPagesText = text;
  FAllPages = text.isEmpty();
}

void TPrintDialogModel::SetCopiesText(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c.isDigit()) digits += c;
  FCopiesText = digits;
}

// ParseIntegerText may raise; done() catches the Exception and keeps the dialog open.
void TPrintDialogModel::Accept() { FCopies = ParseIntegerText(FCopiesText); }

void TPrintDialogModel::Cancel() {
  // The printer is restored only when the selection moved and the old index still exists in the
  // list.
  if (FPrinters.PrinterIndex() != FOpeningIndex && FOpeningIndex < FPrinters.Count())
    FPrinters.SetPrinterIndex(FOpeningIndex);
}

// --- Dialog ---------------------------------------------------------------------------------------

TfmDgrPrintDialog::TfmDgrPrintDialog(TPrintDialogModel& model, QWidget* parent) : QDialog(parent), FModel(model) {
  setWindowTitle(QStringLiteral("Print"));
  auto* layout = new QVBoxLayout(this);

  auto* printerGroup = new QGroupBox(QStringLiteral("Printer"), this);
  auto* printerGrid = new QGridLayout(printerGroup);
  FPrinterBox = new QComboBox(printerGroup);
  FPrinterBox->addItems(model.PrinterNames());
  // The current index is set before currentIndexChanged is connected below, so filling the box
  // does not write back to the model.
  FPrinterBox->setCurrentIndex(model.PrinterIndex());
  auto* properties = new QPushButton(QStringLiteral("Properties..."), printerGroup);
  FTypeLabel = new QLabel(printerGroup);
  FWhereLabel = new QLabel(printerGroup);
  printerGrid->addWidget(FPrinterBox, 0, 0, 1, 2);
  printerGrid->addWidget(properties, 0, 2);
  printerGrid->addWidget(new QLabel(QStringLiteral("Type:"), printerGroup), 1, 0);
  printerGrid->addWidget(FTypeLabel, 1, 1, 1, 2);
  printerGrid->addWidget(new QLabel(QStringLiteral("Where:"), printerGroup), 2, 0);
  printerGrid->addWidget(FWhereLabel, 2, 1, 1, 2);
  layout->addWidget(printerGroup);

  auto* pagesGroup = new QGroupBox(QStringLiteral("Pages"), this);
  auto* pagesLayout = new QGridLayout(pagesGroup);
  FAllButton = new QRadioButton(QStringLiteral("All"), pagesGroup);
  FPagesButton = new QRadioButton(QStringLiteral("Pages:"), pagesGroup);
  FPagesEdit = new QLineEdit(model.PagesText(), pagesGroup);
  (model.AllPages() ? FAllButton : FPagesButton)->setChecked(true);
  auto* hint = new QLabel(
      QStringLiteral("Type page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"), pagesGroup);
  hint->setWordWrap(true);
  pagesLayout->addWidget(FAllButton, 0, 0);
  pagesLayout->addWidget(FPagesButton, 1, 0);
  pagesLayout->addWidget(FPagesEdit, 1, 1);
  pagesLayout->addWidget(hint, 2, 0, 1, 2);
  layout->addWidget(pagesGroup);

  auto* copiesGroup = new QGroupBox(QStringLiteral("Copies"), this);
  auto* copiesLayout = new QHBoxLayout(copiesGroup);
  FCopiesEdit = new QLineEdit(model.CopiesText(), copiesGroup);
  // Only digits pass the validator; empty text is allowed.
  FCopiesEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FCopiesEdit));
  FCopiesUpDown = new QSpinBox(copiesGroup);
  // The spin box starts at 1 whatever the model holds. Moving it overwrites the edit's text, but
  // typing in the edit does not move the spin box.
  FCopiesUpDown->setRange(1, 9999);
  FCopiesUpDown->setValue(1);
  copiesLayout->addWidget(new QLabel(QStringLiteral("Number of copies"), copiesGroup));
  copiesLayout->addWidget(FCopiesEdit);
  copiesLayout->addWidget(FCopiesUpDown);
  layout->addWidget(copiesGroup);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FPrinterBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    FModel.SetPrinterIndex(index);
    ShowPrinter();
  });
  connect(properties, &QPushButton::clicked, this, [this] { FModel.ShowPrinterProperties(); });
  // textEdited fires only for user edits, not for setText. Emptying the field selects All, and
  // typing selects Pages.
  connect(FPagesEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.SetPagesText(text);
    (FModel.AllPages() ? FAllButton : FPagesButton)->setChecked(true);
  });
  connect(FPagesButton, &QRadioButton::clicked, this, [this] { FPagesEdit->setFocus(); });
  connect(FCopiesUpDown, &QSpinBox::valueChanged, this,
          [this](int value) { FCopiesEdit->setText(QString::number(value)); });
  ShowPrinter();
  // The fixed size is taken from the size hint once every widget is in place.
  setFixedSize(sizeHint());
}

void TfmDgrPrintDialog::ShowPrinter() {
  FTypeLabel->setText(FModel.TypeText());
  FWhereLabel->setText(FModel.WhereText());
}

void TfmDgrPrintDialog::done(int result) {
  if (result == QDialog::Accepted) {
    // SetPagesText first sets AllPages from the text being empty, then SetAllPages overrides it
    // with the radio buttons. In the other order the text would decide.
    FModel.SetPagesText(FPagesEdit->text());
    FModel.SetAllPages(FAllButton->isChecked());
    FModel.SetCopiesText(FCopiesEdit->text());
    try {
      FModel.Accept();
    } catch (const Exception& error) {
      QMessageBox::critical(this, windowTitle(), error.Message());
      // Returning without QDialog::done leaves the dialog open, so the user can correct the entry.
      return;
    }
  } else {
    // Any result other than Accepted, such as closing the window, restores the printer.
    FModel.Cancel();
  }
  QDialog::done(result);
}

// --- The program's prompt ----------------------------------------------------------------------

namespace {

class TWidgetPrintPrompt : public IPrintPrompt {
public:
  void ShowMessage(const QString& text) override {
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Print"), text);
  }
  bool RunPrintDialog(TPrintDialogModel& model) override {
    TfmDgrPrintDialog dialog(model, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  }
};

}  // namespace

IPrintPrompt& WidgetPrintPrompt() {
  // One function-local instance, created on the first call and shared by every caller.
  static TWidgetPrintPrompt prompt;
  return prompt;
}
