/*
 * Implements the printer list and its printers. TDiagramPrinter holds generic defaults: the
 * built-in paper table, A4, 300 dpi and one tray. TDiagramRealPrinter replaces these on Initialize
 * with what its QPrinter reports, and runs a job as BeginDoc, then NewPage and EndPage per sheet,
 * then EndDoc or AbortDoc. TDiagramPdfPrinter swaps in a fixed PDF device and writes a
 * dot-prefixed part file, which is renamed to the target when a job with sheets ends well.
 * TDiagramPrinters owns the printers and initialises whichever becomes current; one list per
 * process is built lazily and serves as the diagram's printer source.
 */
#include "pages/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

// Entries are id, name, width and height in millimetres, the same order in which ReadPapers fills
// them, and the table is built once on first call. GenericA4 takes index 8, so entries inserted
// before the A4 row change the default paper.
const std::vector<TDiagramPaper>& GenericPapers() {
  static const std::vector<TDiagramPaper> papers{
      {1, "Letter", 215.9, 279.4},
      {2, "Letter Small", 215.9, 279.4},
      {3, "Tabloid", 279.4, 431.8},
      {4, "Ledger", 431.8, 279.4},
      {5, "Legal", 215.9, 355.6},
      {6, "Statement", 139.7, 215.9},
      {7, "Executive", 184.2, 266.7},
      {8, "A3", 297, 420},
      {9, "A4", 210, 297},
      {10, "A4 Small", 210, 297},
      {11, "A5", 148, 210},
      {12, "B4 (JIS)", 250, 354},
      {13, "B5 (JIS)", 182, 257},
      {14, "Folio", 215.9, 330.2},
      {15, "Quarto", 215, 275},
      {16, "10x14", 254, 355.6},
      {17, "11x17", 279.4, 431.8},
      {18, "Note", 215.9, 279.4},
      {19, "Envelope #9", 98.4, 225.4},
      {20, "Envelope #10", 104.8, 241.3},
      {21, "Envelope #11", 114.3, 263.5},
      {22, "Envelope #12", 120.7, 279.4},
      {23, "Envelope #14", 127, 292.1},
      {24, "C size sheet", 431.8, 558.8},
      {25, "D size sheet", 558.8, 863.6},
      {26, "E size sheet", 863.6, 1117.6},
      {27, "Envelope DL", 110, 220},
      {28, "Envelope C5", 162, 229},
      {29, "Envelope C3", 324, 458},
      {30, "Envelope C4", 229, 324},
      {31, "Envelope C6", 114, 162},
      {32, "Envelope C65", 114, 229},
      {33, "Envelope B4", 250, 353},
      {34, "Envelope B5", 176, 250},
      {35, "Envelope B6", 176, 125},
      {36, "Envelope", 110, 230},
      {37, "Envelope Monarch", 98.4, 190.5},
      {38, "6 3/4 Envelope", 92, 165.1},
      {39, "US Std Fanfold", 377.8, 279.4},
      {40, "German Std Fanfold", 215.9, 304.8},
      {41, "German Legal Fanfold", 215.9, 330.2},
      {42, "B4 (ISO)", 250, 353},
      {43, "Japanese Postcard", 100, 148},
      {44, "9x11", 228.6, 279.4},
      {45, "10x11", 254, 279.4},
      {46, "15x11", 381, 279.4},
      {47, "Envelope Invite", 220, 220},
      {50, "Letter Extra", 235.5, 304.8},
      {51, "Legal Extra", 235.5, 381},
      {52, "Tabloid Extra", 296.9, 457.2},
      {53, "A4 Extra", 235.4, 322.3},
      {54, "Letter Transverse", 210.1, 279.4},
      {55, "A4 Transverse", 210, 297},
      {56, "Letter Extra Transverse", 235.5, 304.8},
      {57, "Super A", 227, 356},
      {58, "Super B", 305, 487},
      {59, "Letter Plus", 215.9, 322.3},
      {60, "A4 Plus", 210, 330},
      {61, "A5 Transverse", 148, 210},
      {62, "B5 (JIS) Transverse", 182, 257},
      {63, "A3 Extra", 322, 445},
      {64, "A5 Extra", 174, 235},
      {65, "B5 (ISO) Extra", 201, 276},
      {66, "A2", 420, 594},
      {67, "A3 Transverse", 297, 420},
      {68, "A3 Extra Transverse", 322, 445},
      {69, "Japanese Double Postcard", 200, 148},
      {70, "A6", 105, 148},
  };
  return papers;
}

