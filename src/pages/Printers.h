#pragma once
// The printers a diagram prints on: the system's printers through Qt PrintSupport, a PDF
// file printer, and a generic 300 dpi printer that stands in for page computations when
// the system has none. One printer list per process.

#include "document/DiagramPrinter.h"
#include "platform/Exceptions.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QPrinterInfo;

// Printer misuse (a job operation on a printer that could not be opened, ...).
class EDiagramPrintException : public Exception { using Exception::Exception; };

struct TDiagramPaperSource {
  QString Name;
  int Code = 0;
};

// The papers of the generic printer: identifier, name, millimetres.
const std::vector<TDiagramPaper>& GenericPapers();

class TDiagramPrinter : public IDiagramPrinter {
public:
  TDiagramPrinter(const QString& deviceName, const QString& port);
  ~TDiagramPrinter() override;
  TDiagramPrinter(const TDiagramPrinter&) = delete;
  TDiagramPrinter& operator=(const TDiagramPrinter&) = delete;

  QString DeviceName() const { return FDeviceName; }
  QString Port() const { return FPort; }
  QString Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  int PaperCount() const { return int(FPapers.size()); }
  const TDiagramPaper& Paper(int index) const { return FPapers.at(size_t(index)); }
  int BinCount() const { return int(FBins.size()); }
  const TDiagramPaperSource& Bin(int index) const { return FBins.at(size_t(index)); }
  int SelectedBin() const { return FBin; }
  TDiagramPageOrientation Orientation() const { return FOrientation; }
  bool Initialized() const { return FInitialized; }
  bool Printing() const { return FPrinting; }
  double RightMargin() const { return FRightMargin; }
  double BottomMargin() const { return FBottomMargin; }
  int MMToPixelsX(double mm) const;
  int MMToPixelsY(double mm) const;

  // IDiagramPrinter
  QPoint Dpi() const override { return FDPI; }
  TDiagramPaper DefaultPaper() const override { return FDefPaper; }
  TDiagramPageOrientation DefaultOrientation() const override { return FDefOrientation; }
  double PhysicalLeftMargin() const override { return FLeftMargin; }
  double PhysicalTopMargin() const override { return FTopMargin; }
  const TDiagramPaper* FindPaper(int id) const override;

  // Whether jobs on this printer put anything on paper (the generic printer does not).
  virtual bool CanPrint() const { return false; }
  virtual void Initialize() {}
  virtual void BeginDoc() {}
  virtual void NewPage() {}
  virtual void EndDoc() {}
  virtual void EndPage() {}
  // Ends an open job after a failure: nothing of it is kept where that can be avoided.
  virtual void AbortDoc() {}
  virtual void SetPaper(int paperId, TDiagramPageOrientation orientation, double height, double width);
  virtual void PropertiesDlg() {}
  // The painter of the sheet being printed (between BeginDoc and EndDoc), else null.
  virtual QPainter* Painter() { return nullptr; }

protected:
  int FBin = -1;
  std::vector<TDiagramPaperSource> FBins;
  TDiagramPageOrientation FDefOrientation = dpoPortrait;
  TDiagramPaper FDefPaper;
  QPoint FDPI{300, 300};
  bool FInitialized = false;
  QString FDeviceName;
  std::vector<TDiagramPaper> FPapers;
  double FLeftMargin = 0;
  double FTopMargin = 0;
  double FRightMargin = 0;
  double FBottomMargin = 0;
  TDiagramPageOrientation FOrientation = dpoPortrait;
  QString FPort;
  bool FPrinting = false;
  QString FTitle;
};

// Stands in when the system has no printer: 300 dpi, the generic papers, prints nothing.
class TDiagramGenericPrinter : public TDiagramPrinter {
public:
  using TDiagramPrinter::TDiagramPrinter;
  void Initialize() override { FInitialized = true; }
};

// A printer driven through QPrinter: a system printer, or a PDF file (TDiagramPdfPrinter).
class TDiagramRealPrinter : public TDiagramPrinter {
public:
  TDiagramRealPrinter(const QString& deviceName, const QString& port);
  ~TDiagramRealPrinter() override;
  bool CanPrint() const override { return true; }
  void Initialize() override;
  void BeginDoc() override;
  void NewPage() override;
  void EndPage() override;
  void EndDoc() override;
  void AbortDoc() override;
  void SetPaper(int paperId, TDiagramPageOrientation orientation, double height, double width) override;
  void PropertiesDlg() override;
  QPainter* Painter() override;
  // Copies the device makes of each sheet by itself are not used: the job repeats pages.
  QPrinter* Device() const { return FPrinter.get(); }

protected:
  // Creates the QPrinter for this device; null when the device cannot be opened.
  virtual std::unique_ptr<QPrinter> OpenDevice();
  virtual void ReadPapers();
  void RequireInitialized() const;
  // Resolution and physical geometry from the device's page layout.
  void ReadGeometry();
  virtual void StartJob();
  virtual void FinishJob(bool keep);

  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<QPainter> FPainter;
  bool FPageOpen = false;
  bool FFirstPage = true;
};

// Prints into a PDF file: always there, also without any printing service. The file is
// written next to its final name and takes that name only when the job ends well.
class TDiagramPdfPrinter : public TDiagramRealPrinter {
public:
  static QString DefaultName() { return QStringLiteral("PDF file"); }
  explicit TDiagramPdfPrinter(const QString& fileName = {});
  QString OutputFileName() const { return FPort; }
  void SetOutputFileName(const QString& fileName) { FPort = fileName; }
  void PropertiesDlg() override {}

protected:
  std::unique_ptr<QPrinter> OpenDevice() override;
  void ReadPapers() override;
  void StartJob() override;
  void FinishJob(bool keep) override;

private:
  QString FPartName;
};

class TDiagramPrinters {
public:
  // The process's list, enumerated on first use.
  static TDiagramPrinters& Instance();
  // A list of the given printers (tests); hasPrinterInstalled as the system would say.
  TDiagramPrinters(std::vector<std::unique_ptr<TDiagramPrinter>> printers, bool hasPrinterInstalled,
                   const QString& defaultName);
  ~TDiagramPrinters();

  bool HasPrinterInstalled() const { return FHasPrinterInstalled; }
  int Count() const { return int(FPrinters.size()); }
  TDiagramPrinter* At(int index) const;
  int PrinterIndex() const { return FPrinterIndex; }
  // Below 0: the system's default printer (found by name without regard to case, else the
  // first). An index past the end is refused (EListError). The printer is initialised.
  void SetPrinterIndex(int index);
  TDiagramPrinter* Printer() const { return At(FPrinterIndex); }
  int IndexOf(const QString& deviceName) const;
  TDiagramPdfPrinter* PdfPrinter() const;

private:
  std::vector<std::unique_ptr<TDiagramPrinter>> FPrinters;
  bool FHasPrinterInstalled = false;
  QString FDefaultName;
  int FPrinterIndex = -1;
};

// The system's printers, then the PDF printer; without a system printer the generic
// printer comes first and is the default.
std::unique_ptr<TDiagramPrinters> EnumerateSystemPrinters();

// Installs the process's printer list as the diagram's printer source. Programs call it
// once at start-up, after InitializeDiagramLibrary.
void InitializeDiagramPrinting();
// Replaces the process's printer list (tests); null goes back to the system's.
void ReplaceDiagramPrinters(std::unique_ptr<TDiagramPrinters> printers);
