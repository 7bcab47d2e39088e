#pragma once
// What every element family shares: the published list of fixed-outline blocks, the
// reference rectangle set in one place, class link points laid out from a table, and the
// registration of a family's kinds.
//
// A family block is a general block whose outline and link points come from its class, so
// its published list is the general block's without Shape and LinkPoints (the picture file
// is published as MetaFile). The list is spelt out once, in the two macros below, and
// families that publish a little more (LinkPoints after Pen, a few trailing properties)
// put their additions between or after them.

#include "document/ControlRegistry.h"
#include "elements/Blocks.h"

#include <QString>
#include <functional>
#include <initializer_list>

// Left .. Pen of the general block's list.
#define DGR_FAMILY_BLOCK_HEAD_PROPERTIES                                       \
  Q_PROPERTY(double Left READ Left WRITE SetLeft)                              \
  Q_PROPERTY(double Top READ Top WRITE SetTop)                                 \
  Q_PROPERTY(double Width READ Width WRITE SetWidth)                           \
  Q_PROPERTY(double Height READ Height WRITE SetHeight)                        \
  Q_PROPERTY(double Angle READ Angle WRITE SetAngle)                           \
  Q_PROPERTY(TBrush* Brush READ Brush WRITE SetBrush)                          \
  Q_PROPERTY(TBrush* SelBrush READ SelBrush WRITE SetSelBrush)                 \
  Q_PROPERTY(TColor Color READ Color WRITE SetColor)                           \
  Q_PROPERTY(TColor SelColor READ SelColor WRITE SetSelColor)                  \
  Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)

// Strings .. BitmapMode of the general block's list.
#define DGR_FAMILY_BLOCK_TEXT_PROPERTIES                                                              \
  Q_PROPERTY(TStrings* Strings READ Strings WRITE SetStrings STORED false)                            \
  Q_PROPERTY(ElementEnums::TAlignment Alignment READ Alignment WRITE SetAlignment STORED false)       \
  Q_PROPERTY(ElementEnums::TVertAlign VertAlign READ VertAlign WRITE SetVertAlign STORED false)       \
  Q_PROPERTY(bool ClipText READ ClipText WRITE SetClipText)                                           \
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap STORED false)                              \
  Q_PROPERTY(TTextCells* TextCells READ TextCells WRITE SetTextCells)                                 \
  Q_PROPERTY(ElementEnums::TControlRestrictions Restrictions READ Restrictions WRITE SetRestrictions) \
  Q_PROPERTY(TFont* Font READ Font WRITE SetFont)                                                     \
  Q_PROPERTY(bool DiagramFont READ DiagramFont WRITE SetDiagramFont)                                  \
  Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)                                            \
  Q_PROPERTY(int MinHeight READ MinHeight WRITE SetMinHeight)                                         \
  Q_PROPERTY(TBlockShadow* Shadow READ Shadow WRITE SetShadow)                                        \
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)                                           \
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)                         \
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                                    \
  Q_PROPERTY(TDiagramGradient* Gradient READ Gradient WRITE SetGradient)                              \
  Q_PROPERTY(TBitmap* Bitmap READ Bitmap WRITE SetBitmap)                                             \
  Q_PROPERTY(BlockEnums::TBitmapMode BitmapMode READ BitmapMode WRITE SetBitmapMode)

// Cursor .. Transparency of the general block's list.
#define DGR_FAMILY_BLOCK_STATE_PROPERTIES                                 \
  Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)                  \
  Q_PROPERTY(QString StringData READ StringData WRITE SetStringData)      \
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                  \
  Q_PROPERTY(int Layer READ Layer WRITE SetLayer)                         \
  Q_PROPERTY(QString LayerName READ LayerName WRITE SetLayerName)         \
  Q_PROPERTY(int Transparency READ Transparency WRITE SetTransparency)

// Strings .. Transparency of the general block's list, the picture file as MetaFile.
#define DGR_FAMILY_BLOCK_TAIL_PROPERTIES                                                 \
  DGR_FAMILY_BLOCK_TEXT_PROPERTIES                                                       \
  Q_PROPERTY(bool BitmapTransparent READ BitmapTransparent WRITE SetBitmapTransparent)   \
  Q_PROPERTY(TMetafile* MetaFile READ Metafile WRITE SetMetafile)                        \
  Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)                            \
  Q_PROPERTY(BlockEnums::TPictureMode PictureMode READ PictureMode WRITE SetPictureMode) \
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)                     \
  DGR_FAMILY_BLOCK_STATE_PROPERTIES