namespace {

constexpr int kUserDefinedPaper = 256;
constexpr int kDefaultTray = 7;

const TDiagramPaper& GenericA4() { return GenericPapers()[8]; }

// The page size for a paper code and the size the page settings give; a custom size when
// the code is user-defined, unknown, or names another size than the settings.
QPageSize PageSizeFor(int paperId, double heightMM, double widthMM) {
  // QSizeF takes width first, while the parameters arrive height first.
  const QSizeF wanted(widthMM, heightMM);
  if (paperId != kUserDefinedPaper) {
    const QPageSize::PageSizeId id = QPageSize::id(paperId);
    if (id != QPageSize::Custom) {
      const QSizeF size = QPageSize::size(id, QPageSize::Millimeter);
      // A coded size is used only within 1 mm on each axis: the A4 code with 210 × 297 mm gives
      // the standard A4 size, while the same code with 215.9 × 279.4 mm gives a custom one.
      if (std::abs(size.width() - widthMM) <= 1 && std::abs(size.height() - heightMM) <= 1) return QPageSize(id);
    }
  }
  // ExactMatch keeps the size as given instead of snapping it to a nearby standard size.
  return QPageSize(wanted, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

// --- Base -----------------------------------------------------------------------------------

TDiagramPrinter::TDiagramPrinter(const QString& deviceName, const QString& port)
    : FDefPaper(GenericA4()), FDeviceName(deviceName), FPapers(GenericPapers()), FPort(port) {
  // The only tray any printer here offers; real printers set the same single entry again on
  // Initialize.
  FBins.push_back({QStringLiteral("Default tray"), kDefaultTray});
}

TDiagramPrinter::~TDiagramPrinter() = default;

// Truncates: 210 mm at 300 dpi is 2480.3 pixels, which gives 2480.
int TDiagramPrinter::MMToPixelsX(double mm) const { return Trunc(mm / 25.4 * FDPI.x()); }
int TDiagramPrinter::MMToPixelsY(double mm) const { return Trunc(mm / 25.4 * FDPI.y()); }

const TDiagramPaper* TDiagramPrinter::FindPaper(int id) const {
  for (const TDiagramPaper& paper : FPapers)
    if (paper.Id == id) return &paper;
  return nullptr;
}

// Paper id and size are ignored and only the orientation is recorded, so the generic printer's
// geometry stays fixed.
void TDiagramPrinter::SetPaper(int, TDiagramPageOrientation orientation, double, double) { FOrientation = orientation; }

// --- Printers through QPrinter ------------------------------------------------------------------

TDiagramRealPrinter::TDiagramRealPrinter(const QString& deviceName, const QString& port)
    : TDiagramPrinter(deviceName, port) {}

TDiagramRealPrinter::~TDiagramRealPrinter() {
  // A job still open when the printer is destroyed is aborted rather than sent.
  if (FPrinting) FinishJob(false);
}

std::unique_ptr<QPrinter> TDiagramRealPrinter::OpenDevice() {
  // Null when the system does not know the name or the QPrinter is invalid; Initialize then leaves
  // the printer uninitialised.
  const QPrinterInfo info = QPrinterInfo::printerInfo(FDeviceName);
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) return nullptr;
  // Full-page mode puts the painter's origin at the paper corner rather than at the printable
  // area.
  printer->setFullPage(true);
  return printer;
}

void TDiagramRealPrinter::ReadPapers() {
  const QPrinterInfo info = QPrinterInfo::printerInfo(FDeviceName);
  std::vector<TDiagramPaper> papers;
  for (const QPageSize& size : info.supportedPageSizes()) {
    const int code = size.windowsId();
    // Sizes without a paper code, and user-defined ones, are skipped; if none are left, the
    // previous table stays.
    if (code <= 0 || code == kUserDefinedPaper) continue;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    papers.push_back({code, size.name(), mm.width(), mm.height()});
  }
  if (!papers.empty()) FPapers = std::move(papers);
  const QPageSize def = info.defaultPageSize();
  FDefPaper.Id = def.windowsId();
  // The default paper takes the table's entry so that its name and size match it. Failing that it
  // takes the device size, and if even that is invalid only the id changes, keeping the old name
  // and size.
  if (const TDiagramPaper* paper = FindPaper(FDefPaper.Id)) FDefPaper = *paper;
  else if (def.isValid()) FDefPaper = {FDefPaper.Id, def.name(), def.size(QPageSize::Millimeter).width(),
                                       def.size(QPageSize::Millimeter).height()};
}

void TDiagramRealPrinter::ReadGeometry() {
  const int dpi = FPrinter->resolution();
  FDPI = {dpi, dpi};
  // The resolution is stored even when it is not positive, but margins and sizes then keep their
  // old values.
  if (dpi <= 0) return;
  QPageLayout layout = FPrinter->pageLayout();
  // Minimum margins come in the layout's units, hence the switch to millimetres here.
  layout.setUnits(QPageLayout::Millimeter);
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  const QMarginsF margins = layout.minimumMargins();
  FLeftMargin = margins.left();
  FTopMargin = margins.top();
  FRightMargin = margins.right();
  FBottomMargin = margins.bottom();
  // Only a default paper with no size is filled from the layout, so a size from ReadPapers is
  // kept; this is why ReadGeometry runs after ReadPapers in Initialize.
  if (paper.width() > 0 && paper.height() > 0) {
    FDefPaper.Width = FDefPaper.Width > 0 ? FDefPaper.Width : paper.width();
    FDefPaper.Height = FDefPaper.Height > 0 ? FDefPaper.Height : paper.height();
  }
}

void TDiagramRealPrinter::Initialize() {
  // A failed open leaves the printer uninitialised, so the next SetPrinterIndex tries again.
  if (FInitialized) return;
  FPrinter = OpenDevice();
  if (!FPrinter) return;
  // Read before any SetPaper changes the layout, so it is the device's own default.
  FDefOrientation = FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? dpoLandscape : dpoPortrait;
  ReadPapers();
  FBins = {{QStringLiteral("Default tray"), kDefaultTray}};
  FBin = -1;
  ReadGeometry();
  FInitialized = true;
}

void TDiagramRealPrinter::RequireInitialized() const {
  if (!FInitialized || !FPrinter) throw EDiagramPrintException(QStringLiteral("Printer not initialized"));
}

void TDiagramRealPrinter::StartJob() {}

void TDiagramRealPrinter::FinishJob(bool keep) {
  // Without an active painter no sheet was started, so there is nothing to end. Calling abort
  // before end discards the job instead of finishing it.
  if (FPainter && FPainter->isActive()) {
    if (!keep) FPrinter->abort();
    FPainter->end();
  }
  FPainter.reset();
}

void TDiagramRealPrinter::BeginDoc() {
  RequireInitialized();
  FPrinter->setDocName(FTitle);
  // One copy per job, because Print repeats the pages for each copy itself.
  FPrinter->setCopyCount(1);
  // StartJob may throw before FPrinting is set, which leaves the printer idle.
  StartJob();
  FPrinting = true;
  FFirstPage = true;
  FPageOpen = false;
}

QPainter* TDiagramRealPrinter::Painter() { return FPrinting && FPageOpen ? FPainter.get() : nullptr; }

void TDiagramRealPrinter::NewPage() {
  RequireInitialized();
  if (!FPrinting) throw EDiagramPrintException(QStringLiteral("Printer is not printing"));
  // The painter is begun on the first sheet, which begin itself opens; later sheets need newPage.
  // A job with no sheets never starts the device.
  if (FFirstPage) {
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter.get())) {
      FPainter.reset();
      throw EDiagramPrintException(QStringLiteral("Printing failed: the printer could not be opened"));
    }
    FFirstPage = false;
  } else if (!FPrinter->newPage()) {
    throw EDiagramPrintException(QStringLiteral("Printing failed: a new page could not be started"));
  }
  FPageOpen = true;
}

