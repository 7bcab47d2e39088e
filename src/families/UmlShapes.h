#pragma once
// The UML shapes: actors, packages, use cases, notes and constraints, action and state
// symbols, initial and final states, fork and join bars, signals, object lifelines,
// components and nodes, registered in the five UML categories.
//
// TUMLBlock is the base of every UML block: a general block whose outline and link points
// come from the class. TUMLShapeBlock adds a fixed outline given twice (a path for the path
// engines, a polygon through a TBlockDrawer for the raster route) and a class layout
// (reference rectangle, size, text cell, link points in order: lines refer to them by index).
//
// Two shapes draw beyond their bounds: the lifeline's stem below its box and the node's
// faces above and to the right. Their ControlRect covers those parts, so the paint pass and
// the spatial index never cut them.

#include "families/FamilyBlocks.h"

#include <vector>

class TUMLBlock : public TCustomDiagramBlock {
  Q_OBJECT
  DGR_FAMILY_BLOCK_PROPERTIES
public:
  // The Data of a UML block's own extra handle (the block's handles use 1..10).
  static constexpr int ExtraHandleData = 11;

  explicit TUMLBlock(QObject* owner = nullptr) : TCustomDiagramBlock(owner) {}
  // Clears the link points and creates the class's own (here the four edge midpoints of the
  // reference rectangle: up, down, left, right).
  virtual void CreateUMLLinkPoints();

protected:
  // Whether the block paints through an engine drawer (path route).
  bool PaintsWithEngine() const { return EffectiveGraphicLib() != dglGDI && DgrDrawer(); }
};

// What a fixed-outline shape lays itself out with.
struct TUMLShapeLayout {
  TSquare OriginalRect{0, 0, 100, 100};
  double Width = 100;
  double Height = 50;
  // The default text cell in the reference space; empty: the whole reference rectangle.
  TSquare Cell;
  // In creation order; empty: the four edge midpoints.
  std::vector<TClassLinkPoint> LinkPoints;
};

class TUMLShapeBlock : public TUMLBlock {
  Q_OBJECT
public:
  explicit TUMLShapeBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
  void CreateUMLLinkPoints() override;

  // Hit tests and clips use the whole rectangle instead of the outline.
  bool UseSurroundRect() const { return FUseSurroundRect; }
  // The outline polygon through drawer (mapped and turned), for the raster route.
  virtual TDotArray GetShapePoints(const TBlockDrawer& drawer) const;

  void GetSurroundPoints(TDotArray& points) const override;
  void GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;

protected:
  virtual TUMLShapeLayout Layout() const { return {}; }
  // The raster drawing of one layer; by default the outline polygon.
  virtual void DrawPlainShape(const TBlockDrawer& drawer) const;
  void SetUseSurroundRect(bool value) { FUseSurroundRect = value; }

private:
  bool FUseSurroundRect = false;
};

class TUMLActorBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLActorBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
  void DrawPlainShape(const TBlockDrawer& drawer) const override;
};

class TUMLPackageBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLPackageBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
  void DrawPlainShape(const TBlockDrawer& drawer) const override;
};

class TUMLSubsystemBlock : public TUMLPackageBlock {
  Q_OBJECT
public:
  explicit TUMLSubsystemBlock(QObject* owner = nullptr) : TUMLPackageBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLUseCaseBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLUseCaseBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// A sheet with a folded corner; hit tests use its rectangle.
class TUMLNoteBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLNoteBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  void DrawPlainShape(const TBlockDrawer& drawer) const override;
};

// A note that starts with the text "{ }".
class TUMLConstraintBlock : public TUMLNoteBlock {
  Q_OBJECT
public:
  explicit TUMLConstraintBlock(QObject* owner = nullptr) : TUMLNoteBlock(owner) {}
  void AfterConstruction() override;
};

// Semicircular ends (the corners are as large as the shorter side).
class TUMLActionStateBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLActionStateBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// Rounded corners half as large as the shorter side.
class TUMLStateBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLStateBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// A black disc.
class TUMLInitialStateBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLInitialStateBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// A black disc in a ring.
class TUMLFinalStateBlock : public TUMLInitialStateBlock {
  Q_OBJECT
public:
  explicit TUMLFinalStateBlock(QObject* owner = nullptr) : TUMLInitialStateBlock(owner) {}
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  void GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  void DrawPlainShape(const TBlockDrawer& drawer) const override;
};

// A box with a notch cut into its right edge; lines attached on the right end in the notch.
class TUMLSignalReceiptBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLSignalReceiptBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  TDot LinkPointClientPoint(const TLinkPoint* linkPoint) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// A box pointing right.
class TUMLSignalSendBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLSignalSendBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
};

