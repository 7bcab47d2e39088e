/*
 * Builds a table of expected properties for every block and line kind, one TKindRow per kind,
 * grouped by category. Shared published-name lists come from one fixed-outline list that is copied
 * and then has names inserted, appended or filtered out. Helper builders fill the many TKindRow
 * fields with each family's defaults. Outline oracles take a placed rectangle and a route flag and
 * return a sure region and a slack region. FamilyKindRows puts everything into one function-local
 * static vector, and its rows point at the namespace-scope name lists, which live for the whole
 * program.
 */
#include "FamilyKindsTable.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <initializer_list>
#include <utility>

namespace {

// The base published list. Every list except the side-line family is a copy of it, so a name added
// here reaches them all. Inserted needs "Name" and "Pen" to stay in this list, or its insertions
// silently vanish.
const std::vector<const char*> FixedOutlineBlockNames = {
    "Name", "Left", "Top", "Width", "Height", "Angle", "Brush", "SelBrush", "Color", "SelColor", "Pen",
    "Strings", "Alignment", "VertAlign", "ClipText", "WordWrap", "TextCells", "Restrictions", "Font",
    "DiagramFont", "MinWidth", "MinHeight", "Shadow", "ShowHint", "ParentShowHint", "Hint", "Gradient",
    "Bitmap", "BitmapMode", "BitmapTransparent", "MetaFile", "Picture", "PictureMode", "Transparent", "Cursor",
    "StringData", "Visible", "Layer", "LayerName", "Transparency"};

// Takes the list by value and returns a copy with name placed just after the first entry equal to
// after. The match compares text through QByteArray, not pointers. If after is absent, the copy
// comes back unchanged.
std::vector<const char*> Inserted(std::vector<const char*> names, const char* after, const char* name) {
  for (auto it = names.begin(); it != names.end(); ++it)
    if (QByteArray(*it) == after) {
      // insert may reallocate and invalidates it, so the loop must stop right here; this also
      // means only the first match gets the new name.
      names.insert(it + 1, name);
      break;
    }
  return names;
}

// Adds more to the end of a copy in the order given; the source list is left as it was.
std::vector<const char*> Appended(std::vector<const char*> names, std::initializer_list<const char*> more) {
  names.insert(names.end(), more);
  return names;
}

// The comment list is the base list with LinkPoints sitting between Pen and Strings.
const std::vector<const char*> CommentNames = Inserted(FixedOutlineBlockNames, "Pen", "LinkPoints");
// The list block publishes the base list followed by its three caption properties, in that order.
const std::vector<const char*> ListNames = Appended(FixedOutlineBlockNames, {"CaptionColor", "Caption", "CaptionFont"});

// The side line's list, unchanged by the data-flow line.
const std::vector<const char*> SideLineNames = {
    "Name", "Pen", "SelPen", "SourceArrow", "TargetArrow", "Cursor", "TextCells", "Font", "StringData", "Visible",
    "Layer", "LayerName", "Transparency", "LineStyle", "Orientation1", "Orientation2"};

// The electric list puts TextAlign second, directly after Name.
const std::vector<const char*> ElectricNames = Inserted(FixedOutlineBlockNames, "Name", "TextAlign");

// Handles 1 to 9 for ordinary blocks; arrows add 11, and class blocks and the fork and join bars
// show only BarHandles.
const std::vector<int> BlockHandles = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Points given in a 0..100 reference space, placed on r.
QPolygonF Mapped(const QRectF& r, std::initializer_list<QPointF> points) {
  // Each coordinate is a percentage of r. With r at (10, 20) sized 200 by 100, the point (50, 0)
  // lands on (110, 20).
  QPolygonF polygon;
  for (const QPointF& p : points)
    polygon << QPointF(r.left() + p.x() * r.width() / 100, r.top() + p.y() * r.height() / 100);
  return polygon;
}

QPainterPath PolygonPath(const QPolygonF& polygon) {
  QPainterPath path;
  path.addPolygon(polygon);
  // Joins the last point back to the first, so a stroke built from this path also covers the
  // closing edge.
  path.closeSubpath();
  return path;
}

QPainterPath RectPath(const QRectF& r) {
  QPainterPath path;
  path.addRect(r);
  return path;
}

// Returns an oracle that places the 0..100 points on any rectangle and expects exactly that
// polygon on both routes; the flag is ignored.
TOutlineOracle Polygon(std::initializer_list<QPointF> points) {
  // The initializer_list's backing array ends with this call while the lambda lives on, so the
  // points are copied into a vector the lambda owns.
  const std::vector<QPointF> copy(points);
  return [copy](const QRectF& r, bool) {
    QPolygonF polygon;
    for (const QPointF& p : copy) polygon << QPointF(r.left() + p.x() * r.width() / 100, r.top() + p.y() * r.height() / 100);
    const QPainterPath path = PolygonPath(polygon);
    return TExpectedOutline{path, path};
  };
}

// Sure and slack regions are the same path, so no band is left undecided.
TExpectedOutline Exact(const QPainterPath& path) { return {path, path}; }

// A polygon with sharp vertices: the pixels its whole-unit outline touches along the edges
// (a vertex pointing into a pixel's corner) are slack.
TOutlineOracle SharpPolygon(std::initializer_list<QPointF> points) {
  // Wraps the exact polygon oracle and widens only the outer region. A 3-unit stroke centred on
  // the edge adds 1.5 units on each side, and the inner region stays the exact polygon.
  const TOutlineOracle exact = Polygon(points);
  return [exact](const QRectF& r, bool pathMode) {
    TExpectedOutline outline = exact(r, pathMode);
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    outline.Outer = outline.Outer.united(stroker.createStroke(outline.Outer));
    return outline;
  };
}

// Rounds every corner with radius corner / 2. When corner is the shorter side, the ends become
// half circles: a 100 by 50 rectangle gets radius 25.
TExpectedOutline RoundedEnds(const QRectF& r, double corner) {
  QPainterPath path;
  path.addRoundedRect(r, corner / 2, corner / 2);
  return Exact(path);
}

// Document: the sheet down to the wave's highest point surely; the wave's band is slack.
TExpectedOutline DocumentOutline(const QRectF& r, bool) {
  // m is the shorter side, so the wave's height follows the block's smaller dimension.
  const double m = std::min(r.width(), r.height());
  // For 100 by 50, m is 50 and crest = 45 - 15 - 1 = 29, so the sure region is the top 29 units.
  const double crest = 0.9 * r.height() - 0.4 * m * 0.75 - 1;
  // Clamped at zero, so a very short block gets an empty sure rectangle instead of a negative
  // height.
  QPainterPath inner = RectPath(QRectF(r.left(), r.top(), r.width(), std::max(0.0, crest)));
  // The slack region runs one unit past the bottom edge, covering the whole wave band.
  QPainterPath outer = RectPath(QRectF(r.left(), r.top(), r.width(), r.height() + 1));
  return {inner, outer};
}

TExpectedOutline DatabaseOutline(const QRectF& r, bool) {
  // The body runs from 10 to 90 percent of the height. Each cap is an ellipse 20 percent tall
  // centred on those lines, so for a height of 50 the body spans 5..45 and the caps 0..10 and
  // 40..50.
  QPainterPath path = RectPath(QRectF(r.left(), r.top() + 0.1 * r.height(), r.width(), 0.8 * r.height()));
  QPainterPath top;
  top.addEllipse(QRectF(r.left(), r.top(), r.width(), 0.2 * r.height()));
  QPainterPath bottom;
  bottom.addEllipse(QRectF(r.left(), r.top() + 0.8 * r.height(), r.width(), 0.2 * r.height()));
  return Exact(path.united(top).united(bottom));
}

// The comment's hit outline: its rectangle on the raster route, the sheet without the cut
// corner on the path route.
TExpectedOutline CommentOutline(const QRectF& r, bool pathMode) {
  // The raster route (pathMode false) expects the full rectangle, cut corner included.
  if (!pathMode) return Exact(RectPath(r));
  // The cut runs from (90, 0) to (100, 20) in the reference square.
  return Exact(PolygonPath(Mapped(r, {{0, 0}, {90, 0}, {100, 20}, {100, 100}, {0, 100}})));
}

TExpectedOutline RectOutline(const QRectF& r, bool) { return Exact(RectPath(r)); }

// The process block: a rounded rectangle on the raster route, its rectangle on the path route.
TExpectedOutline ProcessOutline(const QRectF& r, bool pathMode) {
  if (pathMode) return Exact(RectPath(r));
  // With corner equal to the height, a 100 by 50 process block expects radius-25 round ends on the
  // raster route.
  return RoundedEnds(r, r.height());
}

// Reference rectangle for rows whose link points and cells are given in 0..100 units.
const TSquare Ref100{0, 0, 100, 100};
// One point at the middle of each side, each facing outward.
const std::vector<TExpectedLinkPoint> EdgeMidpoints = {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
const std::vector<TSquare> WholeCell = {{0, 0, 100, 100}};

// The arrows publish the fixed-outline list without the transparency flags and the picture
// file, then their shaft.
std::vector<const char*> ArrowPublished() {
  // Filtering keeps the base list's order; names are compared by text, not by pointer.
  std::vector<const char*> names;
  for (const char* name : FixedOutlineBlockNames)
    if (QByteArray(name) != "BitmapTransparent" && QByteArray(name) != "MetaFile" && QByteArray(name) != "Transparent")
      names.push_back(name);
  // The six shaft properties follow the filtered list.
  return Appended(names, {"ShaftLength", "ShaftWidth", "MaxShaftLength", "MinShaftLength", "MaxShaftWidth", "MinShaftWidth"});
}
// Built once during static initialization; every arrow row stores its address.
const std::vector<const char*> ArrowNames = ArrowPublished();
// The block's handles and the shaft handle.
const std::vector<int> ArrowHandles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};

TKindRow Arrow(const char* id, const char* caption, int tabPosition, std::vector<TExpectedLinkPoint> linkPoints,
               TOutlineOracle outline) {
  return {id, caption, "Arrows", tabPosition, false, 100, 50, {0, 0, 100, 100}, std::move(linkPoints),
          {{0, 0, 100, 100}}, ArrowHandles, &ArrowNames, std::move(outline)};
}

// --- UML ---

const std::vector<const char*> LifelineNames = Appended(FixedOutlineBlockNames, {"LifeLineLength"});
// Uml always sets the base list, so the node row switches Published to this list afterwards; the
// lifeline row does the same with LifelineNames.
const std::vector<const char*> NodeNames = Appended(FixedOutlineBlockNames, {"Depth"});
// Handles shown by the fork and join bars and by every ClassBlock row.
const std::vector<int> BarHandles = {4, 8, 9};

// Points given in the reference space (0, 0, w, h), placed on r.
QPolygonF MappedFrom(double w, double h, const QRectF& r, std::initializer_list<QPointF> points) {
  // Like Mapped, but the reference is w by h instead of 100 by 100. With w 75, h 70 and r sized
  // 150 by 140, the point (25, 15) lands 50 right of and 30 below r's top-left.
  QPolygonF polygon;
  for (const QPointF& p : points) polygon << QPointF(r.left() + p.x() * r.width() / w, r.top() + p.y() * r.height() / h);
  return polygon;
}

TExpectedOutline EllipseOutline(const QRectF& r, bool) {
  QPainterPath path;
  path.addEllipse(r);
  return Exact(path);
}

// Same widening as SharpPolygon, for a ready-made path: exact inside, a 1.5-unit band each side of
// the edge as slack.
TExpectedOutline WithEdgeSlack(const QPainterPath& path) {
  QPainterPathStroker stroker;
  stroker.setWidth(3);
  return {path, path.united(stroker.createStroke(path))};
}

TExpectedOutline PackageOutline(const QRectF& r, bool) {
  // In the 75 by 70 reference, the tab takes x 0..25 and the top 15 units, and the body fills x
  // 0..75 from y 15 down.
  return WithEdgeSlack(PolygonPath(MappedFrom(75, 70, r, {{0, 0}, {25, 0}, {25, 15}, {75, 15}, {75, 70}, {0, 70}})));
}

TExpectedOutline ComponentOutline(const QRectF& r, bool) {
  // The body spans x 18..120 of a 120 by 50 reference. Two lugs reach out to x 0 at y 7..20 and
  // 32..45, traced clockwise from the body's top-left.
  return WithEdgeSlack(PolygonPath(MappedFrom(120, 50, r,
                                              {{18, 0}, {120, 0}, {120, 50}, {18, 50}, {18, 45}, {0, 45}, {0, 32},
                                               {18, 32}, {18, 20}, {0, 20}, {0, 7}, {18, 7}})));
}

TExpectedOutline SignalReceiptOutline(const QRectF& r, bool) {
  const double h = r.height();
  // The notch's apex sits h/2 in from the right edge at mid height. For 100 by 25 it is at (87.5,
  // 12.5), beside the row's link point (88, 13).
  return WithEdgeSlack(PolygonPath(QPolygonF({r.topLeft(), r.topRight(), {r.right() - h / 2, r.top() + h / 2},
                                              r.bottomRight(), r.bottomLeft()})));
}

TExpectedOutline SignalSendOutline(const QRectF& r, bool) {
  const double h = r.height();
  // The slanted sides start h/2 before the right edge and meet at the right middle. For 100 by 25,
  // they start at x 87.5 and the tip is at (100, 12.5).
  return WithEdgeSlack(PolygonPath(QPolygonF({r.topLeft(), {r.right() - h / 2, r.top()}, {r.right(), r.top() + h / 2},
                                              {r.right() - h / 2, r.bottom()}, r.bottomLeft()})));
}

// The front face and the two faces receding 40 units up and to the right.
TExpectedOutline NodeOutline(const QRectF& r, bool) {
  // The depth is a fixed 40 units whatever r's size, so the expected outline reaches 40 above r's
  // top and 40 past its right.
  const double d = 40;
  return WithEdgeSlack(PolygonPath(QPolygonF({r.topLeft(), {r.left() + d, r.top() - d}, {r.right() + d, r.top() - d},
                                              {r.right() + d, r.bottom() - d}, r.bottomRight(), r.bottomLeft()})));
}

TKindRow Uml(const char* id, const char* caption, const char* category, int tabPosition, double width, double height,
             TSquare originalRect, std::vector<TExpectedLinkPoint> linkPoints, TSquare cell, TOutlineOracle outline,
             const char* className = nullptr) {
  // Gives UML blocks BlockHandles, the base list, a false fifth value and true in the Turns slot
  // that NoTurn clears. The single cell is wrapped in a vector. The class name stays null unless
  // passed, and only Note, Constraint and Package pass one.
  return {id, caption, category, tabPosition, false, width, height, originalRect, std::move(linkPoints), {cell},
          BlockHandles, &FixedOutlineBlockNames, std::move(outline), true, className};
}

// (A block that may not turn keeps its rotation grip; it answers no place for it.)
// Notes and constraints are registered once in every UML category.
TKindRow Note(const char* id, const char* category, int tabPosition) {
  // Note and Constraint differ only in id, caption and class name. The table adds one of each per
  // UML category, with a distinct id suffix each time.
  return Uml(id, "Note", category, tabPosition, 100, 50, Ref100, EdgeMidpoints, {0, 0, 100, 100}, RectOutline,
             "TUMLNoteBlock");
}
TKindRow Constraint(const char* id, const char* category, int tabPosition) {
  return Uml(id, "Constraint", category, tabPosition, 100, 50, Ref100, EdgeMidpoints, {0, 0, 100, 100}, RectOutline,
             "TUMLConstraintBlock");
}

// Eleven points on the package's 75 by 70 reference. None lies on the tab: the top points sit at y
// 15 on the body's upper edge, and the left ones go no higher than y 15.
const std::vector<TExpectedLinkPoint> PackagePoints = {
    {38, 15, aoUp},    {57, 15, aoUp},   {75, 15, aoRight}, {75, 35, aoRight}, {75, 55, aoRight}, {57, 70, aoDown},
    {38, 70, aoDown},  {19, 70, aoDown}, {0, 55, aoLeft},   {0, 35, aoLeft},   {0, 15, aoLeft}};
// Side midpoints of a 40 by 40 reference, matching the state rows' reference rectangle.
const std::vector<TExpectedLinkPoint> StatePoints = {{20, 0, aoUp}, {20, 40, aoDown}, {0, 20, aoLeft}, {40, 20, aoRight}};

TKindRow Package(const char* id, const char* category, int tabPosition) {
  // The one cell runs from y 15 down, below the tab.
  return Uml(id, "Package", category, tabPosition, 75, 70, {0, 0, 75, 70}, PackagePoints, {0, 15, 75, 70},
             PackageOutline, "TUMLPackageBlock");
}

// Takes the row by value, clears Turns and replaces the visible handles. Rows needing more changes
// are edited afterwards inside a lambda.
TKindRow NoTurn(TKindRow row, std::vector<int> handles) {
  row.Turns = false;
  row.VisibleHandles = std::move(handles);
  return row;
}


// --- UML class blocks and lines ---

const std::vector<const char*> LineNames = SideLineNames;
// Line lists stay apart from the block lists: LineNames is the side-line list itself, and the
// generic lines add LineType.
const std::vector<const char*> GenericLineNames = Appended(SideLineNames, {"LineType"});
const std::vector<const char*> ClassNames =
    Appended(FixedOutlineBlockNames,
             {"UMLClassName", "Attributes", "Operations", "Parameters", "ShowAttributes", "ShowOperations", "ShowParameters"});
// The association class publishes the class list plus its two handle positions.
const std::vector<const char*> AssociationClassNames = Appended(ClassNames, {"LeftHandlePos", "RightHandlePos"});
const std::vector<const char*> DataTypeNames =
    Appended(FixedOutlineBlockNames, {"UMLDataTypeName", "Attributes", "Operations", "ShowAttributes", "ShowOperations"});
const std::vector<const char*> InterfaceNames = Appended(FixedOutlineBlockNames, {"UMLInterfaceName", "Operations", "ShowOperations"});
const std::vector<const char*> UtilityNames =
    Appended(FixedOutlineBlockNames, {"UMLUtilityName", "Attributes", "Operations", "ShowAttributes", "ShowOperations"});
const std::vector<const char*> SignalNames = Appended(FixedOutlineBlockNames, {"UMLSignalName", "Parameters", "ShowParameters"});
const std::vector<const char*> ExceptionNames =
    Appended(FixedOutlineBlockNames, {"UMLExceptionName", "Parameters", "ShowParameters"});
// The object list repeats UMLClassName from the class list after its own name property.
const std::vector<const char*> ObjectNames =
    Appended(FixedOutlineBlockNames, {"UMLObjectName", "UMLClassName", "Attributes", "ShowAttributes"});

// Three on each side, a quarter of the side apart.
const std::vector<TExpectedLinkPoint> ClassPoints = {
    {25, 0, aoUp},    {50, 0, aoUp},    {75, 0, aoUp},    {25, 100, aoDown}, {50, 100, aoDown}, {75, 100, aoDown},
    {0, 25, aoLeft},  {0, 50, aoLeft},  {0, 75, aoLeft},  {100, 25, aoRight}, {100, 50, aoRight}, {100, 75, aoRight}};

// Compartments of 13-pixel lines (DejaVu Sans at the default size) with 10 units of margin;
// the hidden parameter box above the top edge.
const TSquare HiddenBox{0, -30, 100, -7};
// Three 23-unit compartments stacked at 0..23, 23..46 and 46..69, with the hidden box last; a
// three-compartment block is 69 tall.
const std::vector<TSquare> ThreeCompartments = {{0, 0, 100, 23}, {0, 23, 100, 46}, {0, 46, 100, 69}, HiddenBox};
// Two compartments give the 46-unit height used by the interface and object rows.
const std::vector<TSquare> TwoCompartments = {{0, 0, 100, 23}, {0, 23, 100, 46}, HiddenBox};

// A class block sized to its text: compartments in client units from the block's top (the
// parameter box straddles the top edge).
TKindRow ClassBlock(const char* id, const char* caption, int tabPosition, double width, double height,
                    std::vector<TSquare> cells, const std::vector<const char*>* published, const char* className = nullptr) {
  // Class blocks never turn, show only BarHandles and expect an exact rectangle. Their twelve link
  // points use the 0..100 reference while their cells are in client units.
  TKindRow row{id, caption, "UML Static", tabPosition, false, width, height, Ref100, ClassPoints, std::move(cells),
               BarHandles, published, RectOutline, false, className};
  return row;
}

// A line dragged from (40, 40) to (200, 120): its two ends, its cells and its handles.
TKindRow UmlLine(const char* id, const char* caption, const char* category, int tabPosition, size_t cells,
                 size_t handles, const std::vector<const char*>* published, const char* className = "TUMLGenericLine") {
  // Lines have zero size, an empty reference and two end points at the origin facing aoNone. The
  // cell and handle vectors hold value-initialized entries, so only their counts differ between
  // line rows. The outline oracle is empty and Turns is false.
  return {id, caption, category, tabPosition, true, 0, 0, {}, {{0, 0, aoNone}, {0, 0, aoNone}},
          std::vector<TSquare>(cells), std::vector<int>(handles), published, {}, false, className};
}

// The values that differ between electric symbols; Electric derives the rest from them.
struct TElectricLayoutRow {
  TSquare OriginalRect;
  double Width;
  double Height;
  std::vector<TExpectedLinkPoint> LinkPoints;
};

// An 80 by 40 reference shown at 60 by 20, with one terminal at the middle of each side.
TElectricLayoutRow DefaultElectric() { return {{0, 0, 80, 40}, 60, 20, {{0, 20, aoLeft}, {80, 20, aoRight}}}; }
// Three terminals with no facing, at the reference's bottom-right, left middle and top-right.
TElectricLayoutRow TransistorLayout() { return {{0, 0, 80, 80}, 40, 40, {{80, 80, aoNone}, {0, 40, aoNone}, {80, 0, aoNone}}}; }

// An electric symbol: its caption cell below its reference rectangle, its rectangle as the
// hit outline.
TKindRow Electric(const char* id, const char* caption, int tabPosition, const TElectricLayoutRow& layout) {
  const TSquare r = layout.OriginalRect;
  // The cell's second and fourth values are the reference's height and twice that height, and its
  // third is the width. The lamp row is written out in full, so it publishes the base list, not
  // ElectricNames.
  return {id, caption, "Electric", tabPosition, false, layout.Width, layout.Height, r, layout.LinkPoints,
          {{0, r.Bottom - r.Top, r.Right - r.Left, 2 * (r.Bottom - r.Top)}}, BlockHandles, &ElectricNames, RectOutline};
}

}  // namespace

