/*
 * Declares the settings classes on a shared base that holds the diagram pointer, which may be null
 * and is checked before use where it matters. Each class exposes its stored state as Q_PROPERTY
 * pairs. Most setters go through SetField, and a few assign directly. Owned sub-objects (pens,
 * picture, bitmap, gradient) are assigned into rather than replaced, so pointers handed out by the
 * getters stay valid. Each Assign override copies from its own type and passes any other source to
 * the base.
 */
#pragma once
// Settings objects the diagram owns and streams as sub-objects: scroll bars, snap grid,
// page lines, background, rulers, page and print settings. Each reports its changes to
// the diagram through a callback; the behaviour behind most settings comes with the
// painting, paging and ruler code.

#include "drawing/Gradient.h"
#include "platform/Component.h"
#include "platform/ControlTypes.h"
#include "platform/Graphics.h"
#include "platform/GraphicsTypes.h"
#include "platform/Pictures.h"

#include <QImage>

#include <functional>
#include <memory>

namespace DocumentEnums {
// Q_NAMESPACE and Q_ENUM_NS give these enums meta-object entries, which the enum-typed Q_PROPERTY
// declarations below name with their DocumentEnums:: prefix. The using declarations after the
// namespace let code write the values unqualified.
Q_NAMESPACE
enum TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };
Q_ENUM_NS(TScrollBarStyle)
enum TGridStyle { gsDots, gsLines, gsRuler };
Q_ENUM_NS(TGridStyle)
enum TBackImageStyle { biTile, biFixed };
Q_ENUM_NS(TBackImageStyle)
enum TRulerUnits { unMili, unCenti, unInch, unPixel };
Q_ENUM_NS(TRulerUnits)
enum TRulerPosition { rpTop, rpLeft };
Q_ENUM_NS(TRulerPosition)
enum TDiagramPageOrientation { dpoPortrait, dpoLandscape };
Q_ENUM_NS(TDiagramPageOrientation)
}  // namespace DocumentEnums

using DocumentEnums::TScrollBarStyle;
using enum DocumentEnums::TScrollBarStyle;
using DocumentEnums::TGridStyle;
using enum DocumentEnums::TGridStyle;
using DocumentEnums::TBackImageStyle;
using enum DocumentEnums::TBackImageStyle;
using DocumentEnums::TRulerUnits;
using enum DocumentEnums::TRulerUnits;
using DocumentEnums::TRulerPosition;
using enum DocumentEnums::TRulerPosition;
using DocumentEnums::TDiagramPageOrientation;
using enum DocumentEnums::TDiagramPageOrientation;

class TvxDiagram;
class TCanvas;

// Base of the diagram's settings objects: they know their diagram.
class TDiagramSettings : public TDiagramPersistent {
  Q_OBJECT
public:
  // The diagram pointer is kept as given and never deleted here. It may be nullptr, and TPageLines
  // and TDiagramScrollBar check for that before using it.
  explicit TDiagramSettings(TvxDiagram* diagram) : FDiagram(diagram) {}
  TvxDiagram* Diagram() const { return FDiagram; }

protected:
  TvxDiagram* FDiagram;
};

// One scroll bar of the diagram, chosen by kind. Position and range are forwarded to the diagram
// when set. Increment is stored only while the bar is not smooth, and Range only while the diagram
// has neither AutoScroll nor AutoPage.
class TDiagramScrollBar : public TDiagramSettings {
  Q_OBJECT
  Q_PROPERTY(TColor Color READ Color WRITE SetColor)
  Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
  Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int Position READ Position WRITE SetPosition)
  Q_PROPERTY(int Range READ Range WRITE SetRange)
  Q_PROPERTY(bool Smooth READ Smooth WRITE SetSmooth)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(DocumentEnums::TScrollBarStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int ThumbSize READ ThumbSize WRITE SetThumbSize)
  Q_PROPERTY(bool Tracking READ Tracking WRITE SetTracking)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  DGR_DEFAULT(Color, 0xFF000014)
  DGR_DEFAULT(Increment, 8)
  DGR_DEFAULT(Margin, 0)
  DGR_DEFAULT(ParentColor, true)
  DGR_DEFAULT(Position, 0)
  DGR_DEFAULT(Range, 0)
  DGR_DEFAULT(Smooth, false)
  DGR_DEFAULT(Size, 0)
  DGR_DEFAULT(Style, ssRegular)
  DGR_DEFAULT(ThumbSize, 0)
  DGR_DEFAULT(Tracking, false)
  DGR_DEFAULT(Visible, true)
  DGR_STORED(Increment, IsIncrementStored)
  DGR_STORED(Range, IsRangeStored)