// A box with two plugs on its left side; it does not turn.
class TUMLComponentBlock : public TUMLShapeBlock {
  Q_OBJECT
public:
  explicit TUMLComponentBlock(QObject* owner = nullptr) : TUMLShapeBlock(owner) {}
  void AfterConstruction() override;
  TDotArray GetShapePoints(const TBlockDrawer& drawer) const override;
  void GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;

protected:
  TUMLShapeLayout Layout() const override;
  void DrawPlainShape(const TBlockDrawer& drawer) const override;
};

// A synchronisation bar in the upper half of the block, resized only horizontally.
class TUMLTransitionForkBlock : public TUMLBlock {
  Q_OBJECT
public:
  explicit TUMLTransitionForkBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
  void CreateUMLLinkPoints() override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
};

class TUMLTransitionJoinBlock : public TUMLTransitionForkBlock {
  Q_OBJECT
public:
  explicit TUMLTransitionJoinBlock(QObject* owner = nullptr) : TUMLTransitionForkBlock(owner) {}
  void CreateUMLLinkPoints() override;
};

class TUMLObjectInStateBlock : public TUMLBlock {
  Q_OBJECT
public:
  explicit TUMLObjectInStateBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLDecisionBlock : public TUMLBlock {
  Q_OBJECT
public:
  explicit TUMLDecisionBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
};

// Sets pen to dashes in its engine's way: a platform pen's style, a path engine pen's dash.
void SetDashedPen(QObject* pen);

// An object box with a dashed stem of adjustable length below it. Link points 0 and 1 sit on
// the box; the stem carries one every FLinkSpace units and one at its end. The stem is drawn
// with the block's pen, in dashes until the user chooses a pen.
class TUMLObjectLifelineBlock : public TUMLBlock {
  Q_OBJECT
  Q_PROPERTY(int LifeLineLength READ LifeLineLength WRITE SetLifeLineLength)
public:
  // At most this many link points along a stem; a longer stem spaces them wider.
  static constexpr int MaxStemLinkPoints = 500;

  explicit TUMLObjectLifelineBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
  void CreateUMLLinkPoints() override;

  int LifeLineLength() const { return FLineLength; }
  void SetLifeLineLength(int value);
  double EffectiveLineLength() const;
  bool PenChosen() const { return FPenChanged; }
  TStretchHandle* StemHandle() const;
  // Lays out the stem's link points for a stem a units long (see the architecture notes).
  void UpdateLifelineLinkPoints(int a);

  TSquare ControlRect() const override;
  TSquare SurroundRect() const override;
  void PenChanged() override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  TDot HandleClientPoint(const TStretchHandle* handle) const override;
  TDot LinkPointClientPoint(const TLinkPoint* linkPoint) const override;
  void StartMoving() override;
  void StartHandleMoving() override;
  void HandleMoving(THandleMoveInfo& info) override;
  void ApplyCursorGeometry() override;
  void RestoreSavedGeometry() override;
  void DefineProperties(TFiler& filer) override;

private:
  void DrawStemPath(TDgrBlockDrawer& drawer);
  void DrawStemPlain(const TDiagramDrawInfo& info, const TSquare& box);

  bool FPenChanged = false;
  int FLineLength = 60;
  double FTempLineLength = -1;
  bool FUseTempLine = false;
  int FMinLineLength = 10;
  int FLinkSpace = 20;
};

// A box with a top face and a right face receding by Depth up and to the right.
class TUMLNodeBlock : public TUMLBlock {
  Q_OBJECT
  Q_PROPERTY(int Depth READ Depth WRITE SetDepth)
public:
  explicit TUMLNodeBlock(QObject* owner = nullptr) : TUMLBlock(owner) {}
  void AfterConstruction() override;
  void CreateUMLLinkPoints() override;

  int Depth() const { return FDepth; }
  void SetDepth(int value);
  int EffectiveDepth() const;
  TStretchHandle* DepthHandle() const;

  TSquare ControlRect() const override;
  TSquare SurroundRect() const override;
  void GetSurroundPoints(TDotArray& points) const override;
  void GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  TDot HandleClientPoint(const TStretchHandle* handle) const override;
  TDot LinkPointClientPoint(const TLinkPoint* linkPoint) const override;
  void StartMoving() override;
  void StartHandleMoving() override;
  void HandleMoving(THandleMoveInfo& info) override;
  void ApplyCursorGeometry() override;
  void RestoreSavedGeometry() override;

private:
  int FDepth = 40;
  int FTempDepth = -1;
  bool FUseTempDepth = false;
  int FMinDepth = 5;
};

// Registers the UML family (shapes, class blocks and lines) in palette order (categories "UML Use Case", "UML Activity",
// "UML Sequence", "UML Static", "UML Component").
void RegisterUMLDControls();