// Returns the same vector on every call. It is built on the first call only, and the language
// guarantees that this construction runs once even when calls race.
const std::vector<TKindRow>& FamilyKindRows() {
  // Rows run in groups: Flowchart, the first Electric group, Arrows, the second Electric group
  // whose tab positions continue from 4, Data Flow, then the UML categories. Tab positions start
  // at 0 in each category and rise by one per row. The data block's cell spans x 16..84, between
  // its slanted sides. The document block's side and bottom points sit at y 45 and 90, above the
  // wave. Rows a helper cannot express are built by immediately invoked lambdas that patch a
  // helper's result.
  static const std::vector<TKindRow> rows = {
      // --- Flowchart ---
      {"TFlowDecisionBlock", "Decision", "Flowchart", 0, false, 100, 50, Ref100, EdgeMidpoints, WholeCell,
       BlockHandles, &FixedOutlineBlockNames, Polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}})},
      {"TFlowActionBlock", "Action", "Flowchart", 1, false, 100, 50, Ref100, EdgeMidpoints, WholeCell, BlockHandles,
       &FixedOutlineBlockNames, RectOutline},
      {"TFlowTerminalBlock", "Terminal", "Flowchart", 2, false, 100, 50, Ref100, EdgeMidpoints, WholeCell,
       BlockHandles, &FixedOutlineBlockNames,
       [](const QRectF& r, bool) { return RoundedEnds(r, std::min(r.width(), r.height())); }},
      {"TFlowDataBlock", "Data", "Flowchart", 3, false, 100, 50, Ref100,
       {{58, 0, aoUp}, {8, 50, aoLeft}, {92, 50, aoRight}, {42, 100, aoDown}}, {{16, 0, 84, 100}}, BlockHandles,
       &FixedOutlineBlockNames, Polygon({{0, 100}, {16, 0}, {100, 0}, {84, 100}})},
      {"TFlowDocumentBlock", "Document", "Flowchart", 4, false, 100, 50, Ref100,
       {{50, 0, aoUp}, {0, 45, aoLeft}, {100, 45, aoRight}, {50, 90, aoDown}}, WholeCell, BlockHandles,
       &FixedOutlineBlockNames, DocumentOutline},
      {"TFlowInputBlock", "Input", "Flowchart", 5, false, 100, 50, Ref100,
       {{50, 15, aoUp}, {0, 65, aoLeft}, {100, 50, aoRight}, {50, 100, aoDown}}, WholeCell, BlockHandles,
       &FixedOutlineBlockNames, Polygon({{0, 100}, {0, 30}, {100, 0}, {100, 100}})},
      {"TFlowCommentBlock", "Comment", "Flowchart", 6, false, 100, 50, Ref100, {}, WholeCell, BlockHandles,
       &CommentNames, CommentOutline},
      {"TFlowListBlock", "List", "Flowchart", 7, false, 100, 200, {0, 0, 100, 200}, {},
       {{0, 20, 100, 200}, {0, 0, 100, 20}}, BlockHandles, &ListNames, RectOutline},
      {"TDatabaseBlock", "Database", "Flowchart", 8, false, 50, 50, Ref100, EdgeMidpoints, {{0, 20, 100, 100}},
       BlockHandles, &FixedOutlineBlockNames, DatabaseOutline},
      // --- Electric, first group ---
      Electric("TResistorBlock", "Resistor", 0, DefaultElectric()),
      Electric("TCapacitorBlock", "Capacitor", 1, DefaultElectric()),
      Electric("TDiodeBlock", "Diode", 2, DefaultElectric()),
      {"TLampBlock", "Lamp", "Electric", 3, false, 30, 30, {0, 0, 40, 40}, {{0, 20, aoLeft}, {40, 20, aoRight}},
       {{0, 40, 40, 80}}, BlockHandles, &FixedOutlineBlockNames, RectOutline},
      // --- Arrows ---
      Arrow("TStandardArrowBlock", "Standard Arrow", 0, {{0, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{0, 30}, {60, 30}, {60, 0}, {100, 50}, {60, 100}, {60, 70}, {0, 70}})),
      Arrow("TDoubleArrowBlock", "Double Arrow", 1, {{0, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{0, 50}, {20, 0}, {20, 30}, {80, 30}, {80, 0}, {100, 50}, {80, 100}, {80, 70}, {20, 70}, {20, 100}})),
      Arrow("TQuadArrowBlock", "Quad Arrow", 2, {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{0, 50},  {20, 30}, {20, 40}, {40, 40}, {40, 20}, {30, 20}, {50, 0},   {70, 20},
                     {60, 20}, {60, 40}, {80, 40}, {80, 30}, {100, 50}, {80, 70}, {80, 60}, {60, 60},
                     {60, 80}, {70, 80}, {50, 100}, {30, 80}, {40, 80}, {40, 60}, {20, 60}, {20, 70}})),
      Arrow("TTripleArrowBlock", "Triple Arrow", 3, {{50, 0, aoUp}, {0, 80, aoLeft}, {100, 80, aoRight}},
            SharpPolygon({{0, 80}, {20, 60}, {20, 70}, {40, 70}, {40, 20}, {30, 20}, {50, 0}, {70, 20}, {60, 20},
                     {60, 70}, {80, 70}, {80, 60}, {100, 80}, {80, 100}, {80, 90}, {20, 90}, {20, 100}})),
      Arrow("TChevronArrowBlock", "Chevron Arrow", 4, {{30, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{0, 30}, {70, 30}, {100, 50}, {70, 70}, {0, 70}, {30, 50}})),
      Arrow("TBlockSingleArrowBlock", "BlockSingle Arrow", 5,
            {{20, 0, aoUp}, {20, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{0, 0}, {40, 0}, {40, 30}, {70, 30}, {70, 20.0 / 3}, {100, 50}, {70, 280.0 / 3}, {70, 70}, {40, 70},
                     {40, 100}, {0, 100}})),
      Arrow("TBlockDoubleArrowBlock", "BlockDouble Arrow", 6,
            {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}},
            SharpPolygon({{20, 0},        {80, 0},   {80, 40},         {260.0 / 3, 40}, {260.0 / 3, 30}, {100, 50},
                     {260.0 / 3, 70}, {260.0 / 3, 60}, {80, 60},  {80, 100},       {20, 100},       {20, 60},
                     {40.0 / 3, 60}, {40.0 / 3, 70}, {0, 50},     {40.0 / 3, 30},  {40.0 / 3, 40},  {20, 40}})),
      Arrow("TCornerSingleArrowBlock", "CornerSingle Arrow", 7, {{20, 100, aoDown}, {100, 30, aoRight}},
            SharpPolygon({{0, 10}, {60, 10}, {60, 0}, {100, 30}, {60, 60}, {60, 50}, {40, 50}, {40, 100}, {0, 100}})),
      Arrow("TCornerDoubleArrowBlock", "CornerDouble Arrow", 8, {{20, 100, aoDown}, {100, 20, aoRight}},
            SharpPolygon({{10, 10}, {60, 10}, {60, 0}, {100, 20}, {60, 40}, {60, 30}, {30, 30}, {30, 60}, {40, 60},
                     {20, 100}, {0, 60}, {10, 60}})),
      // --- Electric, second group ---
      Electric("TZenerDiodeBlock", "Zener Diode", 4, DefaultElectric()),
      Electric("TComparatorBlock", "Comparator", 5,
               {{0, 0, 80, 80}, 40, 40, {{0, 0, aoLeft}, {0, 80, aoLeft}, {80, 80, aoRight}, {80, 40, aoRight}}}),
      Electric("TInductorBlock", "Inductor", 6, {{0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}}),
      Electric("TNonLinearInductorBlock", "Non-linear Inductor", 7,
               {{0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}}),
      Electric("TGroundBlock", "Ground", 8, {{0, 0, 20, 40}, 20, 40, {{10, 0, aoNone}}}),
      Electric("TNPNTransistorBlock", "NPN Transistor", 9, TransistorLayout()),
      Electric("TPNPTransistorBlock", "PNP Transistor", 10, TransistorLayout()),
      Electric("TPTIGBTBlock", "PTIGBT", 11, TransistorLayout()),
      Electric("TNPTIGBTBlock", "NPTIGBT", 12, TransistorLayout()),
      Electric("TPinBlock", "PIN", 13, {{0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}}}),
      Electric("TThyristorBlock", "Thyristor", 14,
               {{0, 0, 80, 80}, 40, 40, {{80, 40, aoNone}, {0, 40, aoNone}, {80, 80, aoNone}}}),
      Electric("TMosfetBlock", "Mosfet", 15, TransistorLayout()),
      Electric("TSwitchBlock", "Switch", 16,
               {{0, 0, 40, 40}, 40, 40, {{0, 0, aoLeft}, {0, 40, aoLeft}, {40, 40, aoRight}, {40, 0, aoRight}}}),
      Electric("TDuoCoilXFormBlock", "DuoCoilXForm", 17,
               {{0, 0, 40, 60}, 40, 60, {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 60, aoRight}}}),
      Electric("TTriCoilXFormBlock", "TriCoilXForm", 18,
               {{0, 0, 40, 60},
                40,
                60,
                {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 20, aoRight}, {40, 40, aoRight}, {40, 60, aoRight}}}),
      Electric("TDCVoltageSourceBlock", "DC Voltage Source", 19, {{0, 0, 40, 60}, 40, 60, {{20, 60, aoDown}, {20, 0, aoUp}}}),
      Electric("TDCCurrentSourceBlock", "DC Current Source", 20, {{0, 0, 40, 60}, 40, 60, {{20, 60, aoDown}, {20, 0, aoUp}}}),
      // --- Data flow ---
      {"TDFDProcessBlock", "Process", "Data Flow", 0, false, 100, 50, Ref100, EdgeMidpoints, WholeCell, BlockHandles,
       &FixedOutlineBlockNames, ProcessOutline},
      {"TDFDInterfaceBlock", "Interface", "Data Flow", 1, false, 100, 100, Ref100, EdgeMidpoints, WholeCell,
       BlockHandles, &FixedOutlineBlockNames, RectOutline},
      {"TDFDDataStoreBlock", "Data Store", "Data Flow", 2, false, 100, 50, Ref100, EdgeMidpoints, WholeCell,
       BlockHandles, &FixedOutlineBlockNames, RectOutline},
      // A side line dragged from (40, 40) to (200, 120): three segments, three handles.
      {"TDFDDataFlowLine", "Data Flow", "Data Flow", 3, true, 0, 0, {}, {{0, 0, aoNone}, {0, 0, aoNone}},
       {{}, {}, {}}, {0, 0, 0}, &SideLineNames, {}, false},
      // --- UML shapes ---
      Uml("TUMLActorBlock", "Actor", "UML Use Case", 0, 32, 88, {0, 0, 32, 88},
          {{16, 0, aoUp}, {16, 88, aoDown}, {0, 24, aoLeft}, {32, 24, aoRight}}, {-16, 90, 48, 120}, RectOutline),
      Package("TUMLPackageBlock", "UML Use Case", 1),
      Uml("TUMLUseCaseBlock", "Use Case", "UML Use Case", 2, 80, 40, {0, 0, 80, 40},
          {{15, 5, aoUp}, {40, 0, aoUp}, {65, 5, aoUp}, {0, 20, aoLeft}, {65, 35, aoDown}, {40, 40, aoDown},
           {15, 35, aoDown}, {80, 20, aoRight}},
          {0, 0, 80, 40}, RectOutline),
      UmlLine("TUMLGenericLine_extends", "Extends", "UML Use Case", 3, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_uses", "Uses", "UML Use Case", 4, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_comm", "Communicates", "UML Use Case", 5, 1, 2, &GenericLineNames),
      Constraint("TUMLConstraintBlock_use", "UML Use Case", 6),
      Note("TUMLNoteBlock_use", "UML Use Case", 7),
      Uml("TUMLActionStateBlock", "Action State", "UML Activity", 0, 80, 40, {0, 0, 80, 40},
          {{6, 7, aoUp}, {40, 0, aoUp}, {74, 7, aoUp}, {0, 20, aoLeft}, {74, 33, aoDown}, {40, 40, aoDown},
           {6, 33, aoDown}, {80, 20, aoRight}},
          {0, 0, 80, 40}, [](const QRectF& r, bool) { return RoundedEnds(r, std::min(r.width(), r.height())); }),
      Uml("TUMLStateBlock", "State", "UML Activity", 1, 80, 40, {0, 0, 80, 40},
          {{20, 0, aoUp}, {40, 0, aoUp}, {60, 0, aoUp}, {0, 10, aoLeft}, {0, 20, aoLeft}, {0, 30, aoLeft},
           {20, 40, aoDown}, {40, 40, aoDown}, {60, 40, aoDown}, {80, 10, aoRight}, {80, 20, aoRight}, {80, 30, aoRight}},
          {0, 0, 80, 40}, [](const QRectF& r, bool) { return RoundedEnds(r, std::min(r.width(), r.height()) / 2); }),
      Uml("TUMLInitialStateBlock", "Initial State", "UML Activity", 2, 32, 32, {0, 0, 40, 40}, StatePoints,
          {0, 0, 40, 40}, EllipseOutline),
      Uml("TUMLFinalStateBlock", "Final State", "UML Activity", 3, 32, 32, {0, 0, 40, 40}, StatePoints, {0, 0, 40, 40},
          EllipseOutline),
      NoTurn(Uml("TUMLTransitionForkBlock", "Transition Fork", "UML Activity", 4, 50, 25, {0, 0, 50, 25},
                 {{25, 5, aoUp}, {13, 10, aoDown}, {25, 10, aoDown}, {38, 10, aoDown}}, {0, 0, 50, 25}, RectOutline),
             BarHandles),
      NoTurn(Uml("TUMLTransitionJoinBlock", "Transition Join", "UML Activity", 5, 50, 25, {0, 0, 50, 25},
                 {{13, 5, aoUp}, {25, 5, aoUp}, {38, 5, aoUp}, {25, 10, aoDown}}, {0, 0, 50, 25}, RectOutline),
             BarHandles),
      Uml("TUMLSignalReceiptBlock", "Signal Receipt", "UML Activity", 6, 100, 25, {0, 0, 100, 25},
          {{50, 0, aoUp}, {88, 13, aoRight}, {50, 25, aoDown}, {0, 13, aoLeft}}, {0, 0, 100, 25}, SignalReceiptOutline),
      Uml("TUMLSignalSendBlock", "Signal Send", "UML Activity", 7, 100, 25, {0, 0, 100, 25},
          {{50, 0, aoUp}, {100, 13, aoRight}, {50, 25, aoDown}, {0, 13, aoLeft}}, {0, 0, 100, 25}, SignalSendOutline),
      UmlLine("TUMLGenericLine_object", "Object Flow", "UML Activity", 8, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_control", "Control Flow", "UML Activity", 9, 1, 2, &GenericLineNames),
      Uml("TUMLObjectInStateBlock", "Object In State", "UML Activity", 10, 80, 40, Ref100, EdgeMidpoints,
          {0, 0, 100, 100}, RectOutline),
      Uml("TUMLDecisionBlock", "Decision", "UML Activity", 11, 32, 32, Ref100, EdgeMidpoints, {0, 0, 100, 100},
          Polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}})),
      Constraint("TUMLConstraintBlock_act", "UML Activity", 12),
      Note("TUMLNoteBlock_act", "UML Activity", 13),
      [] {
        // NoTurn swaps in handles including 11, and the link points include three aoHorz entries
        // on the left edge.
        TKindRow row = NoTurn(Uml("TUMLObjectLifelineBlock", "Object Lifeline", "UML Sequence", 0, 80, 40, Ref100,
                                  {{0, 50, aoLeft}, {0, 100, aoLeft}, {0, 20, aoHorz}, {0, 40, aoHorz}, {0, 60, aoHorz}},
                                  {0, 0, 100, 100}, RectOutline),
                              {1, 2, 3, 4, 5, 6, 7, 8, 9, 11});
        // Set after NoTurn because Uml always sets the base list.
        row.Published = &LifelineNames;
        return row;
      }(),
      [] {
        // A bar from (40, 40) down to y 120: its ends and five left/right pairs 20 apart.
        TKindRow row = UmlLine("TUMLActivationLine", "Activation", "UML Sequence", 1, 1, 2, &LineNames, nullptr);
        // Ten side points follow the two ends, a left and a right at each y from 0 to 80, so the
        // row has twelve link points in all.
        for (const double y : {0.0, 20.0, 40.0, 60.0, 80.0})
          for (const TAnchorOrientation side : {aoLeft, aoRight}) row.LinkPoints.push_back({0, y, side});
        return row;
      }(),
      UmlLine("TUMLGenericLine_msg", "Message", "UML Sequence", 2, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_msgcall", "Message (call)", "UML Sequence", 3, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_msgreturn", "Message (return)", "UML Sequence", 4, 1, 2, &GenericLineNames),
      UmlLine("TUMLGenericLine_msgasync", "Message (async.)", "UML Sequence", 5, 1, 2, &GenericLineNames),
      Constraint("TUMLConstraintBlock_seq", "UML Sequence", 6),
      Note("TUMLNoteBlock_seq", "UML Sequence", 7),
      Package("TUMLPackageBlock_static", "UML Static", 0),
      ClassBlock("TUMLClassBlock", "Class", 1, 56, 69, ThreeCompartments, &ClassNames),
      ClassBlock("TUMLDataTypeBlock", "Data Type", 2, 144, 69, ThreeCompartments, &DataTypeNames),
      ClassBlock("TUMLInterfaceBlock", "Interface", 3, 142, 46, TwoCompartments, &InterfaceNames),
      ClassBlock("TUMLMetaclassBlock", "Metaclass", 4, 154, 69, ThreeCompartments, &ClassNames, "TUMLMetaClassBlock"),
      ClassBlock("TUMLSignalBlock", "Signal", 5, 110, 46, {{0, 0, 100, 23}, {0, 23, 100, 46}}, &SignalNames),
      ClassBlock("TUMLExceptionBlock", "Exception", 6, 152, 46, {{0, 0, 100, 23}, {0, 23, 100, 46}}, &ExceptionNames),
      ClassBlock("TUMLUtilityBlock", "Utility", 7, 107, 69, ThreeCompartments, &UtilityNames),
      ClassBlock("TUMLParamClassBlock", "Parameterized Class", 8, 56, 82,
                 {{0, 0, 100, 36}, {0, 36, 100, 59}, {0, 59, 100, 82}, HiddenBox}, &ClassNames),
      [] {
        // ClassBlock supplies the twelve ClassPoints. Two aoNone points at the origin are appended
        // below, making fourteen, and handles 11 and 12 join the bar handles.
        TKindRow row = ClassBlock("TUMLAssociationClassBlock", "Association Class", 9, 56, 69, ThreeCompartments, &AssociationClassNames);
        row.LinkPoints.push_back({0, 0, aoNone});
        row.LinkPoints.push_back({0, 0, aoNone});
        row.VisibleHandles = {4, 8, 9, 11, 12};
        return row;
      }(),
      ClassBlock("TUMLObjectBlock", "Object", 10, 63, 46, TwoCompartments, &ObjectNames),
      ClassBlock("TUMLBoundElementBlock", "Bound Element", 11, 56, 23,
                 {{0, 0, 100, 23}, {0, 20, 100, 40}, {0, 20, 100, 40}, HiddenBox}, &ClassNames),
      UmlLine("TUMLGenericLine_generalize", "Generalization", "UML Static", 12, 1, 2, &GenericLineNames),
      UmlLine("TUMLAssociation", "Binary Association", "UML Static", 13, 5, 3, &LineNames, nullptr),
      UmlLine("TUMLComposition", "Composition", "UML Static", 14, 5, 3, &LineNames, nullptr),
      UmlLine("TUMLClassLink", "Link", "UML Static", 15, 5, 3, &LineNames, nullptr),
      UmlLine("TUMLGenericLine_dependency", "Dependency", "UML Static", 16, 1, 3, &GenericLineNames),
      UmlLine("TUMLGenericLine_binding", "Binding", "UML Static", 17, 1, 3, &GenericLineNames),
      UmlLine("TUMLGenericLine_trace", "Trace", "UML Static", 18, 1, 3, &GenericLineNames),
      UmlLine("TUMLGenericLine_refinement", "Refinement", "UML Static", 19, 1, 3, &GenericLineNames),
      UmlLine("TUMLGenericLine_usage", "Usage", "UML Static", 20, 1, 3, &GenericLineNames),
      [] {
        // Keeps the package row's size, points, cell and outline. It gets its own caption and
        // clears the class name that Package sets.
        TKindRow row = Package("TUMLSubsystemBlock", "UML Static", 21);
        row.Caption = "Subsystem";
        row.ClassName = nullptr;
        return row;
      }(),
      Constraint("TUMLConstraintBlock_static", "UML Static", 22),
      Note("TUMLNoteBlock_static", "UML Static", 23),
      Package("TUMLPackageBlock_comp", "UML Component", 0),
      NoTurn(Uml("TUMLComponentBlock", "Component", "UML Component", 1, 120, 50, {0, 0, 120, 50},
                 {{18, 0, aoUp}, {60, 0, aoUp}, {120, 0, aoRight}, {120, 25, aoRight}, {120, 50, aoRight},
                  {60, 50, aoDown}, {18, 50, aoDown}, {0, 38, aoLeft}, {0, 13, aoLeft}},
                 {36, 0, 120, 50}, ComponentOutline),
             BlockHandles),
      [] {
        // The node keeps handle 11 alongside 1 to 9, and its outline extends beyond its rectangle
        // through the receding faces.
        TKindRow row = NoTurn(Uml("TUMLNodeBlock", "Node", "UML Component", 2, 80, 80, Ref100,
                                  {{50, 0, aoUp}, {100, 50, aoRight}, {50, 100, aoDown}, {0, 50, aoLeft}},
                                  {0, 0, 100, 100}, NodeOutline),
                              {1, 2, 3, 4, 5, 6, 7, 8, 9, 11});
        // Set after Uml, which always sets the base list.
        row.Published = &NodeNames;
        return row;
      }(),
      UmlLine("TUMLGenericLine_dependencycomp", "Dependency", "UML Component", 3, 1, 3, &GenericLineNames),
      Constraint("TUMLConstraintBlock_comp", "UML Component", 4),
      Note("TUMLNoteBlock_comp", "UML Component", 5),
  };
  return rows;
}
