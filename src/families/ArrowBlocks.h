#pragma once
// The arrow family: nine wide, filled arrows used as blocks (not line ends), in the category
// "Arrows". Every arrow points right in its 0..100 reference space and has two shape
// parameters, the shaft length and the shaft width, each kept between a minimum and a
// maximum, and one extra handle (the shaft handle) that drags both at once.
//
// A class describes its outline, its shaft handle and its link points as functions of the
// two parameters; the base draws, hit-tests and drags. While the shaft handle is dragged the
// outline and the handle follow temporary values; link points follow the stored ones, and
// lines anchored to them are told when they move.
//
// While a stream fills an arrow the shaft setters store what they read as it is (the stored
// limits arrive after the values); Loaded then keeps the values within the limits once and
// lays out the link points.

#include "families/FamilyBlocks.h"
#include "streaming/StreamClass.h"

#include <vector>

class TCustomArrowBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_HEAD_PROPERTIES
  DGR_FAMILY_BLOCK_TEXT_PROPERTIES
  Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)
  Q_PROPERTY(BlockEnums::TPictureMode PictureMode READ PictureMode WRITE SetPictureMode)
  DGR_FAMILY_BLOCK_STATE_PROPERTIES
  Q_PROPERTY(double ShaftLength READ ShaftLength WRITE SetShaftLength)
  Q_PROPERTY(double ShaftWidth READ ShaftWidth WRITE SetShaftWidth)
  Q_PROPERTY(double MaxShaftLength READ MaxShaftLength WRITE SetMaxShaftLength)
  Q_PROPERTY(double MinShaftLength READ MinShaftLength WRITE SetMinShaftLength)
  Q_PROPERTY(double MaxShaftWidth READ MaxShaftWidth WRITE SetMaxShaftWidth)
  Q_PROPERTY(double MinShaftWidth READ MinShaftWidth WRITE SetMinShaftWidth)
  DGR_ALWAYS_WRITTEN(ShaftLength)
  DGR_ALWAYS_WRITTEN(ShaftWidth)
  DGR_ALWAYS_WRITTEN(MaxShaftLength)
  DGR_ALWAYS_WRITTEN(MinShaftLength)
  DGR_ALWAYS_WRITTEN(MaxShaftWidth)
  DGR_ALWAYS_WRITTEN(MinShaftWidth)
public:
  // What a class starts with: limits, shaft, and how far the shaft changes per reference
  // unit the handle moves (width per unit down, length per unit right).
  struct TArrowKind {
    double MaxLength;
    double MinLength;
    double MaxWidth;
    double MinWidth;
    double Length;
    double Width;
    int WidthDeltaFactor;
    int LengthDeltaFactor;
  };
  // The shaft handle's Data (the block's own handles use 1..10).
  static constexpr int ShaftHandleData = 11;

  explicit TCustomArrowBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;

  double ShaftLength() const { return FShaftLength; }
  void SetShaftLength(double value);
  double ShaftWidth() const { return FShaftWidth; }
  void SetShaftWidth(double value);
  double MaxShaftLength() const { return FMaxShaftLength; }
  void SetMaxShaftLength(double value);
  double MinShaftLength() const { return FMinShaftLength; }
  void SetMinShaftLength(double value);
  double MaxShaftWidth() const { return FMaxShaftWidth; }
  void SetMaxShaftWidth(double value);
  double MinShaftWidth() const { return FMinShaftWidth; }
  void SetMinShaftWidth(double value);
  int WidthDeltaFactor() const { return FWidthDeltaFactor; }
  int LengthDeltaFactor() const { return FLengthDeltaFactor; }

  // The temporary shaft of a handle drag wherever drawing uses it, else the stored one.
  double EffectiveShaftLength() const;
  double EffectiveShaftWidth() const;
  TStretchHandle* ShaftHandle() const;

  // Adds the class's missing link points (existing ones stay, so anchored lines stay
  // attached) and places all of them for the stored shaft.
  void CreateArrowLinkPoints();
  // The outline polygon through drawer (mapped and turned, first vertex repeated last).
  TDotArray GetArrowPoints(const TBlockDrawer& drawer) const;

  void GetSurroundPoints(TDotArray& points) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  TDot HandleClientPoint(const TStretchHandle* handle) const override;
  void StartMoving() override;
  void StartHandleMoving() override;
  void HandleMoving(THandleMoveInfo& info) override;
  void ApplyCursorGeometry() override;
  void RestoreSavedGeometry() override;
  void Loaded() override;

protected:
  virtual TArrowKind Kind() const = 0;
  // The outline's vertices in the reference space for shaft length l and width w.
  virtual TDotArray OutlineVertices(double l, double w) const = 0;
  // Where the shaft handle sits in the reference space.
  virtual TDot ShaftHandleVertex(double l, double w) const = 0;
  // The link points in creation order, for the reference rectangle r and the stored shaft.
  virtual std::vector<TClassLinkPoint> ArrowLinkPoints(const TSquare& r) const = 0;

private:
  // The shaft a drag of the shaft handle by delta (client units) gives, within the limits.
  void ComputeTempShaft(const TDot& delta);
  void ShaftChanged();
  void DrawShaftCursor(TCanvas* canvas);

  double FMaxShaftLength = 100;
  double FMinShaftLength = 0;
  double FMaxShaftWidth = 100;
  double FMinShaftWidth = 0;
  double FShaftLength = 60;
  double FShaftWidth = 40;
  double FTempShaftLength = -1;
  double FTempShaftWidth = -1;
  bool FUseTempShaft = false;
  int FWidthDeltaFactor = -2;
  int FLengthDeltaFactor = 1;
};

#define DGR_ARROW_CLASS(Name)                                                     \
  class Name : public TCustomArrowBlock {                                         \
    Q_OBJECT                                                                      \
  public:                                                                         \
    explicit Name(QObject* owner = nullptr) : TCustomArrowBlock(owner) {}         \
                                                                                  \
  protected:                                                                      \
    TArrowKind Kind() const override;                                             \
    TDotArray OutlineVertices(double l, double w) const override;                 \
    TDot ShaftHandleVertex(double l, double w) const override;                    \
    std::vector<TClassLinkPoint> ArrowLinkPoints(const TSquare& r) const override; \
  };

DGR_ARROW_CLASS(TStandardArrowBlock)
DGR_ARROW_CLASS(TDoubleArrowBlock)
DGR_ARROW_CLASS(TQuadArrowBlock)
DGR_ARROW_CLASS(TTripleArrowBlock)
DGR_ARROW_CLASS(TChevronArrowBlock)
DGR_ARROW_CLASS(TBlockSingleArrowBlock)
DGR_ARROW_CLASS(TBlockDoubleArrowBlock)
DGR_ARROW_CLASS(TCornerSingleArrowBlock)
DGR_ARROW_CLASS(TCornerDoubleArrowBlock)

#undef DGR_ARROW_CLASS

// Registers the arrow kinds in palette order (category "Arrows").
void RegisterArrowDControls();
