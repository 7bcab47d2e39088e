#pragma once
// The flowchart family: decision, action, terminal, data, document, manual input, comment,
// list and database blocks, in the category "Flowchart".
//
// Seven of them are TFlowchartBlock: a general block whose outline and link points come
// from the class. The outline is given twice: as a path in the reference space (path
// engines) and as a polygon mapped through a TBlockDrawer (the raster route). Hit tests and
// clips ask for that polygon through the block's scratch drawer, never through the drawer
// the paint pass is using.

#include "families/FamilyBlocks.h"

class TFlowchartBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_PROPERTIES
public:
  explicit TFlowchartBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;

  // Clears the link points and creates the class's own, in their fixed order.
  virtual void CreateFlowLinkPoints();
  // The outline polygon through drawer: mapped from the reference space onto the drawer's
  // current rectangle and turned by its angle.
  virtual TDotArray GetFlowchartPoints(const TBlockDrawer& drawer) const;

  void GetSurroundPoints(TDotArray& points) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;

protected:
  // The outline in the reference space, as the path route adds it and, unless a class
  // computes its raster polygon otherwise, as the raster polygon's source points.
  virtual TDotArray OutlineSourcePoints() const = 0;
  // Whether the block paints through an engine drawer (path route).
  bool PaintsWithEngine() const;

private:
  TPlacedPointsMemo FRasterOutline;
};

class TFlowDecisionBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowDecisionBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

class TFlowActionBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowActionBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

// Fully rounded ends: the corner ellipse is as wide and high as the shorter side.
class TFlowTerminalBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowTerminalBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  TDotArray GetFlowchartPoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

class TFlowDataBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowDataBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void AfterConstruction() override;
  void CreateFlowLinkPoints() override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

// A sheet whose lower edge is a wave.
class TFlowDocumentBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowDocumentBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void CreateFlowLinkPoints() override;
  TDotArray GetFlowchartPoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

// Manual input: the top edge slopes up to the right.
class TFlowInputBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TFlowInputBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void CreateFlowLinkPoints() override;

protected:
  TDotArray OutlineSourcePoints() const override;
};

// A cylinder: the text starts below the top ellipse; the raster route draws the rim (the
// front half of the top ellipse) over the body.
class TDatabaseBlock : public TFlowchartBlock {
  Q_OBJECT
public:
  explicit TDatabaseBlock(QObject* owner = nullptr) : TFlowchartBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetFlowchartPoints(const TBlockDrawer& drawer) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;

protected:
  TDotArray OutlineSourcePoints() const override;

private:
  TPlacedPointsMemo FRasterRim;
};

// A yellow note with a folded corner; its hit outline is its rectangle.
class TFlowCommentBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_HEAD_PROPERTIES
  Q_PROPERTY(TLinkPoints* LinkPoints READ LinkPoints WRITE SetLinkPoints)
  DGR_FAMILY_BLOCK_TAIL_PROPERTIES
  DGR_DEFAULT(Color, 65535)
  DGR_DEFAULT(SelColor, 65535)
public:
  explicit TFlowCommentBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;
  void SetLinkPoints(const TLinkPoints* points) { LinkPoints()->Assign(points); }

  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
};

// A list with a caption band on top. The caption is the second text cell, made on demand.
class TFlowListBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_PROPERTIES
  Q_PROPERTY(TColor CaptionColor READ CaptionColor WRITE SetCaptionColor)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED false)
  Q_PROPERTY(TFont* CaptionFont READ CaptionFont WRITE SetCaptionFont STORED false)
  DGR_DEFAULT(Color, 65535)
  DGR_DEFAULT(SelColor, 65535)
public:
  explicit TFlowListBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;

  TColor CaptionColor() const { return FCaptionColor; }
  void SetCaptionColor(TColor color);
  QString Caption() const;
  void SetCaption(const QString& caption);
  TFont* CaptionFont() const;
  void SetCaptionFont(const TFont* font);
  // The caption cell (index 1), added when missing.
  TTextCell* CaptionCell() const;

  void DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  void Loaded() override;

private:
  void DrawCaptionBand(const TDiagramDrawInfo& info);
  TColor FCaptionColor = TColor(0x800000);
};

// Registers the flowchart kinds in palette order (category "Flowchart").
void RegisterFlowchartDControls();
