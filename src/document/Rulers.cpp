#include "document/Rulers.h"
#include "document/vxDiagram.h"
#include "elements/BlockPaintGuards.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Ticks closer than this many pixels are thinned out: they would only blacken the ruler.
constexpr double MinTickSpacing = 1.0;
// Grid lines of the ruler-style grid are at least this far apart (in pixels).
constexpr double MinGridSpacing = 10.0;

struct TFactorStep {
  int UpToZoom;
  double Factor;
};
constexpr TFactorStep FactorTable[] = {{1, 100}, {2, 50},   {5, 25},    {8, 20},   {12, 10},  {25, 5},  {35, 4},
                                       {50, 2},  {125, 1},  {300, 0.5}, {400, 0.25}, {500, 0.2}, {1000, 0.1}};

}  // namespace

// --- TCustomRuler --------------------------------------------------------------------------------

TCustomRuler::TCustomRuler(TRulerPosition position)
    : FFont(std::make_unique<TFont>()), FFont90(std::make_unique<TFont>()), FPosition(position) {
  FFont->OnChange = [this](TPersistent*) { FontChanged(); };
  UpdateTurnedFont();
}

void TCustomRuler::InitFont(const QString& name, int points) {
  FFont->OnChange = nullptr;
  FFont->SetName(name);
  FFont->SetSize(points);
  FFont->OnChange = [this](TPersistent*) { FontChanged(); };
  UpdateTurnedFont();
}

TCustomRuler::~TCustomRuler() = default;

void TCustomRuler::SetZoom(int percent) {
  if (percent == FZoom) return;
  FZoom = percent;
  Changed();
}

void TCustomRuler::SetUnits(TRulerUnits value) {
  if (value == FUnits) return;
  FUnits = value;
  if (!ReadingStream()) FDivisions = DefaultDivisions(value);
  RulerChanged();
}

int TCustomRuler::PixelsPerInch() const { return ScreenPixelsPerInch(); }

int TCustomRuler::MinimumSize() const {
  const QFontMetrics metrics(FFont->ToQFont());
  return metrics.height() + FMinorTickLength;
}

void TCustomRuler::EnsureSize() {
  if (FSize == 0) FSize = MinimumSize();
}

void TCustomRuler::RulerChanged() {
  // A stream sets the size it stored; the font it reads afterwards must not raise it.
  if (!ReadingStream() && CanMeasure()) FSize = std::max(FSize, MinimumSize());
  Changed();
}

void TCustomRuler::UpdateTurnedFont() {
  FFont90->Assign(FFont.get());
  FFont90->SetOrientation(900);
}

void TCustomRuler::FontChanged() {
  UpdateTurnedFont();
  RulerChanged();
}

double TCustomRuler::ZoomFactor(int zoom) {
  if (zoom < 1 || zoom > 1000) return 1;
  for (const TFactorStep& step : FactorTable)
    if (zoom <= step.UpToZoom) return step.Factor;
  return 1;
}

double TCustomRuler::TickStep() const {
  const double divisions = EffectiveDivisions();
  const double zoom = FZoom / 100.0;
  double base = 0;
  switch (Units()) {
    case unInch: base = PixelsPerInch() / divisions * zoom; break;
    case unPixel: base = 50 / divisions * zoom; break;
    case unMili:
    case unCenti: base = PixelsPerInch() / divisions * zoom / 2.54; break;
  }
  return base * Factor();
}

double TCustomRuler::LabelFactor() const {
  switch (Units()) {
    case unMili: return Factor() * 10;
    case unPixel: return Factor() * 50;
    default: return Factor();
  }
}

