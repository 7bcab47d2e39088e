#pragma once
// The table of every kind the element families register: what a new element of the kind
// is (registry entry, size, reference rectangle, link points, cells, handles, published
// list) and the outline a hit test must follow. FamilyTableTest runs every check on every
// row; a family adds its rows here.

#include "elements/ElementTypes.h"
#include "geometry/DiagramTypes.h"

#include <QPainterPath>
#include <QRectF>
#include <functional>
#include <ostream>
#include <vector>

struct TExpectedLinkPoint {
  double X;
  double Y;
  TAnchorOrientation Orientation;
};

// The outline a hit test follows on an unturned block occupying r (client units): points
// inside Inner must hit, points outside Outer must not; between them is the slack of curves
// the two drawing routes approximate differently.
struct TExpectedOutline {
  QPainterPath Inner;
  QPainterPath Outer;
};
using TOutlineOracle = std::function<TExpectedOutline(const QRectF& r, bool pathMode)>;

struct TKindRow {
  const char* Id;
  const char* Caption;
  const char* Category;
  int TabPosition;  // place among the entries of its category, in palette order
  bool IsLine;
  double Width;
  double Height;
  TSquare OriginalRect;
  std::vector<TExpectedLinkPoint> LinkPoints;
  // Lines: only the numbers of cells and visible handles count (their route places them).
  std::vector<TSquare> Cells;  // bounds in the reference space
  std::vector<int> VisibleHandles;  // their Data, in order
  const std::vector<const char*>* Published;
  TOutlineOracle Outline;  // empty for lines
  bool Turns = true;
  const char* ClassName = nullptr;  // when the ID is not the class name
};

inline void PrintTo(const TKindRow& row, std::ostream* os) { *os << row.Id; }

// Every row, in palette order.
const std::vector<TKindRow>& FamilyKindRows();