// The whole list of a fixed-outline block.
#define DGR_FAMILY_BLOCK_PROPERTIES \
  DGR_FAMILY_BLOCK_HEAD_PROPERTIES  \
  DGR_FAMILY_BLOCK_TAIL_PROPERTIES

// A link point of a class's own layout: where it sits in the reference space and which way
// lines leave it.
struct TClassLinkPoint {
  double X;
  double Y;
  TAnchorOrientation Orientation;
};

// Sets the reference space of the block's layout: the raster drawer's OriginalRect, the
// engine drawer's source rectangle, the handles laid out on it; the cached outline follows
// (it is keyed by the reference rectangle).
void SetBlockOriginalRect(TCustomDiagramBlock& block, const TSquare& rect);

// Replaces the block's link points by the given ones, in order (lines refer to them by index).
void SetClassLinkPoints(TCustomDiagramBlock& block, std::initializer_list<TClassLinkPoint> points);

// The four edge midpoints of rect: up, down, left, right.
void SetEdgeMidLinkPoints(TCustomDiagramBlock& block, const TSquare& rect);

// Registers a family kind under its class name, with caption and category. Families call it
// from their registration function, in palette order.
template <class T>
void RegisterFamilyKind(const char* caption, const QString& category) {
  RegisterDControl<T>({}, QString::fromUtf8(caption), category);
}

// Draws a family block's shape for one painting layer: the general block's path on the path
// route, else drawPlain with the block's raster drawer, unless the canvas's pen and brush
// would leave every pixel as it is.
void DrawFamilyShape(TCustomDiagramBlock& block, const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo,
                     const std::function<void(const TBlockDrawer&)>& drawPlain);

// The sheet with a folded top-right corner of notes and comments, in a 0..100 reference
// space: as one path (its closing edge draws the fold) and on the raster route as the sheet
// and the fold, each a polygon through drawer.
void AddFoldedSheetPath(TDgrGraphicsPath& path);
void DrawFoldedSheet(const TBlockDrawer& drawer);

// A rectangle with round corners whose ellipse is fraction of the shorter side (1 gives
// semicircular ends; never more, or the outline of a tall block would cross itself): on the
// drawer's reference rectangle mapped and turned, and as a path on the engine drawer's
// destination rectangle, turned.
TDotArray RoundedReferencePoints(const TBlockDrawer& drawer, double fraction);
void AddRoundedDestPath(TDgrGraphicsPath& path, const TDgrBlockDrawer& drawer, double fraction);

// Draws the block's drag outline for clientRect (client units) at angle on canvas, as the
// block's own drags do: in canvas pixels, through the block's DrawCursor.
void DrawBlockCursor(TCustomDiagramBlock& block, TCanvas* canvas, const TSquare& clientRect, double angle);

// Raster drawing data built through a block's drawer, kept between paint passes while the
// drawer places the block the same way (a repaint of an unchanged view builds nothing). Only
// for data that depends on the placement and the class alone, not on other properties.
// Nothing is kept while a stream fills the block; in the stream record checking mode a kept
// value is compared with a fresh one.
template <class T>
class TPlacedMemo {
public:
  template <class Build>
  const T& Get(const TDiagramControl& owner, const TBlockDrawer& drawer, const char* what, Build&& build) {
    const TBlockDrawer::TPlacement placement = drawer.Placement();
    if (FValid && placement == FPlacement && !owner.IsBeingRead()) {
      owner.CheckKeptResult(FValue, [&] { return build(drawer); }, what);
      return FValue;
    }
    FValid = false;
    FValue = build(drawer);
    FPlacement = placement;
    FValid = !owner.IsBeingRead();
    return FValue;
  }

private:
  TBlockDrawer::TPlacement FPlacement;
  T FValue{};
  bool FValid = false;
};
using TPlacedPointsMemo = TPlacedMemo<TPointArray>;

// The source points mapped through the drawer (reference -> its current rectangle) and turned
// by its angle.
TDotArray MapAndRotate(const TBlockDrawer& drawer, const TDotArray& sourcePoints);