QString TCustomRuler::FormatLabel(double value) {
  QString text = QString::number(value, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

// The ticks from the first one inside the ruler to its far edge. Tick n stands at
// origin + n * step, the origin being where the unscrolled ruler starts; every
// Divisions-th tick is a major one. Grid lines fall on every k-th tick of a division, k
// the smallest power of two that spreads them at least 10 pixels apart; when k does not
// divide Divisions, they fall on the major ticks and half-way between them instead.
TCustomRuler::TTickLayout TCustomRuler::LayoutTicks(const TRect& rect, int tempOffset) const {
  TTickLayout layout;
  const double step = TickStep();
  if (!(step > 0) || !std::isfinite(step)) return layout;
  const int64_t divisions = EffectiveDivisions();
  const bool top = FPosition == rpTop;
  const int start = top ? rect.Left : rect.Top;
  const int end = top ? rect.Right : rect.Bottom;
  const double origin = double(start) - FOffset - tempOffset;

  int64_t k = 1;
  bool uneven = false;
  while (k * step < MinGridSpacing) {
    k *= 2;
    if (divisions % k != 0) {
      uneven = true;
      break;
    }
  }
  // Ticks under a pixel apart: only major ticks, and of those every stride-th.
  int64_t stride = 1;
  if (step < MinTickSpacing) {
    stride = divisions;
    const double majorStep = step * double(divisions);
    if (majorStep < MinTickSpacing) stride *= static_cast<int64_t>(std::ceil(MinTickSpacing / majorStep));
  }
  // The first tick is the last one at or before the ruler's start (the origin when the
  // origin lies inside).
  double first = std::max(0.0, std::ceil((start - origin) / step) - 1);
  if (!std::isfinite(first) || first > 9e15) return layout;
  int64_t n = static_cast<int64_t>(first);
  n = (n + stride - 1) / stride * stride;
  for (double p = origin + double(n) * step; p < end; n += stride, p = origin + double(n) * step) {
    const int64_t inDivision = n % divisions;
    const bool major = inDivision == 0;
    const bool grid = major || (!uneven && inDivision % k == 0);
    const int pos = Round(p);
    layout.Ticks.push_back({pos, n, grid});
    if (!grid) continue;
    layout.GridLines.push_back(pos);
    if (uneven) {
      const int middle = Round(p - double(divisions) * step / 2);
      if (middle >= start) layout.GridLines.push_back(middle);
    }
  }
  return layout;
}

namespace {

// The canvas's tools and state as they were before a ruler drew.
class TRulerCanvasSaver {
public:
  explicit TRulerCanvasSaver(TCanvas& canvas) : FCanvas(canvas), FState(canvas), FTools(canvas) {
    FFont.Assign(canvas.Font());
  }
  ~TRulerCanvasSaver() { FCanvas.SetFont(&FFont); }
  TRulerCanvasSaver(const TRulerCanvasSaver&) = delete;
  TRulerCanvasSaver& operator=(const TRulerCanvasSaver&) = delete;

private:
  TCanvas& FCanvas;
  TCanvasStateSaver FState;
  TPenBrushSaver FTools;
  TFont FFont;
};

}  // namespace

namespace {

// A picture of a ruler strip (its background, ticks and labels) with everything that decides
// its pixels: a ruler repainted while the view stands still is copied, not drawn again. The
// key holds no ruler, so a picture is right for any ruler whose key equals it.
struct TRulerStripKey {
  int Position = 0;
  int Width = 0;
  int Height = 0;
  qreal Scale = 1;
  int DotsX = 0;
  int DotsY = 0;
  TColor Color = clNone;
  TColor TickColor = clNone;
  int MajorTick = 0;
  int MinorTick = 0;
  int64_t Divisions = 0;
  double LabelFactor = 0;
  QString Font;
  std::vector<std::pair<int, int64_t>> Ticks;  // places relative to the strip, and numbers
  bool operator==(const TRulerStripKey&) const = default;
};

struct TRulerStrip {
  TRulerStripKey Key;
  QImage Pixels;
};

// Two rulers per view, a few views: the last strips drawn on this thread.
std::array<TRulerStrip, 4>& KeptStrips() {
  thread_local std::array<TRulerStrip, 4> strips;
  return strips;
}

QString FontFingerprint(const TFont& font) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
      .arg(font.Name())
      .arg(font.Height())
      .arg(font.Style().toInt())
      .arg(font.Color())
      .arg(int(font.Charset()))
      .arg(font.Orientation())
      .arg(int(font.Pitch()))
      .arg(int(font.Quality()))
      .arg(font.PixelsPerInch());
}

}  // namespace

void TCustomRuler::Draw(TCanvas& canvas, const TRect& rect, int tempOffset, int maxSize, bool drawGrid) {
  EnsureSize();
  TRulerCanvasSaver saver(canvas);
  const TTickLayout layout = LayoutTicks(rect, tempOffset);
  auto drawStrip = [this](TCanvas& target, const TRect& strip, const TTickLayout& ticks) {
    target.Brush()->SetStyle(bsSolid);
    target.Brush()->SetColor(FColor);
    target.FillRect(strip);
    DrawTicks(target, strip, ticks);
  };
  const auto* device = canvas.HandleAllocated() ? dynamic_cast<const QImage*>(canvas.Handle()->device()) : nullptr;
  if (!device || rect.Width() <= 0 || rect.Height() <= 0 || !canvas.WorldTransform().isIdentity() ||
      !canvas.Handle()->worldTransform().isIdentity()) {
    drawStrip(canvas, rect, layout);
  } else {
    const bool top = FPosition == rpTop;
    TRulerStripKey key{.Position = FPosition,
                       .Width = rect.Width(),
                       .Height = rect.Height(),
                       .Scale = device->devicePixelRatio(),
                       .DotsX = device->dotsPerMeterX(),
                       .DotsY = device->dotsPerMeterY(),
                       .Color = FColor,
                       .TickColor = FTickColor,
                       .MajorTick = FMajorTickLength,
                       .MinorTick = FMinorTickLength,
                       .Divisions = EffectiveDivisions(),
                       .LabelFactor = LabelFactor(),
                       .Font = FontFingerprint(top ? *FFont : *FFont90),
                       .Ticks = {}};
    TTickLayout local = layout;
    for (TTick& tick : local.Ticks) {
      tick.Pos -= top ? rect.Left : rect.Top;
      key.Ticks.emplace_back(tick.Pos, tick.Number);
    }
    std::array<TRulerStrip, 4>& strips = KeptStrips();
    auto kept = std::find_if(strips.begin(), strips.end(), [&](const TRulerStrip& strip) { return strip.Key == key; });
    if (kept == strips.end()) {
      // The least recently used strip makes room: the kept ones are in order of use.
      std::rotate(strips.begin(), strips.end() - 1, strips.end());
      kept = strips.begin();
      const qreal scale = device->devicePixelRatio();
      // Ticks reach one pixel past the strip's inner edge, over the view: the picture holds
      // that row and column too, transparent but for the ticks.
      QImage pixels(int(std::ceil((rect.Width() + 1) * scale)), int(std::ceil((rect.Height() + 1) * scale)),
                    QImage::Format_ARGB32_Premultiplied);
      pixels.fill(Qt::transparent);
      pixels.setDevicePixelRatio(scale);
      pixels.setDotsPerMeterX(device->dotsPerMeterX());
      pixels.setDotsPerMeterY(device->dotsPerMeterY());
      {
        TCanvas stripCanvas(&pixels);
        drawStrip(stripCanvas, TRect{0, 0, rect.Width(), rect.Height()}, local);
      }
      *kept = TRulerStrip{std::move(key), std::move(pixels)};
    } else if (kept != strips.begin()) {
      std::rotate(strips.begin(), kept, kept + 1);
      kept = strips.begin();
    }
    QPainter* painter = canvas.Handle();
    TPainterSaver save(painter);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(rect.Left, rect.Top), kept->Pixels);
  }
  if (drawGrid) DrawLines(canvas, rect, layout.GridLines, maxSize);
}

