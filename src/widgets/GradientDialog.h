#pragma once
// "Diagram gradient selection": edits a copy of a gradient (two colours, one of the
// fourteen directions) with a banded preview; OK gives the copy back.

#include "drawing/Gradient.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class TColorSwatch;
class TPaintBox;

class TGradientEditor : public QDialog {
  Q_OBJECT
public:
  // The colour dialog comes from the diagram prompts.
  explicit TGradientEditor(QWidget* parent = nullptr);
  ~TGradientEditor() override;

  // Takes a copy of gradient, shows the dialog modally and on OK assigns the copy back.
  // true iff OK was pressed; on Cancel gradient is untouched.
  bool EditGradient(TDiagramGradient* gradient);

  // The dialog's copy and the controls that edit it.
  void LoadGradient(const TDiagramGradient* gradient);
  const TDiagramGradient* Gradient() const { return FGradient.get(); }
  TColor StartSwatchColor() const;
  TColor EndSwatchColor() const;
  // The drop-down's item index (the direction's ordinal).
  int DirectionIndex() const;
  void SetDirectionIndex(int index);
  // A swatch click: the colour dialog preset with the swatch colour; OK takes the colour.
  void PickStartColor();
  void PickEndColor();
  QImage PreviewPicture() const;
  static QStringList DirectionCaptions();

private:
  void PickColor(TColorSwatch* swatch, void (TDiagramGradient::*store)(TColor));
  std::unique_ptr<TDiagramGradient> FGradient;
  TColorSwatch* FStartSwatch;
  TColorSwatch* FEndSwatch;
  TPaintBox* FPreview;
  QComboBox* FDirectionBox;
};