public:
  // The colour the bar starts with, and the one ParentColor restores when it is turned on.
  static constexpr TColor DefaultColor = clBtnHighlight;
  TDiagramScrollBar(TvxDiagram* diagram, TScrollBarKind kind) : TDiagramSettings(diagram), FKind(kind) {}

  TScrollBarKind Kind() const { return FKind; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int Increment() const { return FIncrement; }
  // Kept within 1..32767.
  void SetIncrement(int value);
  int Margin() const { return FMargin; }
  // Kept within 0..65535: -5 becomes 0 and 70000 becomes 65535.
  void SetMargin(int value) { SetField(FMargin, value < 0 ? 0 : value > 65535 ? 65535 : value); }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  int Position() const { return FPosition; }
  // Clamped to 0..the largest position unless the diagram is reading a stream.
  void SetPosition(int value);
  int Range() const { return FRange; }
  void SetRange(int value);
  // Not among the declared properties, and its setter assigns directly without SetField.
  int PageIncrement() const { return FPageIncrement; }
  void SetPageIncrement(int value) { FPageIncrement = value; }
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool value) { SetField(FSmooth, value); }
  int Size() const { return FSize; }
  void SetSize(int value) { SetField(FSize, value); }
  TScrollBarStyle Style() const { return FStyle; }
  void SetStyle(TScrollBarStyle value) { SetField(FStyle, value); }
  int ThumbSize() const { return FThumbSize; }
  void SetThumbSize(int value) { SetField(FThumbSize, value); }
  bool Tracking() const { return FTracking; }
  void SetTracking(bool value) { SetField(FTracking, value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { SetField(FVisible, value); }
  // A hidden bar reports 0, e.g. position 120 with Visible false gives 0.
  int ScrollPos() const { return FVisible ? FPosition : 0; }

  // These are the predicates DGR_STORED names above. Increment is stored only when Smooth is off.
  Q_INVOKABLE bool IsIncrementStored() const { return !FSmooth; }
  Q_INVOKABLE bool IsRangeStored() const;

  void Assign(const TPersistent* source) override;

private:
  // Fixed at construction, and passed to the diagram's range and position calls.
  TScrollBarKind FKind;
  int FPageIncrement = 80;
  int FIncrement = 8;
  int FPosition = 0;
  int FRange = 0;
  int FMargin = 0;
  bool FVisible = true;
  bool FTracking = false;
  bool FSmooth = false;
  TColor FColor = DefaultColor;
  // While true, FColor holds DefaultColor; SetColor clears it.
  bool FParentColor = true;
  int FSize = 0;
  TScrollBarStyle FStyle = ssRegular;
  int FThumbSize = 0;
};

// Snapping and drawing of the grid. Active, Force and SnapToRuler are assigned directly, unlike
// the other settings, which go through SetField.
class TSnapGrid : public TDiagramSettings {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool Force READ Force WRITE SetForce)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(double SizeX READ SizeX WRITE SetSizeX)
  Q_PROPERTY(double SizeY READ SizeY WRITE SetSizeY)
  Q_PROPERTY(DocumentEnums::TGridStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)
  Q_PROPERTY(bool SnapToRuler READ SnapToRuler WRITE SetSnapToRuler)
public:
  explicit TSnapGrid(TvxDiagram* diagram);
  ~TSnapGrid() override;

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  bool Force() const { return FForce; }
  void SetForce(bool value) { FForce = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { SetField(FVisible, value); }
  double SizeX() const { return FSizeX; }
  void SetSizeX(double value) { SetField(FSizeX, value); }
  double SizeY() const { return FSizeY; }
  void SetSizeY(double value) { SetField(FSizeY, value); }
  TGridStyle Style() const { return FStyle; }
  void SetStyle(TGridStyle value) { SetField(FStyle, value); }
  TPen* Pen() const { return FPen.get(); }
  // The owned pen is assigned from the given one; the pointer itself is not kept.
  void SetPen(const TPen* pen) { FPen->Assign(pen); }
  bool SnapToRuler() const { return FSnapToRuler; }
  void SetSnapToRuler(bool value) { FSnapToRuler = value; }

  // (SizeX * Round(x / SizeX), SizeY * Round(y / SizeY)); an axis whose size is not a
  // positive finite number is left as it is.
  TDot SnapPoint(const TDot& point) const;
  // Dots or lines over area (canvas pixels), spaced zoom * SizeX by zoom * SizeY from the
  // canvas position of the diagram's origin. Only what lies in the area is visited; an axis
  // whose spacing is under 2 pixels (or not a positive number) has no grid.
  void Draw(TCanvas& canvas, const TSquare& area, const TDot& origin, double zoom) const;
  void Assign(const TPersistent* source) override;

private:
  bool FForce = false;
  bool FActive = false;
  bool FVisible = false;
  // Grid spacing in diagram units, 8 by 8 by default. SnapPoint leaves an axis alone when its size
  // is not positive and finite.
  double FSizeX = 8;
  double FSizeY = 8;
  // Owned. Its OnChange is forwarded as a change of the grid.
  std::unique_ptr<TPen> FPen;
  TGridStyle FStyle = gsDots;
  bool FSnapToRuler = false;
};

// Visibility and pen of the page lines. Visible can be set only when a diagram is present, and the
// pen starts dotted and black.
class TPageLines : public TDiagramSettings {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)
  DGR_DEFAULT(Visible, false)
public:
  explicit TPageLines(TvxDiagram* diagram);
  ~TPageLines() override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* pen) { FPen->Assign(pen); }
  void Assign(const TPersistent* source) override;