void TCustomRuler::DrawGridLines(TCanvas& canvas, const TRect& rect, int tempOffset, int maxSize) {
  TPenBrushSaver saver(canvas);
  DrawLines(canvas, rect, LayoutTicks(rect, tempOffset).GridLines, maxSize);
}

void TCustomRuler::DrawTicks(TCanvas& canvas, const TRect& rect, const TTickLayout& layout) {
  const int64_t divisions = EffectiveDivisions();
  const bool top = FPosition == rpTop;
  // Ticks grow from the ruler's inner edge: the bottom of the top ruler, the right of the left one.
  const int edge = top ? rect.Bottom : rect.Right;
  const int outer = top ? rect.Top : rect.Left;
  std::vector<TPoint> ends;
  ends.reserve(layout.Ticks.size() * 2);
  for (const TTick& tick : layout.Ticks) {
    const int64_t inDivision = tick.Number % divisions;
    int reach = outer;
    if (inDivision != 0) {
      const bool half = divisions % 2 == 0 && inDivision % (divisions / 2) == 0;
      reach = edge - (half ? FMajorTickLength : FMinorTickLength) - 1;
    }
    ends.push_back(top ? TPoint{tick.Pos, edge} : TPoint{edge, tick.Pos});
    ends.push_back(top ? TPoint{tick.Pos, reach} : TPoint{reach, tick.Pos});
  }
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetMode(pmCopy);
  canvas.Pen()->SetColor(FTickColor);
  canvas.LineSegments(ends);

  canvas.SetFont(top ? FFont.get() : FFont90.get());
  canvas.SetBkMode(TBkMode::Transparent);
  const double labelFactor = LabelFactor();
  for (const TTick& tick : layout.Ticks) {
    if (tick.Number % divisions != 0) continue;
    const QString label = FormatLabel(double(tick.Number / divisions) * labelFactor);
    if (top) canvas.TextOut(tick.Pos + 2, rect.Top, label);
    else canvas.TextOut(rect.Left, tick.Pos + canvas.TextWidth(label) + 2, label);
  }
}

void TCustomRuler::DrawLines(TCanvas& canvas, const TRect& rect, const std::vector<int>& lines, int maxSize) const {
  if (lines.empty()) return;
  const bool top = FPosition == rpTop;
  const int from = (top ? rect.Bottom : rect.Right) + 1;
  std::vector<TPoint> ends;
  ends.reserve(lines.size() * 2);
  for (int pos : lines) {
    ends.push_back(top ? TPoint{pos, from} : TPoint{from, pos});
    ends.push_back(top ? TPoint{pos, maxSize} : TPoint{maxSize, pos});
  }
  canvas.Pen()->SetStyle(psDot);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetMode(pmCopy);
  canvas.Pen()->SetColor(FGridColor);
  canvas.LineSegments(ends);
}

