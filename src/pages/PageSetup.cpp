/*
 * Backs the page settings dialog. TPageSetupModel holds the paper list, the selected paper, the
 * orientation and the margin texts taken from the diagram's page settings. TfmDgrPageSettings
 * shows them; it feeds paper and orientation changes into the model at once, and margin texts only
 * when the user confirms. Apply parses every edited margin before it touches the page settings,
 * then writes all fields and compares them with a saved copy, so an unchanged dialog leaves the
 * diagram unmodified and the undo stack as it was. PageSetupDlg joins both for the current
 * printer's papers.
 */
#include "pages/PageSetup.h"
#include "document/vxDiagram.h"
#include "pages/Printers.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

double MarginOf(const TDiagramPageSettings& page, TMarginSide side) {
  switch (side) {
    case TMarginSide::Top: return page.TopMargin();
    case TMarginSide::Left: return page.LeftMargin();
    case TMarginSide::Right: return page.RightMargin();
    case TMarginSide::Bottom: return page.BottomMargin();
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

void SetMarginOf(TDiagramPageSettings& page, TMarginSide side, double value) {
  switch (side) {
    case TMarginSide::Top: page.SetTopMargin(value); break;
    case TMarginSide::Left: page.SetLeftMargin(value); break;
    case TMarginSide::Right: page.SetRightMargin(value); break;
    case TMarginSide::Bottom: page.SetBottomMargin(value); break;
  }
}

// In enumerator order 0..3, which serves both as the index into the margin arrays and as the grid
// position in the dialog.
constexpr std::array<TMarginSide, 4> kSides{TMarginSide::Top, TMarginSide::Left, TMarginSide::Right,
                                            TMarginSide::Bottom};

double ParseLocaleFloat(const QString& text) {
  bool ok = false;
  // Uses the default locale, so "12,5" is read where the comma is the decimal separator;
  // infinities and NaN are refused like text.
  const double value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

}  // namespace

TPageSetupModel::TPageSetupModel(TvxDiagram& diagram, std::vector<TDiagramPaper> papers)
    : FDiagram(diagram), FPapers(std::move(papers)) {
  const TDiagramPageSettings& page = *diagram.PageSettings();
  // The last paper with the page's id wins; with no match the index stays -1 and no paper is
  // selected.
  for (int i = 0; i < int(FPapers.size()); ++i)
    if (FPapers[size_t(i)].Id == page.PaperId()) FPaperIndex = i;
  FLandscape = page.Orientation() == dpoLandscape;
  // Fields start unedited, so Apply keeps the stored millimetres of an untouched margin instead of
  // reading back a value rounded to two decimals in the unit.
  for (TMarginSide side : kSides) FMargins[size_t(side)].Text = FormatInUnit(MarginOf(page, side));
}

// Any index out of range, such as the -1 of an emptied combo box, means no paper.
void TPageSetupModel::SetPaperIndex(int index) { FPaperIndex = index >= 0 && index < int(FPapers.size()) ? index : -1; }

void TPageSetupModel::SetMarginText(TMarginSide side, const QString& text) {
  TMarginField& field = FMargins[size_t(side)];
  // The same text leaves Edited as it was, so done() copying every unchanged edit back marks none
  // of them edited.
  if (field.Text == text) return;
  field.Text = text;
  field.Edited = true;
}

QString TPageSetupModel::FormatInUnit(double millimetres) const {
  // Trailing zeros are stripped only after a decimal point: 12.50 becomes "12.5", 3.00 becomes
  // "3", and "100" stays as it is.
  QString text = QLocale().toString(FDiagram.MMToMeasUnit(millimetres), 'f', 2);
  const QString point = QLocale().decimalPoint();
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QString TPageSetupModel::WidthText() const {
  if (FPaperIndex < 0) return {};
  const TDiagramPaper& paper = FPapers[size_t(FPaperIndex)];
  // Landscape swaps the sides: a paper 210 wide and 297 high shows a width of 297.
  return FormatInUnit(FLandscape ? paper.Height : paper.Width);
}

QString TPageSetupModel::HeightText() const {
  if (FPaperIndex < 0) return {};
  const TDiagramPaper& paper = FPapers[size_t(FPaperIndex)];
  return FormatInUnit(FLandscape ? paper.Width : paper.Height);
}

QString TPageSetupModel::UnitSymbol() const { return FDiagram.UnitSymbol(); }

bool TPageSetupModel::Apply() {
  // Every field first: nothing changes when one of them is not a number.
  std::array<double, 4> margins{};
  for (TMarginSide side : kSides) {
    const TMarginField& field = FMargins[size_t(side)];
    // An edited field is parsed in the unit and turned into millimetres, which may throw before
    // any setting has changed.
    margins[size_t(side)] = field.Edited ? FDiagram.MeasUnitToMM(ParseLocaleFloat(field.Text))
                                         : MarginOf(*FDiagram.PageSettings(), side);
  }
  TDiagramPageSettings& page = *FDiagram.PageSettings();
  // A detached copy of the settings before the change, used only for the comparison below.
  TDiagramPageSettings before(nullptr);
  before.Assign(&page);
  // With no paper selected, the paper id, size and name keep their current values.
  if (FPaperIndex >= 0) {
    const TDiagramPaper& paper = FPapers[size_t(FPaperIndex)];
    page.SetPaperId(paper.Id);
    page.SetPaperWidth(paper.Width);
    page.SetPaperHeight(paper.Height);
    page.SetPaperName(paper.Name);
  }
  page.SetOrientation(FLandscape ? dpoLandscape : dpoPortrait);
  for (TMarginSide side : kSides) SetMarginOf(page, side, margins[size_t(side)]);
  const bool changed = before.PaperId() != page.PaperId() || before.PaperName() != page.PaperName() ||
                       before.PaperWidth() != page.PaperWidth() || before.PaperHeight() != page.PaperHeight() ||
                       before.Orientation() != page.Orientation() || before.LeftMargin() != page.LeftMargin() ||
                       before.TopMargin() != page.TopMargin() || before.RightMargin() != page.RightMargin() ||
                       before.BottomMargin() != page.BottomMargin();
  // An accepted dialog with no real change is not marked modified and adds no undo step.
  if (!changed) return false;
  FDiagram.RecalcExtent();
  FDiagram.Modified();
  FDiagram.PushUndoStack(QStringLiteral("page setup"));
  return true;
}

// --- Dialog ------------------------------------------------------------------------------------------

TfmDgrPageSettings::TfmDgrPageSettings(TPageSetupModel& model, QWidget* parent) : QDialog(parent), FModel(model) {
  setWindowTitle(QStringLiteral("Page Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  auto* paperTab = new QWidget(tabs);
  auto* grid = new QGridLayout(paperTab);
  const QString unit = model.UnitSymbol();
  // Each row is caption, edit, then the unit symbol in the next column.
  auto addUnitRow = [&](int row, int column, const QString& caption, QLineEdit* edit) {
    grid->addWidget(new QLabel(caption, paperTab), row, column);
    grid->addWidget(edit, row, column + 1);
    grid->addWidget(new QLabel(unit, paperTab), row, column + 2);
  };
  FPaperBox = new QComboBox(paperTab);
  for (const TDiagramPaper& paper : model.Papers()) FPaperBox->addItem(paper.Name);
  // Set before the signals are connected below, so this and the radio button set no values in the
  // model; -1 leaves the box empty.
  FPaperBox->setCurrentIndex(model.PaperIndex());
  grid->addWidget(new QLabel(QStringLiteral("Paper size:"), paperTab), 0, 0);
  grid->addWidget(FPaperBox, 0, 1, 1, 5);
  FWidth = new QLineEdit(paperTab);
  FWidth->setReadOnly(true);
  FHeight = new QLineEdit(paperTab);
  FHeight->setReadOnly(true);
  addUnitRow(1, 0, QStringLiteral("Width:"), FWidth);
  addUnitRow(2, 0, QStringLiteral("Height:"), FHeight);
  FPortrait = new QRadioButton(QStringLiteral("Portrait"), paperTab);
  FLandscape = new QRadioButton(QStringLiteral("Landscape"), paperTab);
  (model.Landscape() ? FLandscape : FPortrait)->setChecked(true);
  grid->addWidget(FPortrait, 1, 3, 1, 3);
  grid->addWidget(FLandscape, 2, 3, 1, 3);
  const std::array<QString, 4> captions{QStringLiteral("Top:"), QStringLiteral("Left:"), QStringLiteral("Right:"),
                                        QStringLiteral("Bottom:")};
  for (TMarginSide side : kSides) {
    auto* edit = new QLineEdit(model.MarginText(side), paperTab);
    FMarginEdits[size_t(side)] = edit;
    const int index = int(side);
    // Top and Left go on row 3, Right and Bottom on row 4, in columns 0 and 3.
    addUnitRow(3 + index / 2, (index % 2) * 3, captions[size_t(index)], edit);
  }
  tabs->addTab(paperTab, QStringLiteral("Paper"));
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FPaperBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    FModel.SetPaperIndex(index);
    ShowSize();
  });
  // Only Landscape is connected: radio buttons with the same parent are exclusive, so checking
  // Portrait unchecks Landscape and sends toggled(false).
  connect(FLandscape, &QRadioButton::toggled, this, [this](bool checked) {
    FModel.SetLandscape(checked);
    ShowSize();
  });
  ShowSize();
  // The size hint is taken after ShowSize has filled the width and height texts.
  setFixedSize(sizeHint());
}

void TfmDgrPageSettings::ShowSize() {
  FWidth->setText(FModel.WidthText());
  FHeight->setText(FModel.HeightText());
}

// On acceptance, margin texts reach the model only here; a parse error shows its message when the
// dialog is visible and returns without closing, so the user can correct it. FLastError keeps the
// message for hidden dialogs. Cancel never applies, though paper and orientation have already
// changed in the model.
void TfmDgrPageSettings::done(int result) {
  if (result == QDialog::Accepted) {
    for (TMarginSide side : kSides) FModel.SetMarginText(side, FMarginEdits[size_t(side)]->text());
    try {
      // The answer of Apply is not used: the dialog closes as accepted whether or not anything
      // changed.
      FModel.Apply();
      FLastError.clear();
    } catch (const Exception& error) {
      FLastError = error.Message();
      if (isVisible()) QMessageBox::critical(this, windowTitle(), FLastError);
      return;
    }
  }
  QDialog::done(result);
}

std::vector<TDiagramPaper> CurrentPrinterPapers() {
  const TDiagramPrinter* printer = TDiagramPrinters::Instance().Printer();
  // Without a current printer the generic paper list is offered.
  if (!printer) return GenericPapers();
  std::vector<TDiagramPaper> papers;
  for (int i = 0; i < printer->PaperCount(); ++i) papers.push_back(printer->Paper(i));
  return papers;
}

bool PageSetupDlg(TvxDiagram& diagram) {
  TPageSetupModel model(diagram, CurrentPrinterPapers());
  TfmDgrPageSettings dialog(model, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Repaints after every acceptance, even when Apply found no change.
  diagram.Invalidate();
  return true;
}
