#pragma once
// The electric family: circuit symbols drawn as strokes with the block's pen (a few parts
// filled in the pen's colour), in the category "Electric". A symbol replaces the block's
// whole body painting: no shadow, fill, gradient or outline. Its caption cell sits above or
// below the symbol (TextAlign).
//
// Each class describes its symbol once per drawing route as a TElectricSymbol in its own
// reference space; one painter draws it on the raster canvas or through the engine.

#include "families/FamilyBlocks.h"

#include <memory>
#include <optional>
#include <vector>

namespace FamilyEnums {
Q_NAMESPACE
enum TBlockTextAlign { taLeftTop, taRightBottom };
Q_ENUM_NS(TBlockTextAlign)
}  // namespace FamilyEnums
using FamilyEnums::TBlockTextAlign;
using enum FamilyEnums::TBlockTextAlign;

// An arc of the ellipse in Box, from Start sweeping Sweep degrees (clockwise on screen).
struct TSymbolArc {
  TSquare Box;
  double Start;
  double Sweep;
};

// One open stroke: points and arcs joined in order.
struct TSymbolStroke {
  struct TPiece {
    TDotArray Points;
    std::optional<TSymbolArc> Arc;
  };
  std::vector<TPiece> Pieces;
  // Raster route only: the pen width for this stroke (0: the block pen's).
  int PlainWidth = 0;
};

struct TElectricSymbol {
  std::vector<TSymbolStroke> Strokes;
  std::vector<TSquare> Circles;  // ellipse boxes, stroked
  std::vector<TDotArray> Fills;  // polygons filled in the pen's colour
};

// Builders for symbol tables.
TSymbolStroke Polyline(std::initializer_list<TDot> points);
TSymbolStroke::TPiece ArcPiece(const TSquare& box, double start, double sweep);
TSymbolStroke::TPiece PointsPiece(std::initializer_list<TDot> points);

// Where a class lays itself out: reference space, size, link points in order.
struct TElectricLayout {
  TSquare OriginalRect{0, 0, 80, 40};
  double Width = 60;
  double Height = 20;
  std::vector<TClassLinkPoint> LinkPoints{{0, 20, aoLeft}, {80, 20, aoRight}};
  // Whether the block's pictures (bitmap, metafile, picture) are drawn over the symbol.
  bool Pictures = true;
};

// A symbol mapped through a block's raster drawer: canvas points ready to draw.
struct TPlainElectricSymbol {
  struct TStroke {
    TPointArray Points;
    int PlainWidth = 0;
    friend bool operator==(const TStroke&, const TStroke&) = default;
  };
  std::vector<TStroke> Strokes;
  std::vector<TPointArray> Circles;
  std::vector<TPointArray> Fills;
  friend bool operator==(const TPlainElectricSymbol&, const TPlainElectricSymbol&) = default;
};
using TPlainSymbolMemo = TPlacedMemo<TPlainElectricSymbol>;

// Draws the class's symbol (symbolOf gives it for the path route or the raster route) on the
// block's raster drawer (paint pass), keeping the mapped points in plainMemo, or through the
// engine drawer; strokePath, when given, is the path object to fill with the strokes (kept
// by the block).
void DrawElectricSymbol(TCustomDiagramBlock& block, const TDiagramDrawInfo& info,
                        const std::function<TElectricSymbol(bool pathMode)>& symbolOf, TDgrGraphicsPath* strokePath,
                        TPlainSymbolMemo& plainMemo);

class TElectricBlock : public TCustomDiagramBlock {
  Q_OBJECT
  Q_PROPERTY(FamilyEnums::TBlockTextAlign TextAlign READ TextAlign WRITE SetTextAlign)
  DGR_FAMILY_BLOCK_PROPERTIES
public:
  explicit TElectricBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  ~TElectricBlock() override;
  void AfterConstruction() override;

  TBlockTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(TBlockTextAlign value);

  // The class's symbol in its reference space, for the path route or the raster route.
  virtual TElectricSymbol Symbol(bool pathMode) const = 0;
  virtual TElectricLayout Layout() const { return {}; }

  // The kept engine path of the symbol, made for the engine in force; nullptr on the raster
  // route (which drops a kept path).
  TDgrGraphicsPath* ElectricPath();
  std::optional<TDgrGraphicLib> KeptPathLib() const { return FPath ? std::optional(FPathGraphicLib) : std::nullopt; }

  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;

private:
  void PlaceCaptionCell();
  void DrawPictures(const TDiagramDrawInfo& info);
  TBlockTextAlign FTextAlign = taRightBottom;
  bool FPictures = true;
  std::unique_ptr<TDgrGraphicsPath> FPath;
  TDgrGraphicLib FPathGraphicLib = dglGDI;
  TPlainSymbolMemo FPlainSymbol;
};

// The lamp is a general block that paints like the electric ones. It publishes the electric
// blocks' list without TextAlign; its caption cell sits below the symbol.
class TLampBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_PROPERTIES
public:
  explicit TLampBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;
  static TElectricSymbol Symbol(bool pathMode);
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;

private:
  TPlainSymbolMemo FPlainSymbol;
};

// A symbol class: the symbol and layout come from a table entry.
#define DGR_ELECTRIC_SYMBOL_CLASS(Class)                                     \
  class Class : public TElectricBlock {                                      \
    Q_OBJECT                                                                 \
  public:                                                                    \
    explicit Class(QObject* owner = nullptr) : TElectricBlock(owner) {}      \
    TElectricSymbol Symbol(bool pathMode) const override;                    \
    TElectricLayout Layout() const override;                                 \
  };

DGR_ELECTRIC_SYMBOL_CLASS(TResistorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TCapacitorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TDiodeBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TZenerDiodeBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TComparatorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TInductorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TNonLinearInductorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TGroundBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TNPNTransistorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TPNPTransistorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TPTIGBTBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TNPTIGBTBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TPinBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TThyristorBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TMosfetBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TSwitchBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TDuoCoilXFormBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TTriCoilXFormBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TDCVoltageSourceBlock)
DGR_ELECTRIC_SYMBOL_CLASS(TDCCurrentSourceBlock)

// Registers resistor, capacitor, diode and lamp (palette group after the flowchart).
void RegisterElectricDControls();
// Registers the further electric symbols (palette group after the arrows).
void RegisterSecondElectricDControls();