void TCustomRuler::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TCustomRuler*>(source)) {
    // Units first: setting them resets Divisions.
    SetUnits(other->FUnits);
    SetDivisions(other->FDivisions);
    SetMinorTickLength(other->FMinorTickLength);
    SetMajorTickLength(other->FMajorTickLength);
    SetColor(other->FColor);
    SetSize(other->FSize);
    SetFont(other->Font());
    return;
  }
  TDiagramPersistent::Assign(source);
}

// --- TDiagramRuler -------------------------------------------------------------------------------

TDiagramRuler::TDiagramRuler(TvxDiagram* diagram, TRulerPosition position) : TCustomRuler(position), FDiagram(diagram) {
  InitFont(QStringLiteral("Arial"), 7);
}

TDiagramRuler::~TDiagramRuler() = default;

TRulerUnits TDiagramRuler::Units() const {
  if (FDiagram && FDiagram->RulerAutoUnit()) {
    switch (FDiagram->MeasUnit()) {
      case duMili: return unMili;
      case duCenti: return unCenti;
      case duInch: return unInch;
    }
  }
  return FUnits;
}

int TDiagramRuler::PixelsPerInch() const { return FDiagram ? FDiagram->ScreenPixelsPerInch() : TCustomRuler::PixelsPerInch(); }

bool TDiagramRuler::CanMeasure() const { return FDiagram && FDiagram->parentWidget() && !FDiagram->IsDestroying(); }

bool TDiagramRuler::ReadingStream() const { return TCustomRuler::ReadingStream() || (FDiagram && FDiagram->IsLoading()); }

void TDiagramRuler::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TDiagramRuler*>(source)) {
    TCustomRuler::Assign(source);
    SetVisible(other->FVisible);
    return;
  }
  TCustomRuler::Assign(source);
}

// --- The diagram's rulers ------------------------------------------------------------------------

namespace {

struct TRulerPlaces {
  TRect Top;
  TRect Left;
};

TRulerPlaces PlaceRulers(TvxDiagram& diagram) {
  TDiagramRuler& top = *diagram.TopRuler();
  TDiagramRuler& left = *diagram.LeftRuler();
  if (top.Visible()) top.EnsureSize();
  if (left.Visible()) left.EnsureSize();
  return {TRect{diagram.LeftRulerWidth(), 0, diagram.ClientWidth(), top.Size()},
          TRect{0, diagram.TopRulerHeight(), left.Size(), diagram.ClientHeight()}};
}

}  // namespace

void DrawDiagramRulers(TvxDiagram& diagram, TCanvas& canvas, bool drawGrid) {
  TDiagramRuler& top = *diagram.TopRuler();
  TDiagramRuler& left = *diagram.LeftRuler();
  if (!top.Visible() && !left.Visible()) return;
  const TRulerPlaces places = PlaceRulers(diagram);
  if (top.Visible())
    top.Draw(canvas, places.Top, diagram.HorzScrollBar()->Position(), diagram.ClientHeight(), drawGrid);
  if (left.Visible())
    left.Draw(canvas, places.Left, diagram.VertScrollBar()->Position(), diagram.ClientWidth(), drawGrid);
  if (!top.Visible() || !left.Visible()) return;
  TCanvasStateSaver state(canvas);
  TPenBrushSaver tools(canvas);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(top.Color());
  canvas.FillRect(TRect{0, 0, left.Size(), top.Size()});
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetMode(pmCopy);
  canvas.Pen()->SetColor(top.TickColor());
  canvas.MoveTo(left.Size(), 0);
  canvas.LineTo(left.Size(), top.Size());
  canvas.Pen()->SetColor(left.TickColor());
  canvas.LineTo(-1, top.Size());
}

void DrawDiagramRulerGrid(TvxDiagram& diagram, TCanvas& canvas) {
  TDiagramRuler& top = *diagram.TopRuler();
  TDiagramRuler& left = *diagram.LeftRuler();
  if (!top.Visible() && !left.Visible()) return;
  const TRulerPlaces places = PlaceRulers(diagram);
  if (top.Visible()) top.DrawGridLines(canvas, places.Top, diagram.HorzScrollBar()->Position(), diagram.ClientHeight());
  if (left.Visible())
    left.DrawGridLines(canvas, places.Left, diagram.VertScrollBar()->Position(), diagram.ClientWidth());
}
