/*
 * Implements the export dialog as a model that holds the chosen format, file name, scale text and
 * export options, and a Qt dialog that mirrors it. Each user edit writes into the model, then
 * ShowModel copies every model value back into the widgets. This keeps derived state in step: the
 * format picked by an extension, the disabled fields and the size text. FShowing stops the change
 * signals that this copying raises from writing back into the model. Accepting runs the model's
 * Check and Export, and a failure keeps the dialog open.
 */
#include "pages/ExportDialog.h"

#include "document/vxDiagram.h"
#include "pages/PrintJob.h"
#include "platform/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// --- Model ----------------------------------------------------------------------------------

TExportDialogModel::TExportDialogModel(TvxDiagram& diagram) : FDiagram(diagram) {
  // The export starts at the drawing with its margins; ShowModel selects the size entry whose item
  // data matches.
  FOptions.Size = esNetto;
}

void TExportDialogModel::SetFormatIndex(int index) {
  // Out-of-range indices and reselecting the current format are ignored, so a repeated signal
  // leaves the file name unchanged.
  if (index < 0 || index >= int(Formats().size()) || index == FFormatIndex) return;
  FFormatIndex = index;
  // With no file name there is no extension to replace.
  if (FFileName.isEmpty()) return;
  TPictureFormat named;
  // A name that already has one of the format's extensions keeps it (".wmf" stays).
  if (PictureFormatOfFileName(FFileName, named) && named == Format().Format) return;
  const QFileInfo info(FFileName);
  // For "pic.png" and the SVG format the suffix and its dot are cut, giving "pic.svg"; a name with
  // no suffix gets the extension appended. Only the text after the last dot counts as the suffix.
  const QString stem = info.suffix().isEmpty() ? FFileName : FFileName.left(FFileName.size() - info.suffix().size() - 1);
  // The format's first extension is used, so JPEG gives ".jpg".
  FFileName = stem + QLatin1Char('.') + Format().Extensions.front();
}

void TExportDialogModel::SetFileName(const QString& fileName) {
  // The name is kept as typed; only a recognised extension also moves the format, and an unknown
  // one leaves the format as it was.
  FFileName = fileName;
  TPictureFormat named;
  if (!PictureFormatOfFileName(fileName, named)) return;
  for (int i = 0; i < int(Formats().size()); ++i)
    if (Formats()[size_t(i)].Format == named) FFormatIndex = i;
}

bool TExportDialogModel::ParseScale(double& scale) const {
  bool ok = false;
  // The user's locale is tried first, so "1,5" parses where the comma is the decimal sign, and
  // then the C locale, so "1.5" works everywhere.
  scale = QLocale().toDouble(FScaleText.trimmed(), &ok);
  if (!ok) scale = QLocale::c().toDouble(FScaleText.trimmed(), &ok);
  // Only finite values in (0, 100] pass: "0" and "150" both fail.
  return ok && std::isfinite(scale) && scale > 0 && scale <= 100;
}

// Returns the first problem in this order: file name, then scale (raster formats only), then page
// selection (paged PDF only).
QString TExportDialogModel::Check() const {
  if (FFileName.trimmed().isEmpty()) return QStringLiteral("Choose the file to export to.");
  double scale = 1;
  if (CanScale() && !ParseScale(scale)) return QStringLiteral("The scale must be a number above 0 and at most 100.");
  if (PagesApply()) {
    try {
      if (ExpandPageSelection(FOptions.Pages, FDiagram.PageCount()).Empty())
        return QStringLiteral("The page selection chooses no page.");
    } catch (const Exception& e) {
      // A malformed page selection reports its own parse message.
      return e.Message();
    }
  }
  return {};
}

TExportOptions TExportDialogModel::Options() const {
  TExportOptions options = FOptions;
  double scale = 1;
  // Vector formats, and unparseable text, give scale 1.
  options.Scale = CanScale() && ParseScale(scale) ? scale : 1;
  options.Transparent = CanBeTransparent() && FOptions.Transparent;
  // Recomputed so that a checked paged box is ignored once the format is no longer PDF.
  options.Paged = PagesApply();
  if (!options.Paged) options.Pages.clear();
  return options;
}

QString TExportDialogModel::SizeText() const {
  try {
    const TExportOptions options = Options();
    if (options.Paged) {
      const int count = FDiagram.PageCount();
      const TPageSelection selection = ExpandPageSelection(options.Pages, count);
      // A selection of all pages counts every page; "1,3,5-12" out of 20 pages gives "10 of 20
      // pages".
      const qint64 pages = selection.All ? count : qint64(selection.Pages.size());
      return QStringLiteral("%1 of %2 pages").arg(pages).arg(count);
    }
    // Built at the scale Options gives, so a vector format shows its size at scale 1.
    const TExportFrame frame = FDiagram.ExportFrame(options.Size, options.Scale);
    return QStringLiteral("%1 x %2 pixels").arg(frame.Width).arg(frame.Height);
  } catch (const Exception& e) {
    return e.Message();
  }
}

void TExportDialogModel::Export() {
  const QString problem = Check();
  // Re-checked here so that Export never writes from invalid fields, even when called without the
  // dialog.
  if (!problem.isEmpty()) throw EInvalidOperation(problem);
  ExportPicture(FDiagram, FFileName.trimmed(), Format().Format, Options());
}

// --- Dialog ---------------------------------------------------------------------------------

