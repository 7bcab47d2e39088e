/*
 * Draws the designer's command icons in code instead of loading image files. Each command name
 * maps to a lambda that paints on a 16 x 16 grid, using a handful of shared helpers and four
 * palette colours. EditorIcon looks the name up in a map that is built once, on first use, and
 * wraps that lambda in a new TDrawnIconEngine. The engine scales the grid to whatever rectangle or
 * pixmap size Qt asks for and dims the icon when it is disabled. EditorIconNames lists the map's
 * keys in its sorted order.
 */
#include "editor/EditorIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace {

// Every drawing works on a 16 x 16 grid; the engine scales it to the requested size.
using TDrawing = std::function<void(QPainter&)>;

// The shared palette: Ink for outlines and letters, Paper for sheet fills, Accent for highlights
// and guides, Warm for the sun in "picture".
const QColor Ink(40, 40, 48);
const QColor Paper(250, 250, 246);
const QColor Accent(30, 110, 200);
const QColor Warm(220, 120, 30);

// A page whose top-right corner is cut off 3 units along each edge. The path runs along the top to
// Right - 3, goes diagonally to (Right, Top + 3), then down and back, and is closed.
void Sheet(QPainter& p, const QRectF& r) {
  p.setPen(QPen(Ink, 1));
  p.setBrush(Paper);
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 3, r.top());
  path.lineTo(r.right(), r.top() + 3);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.drawPath(path);
}

void Lines(QPainter& p, double left, double top, double width, int count, double step = 2.5) {
  p.setPen(QPen(Ink, 1));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(left + width, top + i * step));
}

// Draws the shaft, then a filled triangular head. u is the unit direction and n is its normal. The
// tip sits 1.5 units past `to`, and the base sits 3 units back with a half-width of 2.5. For undo,
// d = (-10, -5) and the length is about 11.18, so u is about (-0.89, -0.45).
void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color) {
  p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  p.setBrush(color);
  // The head is filled with no outline, so the round-capped shaft pen does not thicken it; the
  // painter is left with NoPen afterwards.
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF{to + u * 1.5, to - u * 3 + n * 2.5, to - u * 3 - n * 2.5});
}

void Box(QPainter& p, const QRectF& r, const QColor& fill) {
  p.setPen(QPen(Ink, 1));
  p.setBrush(fill);
  p.drawRect(r);
}

// The glyph is set at a pixel size of 12 and centred in the whole 16 x 16 grid, so the engine's
// scale resizes it together with the rest of the drawing.
void Letter(QPainter& p, const QString& text, QFont::Weight weight, bool italic, bool underline) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setWeight(weight);
  font.setItalic(italic);
  font.setUnderline(underline);
  p.setFont(font);
  p.setPen(Ink);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Text lines placed left, centred or right (horizontal) or top, middle, bottom (vertical).
void TextAlignment(QPainter& p, int horizontal, int vertical) {
  // horizontal is 0, 1 or 2 for left, centre or right; -1 draws full-width lines for the vertical
  // variants. vertical is 0, 1 or 2 for top, middle or bottom with a 2.5 spacing; -1 spreads the
  // lines at 3, 6 and 9.
  p.setPen(QPen(Ink, 1.4));
  const double widths[] = {12, 8, 10};
  for (int i = 0; i < 3; ++i) {
    const double w = horizontal < 0 ? 12 : widths[i];
    const double left = horizontal == 0 ? 2 : horizontal == 1 ? (8 - w / 2) : (14 - w);
    const double top = vertical < 0 ? 3 + i * 3 : vertical == 0 ? 1.5 + i * 2.5 : vertical == 1 ? 5.5 + i * 2.5
                                                                                         : 9.5 + i * 2.5;
    p.drawLine(QPointF(left, top), QPointF(left + w, top));
  }
  // Only the vertical variants get the accent frame, which shows the cell that the lines sit in.
  if (vertical >= 0) {
    p.setPen(QPen(Accent, 1));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
  }
}

