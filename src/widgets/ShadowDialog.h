#pragma once
// "ShadowEditor": edits a copy of a block shadow (colour and the two offsets) with a
// preview; OK gives the copy back. The vertical up-down's up arrow moves the shadow up.

#include "drawing/Gradient.h"

#include <QDialog>
#include <QImage>
#include <QSpinBox>

class TColorSwatch;
class TPaintBox;

// A spin box whose arrows can step the other way round (up arrow: smaller value).
class TUpDown : public QSpinBox {
  Q_OBJECT
public:
  TUpDown(bool upDecreases, QWidget* parent = nullptr);
  void stepBy(int steps) override;

protected:
  StepEnabled stepEnabled() const override;

private:
  bool FUpDecreases;
};

class TShadowEditor : public QDialog {
  Q_OBJECT
public:
  explicit TShadowEditor(QWidget* parent = nullptr);
  ~TShadowEditor() override;

  // Takes a copy of shadow, shows the dialog modally and on OK assigns the copy back.
  bool EditShadow(TBlockShadow* shadow);

  // A shadow that is not visible shows (and the copy takes) the grey of a new shadow, so
  // what the swatch shows is what OK stores.
  void LoadShadow(const TBlockShadow* shadow);
  const TBlockShadow* Shadow() const { return FShadow.get(); }
  TColor SwatchColor() const;
  TUpDown* VerticalUpDown() const { return FVertical; }
  TUpDown* HorizontalUpDown() const { return FHorizontal; }
  void PickColor();
  QImage PreviewPicture() const;
  static constexpr TColor kHiddenShadowColor = static_cast<TColor>(0x808080);

private:
  void PaintPreview(TCanvas& canvas, const QRect& client) const;
  std::unique_ptr<TBlockShadow> FShadow;
  TColorSwatch* FSwatch;
  TPaintBox* FPreview;
  TUpDown* FVertical;
  TUpDown* FHorizontal;
};
