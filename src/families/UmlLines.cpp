/*
 * Gives each UML connector its look and geometry. The generic line turns its line type into
 * arrows, pen dashes, text mode, line style and label. It takes that type from its ID when it
 * joins a diagram outside loading, and only reads the type back on load so the stored looks stay.
 * The activation bar routes as a vertical segment and keeps pairs of side link points spaced along
 * its height, redoing them whenever its handles change. It draws as a white rectangle through the
 * drawer's path or on the plain canvas. Associations use a side line with specific text cells and
 * fill in default end texts.
 */
#include "families/UmlLines.h"

#include "drawing/DgrCanvas.h"
#include "drawing/Gradient.h"
#include "elements/BlockPaintGuards.h"
#include "elements/CustomDiagram.h"
#include "elements/LinkPoints.h"
#include "platform/Canvas.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const TColor White = TColor(0xFFFFFF);

struct TTypeName {
  const char* Key;
  TUMLLineType Type;
};

// Keys are matched as substrings of the lowercased ID. Several keys are prefixes of others ("_msg"
// of "_msgcall", "_msgreturn" and "_msgasync"), so the order of this table does not decide the
// match; the key length does.
const TTypeName TypeNames[] = {
    {"_extends", ultExtends},       {"_uses", ultUses},           {"_control", ultControlFlow},
    {"_comm", ultCommunicates},     {"_object", ultObjectFlow},   {"_msgcall", ultMessageCall},
    {"_msgreturn", ultMessageReturn}, {"_msgasync", ultMessageAsync}, {"_msg", ultMessage},
    {"_generalize", ultGeneralize}, {"_dependency", ultDependency}, {"_binding", ultBinding},
    {"_trace", ultTrace},           {"_refinement", ultRefinement}, {"_usage", ultUsage}};

// A width or height of zero or less keeps the arrow's current size, which after RestoreDefaults is
// the default one.
void SetArrow(TLineArrow* arrow, TArrowShape shape, int width = 0, int height = 0) {
  arrow->SetShape(shape);
  if (width > 0) arrow->SetWidth(width);
  if (height > 0) arrow->SetHeight(height);
}

// The white open triangle of extends, uses and generalizations, at the source.
void SetHollowSourceArrow(TCustomDiagramLine& line) {
  SetArrow(line.SourceArrow(), asSolidArrow, 15, 11);
  line.SourceArrow()->Brush()->SetStyle(bsSolid);
  line.SourceArrow()->Brush()->SetColor(White);
}

}  // namespace

// --- Generic line ---------------------------------------------------------------------------

const QString TUMLGenericLine::IdPrefix = QStringLiteral("TUMLGenericLine");

std::optional<TUMLLineType> LineTypeFromID(const QString& id) {
  const QString lower = id.toLower();
  const TTypeName* found = nullptr;
  // Keeps the longest key found. For "TUMLGenericLine_msgreturn", "_msg" (4 chars) is found first,
  // then "_msgreturn" (10 chars) replaces it, giving ultMessageReturn. Keys of equal length keep
  // the earlier one.
  for (const TTypeName& name : TypeNames)
    if (lower.contains(QLatin1String(name.Key)) && (!found || qstrlen(name.Key) > qstrlen(found->Key))) found = &name;
  if (!found) return std::nullopt;
  return found->Type;
}

void TUMLGenericLine::AfterConstruction() {
  TUMLLine::AfterConstruction();
  FLineType = ultExtends;
  ApplyLineType();
}

void TUMLGenericLine::SetLineType(TUMLLineType type) {
  if (type == FLineType) return;
  FLineType = type;
  ApplyLineType();
}

void TUMLGenericLine::ApplyLineType() {
  // Resets the arrows and pens first, so switching types drops the previous type's arrow shape and
  // dashes.
  SourceArrow()->RestoreDefaults();
  TargetArrow()->RestoreDefaults();
  Pen()->SetStyle(psSolid);
  SelPen()->SetStyle(psSolid);
  QString label;
  bool dashed = false;
  bool singleCell = true;
  switch (FLineType) {
    case ultExtends:
      SetHollowSourceArrow(*this);
      label = QStringLiteral("\u00ABextends\u00BB");
      break;
    case ultUses:
      SetHollowSourceArrow(*this);
      label = QStringLiteral("\u00ABuses\u00BB");
      break;
    // Communicates keeps plain ends and leaves the text cell mode as it was.
    case ultCommunicates: singleCell = false; break;
    case ultControlFlow: SetArrow(TargetArrow(), asLineArrow, 15, 11); break;
    case ultObjectFlow:
      SetArrow(TargetArrow(), asLineArrow, 15, 11);
      dashed = true;
      break;
    case ultMessage: SetArrow(TargetArrow(), asLineArrow); break;
    case ultMessageCall: SetArrow(TargetArrow(), asSolidArrow); break;
    case ultMessageReturn:
      SetArrow(TargetArrow(), asLineArrow);
      dashed = true;
      break;
    case ultMessageAsync: SetArrow(TargetArrow(), asHalfLine); break;
    case ultGeneralize: SetHollowSourceArrow(*this); break;
    case ultDependency:
    case ultBinding:
    case ultTrace:
    case ultRefinement:
    case ultUsage: {
      static const QString labels[] = {QString(), QStringLiteral("\u00ABbind\u00BB"), QStringLiteral("\u00ABtraces\u00BB"),
                                       QStringLiteral("\u00ABrefines\u00BB"), QStringLiteral("\u00ABuses\u00BB")};
      SetArrow(TargetArrow(), asLineArrow, 15, 11);
      dashed = true;
      // Indexing by the offset from ultDependency requires the five enumerators to be contiguous
      // in this order. Dependency gets the empty label.
      label = labels[FLineType - ultDependency];
      SetLineStyle(lsSideLine);
      break;
    }
  }
  if (dashed) {
    Pen()->SetStyle(psDash);
    SelPen()->SetStyle(psDash);
  }
  if (singleCell) SetTextCellsMode(tmSingle);
  // The default cell, made when a label needs one.
  if (!label.isEmpty() || HasDefaultTextCell()) DefaultTextCell()->SetText(label);
  Redraw();
}