// Blocks of different sizes lined up along an edge or centre line.
void BlockAlignment(QPainter& p, bool horizontal, int where) {
  // where is 0 for the near edge (guide at 2), 1 for the far edge (guide at 14) and 2 for the
  // centre (guide at 8). In the horizontal variants the blocks are stacked and the guide is
  // vertical; in the vertical variants the blocks sit side by side and the guide is horizontal.
  p.setPen(QPen(Accent, 1.2, Qt::DashLine));
  const double guide = where == 0 ? 2 : where == 1 ? 14 : 8;
  if (horizontal) p.drawLine(QPointF(guide, 0.5), QPointF(guide, 15.5));
  else p.drawLine(QPointF(0.5, guide), QPointF(15.5, guide));
  const double lengths[] = {10, 6};
  for (int i = 0; i < 2; ++i) {
    const double l = lengths[i];
    // For alignRight, lengths 10 and 6 start at 4 and 8, so both end at 14. For alignHorzCenter
    // they start at 3 and 5, so both centres fall on 8.
    const double start = where == 0 ? 2 : where == 1 ? 14 - l : 8 - l / 2;
    const QRectF r = horizontal ? QRectF(start, 2.5 + i * 6.5, l, 4.5) : QRectF(2.5 + i * 6.5, start, 4.5, l);
    Box(p, r, QColor(180, 210, 240));
  }
}

// The second box takes the first box's width of 8 or height of 6 only in the dimensions asked for;
// otherwise it is 5 wide or 4 high.
void SameSize(QPainter& p, bool width, bool height) {
  Box(p, QRectF(1.5, 1.5, 8, 6), QColor(180, 210, 240));
  Box(p, QRectF(6.5, 8.5, width ? 8 : 5, height ? 6 : 4), QColor(240, 220, 170));
}

// Three blocks with arrows showing the gaps grow, shrink or even out.
void Spacing(QPainter& p, bool horizontal, int change) {
  // The three blocks start at 1, 6.5 and 12 with equal gaps. change 0 stops there for "even out".
  // A positive change adds a green line with a crossing tick, giving a plus sign. A negative
  // change adds a red line alone, giving a minus sign.
  for (int i = 0; i < 3; ++i) {
    const QRectF r = horizontal ? QRectF(1 + i * 5.5, 4.5, 3, 7) : QRectF(4.5, 1 + i * 5.5, 7, 3);
    Box(p, r, QColor(180, 210, 240));
  }
  if (change == 0) return;
  const QColor color = change > 0 ? QColor(40, 150, 60) : QColor(200, 50, 40);
  p.setPen(QPen(color, 1.4));
  if (horizontal) {
    p.drawLine(QPointF(2, 14), QPointF(14, 14));
    if (change > 0) p.drawLine(QPointF(8, 12), QPointF(8, 16));
  } else {
    p.drawLine(QPointF(14, 2), QPointF(14, 14));
    if (change > 0) p.drawLine(QPointF(12, 8), QPointF(16, 8));
  }
}

