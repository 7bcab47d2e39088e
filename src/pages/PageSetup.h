#pragma once
// The "Page Settings" dialog: paper, orientation and margins of a diagram, shown in the
// diagram's measurement unit. The model checks every field before it changes anything.

#include "document/DiagramPrinter.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;
class TvxDiagram;

enum class TMarginSide { Top, Left, Right, Bottom };

class TPageSetupModel {
public:
  // papers: the current printer's papers in list order.
  TPageSetupModel(TvxDiagram& diagram, std::vector<TDiagramPaper> papers);

  const std::vector<TDiagramPaper>& Papers() const { return FPapers; }
  // -1 when none is selected.
  int PaperIndex() const { return FPaperIndex; }
  void SetPaperIndex(int index);
  bool Landscape() const { return FLandscape; }
  void SetLandscape(bool landscape) { FLandscape = landscape; }
  QString MarginText(TMarginSide side) const { return FMargins[size_t(side)].Text; }
  void SetMarginText(TMarginSide side, const QString& text);
  // The selected paper as oriented, in the unit ("0.##").
  QString WidthText() const;
  QString HeightText() const;
  QString UnitSymbol() const;

  // Applies the fields to the diagram. A field that is not a number raises EConvertError
  // before anything changes. A real change recomputes the extent, marks the diagram
  // modified and pushes "page setup"; the answer says whether anything changed.
  bool Apply();

  // Millimetres in the diagram's unit with up to two decimals, in the user's locale.
  QString FormatInUnit(double millimetres) const;

private:
  struct TMarginField {
    QString Text;
    bool Edited = false;
  };
  TvxDiagram& FDiagram;
  std::vector<TDiagramPaper> FPapers;
  int FPaperIndex = -1;
  bool FLandscape = false;
  std::array<TMarginField, 4> FMargins;
};

class TfmDgrPageSettings : public QDialog {
  Q_OBJECT
public:
  explicit TfmDgrPageSettings(TPageSetupModel& model, QWidget* parent = nullptr);
  void done(int result) override;
  // The fields, for the program's own checks and for tests.
  QComboBox* PaperBox() const { return FPaperBox; }
  QRadioButton* LandscapeButton() const { return FLandscape; }
  QLineEdit* MarginEdit(TMarginSide side) const { return FMarginEdits[size_t(side)]; }
  QLineEdit* WidthEdit() const { return FWidth; }
  QLineEdit* HeightEdit() const { return FHeight; }
  QString LastError() const { return FLastError; }

private:
  void ShowSize();
  TPageSetupModel& FModel;
  QComboBox* FPaperBox;
  QRadioButton* FPortrait;
  QRadioButton* FLandscape;
  std::array<QLineEdit*, 4> FMarginEdits{};
  QLineEdit* FWidth;
  QLineEdit* FHeight;
  QString FLastError;
};

// The current printer's papers (the generic list without a printer).
std::vector<TDiagramPaper> CurrentPrinterPapers();
// Runs the dialog on the diagram; the diagram repaints when the user confirms.
bool PageSetupDlg(TvxDiagram& diagram);
