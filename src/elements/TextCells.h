/*
 * Declares the text cell, its frame and the collection an element keeps them in. Each property is
 * exposed through Q_PROPERTY with a getter and a setter. Setters compare before storing, so
 * assigning an unchanged value notifies nobody. The frame reaches its cell through a back-pointer,
 * and the cell reaches its element through its collection. DGR_STORED ties the storing of Font and
 * Angle to IsFontStored and IsAngleStored, so they are stored only when the cell has its own.
 */
#pragma once
// Text cells: rectangles of text an element owns (in its source space), each with its own
// font, alignment, angle and frame. The element draws them (DrawCells, DrawCell,
// DrawCellText); the layout of their text is in TextLayout.h.

#include "elements/DiagramControl.h"
#include "elements/ElementTypes.h"
#include "platform/Collection.h"
#include "platform/Graphics.h"

#include <QPointer>
#include <memory>

class TTextCell;

class TTextCellFrame : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TColor Color READ Color WRITE SetColor)
  Q_PROPERTY(TBrush* Brush READ Brush WRITE SetBrush)
  Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(bool AutoFrame READ AutoFrame WRITE SetAutoFrame)
  Q_PROPERTY(int AutoFrameMargin READ AutoFrameMargin WRITE SetAutoFrameMargin)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
  // cell is kept only to find the element to redraw, and it may be null.
  explicit TTextCellFrame(TTextCell* cell);
  ~TTextCellFrame() override;

  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // Brush and pen are made on first use: most cells never show a frame.
  TBrush* Brush() const;
  void SetBrush(const TBrush* brush);
  TPen* Pen() const;
  void SetPen(const TPen* pen);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool AutoFrame() const { return FAutoFrame; }
  void SetAutoFrame(bool value);
  int AutoFrameMargin() const { return FAutoFrameMargin; }
  void SetAutoFrameMargin(int value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);

  void Assign(const TPersistent* source) override;

private:
  void Changed();

  TTextCell* FTextCell;
  // By default a frame is transparent, has no auto-sizing, has a zero margin and is hidden.
  bool FTransparent = true;
  bool FAutoFrame = false;
  int FAutoFrameMargin = 0;
  // mutable so that the const getters Brush() and Pen() can create it.
  mutable std::unique_ptr<TBrush> FBrush;
  TColor FColor = clWhite;
  mutable std::unique_ptr<TPen> FPen;
  bool FVisible = false;
};