private:
  bool FVisible = false;
  std::unique_ptr<TPen> FPen;
};

// Gradient and image behind the diagram. The picture takes precedence over the bitmap when both
// hold an image. Image changes bump a revision that the tile cache records.
class TDiagramBackground : public TDiagramSettings {
  Q_OBJECT
  Q_PROPERTY(TBitmap* Bitmap READ Bitmap WRITE SetBitmap)
  Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)
  Q_PROPERTY(bool Scroll READ Scroll WRITE SetScroll)
  Q_PROPERTY(DocumentEnums::TBackImageStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(TDiagramGradient* Gradient READ Gradient WRITE SetGradient)
  Q_PROPERTY(bool PrintGradient READ PrintGradient WRITE SetPrintGradient)
  DGR_DEFAULT(Scroll, true)
  DGR_DEFAULT(Style, biTile)
  DGR_DEFAULT(Visible, false)
  DGR_DEFAULT(PrintGradient, false)
public:
  explicit TDiagramBackground(TvxDiagram* diagram);
  ~TDiagramBackground() override;

  bool Scroll() const { return FScroll; }
  void SetScroll(bool value) { SetField(FScroll, value); }
  TBackImageStyle Style() const { return FStyle; }
  void SetStyle(TBackImageStyle value) { SetField(FStyle, value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { SetField(FVisible, value); }
  TDiagramGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(const TDiagramGradient* gradient) { FGradient->Assign(gradient); }
  bool PrintGradient() const { return FPrintGradient; }
  // Assigned directly, without SetField.
  void SetPrintGradient(bool value) { FPrintGradient = value; }
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // Copies the bitmap (nullptr empties it).
  void SetBitmap(const TBitmap* bitmap);
  TPicture* Picture() const { return FPicture.get(); }
  // nullptr clears the picture's graphic instead of assigning.
  void SetPicture(const TPicture* picture) {
    if (picture) FPicture->Assign(picture);
    else FPicture->SetGraphic(nullptr);
  }
  // The picture's graphic, else the bitmap; nullptr when both are empty.
  const TGraphic* Image() const;
  // Empties the bitmap and the picture.
  void ClearImages();

  // Gradient and image for the diagram's running pass (its paint style, zoom and scroll).
  void Draw(TCanvas& canvas) const;
  void Assign(const TPersistent* source) override;

private:
  void DrawImage(TCanvas& canvas, const TGraphic& image) const;
  void DrawTiles(TCanvas& canvas, const TGraphic& image, const TSquare& first, const TSquare& area) const;
  // The image drawn at a size, kept while neither changes.
  const QImage& TileImage(const TGraphic& image, int width, int height) const;

  std::unique_ptr<TPicture> FPicture;
  std::unique_ptr<TBitmap> FBitmap;
  // Records which graphic, and which FImageRevision, the cached pixels were made from.
  struct TTileCache {
    const TGraphic* Graphic = nullptr;
    quint64 Revision = 0;
    QImage Pixels;
  };
  // Mutable because the const TileImage fills it. ClearImages resets it.
  mutable TTileCache FTileCache;
  // Bumped by each OnChange of the picture or bitmap, and never by the gradient.
  quint64 FImageRevision = 0;
  TBackImageStyle FStyle = biTile;
  bool FScroll = true;
  bool FVisible = false;
  std::unique_ptr<TDiagramGradient> FGradient;
  bool FPrintGradient = false;
};

// Paper and margins of the diagram's pages. Margins are exposed as properties only as text,
// through the *MarginStr pairs. The double accessors are for code.
class TDiagramPageSettings : public TDiagramSettings {
  Q_OBJECT
  Q_PROPERTY(QString PaperName READ PaperName WRITE SetPaperName)
  Q_PROPERTY(int PaperId READ PaperId WRITE SetPaperId)
  Q_PROPERTY(double PaperWidth READ PaperWidth WRITE SetPaperWidth)
  Q_PROPERTY(double PaperHeight READ PaperHeight WRITE SetPaperHeight)
  Q_PROPERTY(DocumentEnums::TDiagramPageOrientation Orientation READ Orientation WRITE SetOrientation)
  Q_PROPERTY(QString LeftMarginStr READ LeftMarginStr WRITE SetLeftMarginStr)
  Q_PROPERTY(QString TopMarginStr READ TopMarginStr WRITE SetTopMarginStr)
  Q_PROPERTY(QString RightMarginStr READ RightMarginStr WRITE SetRightMarginStr)
  Q_PROPERTY(QString BottomMarginStr READ BottomMarginStr WRITE SetBottomMarginStr)
public:
  // Starts as A4 portrait through ResetToDefaultPaper, which overrides the zero initializers below
  // and calls Changed once during construction.
  explicit TDiagramPageSettings(TvxDiagram* diagram) : TDiagramSettings(diagram) { ResetToDefaultPaper(); }

  QString PaperName() const { return FPaperName; }
  void SetPaperName(const QString& value) { SetField(FPaperName, value); }
  int PaperId() const { return FPaperId; }
  void SetPaperId(int value) { SetField(FPaperId, value); }
  double PaperWidth() const { return FPaperWidth; }
  void SetPaperWidth(double value) { SetField(FPaperWidth, value); }
  double PaperHeight() const { return FPaperHeight; }
  void SetPaperHeight(double value) { SetField(FPaperHeight, value); }
  TDiagramPageOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TDiagramPageOrientation value) { SetField(FOrientation, value); }
  double LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(double value) { SetField(FLeftMargin, value); }
  double TopMargin() const { return FTopMargin; }
  void SetTopMargin(double value) { SetField(FTopMargin, value); }
  double RightMargin() const { return FRightMargin; }
  void SetRightMargin(double value) { SetField(FRightMargin, value); }
  double BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(double value) { SetField(FBottomMargin, value); }
  // Margins in millimetres as text with '.' whatever the locale.
  QString LeftMarginStr() const { return FormatMargin(FLeftMargin); }
  // Bad text raises EConvertError before the margin is touched. The other three margin setters
  // work the same way.
  void SetLeftMarginStr(const QString& text) { SetLeftMargin(ParseMargin(text)); }
  QString TopMarginStr() const { return FormatMargin(FTopMargin); }
  void SetTopMarginStr(const QString& text) { SetTopMargin(ParseMargin(text)); }
  QString RightMarginStr() const { return FormatMargin(FRightMargin); }
  void SetRightMarginStr(const QString& text) { SetRightMargin(ParseMargin(text)); }
  QString BottomMarginStr() const { return FormatMargin(FBottomMargin); }
  void SetBottomMarginStr(const QString& text) { SetBottomMargin(ParseMargin(text)); }

  // A4 portrait (210 x 297 mm, identifier 9) with 25.4 mm margins: the paper of a
  // machine without printers.
  void ResetToDefaultPaper();
  // Uses the C locale with up to 15 significant digits: 25.4 gives "25.4".
  static QString FormatMargin(double millimetres);
  // Raises EConvertError for text that is not a number.
  static double ParseMargin(const QString& text);
  void Assign(const TPersistent* source) override;

private:
  // These are zero only until the constructor resets them to A4.
  double FPaperHeight = 0;
  double FPaperWidth = 0;
  int FPaperId = 0;
  QString FPaperName;
  TDiagramPageOrientation FOrientation = dpoPortrait;
  double FTopMargin = 0;
  double FLeftMargin = 0;
  double FRightMargin = 0;
  double FBottomMargin = 0;
};

// Print job settings; not stored in files.
class TDiagramPrintSettings : public TDiagramSettings {
  Q_OBJECT
public:
  using TDiagramSettings::TDiagramSettings;
  // Plain fields, not properties: the copy count, title and PageNumbers text of one print job,
  // changed without notification.
  int Copies = 1;
  QString Title;
  QString PageNumbers;
};