// Only closes the window in which Painter answers; the sheet itself is finished by the next
// NewPage or by EndDoc.
void TDiagramRealPrinter::EndPage() {
  RequireInitialized();
  FPageOpen = false;
}

void TDiagramRealPrinter::EndDoc() {
  RequireInitialized();
  FPageOpen = false;
  try {
    FinishJob(true);
  } catch (...) {
    // Errors while closing a job are ignored.
  }
  FPrinting = false;
  FBin = -1;
}

void TDiagramRealPrinter::AbortDoc() {
  FPageOpen = false;
  // Without an open job, only the page flag is cleared.
  if (!FPrinting) return;
  try {
    FinishJob(false);
  } catch (...) {
  }
  FPrinting = false;
  FBin = -1;
}

void TDiagramRealPrinter::SetPaper(int paperId, TDiagramPageOrientation orientation, double height, double width) {
  RequireInitialized();
  // The page size cannot change during a job; the geometry is re-read afterwards for the new size
  // and orientation.
  if (FPrinting) throw EDiagramPrintException(QStringLiteral("Cannot change the paper while printing"));
  FPrinter->setPageSize(PageSizeFor(paperId, height, width));
  FPrinter->setPageOrientation(orientation == dpoLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  FPrinter->setFullPage(true);
  ReadGeometry();
  FOrientation = orientation;
}

void TDiagramRealPrinter::PropertiesDlg() {
  RequireInitialized();
  QPageSetupDialog dialog(FPrinter.get());
  // The geometry is re-read only when the user accepts the dialog.
  if (dialog.exec() == QDialog::Accepted) ReadGeometry();
}

// --- PDF file -----------------------------------------------------------------------------------

TDiagramPdfPrinter::TDiagramPdfPrinter(const QString& fileName) : TDiagramRealPrinter(DefaultName(), fileName) {}

std::unique_ptr<QPrinter> TDiagramPdfPrinter::OpenDevice() {
  // Needs no printing service: a 300 dpi PDF writer starting on portrait A4, which Initialize then
  // reads as the default orientation.
  auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  printer->setFullPage(true);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  return printer;
}

void TDiagramPdfPrinter::ReadPapers() {
  // The PDF printer keeps the generic table and A4 as its default paper.
  FPapers = GenericPapers();
  FDefPaper = GenericA4();
}

void TDiagramPdfPrinter::StartJob() {
  if (FPort.isEmpty()) throw EDiagramPrintException(QStringLiteral("No output file is given for the PDF printer"));
  const QFileInfo target(FPort);
  // For /out/plan.pdf the part file is /out/.plan.pdf.part; a leftover one is removed first.
  FPartName = target.absoluteDir().filePath(QStringLiteral(".%1.part").arg(target.fileName()));
  QFile::remove(FPartName);
  FPrinter->setOutputFileName(FPartName);
}

void TDiagramPdfPrinter::FinishJob(bool keep) {
  // A job without a sheet never began a painter, and writes no file.
  const bool hadPages = FPainter && FPainter->isActive();
  TDiagramRealPrinter::FinishJob(keep);
  FPrinter->setOutputFileName(QString());
  // On success the old target is removed before the rename, and if the rename fails the part file
  // is deleted and the error is raised. Otherwise the part file is just removed.
  if (keep && hadPages) {
    QFile::remove(FPort);
    if (!QFile::rename(FPartName, FPort)) {
      QFile::remove(FPartName);
      throw EDiagramPrintException(QStringLiteral("Cannot create file \"%1\"").arg(FPort));
    }
  } else {
    QFile::remove(FPartName);
  }
}

// --- The printer list ----------------------------------------------------------------------------

TDiagramPrinters::TDiagramPrinters(std::vector<std::unique_ptr<TDiagramPrinter>> printers, bool hasPrinterInstalled,
                                   const QString& defaultName)
    : FPrinters(std::move(printers)), FHasPrinterInstalled(hasPrinterInstalled), FDefaultName(defaultName) {
  // Picks the default printer at once, which also initialises it.
  SetPrinterIndex(-1);
}

TDiagramPrinters::~TDiagramPrinters() = default;

TDiagramPrinter* TDiagramPrinters::At(int index) const {
  // Returns null when out of range, so Printer() is null while no printer is current.
  return index >= 0 && index < Count() ? FPrinters[size_t(index)].get() : nullptr;
}

int TDiagramPrinters::IndexOf(const QString& deviceName) const {
  for (int i = 0; i < Count(); ++i)
    if (FPrinters[size_t(i)]->DeviceName().compare(deviceName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TDiagramPdfPrinter* TDiagramPrinters::PdfPrinter() const {
  for (const auto& printer : FPrinters)
    if (auto* pdf = dynamic_cast<TDiagramPdfPrinter*>(printer.get())) return pdf;
  return nullptr;
}

void TDiagramPrinters::SetPrinterIndex(int index) {
  // An index past the end throws before the current printer changes.
  if (index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  if (index < 0) {
    // Only the text before the first comma is matched, so 'Office,port' looks up Office. Unknown
    // names fall back to the first printer, and an empty list keeps -1.
    index = IndexOf(FDefaultName.section(QLatin1Char(','), 0, 0));
    if (index < 0 && Count() > 0) index = 0;
  }
  FPrinterIndex = index;
  // Initialises on every selection; for the printers here Initialize returns at once when it has
  // already been done.
  if (TDiagramPrinter* printer = Printer()) printer->Initialize();
}

std::unique_ptr<TDiagramPrinters> EnumerateSystemPrinters() {
  std::vector<std::unique_ptr<TDiagramPrinter>> printers;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    printers.push_back(std::make_unique<TDiagramRealPrinter>(name, QString()));
  const bool installed = !printers.empty();
  // The generic printer comes first and the default name stays empty, so the fallback to index 0
  // makes it current. The PDF printer is always last.
  if (!installed) printers.insert(printers.begin(), std::make_unique<TDiagramGenericPrinter>(QStringLiteral("Generic printer"), QString()));
  printers.push_back(std::make_unique<TDiagramPdfPrinter>());
  return std::make_unique<TDiagramPrinters>(std::move(printers), installed,
                                            installed ? QPrinterInfo::defaultPrinterName() : QString());
}

namespace {

std::unique_ptr<TDiagramPrinters>& ProcessPrinters() {
  static std::unique_ptr<TDiagramPrinters> printers;
  return printers;
}

}  // namespace

TDiagramPrinters& TDiagramPrinters::Instance() {
  std::unique_ptr<TDiagramPrinters>& printers = ProcessPrinters();
  // Enumerated on first use, and again after ReplaceDiagramPrinters(nullptr).
  if (!printers) printers = EnumerateSystemPrinters();
  return *printers;
}

void ReplaceDiagramPrinters(std::unique_ptr<TDiagramPrinters> printers) { ProcessPrinters() = std::move(printers); }

void InitializeDiagramPrinting() {
  // The lambda asks Instance on each call, so a replaced list is picked up.
  SetDiagramPrinterSource([]() -> IDiagramPrinter* { return TDiagramPrinters::Instance().Printer(); });
}