void TUMLGenericLine::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  TUMLLine::DiagramChanged(oldDiagram, newDiagram);
  // Stored looks must win while reading or loading, so only a live insertion applies the type.
  if (!newDiagram || IsBeingRead() || newDiagram->IsDiagramLoading()) return;
  // Library items and other IDs keep the looks they were made with.
  if (!DControlID().startsWith(IdPrefix, Qt::CaseInsensitive)) return;
  // An ID that contains no key leaves the current type and look unchanged.
  if (const std::optional<TUMLLineType> type = LineTypeFromID(DControlID())) SetLineType(*type);
}

void TUMLGenericLine::Loaded() {
  TUMLLine::Loaded();
  // The type is not stored: it comes back from the ID, without touching the stored looks.
  if (const std::optional<TUMLLineType> type = LineTypeFromID(DControlID())) FLineType = *type;
}

// --- Activation bar -------------------------------------------------------------------------

void TUMLActivationLine::AfterConstruction() {
  TUMLLine::AfterConstruction();
  // The initial bar is 200 units long, running straight down from the origin.
  TRouteRequest request;
  request.P1 = TDot{0, 0};
  request.P2 = TDot{0, 200};
  request.Kind = TRouteKind::Create;
  RouteHandles(Handles(), request);
}

TRouteHandles TUMLActivationLine::RouteByStyle(const TRouteHandles&, const TRouteRequest& request, int) {
  // Only P1 and P2's Y are used, so the second handle always shares the first's X.
  return {{request.P1, 0}, {{request.P1.X, request.P2.Y}, 0}};
}

void TUMLActivationLine::HandleMoving(THandleMoveInfo& info) {
  // Clearing the X delta restricts handle drags to vertical moves.
  info.Delta.X = 0;
  TUMLLine::HandleMoving(info);
}

void TUMLActivationLine::HandlesChanged() {
  // Link points are not rebuilt while the component is being destroyed.
  if (!(ComponentState() & csDestroying)) UpdateActivationLinkPoints();
  TUMLLine::HandlesChanged();
}

void TUMLActivationLine::UpdateActivationLinkPoints() {
  EnsureLinkPoints();
  TLinkPoints* points = LinkPoints();
  const double h = std::abs(TargetLinkPoint()->DiagramPoint().Y - SourceLinkPoint()->DiagramPoint().Y);
  // A hostile length would ask for millions of points: longer bars space them wider.
  const double space = std::max<double>(FLinkSpace, std::ceil(h / (MaxLinkPointPairs - 1)));
  // For h 200 and space 20: 10*2+4 = 24 points. These are the two end points (0 and 1) plus 11
  // side pairs at y 0, 20, …, 200.
  const int count = Round(h / space) * 2 + 4;
  bool changed = points->Count() != count;
  points->BeginUpdate();
  try {
    while (points->Count() < count) {
      points->Add(0, 0, aoLeft);
      points->Add(0, 0, aoRight);
    }
    // Surplus pairs are deleted from the end only while both points of the last pair are
    // unanchored. An anchored pair stays and is hidden by the next loop instead.
    while (points->Count() > count && points->Point(points->Count() - 1)->AnchoredCount() == 0 &&
           points->Point(points->Count() - 2)->AnchoredCount() == 0) {
      points->Delete(points->Count() - 1);
      points->Delete(points->Count() - 1);
    }
    for (int i = count; i < points->Count(); ++i) {
      if (points->Point(i)->Visible()) changed = true;
      points->Point(i)->SetVisible(false);
    }
    // Starts at 2 because points 0 and 1 are the line's own end link points.
    for (int i = 2; i < count; ++i) {
      TLinkPoint* point = points->Point(i);
      point->SetVisible(true);
      // Rounding may ask for one pair more than the bar holds: it stays at the bar's end.
      const double y = std::min(((i - 2) / 2) * space, h);
      if (point->OrY() != y) {
        point->SetOrY(y);
        changed = true;
      }
    }
  } catch (...) {
    points->EndUpdate();
    throw;
  }
  points->EndUpdate();
  // Anchored elements are notified only if the count, visibility or any offset changed.
  if (changed) NotifyAnchoreds(acPosition);
}