TfmDgrExport::TfmDgrExport(TExportDialogModel& model, QWidget* parent)
    : QDialog(parent), FModel(model), FFileName(new QLineEdit(this)), FFormat(new QComboBox(this)),
      FSize(new QComboBox(this)), FScale(new QLineEdit(this)), FTransparent(new QCheckBox(tr("&Transparent background"), this)),
      FPaged(new QCheckBox(tr("One PDF page for each &page of the page settings"), this)), FPages(new QLineEdit(this)),
      FSizeLabel(new QLabel(this)) {
  setWindowTitle(tr("Export Picture"));
  auto* browse = new QPushButton(tr("&Browse..."), this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileName, 1);
  fileRow->addWidget(browse);
  // Captions are added in the order of Formats, so a combo index equals the model's format index.
  for (const TPictureFormatInfo& info : FModel.Formats()) FFormat->addItem(info.Caption);
  // The item data carries the TExportSize, so the entries are found by value and not by position.
  FSize->addItem(tr("The drawing and its margins"), int(esNetto));
  FSize->addItem(tr("The drawing, centred"), int(esCentered));
  FSize->addItem(tr("The whole diagram area"), int(esStandard));
  FPages->setPlaceholderText(tr("All pages, or for example 1,3,5-12"));

  auto* form = new QFormLayout;
  // A row holding a layout gets a label without a buddy, which would show its "&": the
  // label is made here, its mnemonic leading to the file name.
  auto* fileLabel = new QLabel(tr("&File:"), this);
  fileLabel->setBuddy(FFileName);
  form->addRow(fileLabel, fileRow);
  form->addRow(tr("F&ormat:"), FFormat);
  form->addRow(tr("&Size:"), FSize);
  form->addRow(tr("S&cale:"), FScale);
  form->addRow(QString(), FTransparent);
  form->addRow(QString(), FPaged);
  form->addRow(tr("P&ages:"), FPages);
  form->addRow(tr("Picture:"), FSizeLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&Export"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &TfmDgrExport::Browse);
  // textEdited fires only for user edits, never for setText, so these handlers need no FShowing
  // guard.
  connect(FFileName, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.SetFileName(text);
    ShowModel();
  });
  // currentIndexChanged and toggled also fire for programmatic changes made in ShowModel, hence
  // the guard.
  connect(FFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing) return;
    FModel.SetFormatIndex(index);
    ShowModel();
  });
  connect(FSize, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing) return;
    FModel.SetSize(TExportSize(FSize->itemData(index).toInt()));
    ShowModel();
  });
  // Only the text is stored; it is parsed later, so partial input such as "1." stays as typed.
  connect(FScale, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.SetScaleText(text);
    ShowModel();
  });
  connect(FTransparent, &QCheckBox::toggled, this, [this](bool on) {
    // Nothing else shown depends on transparency, so no refresh follows.
    if (!FShowing) FModel.SetTransparent(on);
  });
  connect(FPaged, &QCheckBox::toggled, this, [this](bool on) {
    if (FShowing) return;
    FModel.SetPaged(on);
    ShowModel();
  });
  connect(FPages, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.SetPagesText(text);
    ShowModel();
  });
  // Fills the widgets from the model's starting values.
  ShowModel();
}

void TfmDgrExport::ShowModel() {
  FShowing = true;
  // Rewritten only when the text differs, so the line being typed in keeps its cursor.
  if (FFileName->text() != FModel.FileName()) FFileName->setText(FModel.FileName());
  FFormat->setCurrentIndex(FModel.FormatIndex());
  FSize->setCurrentIndex(FSize->findData(int(FModel.Size())));
  if (FScale->text() != FModel.ScaleText()) FScale->setText(FModel.ScaleText());
  FScale->setEnabled(FModel.CanScale());
  FTransparent->setChecked(FModel.Transparent());
  FTransparent->setEnabled(FModel.CanBeTransparent());
  FPaged->setChecked(FModel.Paged());
  FPaged->setEnabled(FModel.CanBePaged());
  // For a paged PDF the page settings decide the size, so the size mode is disabled.
  FSize->setEnabled(!FModel.PagesApply());
  FPages->setText(FModel.PagesText());
  FPages->setEnabled(FModel.PagesApply());
  FSizeLabel->setText(FModel.SizeText());
  FShowing = false;
}

void TfmDgrExport::Browse() {
  QString selected = FModel.Format().Caption;
  const QString filter = PictureFileFilter();
  // Picks the filter entry whose caption matches the current format, so the file dialog opens on
  // that format; otherwise the bare caption is passed.
  for (const QString& entry : filter.split(QStringLiteral(";;")))
    if (entry.startsWith(FModel.Format().Caption)) selected = entry;
  const QString name =
      QFileDialog::getSaveFileName(this, tr("Export Picture"), FModel.FileName(), filter, &selected);
  // Cancelling leaves the model unchanged.
  if (name.isEmpty()) return;
  // The chosen name's extension may switch the format.
  FModel.SetFileName(name);
  ShowModel();
}

void TfmDgrExport::done(int result) {
  // Only acceptance exports; Cancel and closing reach QDialog::done directly.
  if (result == QDialog::Accepted) {
    try {
      FModel.Export();
      FLastError.clear();
    } catch (const Exception& e) {
      FLastError = e.Message();
      // FLastError keeps the message for LastError; the ShowError hook replaces the message box.
      if (ShowError) ShowError(FLastError);
      else QMessageBox::warning(this, windowTitle(), FLastError);
      // Returning without QDialog::done keeps the dialog open for a correction.
      return;
    }
  }
  QDialog::done(result);
}

bool ExportDlg(TvxDiagram& diagram, QWidget* parent) {
  TExportDialogModel model(diagram);
  TfmDgrExport dialog(model, parent);
  // Accepted comes back only after done has exported without error.
  return dialog.exec() == QDialog::Accepted;
}