class TTextCell : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
  Q_PROPERTY(bool DControlAngle READ DControlAngle WRITE SetDControlAngle)
  Q_PROPERTY(double Angle READ Angle WRITE SetAngle)
  Q_PROPERTY(double Left READ Left WRITE SetLeft)
  Q_PROPERTY(double Top READ Top WRITE SetTop)
  Q_PROPERTY(double Width READ Width WRITE SetWidth)
  Q_PROPERTY(double Height READ Height WRITE SetHeight)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(bool Clip READ Clip WRITE SetClip)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(bool DControlFont READ DControlFont WRITE SetDControlFont)
  Q_PROPERTY(ElementEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(ElementEnums::TVertAlign VertAlign READ VertAlign WRITE SetVertAlign)
  Q_PROPERTY(bool RotateFont READ RotateFont WRITE SetRotateFont)
  Q_PROPERTY(TTextCellFrame* CellFrame READ CellFrame WRITE SetCellFrame)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(bool ParentTransparency READ ParentTransparency WRITE SetParentTransparency)
  Q_PROPERTY(int Transparency READ Transparency WRITE SetTransparency)
  DGR_STORED(Font, IsFontStored)
  DGR_STORED(Angle, IsAngleStored)
  DGR_DEFAULT(ParentTransparency, true)
public:
  explicit TTextCell(TCollection* collection);
  ~TTextCell() override;
  // Runs once the cell belongs to its collection and picks up the owner's font and angle.
  void AfterConstruction() override;

  // The element owning the cell's collection, nullptr outside one.
  TDiagramControl* DControl() const;

  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* font);
  bool DControlFont() const { return FDControlFont; }
  void SetDControlFont(bool value);
  bool DControlAngle() const { return FDControlAngle; }
  void SetDControlAngle(bool value);
  double Angle() const { return FAngle; }
  // An angle of its own: the cell stops following the owner's angle.
  void SetAngle(double angle);
  double Left() const { return FLeft; }
  // Each of these setters keeps the other edges. Left 10 and width 20 with SetWidth(-5) gives the
  // rectangle 10..5, which is normalized to left 5, width 5.
  void SetLeft(double v) { SetBoundsRect({v, FTop, v + FWidth, FTop + FHeight}); }
  double Top() const { return FTop; }
  void SetTop(double v) { SetBoundsRect({FLeft, v, FLeft + FWidth, v + FHeight}); }
  double Width() const { return FWidth; }
  void SetWidth(double v) { SetBoundsRect({FLeft, FTop, FLeft + v, FTop + FHeight}); }
  double Height() const { return FHeight; }
  void SetHeight(double v) { SetBoundsRect({FLeft, FTop, FLeft + FWidth, FTop + v}); }
  TSquare BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TSquare& rect);
  void SetBounds(double left, double top, double width, double height) {
    SetBoundsRect({left, top, left + width, top + height});
  }
  // The bounds mapped into the owner's client space.
  TSquare DiagramRect() const;
  QString Text() const { return FText; }
  void SetText(const QString& text);
  bool Clip() const { return FClip; }
  void SetClip(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  ElementEnums::TVertAlign VertAlign() const { return FVertAlign; }
  void SetVertAlign(ElementEnums::TVertAlign value);
  bool RotateFont() const { return FRotateFont; }
  void SetRotateFont(bool value);
  TTextCellFrame* CellFrame() const { return FCellFrame.get(); }
  // Copies values into the cell's existing frame and never replaces it.
  void SetCellFrame(const TTextCellFrame* frame) { FCellFrame->Assign(frame); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool ParentTransparency() const { return FParentTransparency; }
  void SetParentTransparency(bool value);
  int Transparency() const { return FTransparency; }
  // Kept within 0..100.
  void SetTransparency(int value);
  // The owner's transparency while ParentTransparency is set, else the cell's own.
  int EffectiveTransparency() const;
  QObject* Obj() const { return FObj; }
  // The QPointer becomes null when the object is destroyed. Obj is not a Q_PROPERTY.
  void SetObj(QObject* obj) { FObj = obj; }

  // Named by DGR_STORED, so the font is stored only when the cell does not follow its owner's
  // font.
  Q_INVOKABLE bool IsFontStored() const { return !FDControlFont; }
  Q_INVOKABLE bool IsAngleStored() const { return !FDControlAngle; }

  // The owner's font and angle, when the cell follows them.
  void TakeOwnerFont();
  void TakeOwnerAngle();
  // A change of the cell (reaches the owner as TextCellsChanged).
  void CellChanged() { Changed(false); }

  void Assign(const TPersistent* source) override;

private:
  void FontChanged();
  // Passes font and alignment changes to the in-place editor when it edits this cell.
  void TellEditor();

  bool FWordWrap = true;
  bool FClip = false;
  double FAngle = 0;
  double FHeight = 0;
  double FTop = 0;
  double FLeft = 0;
  double FWidth = 0;
  QString FText;
  std::unique_ptr<TFont> FFont;
  // Starts true: the cell follows the owner's font until its font is changed.
  bool FDControlFont = true;
  TAlignment FAlignment = taCenter;
  ElementEnums::TVertAlign FVertAlign = ElementEnums::vaTop;
  bool FRotateFont = true;
  bool FDControlAngle = true;
  std::unique_ptr<TTextCellFrame> FCellFrame;
  bool FVisible = true;
  QPointer<QObject> FObj;
  bool FParentTransparency = true;
  int FTransparency = 0;
  // Set only inside TakeOwnerFont.
  bool FTakingOwnerFont = false;
};

class TTextCells : public TCollection {
  Q_OBJECT
public:
  explicit TTextCells(TDiagramControl* control);

  TDiagramControl* DControl() const { return FDControl; }
  // Casts the item at index to a text cell.
  TTextCell* Cell(int index) const { return ItemAs<TTextCell>(index); }
  TTextCell* Add() { return static_cast<TTextCell*>(TCollection::Add()); }

protected:
  // Called for any cell change, and forwards it to the owner.
  void Update(TCollectionItem* item) override;

private:
  // The owner passed in at construction, not taken from the collection; it may be null.
  TDiagramControl* FDControl;
};
