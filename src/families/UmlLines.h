#pragma once
// The UML connectors: the generic line whose look follows its line type, the activation bar
// drawn on a lifeline, and the associations with their end names and multiplicities.
//
// One generic line class is registered under many IDs; a line inserted from the palette takes
// its type (and look) from its ID when it joins a diagram. The type is not stored: a line read
// from a file, an undo step or the clipboard keeps the look stored with it and takes its type
// back from its ID silently.

#include "elements/Lines.h"
#include "families/UmlTypes.h"

#include <QString>
#include <optional>

class TUMLLine : public TDiagramLine {
  Q_OBJECT
public:
  explicit TUMLLine(QObject* owner = nullptr) : TDiagramLine(owner) {}
};

class TUMLGenericLine : public TUMLLine {
  Q_OBJECT
  Q_PROPERTY(UmlEnums::TUMLLineType LineType READ LineType WRITE SetLineType STORED false)
public:
  // The ID prefix of the palette's generic lines; only they take a look from their ID.
  static const QString IdPrefix;

  explicit TUMLGenericLine(QObject* owner = nullptr) : TUMLLine(owner) {}
  void AfterConstruction() override;

  TUMLLineType LineType() const { return FLineType; }
  void SetLineType(TUMLLineType type);
  // Arrows, pens, text mode, line style and label of the line type.
  void ApplyLineType();

  void DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) override;
  void Loaded() override;

private:
  TUMLLineType FLineType = ultExtends;
};

// The line type an ID names: of the type names it contains, the longest ("_msgcall" rather than
// "_msg"); none when it contains none.
std::optional<TUMLLineType> LineTypeFromID(const QString& id);

// A narrow white bar, always vertical at its start's x, with link points down both sides
// every LinkSpace units.
class TUMLActivationLine : public TUMLLine {
  Q_OBJECT
public:
  static constexpr int HalfWidth = 7;
  // At most this many pairs of side link points; a longer bar spaces them wider.
  static constexpr int MaxLinkPointPairs = 500;

  explicit TUMLActivationLine(QObject* owner = nullptr) : TUMLLine(owner) {}
  void AfterConstruction() override;

  int LinkSpace() const { return FLinkSpace; }
  void UpdateActivationLinkPoints();

  void HandleMoving(THandleMoveInfo& info) override;
  void DrawLine(const TDiagramDrawInfo& info, TStretchHandles* handles, bool withArrows) override;
  void HandlesChanged() override;
  TDot LinkPointClientPoint(const TLinkPoint* linkPoint) const override;
  TSquare ControlRect() const override;
  TSquare SurroundRect() const override { return ControlRect(); }

protected:
  TRouteHandles RouteByStyle(const TRouteHandles& previous, const TRouteRequest& request, int dragged) override;

private:
  // Set before anything routes the bar (routing lays out the link points with it).
  int FLinkSpace = 20;
};

// A side line with five text cells: end names and multiplicities at both ends.
class TUMLBaseAssociation : public TUMLLine {
  Q_OBJECT
public:
  explicit TUMLBaseAssociation(QObject* owner = nullptr) : TUMLLine(owner) {}
  void AfterConstruction() override;

  QString SourceEndName() const { return CellText(SourceTextCell()); }
  void SetSourceEndName(const QString& text) { SetCellText(SourceTextCell(), text); }
  QString SourceMultiplicity() const { return CellText(AltSourceTextCell()); }
  void SetSourceMultiplicity(const QString& text) { SetCellText(AltSourceTextCell(), text); }
  QString TargetEndName() const { return CellText(TargetTextCell()); }
  void SetTargetEndName(const QString& text) { SetCellText(TargetTextCell(), text); }
  QString TargetMultiplicity() const { return CellText(AltTargetTextCell()); }
  void SetTargetMultiplicity(const QString& text) { SetCellText(AltTargetTextCell(), text); }

private:
  static QString CellText(const TTextCell* cell);
  static void SetCellText(TTextCell* cell, const QString& text);
};

class TUMLAssociation : public TUMLBaseAssociation {
  Q_OBJECT
public:
  explicit TUMLAssociation(QObject* owner = nullptr) : TUMLBaseAssociation(owner) {}
  void AfterConstruction() override;
};

class TUMLComposition : public TUMLBaseAssociation {
  Q_OBJECT
public:
  explicit TUMLComposition(QObject* owner = nullptr) : TUMLBaseAssociation(owner) {}
  void AfterConstruction() override;
};

class TUMLClassLink : public TUMLBaseAssociation {
  Q_OBJECT
public:
  explicit TUMLClassLink(QObject* owner = nullptr) : TUMLBaseAssociation(owner) {}
  void AfterConstruction() override;
};