const std::map<QString, TDrawing>& Drawings() {
  // A function-local static, so the map is built once on the first call and then shared by every
  // lookup and by the name list.
  static const std::map<QString, TDrawing> drawings = {
      {QStringLiteral("new"), [](QPainter& p) { Sheet(p, QRectF(3.5, 1.5, 9, 13)); }},
      {QStringLiteral("open"),
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1));
         p.setBrush(QColor(240, 200, 90));
         // The back of the folder, with its tab, is drawn first; the slanted front flap is painted
         // over it.
         p.drawPolygon(QPolygonF{{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}});
         p.setBrush(QColor(250, 220, 120));
         p.drawPolygon(QPolygonF{{3.5, 8.5}, {15.5, 8.5}, {14.5, 13.5}, {1.5, 13.5}});
       }},
      {QStringLiteral("save"),
       [](QPainter& p) {
         Box(p, QRectF(1.5, 1.5, 13, 13), Accent);
         Box(p, QRectF(4.5, 1.5, 7, 5), Paper);
         Box(p, QRectF(3.5, 9.5, 9, 5), Paper);
       }},
      {QStringLiteral("print"),
       [](QPainter& p) {
         Sheet(p, QRectF(4.5, 1.5, 7, 6));
         Box(p, QRectF(1.5, 6.5, 13, 6), QColor(190, 190, 200));
         Box(p, QRectF(4.5, 10.5, 7, 4), Paper);
       }},
      {QStringLiteral("preview"),
       [](QPainter& p) {
         Sheet(p, QRectF(2.5, 1.5, 9, 12));
         p.setPen(QPen(Accent, 1.6));
         p.setBrush(QColor(255, 255, 255, 180));
         p.drawEllipse(QRectF(7, 7, 5.5, 5.5));
         p.drawLine(QPointF(12, 12), QPointF(15, 15));
       }},
      {QStringLiteral("cut"),
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1.2));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(2, 10, 4, 4));
         p.drawEllipse(QRectF(10, 10, 4, 4));
         p.drawLine(QPointF(5, 10.5), QPointF(11, 1.5));
         p.drawLine(QPointF(11, 10.5), QPointF(5, 1.5));
       }},
      {QStringLiteral("copy"),
       [](QPainter& p) {
         Sheet(p, QRectF(1.5, 1.5, 8, 10));
         Sheet(p, QRectF(6.5, 4.5, 8, 10));
       }},
      {QStringLiteral("paste"),
       [](QPainter& p) {
         Box(p, QRectF(2.5, 2.5, 10, 12), QColor(200, 160, 100));
         Box(p, QRectF(5.5, 1.5, 4, 3), QColor(190, 190, 200));
         Sheet(p, QRectF(6.5, 6.5, 8, 8));
       }},
      {QStringLiteral("delete"),
       [](QPainter& p) {
         p.setPen(QPen(QColor(200, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
         p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
       }},
      {QStringLiteral("shapeColor"),
       [](QPainter& p) {
         Box(p, QRectF(2.5, 2.5, 11, 8), QColor(120, 190, 90));
         Box(p, QRectF(1.5, 12.5, 13, 2.5), QColor(120, 190, 90));
       }},
      {QStringLiteral("lineColor"),
       [](QPainter& p) {
         p.setPen(QPen(QColor(200, 60, 60), 2));
         p.drawLine(QPointF(2, 10), QPointF(14, 2));
         Box(p, QRectF(1.5, 12.5, 13, 2.5), QColor(200, 60, 60));
       }},
      {QStringLiteral("picture"),
       [](QPainter& p) {
         Box(p, QRectF(1.5, 2.5, 13, 11), QColor(200, 230, 250));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(80, 160, 80));
         p.drawPolygon(QPolygonF{{2, 13}, {6.5, 7}, {10, 11}, {12, 9}, {14, 13}});
         p.setBrush(Warm);
         p.drawEllipse(QRectF(10, 4, 3, 3));
       }},
      {QStringLiteral("bringToFront"),
       [](QPainter& p) {
         // bringToFront and sendToBack draw the same two boxes in opposite orders. The box painted
         // last ends up on top, so the blue box is in front in one icon and behind in the other.
         Box(p, QRectF(1.5, 1.5, 8, 8), QColor(200, 200, 200));
         Box(p, QRectF(6.5, 6.5, 8, 8), QColor(120, 170, 230));
       }},
      {QStringLiteral("sendToBack"),
       [](QPainter& p) {
         Box(p, QRectF(6.5, 6.5, 8, 8), QColor(120, 170, 230));
         Box(p, QRectF(1.5, 1.5, 8, 8), QColor(200, 200, 200));
       }},
      {QStringLiteral("font"), [](QPainter& p) { Letter(p, QStringLiteral("A"), QFont::Bold, false, false); }},
      {QStringLiteral("gradient"),
       [](QPainter& p) {
         // The gradient's coordinates are grid units, and the painter's scale stretches it. It
         // runs from white at x = 0 to Accent at x = 16.
         QLinearGradient g(0, 0, 16, 0);
         g.setColorAt(0, Qt::white);
         g.setColorAt(1, Accent);
         p.setPen(QPen(Ink, 1));
         p.setBrush(g);
         p.drawRect(QRectF(1.5, 3.5, 13, 9));
       }},
      {QStringLiteral("shadow"),
       [](QPainter& p) {
         // A grey rectangle offset by 2.5 units is painted first so that the paper box drawn over
         // it appears to cast a shadow.
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(120, 120, 120));
         p.drawRect(QRectF(4, 4, 11, 10));
         Box(p, QRectF(1.5, 1.5, 10, 9), Paper);
       }},
      {QStringLiteral("undo"), [](QPainter& p) { Arrow(p, QPointF(13, 11), QPointF(3, 6), Accent); }},
      {QStringLiteral("redo"), [](QPainter& p) { Arrow(p, QPointF(3, 11), QPointF(13, 6), Accent); }},
      {QStringLiteral("group"),
       [](QPainter& p) {
         p.setPen(QPen(Accent, 1, Qt::DashLine));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(0.5, 0.5, 15, 15));
         Box(p, QRectF(2.5, 2.5, 6, 5), QColor(180, 210, 240));
         Box(p, QRectF(7.5, 8.5, 6, 5), QColor(240, 220, 170));
       }},
      {QStringLiteral("ungroup"),
       [](QPainter& p) {
         Box(p, QRectF(1.5, 1.5, 6, 5), QColor(180, 210, 240));
         Box(p, QRectF(8.5, 9.5, 6, 5), QColor(240, 220, 170));
       }},
      {QStringLiteral("alignLeft"), [](QPainter& p) { BlockAlignment(p, true, 0); }},
      {QStringLiteral("alignRight"), [](QPainter& p) { BlockAlignment(p, true, 1); }},
      {QStringLiteral("alignHorzCenter"), [](QPainter& p) { BlockAlignment(p, true, 2); }},
      {QStringLiteral("alignTop"), [](QPainter& p) { BlockAlignment(p, false, 0); }},
      {QStringLiteral("alignBottom"), [](QPainter& p) { BlockAlignment(p, false, 1); }},
      {QStringLiteral("alignVertCenter"), [](QPainter& p) { BlockAlignment(p, false, 2); }},
      {QStringLiteral("sameWidth"), [](QPainter& p) { SameSize(p, true, false); }},
      {QStringLiteral("sameHeight"), [](QPainter& p) { SameSize(p, false, true); }},
      {QStringLiteral("sameSize"), [](QPainter& p) { SameSize(p, true, true); }},
      {QStringLiteral("spaceHorz"), [](QPainter& p) { Spacing(p, true, 0); }},
      {QStringLiteral("incHorzSpace"), [](QPainter& p) { Spacing(p, true, 1); }},
      {QStringLiteral("decHorzSpace"), [](QPainter& p) { Spacing(p, true, -1); }},
      {QStringLiteral("spaceVert"), [](QPainter& p) { Spacing(p, false, 0); }},
      {QStringLiteral("incVertSpace"), [](QPainter& p) { Spacing(p, false, 1); }},
      {QStringLiteral("decVertSpace"), [](QPainter& p) { Spacing(p, false, -1); }},
      {QStringLiteral("bold"), [](QPainter& p) { Letter(p, QStringLiteral("B"), QFont::Black, false, false); }},
      {QStringLiteral("italic"), [](QPainter& p) { Letter(p, QStringLiteral("I"), QFont::Normal, true, false); }},
      {QStringLiteral("underline"), [](QPainter& p) { Letter(p, QStringLiteral("U"), QFont::Normal, false, true); }},
      {QStringLiteral("textLeft"), [](QPainter& p) { TextAlignment(p, 0, -1); }},
      {QStringLiteral("textCenter"), [](QPainter& p) { TextAlignment(p, 1, -1); }},
      {QStringLiteral("textRight"), [](QPainter& p) { TextAlignment(p, 2, -1); }},
      {QStringLiteral("textTop"), [](QPainter& p) { TextAlignment(p, -1, 0); }},
      {QStringLiteral("textMiddle"), [](QPainter& p) { TextAlignment(p, -1, 1); }},
      {QStringLiteral("textBottom"), [](QPainter& p) { TextAlignment(p, -1, 2); }},
  };
  return drawings;
}

