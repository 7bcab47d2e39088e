#pragma once
// The data-flow family: process, interface and data store blocks and the data-flow line,
// in the category "Data Flow".
//
// The blocks are general blocks whose Shape is fixed by the class; their outline region in
// the path route is the whole turned rectangle (gradients and pictures are clipped to it and
// clicks in a rounded process block's corners hit it). The data store draws only an open
// rectangle and its text.

#include "elements/Lines.h"
#include "families/FamilyBlocks.h"

class TDFDBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_PROPERTIES
public:
  explicit TDFDBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  void AfterConstruction() override;

  // Clears the link points and creates the family's four: the edge midpoints.
  virtual void CreateDFDLinkPoints();
  void GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
};

class TDFDProcessBlock : public TDFDBlock {
  Q_OBJECT
public:
  explicit TDFDProcessBlock(QObject* owner = nullptr) : TDFDBlock(owner) {}
  void AfterConstruction() override;
};

class TDFDInterfaceBlock : public TDFDBlock {
  Q_OBJECT
public:
  explicit TDFDInterfaceBlock(QObject* owner = nullptr) : TDFDBlock(owner) {}
  void AfterConstruction() override;
};

// Top, left and bottom edges with the block's pen; no shadow, fill, gradient or pictures.
class TDFDDataStoreBlock : public TDFDBlock {
  Q_OBJECT
public:
  explicit TDFDDataStoreBlock(QObject* owner = nullptr) : TDFDBlock(owner) {}
  void AfterConstruction() override;
  void DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
};

class TDFDLine : public TDiagramSideLine {
  Q_OBJECT
public:
  explicit TDFDLine(QObject* owner = nullptr) : TDiagramSideLine(owner) {}
};

// A side line with a solid arrow at its target.
class TDFDDataFlowLine : public TDFDLine {
  Q_OBJECT
public:
  explicit TDFDDataFlowLine(QObject* owner = nullptr) : TDFDLine(owner) {}
  void AfterConstruction() override;
};

// Registers the data-flow kinds in palette order (category "Data Flow").
void RegisterDataFlowDControls();