TDot TUMLActivationLine::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  const int i = linkPoint->Index();
  if (i < 2 || LinkPoints()->Count() < 2) return TUMLLine::LinkPointClientPoint(linkPoint);
  const TDot source = TUMLLine::LinkPointClientPoint(LinkPoints()->Point(0));
  const TDot target = TUMLLine::LinkPointClientPoint(LinkPoints()->Point(1));
  // Y is measured from the upper end, since the bar may run upward. A hidden point sits at that
  // end. Odd indexes lie on the right side and even ones on the left.
  const double y = std::min(source.Y, target.Y) + (linkPoint->Visible() ? Round(linkPoint->OrY()) : 0);
  return {source.X + (i % 2 == 1 ? HalfWidth : -HalfWidth), y};
}

TSquare TUMLActivationLine::ControlRect() const {
  const TSquare r = TUMLLine::ControlRect();
  // Widens the base rectangle by HalfWidth on each side to cover the drawn bar.
  return {r.Left - HalfWidth, r.Top, r.Right + HalfWidth, r.Bottom};
}

void TUMLActivationLine::DrawLine(const TDiagramDrawInfo& info, TStretchHandles* handles, bool) {
  if (!handles) return;
  const TDotArray points = ComputePoints(*handles);
  if (points.size() < 2) return;
  const TDot p0 = points.front();
  const TDot p1 = points[1];
  const TSquare bar{p0.X - HalfWidth, std::min(p0.Y, p1.Y), p0.X + HalfWidth, std::max(p0.Y, p1.Y)};
  // Uses the drawer's path unless the graphic library is GDI. A drawer without a canvas falls
  // through to the plain canvas.
  TDgrBlockDrawer* drawer = EffectiveGraphicLib() != dglGDI ? info.DgrDrawer : nullptr;
  if (drawer && drawer->Canvas()) {
    TDgrCanvas& canvas = *drawer->Canvas();
    TDgrCanvasStyleSaver saver(canvas);
    const std::unique_ptr<TDgrGraphicsPath> path = drawer->CreatePath();
    path->AddRectangle(bar);
    canvas.Brush()->SetBrushMode(bmSolid);
    canvas.Brush()->SetColor(White);
    canvas.Path(*path);
    return;
  }
  if (!info.Canvas) return;
  TCanvas& canvas = *info.Canvas;
  TPenBrushSaver saver(canvas);
  const TDot a = Diagram() ? Diagram()->ClientToCanvas({bar.Left, bar.Top}) : TDot{bar.Left, bar.Top};
  const TDot b = Diagram() ? Diagram()->ClientToCanvas({bar.Right, bar.Bottom}) : TDot{bar.Right, bar.Bottom};
  // A pmNot pen leaves the brush as it is rather than setting a white fill.
  if (canvas.Pen()->Mode() != pmNot) {
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(White);
  }
  canvas.Rectangle(Round(a.X), Round(a.Y), Round(b.X), Round(b.Y));
}

// --- Associations ---------------------------------------------------------------------------

void TUMLBaseAssociation::AfterConstruction() {
  TUMLLine::AfterConstruction();
  SetLineStyle(lsSideLine);
  // The specific text mode provides the separate source, target and alternate cells that hold the
  // end names and multiplicities.
  SetTextCellsMode(tmSpecific);
}

// A missing cell yields an empty text, and SetCellText ignores it.
QString TUMLBaseAssociation::CellText(const TTextCell* cell) { return cell ? cell->Text() : QString(); }

void TUMLBaseAssociation::SetCellText(TTextCell* cell, const QString& text) {
  if (cell) cell->SetText(text);
}

void TUMLAssociation::AfterConstruction() {
  TUMLBaseAssociation::AfterConstruction();
  SetSourceEndName(QStringLiteral("End1"));
  SetTargetEndName(QStringLiteral("End2"));
  SetSourceMultiplicity(QStringLiteral("*"));
  SetTargetMultiplicity(QStringLiteral("*"));
}

void TUMLComposition::AfterConstruction() {
  TUMLBaseAssociation::AfterConstruction();
  // Places the diamond at the source end, with width 10 and height 15 as passed to SetArrow.
  SetArrow(SourceArrow(), asAngledDiamond, 10, 15);
}

void TUMLClassLink::AfterConstruction() {
  TUMLBaseAssociation::AfterConstruction();
  // Unlike TUMLAssociation, a class link gets end names but no default multiplicities.
  SetSourceEndName(QStringLiteral("End1"));
  SetTargetEndName(QStringLiteral("End2"));
}