// Holds one drawing. clone copies the std::function, so each QIcon copy that needs its own engine
// gets an independent one.
class TDrawnIconEngine : public QIconEngine {
public:
  explicit TDrawnIconEngine(TDrawing drawing) : FDrawing(std::move(drawing)) {}

  // save and restore keep the transform, antialiasing and opacity from leaking into the caller's
  // painter. The state is ignored, so on and off icons look alike. Only the Disabled mode changes
  // the look.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // The drawing is mapped from the 16 x 16 grid onto the rectangle. For a 32 x 32 rectangle at
    // (10, 10), the grid point (8, 8) lands at (26, 26).
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    if (mode == QIcon::Disabled) painter->setOpacity(0.35);
    FDrawing(*painter);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // size: device pixels; the drawing covers them all, whatever the scale.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size);
    // Filled first so that whatever the drawing leaves unpainted stays transparent.
    pixmap.fill(Qt::transparent);
    {
      QPainter painter(&pixmap);
      paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
  }

  QIconEngine* clone() const override { return new TDrawnIconEngine(FDrawing); }

private:
  TDrawing FDrawing;
};

}  // namespace

// Returns a null QIcon for a name missing from the map; otherwise the QIcon takes ownership of the
// new engine.
QIcon EditorIcon(const QString& name) {
  const auto& drawings = Drawings();
  const auto it = drawings.find(name);
  if (it == drawings.end()) return {};
  return QIcon(new TDrawnIconEngine(it->second));
}

// The names come out in the map's key order, which is QString ordering, not insertion order.
QStringList EditorIconNames() {
  QStringList names;
  for (const auto& [name, drawing] : Drawings()) names << name;
  return names;
}
