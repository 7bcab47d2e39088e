#pragma once
// What the diagram needs to know about the current printer: its resolution, its default
// paper and orientation, its physical offsets and its papers. The printing library keeps
// the printer list and installs the source at start-up (InitializeDiagramPrinting); without
// one, the diagram computes pages as for a 300 dpi printer with A4 paper.

#include "document/DiagramSettings.h"

#include <QPoint>
#include <QString>
#include <functional>

struct TDiagramPaper {
  int Id = 0;
  QString Name;
  // Millimetres, portrait sense.
  double Width = 0;
  double Height = 0;
};

class IDiagramPrinter {
public:
  virtual ~IDiagramPrinter() = default;
  // Dots per inch as the device reports them (0 when it does not know).
  virtual QPoint Dpi() const = 0;
  virtual TDiagramPaper DefaultPaper() const = 0;
  virtual TDiagramPageOrientation DefaultOrientation() const = 0;
  // Physical non-printable offsets of the sheet, millimetres.
  virtual double PhysicalLeftMargin() const = 0;
  virtual double PhysicalTopMargin() const = 0;
  // The first paper with that identifier, or null.
  virtual const TDiagramPaper* FindPaper(int id) const = 0;
};

// The printer that page computations use; null when no source is installed.
using TDiagramPrinterSource = std::function<IDiagramPrinter*()>;
void SetDiagramPrinterSource(TDiagramPrinterSource source);
IDiagramPrinter* CurrentDiagramPrinter();

// A resolution of 0 (or less) counts as 300 dpi; without a printer both axes are 300.
QPoint EffectivePrinterDpi(const IDiagramPrinter* printer);
