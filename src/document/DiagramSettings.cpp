/*
 * Implements the settings setters that clamp or couple values, the Assign copies, and the wiring
 * of owned sub-objects. Pens, pictures, bitmaps and gradients held through unique_ptr have their
 * OnChange forwarded to Changed. The background also counts image changes in a revision that its
 * tile cache records. Scroll-bar setters call the diagram directly when there is one and it is not
 * loading.
 */
#include "document/DiagramSettings.h"
#include "document/vxDiagram.h"
#include "platform/Exceptions.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

// --- Scroll bars -----------------------------------------------------------------------------

void TDiagramScrollBar::SetColor(TColor value) {
  // An explicit colour turns ParentColor off before the field is set.
  FParentColor = false;
  SetField(FColor, value);
}

// Out-of-range values are clamped: 0 becomes 1 and 40000 becomes 32767.
void TDiagramScrollBar::SetIncrement(int value) { SetField(FIncrement, std::clamp(value, 1, 32767)); }

void TDiagramScrollBar::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  // FColor is written directly, because going through SetColor would switch ParentColor back off.
  if (value) FColor = DefaultColor;
  // Reports the change in both directions, even when the colour already was DefaultColor.
  Changed();
}

void TDiagramScrollBar::SetPosition(int value) {
  // While the diagram is loading, the value is taken as read, unclamped, and not passed on.
  // Otherwise it is clamped to 0..range, with a negative range counting as 0: for range 500, 700
  // becomes 500 and -3 becomes 0.
  if (FDiagram && !FDiagram->IsLoading()) value = std::clamp(value, 0, std::max(0, FDiagram->ScrollCalcRange(FKind)));
  // The comparison comes after clamping, so a value that clamps to the current position does
  // nothing.
  if (value == FPosition) return;
  FPosition = value;
  // The diagram is told of the new position; Changed is not called.
  if (FDiagram && !FDiagram->IsLoading()) FDiagram->SetScrollPos(FKind, value);
}

void TDiagramScrollBar::SetRange(int value) {
  // Negative ranges become 0, and the diagram then recomputes its scroll bars.
  value = std::max(0, value);
  if (value == FRange) return;
  FRange = value;
  if (FDiagram) FDiagram->UpdateScrollBars();
}

bool TDiagramScrollBar::IsRangeStored() const {
  // A bar without a diagram always stores its range.
  return !FDiagram || (!FDiagram->AutoScroll() && !FDiagram->AutoPage());
}

void TDiagramScrollBar::Assign(const TPersistent* source) {
  // Copies only visibility, range, position and increment, in that order and each through its
  // setter. Colour, margin, style and the other fields keep their values.
  if (auto* other = qobject_cast<const TDiagramScrollBar*>(source)) {
    SetVisible(other->FVisible);
    SetRange(other->FRange);
    SetPosition(other->FPosition);
    SetIncrement(other->FIncrement);
    return;
  }
  TDiagramSettings::Assign(source);
}

// --- Snap grid ---------------------------------------------------------------------------------

TSnapGrid::TSnapGrid(TvxDiagram* diagram) : TDiagramSettings(diagram), FPen(std::make_unique<TPen>()) {
  // Edits of the pen report as changes of the grid.
  FPen->OnChange = [this](TPersistent*) { Changed(); };
}

TSnapGrid::~TSnapGrid() = default;

TDot TSnapGrid::SnapPoint(const TDot& point) const {
  auto snap = [](double v, double size) {
    // Rounds to the nearest multiple of the size: size 8 turns 13 into 16. A zero, negative or
    // non-finite size, or a non-finite coordinate, leaves that axis as it is.
    return size > 0 && std::isfinite(size) && std::isfinite(v) ? size * RoundF(v / size) : v;
  };
  return {snap(point.X, FSizeX), snap(point.Y, FSizeY)};
}

void TSnapGrid::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TSnapGrid*>(source)) {
    // SetActive assigns without notification. Force and SnapToRuler are not copied.
    SetActive(other->FActive);
    SetVisible(other->FVisible);
    SetSizeX(other->FSizeX);
    SetSizeY(other->FSizeY);
    SetStyle(other->FStyle);
    SetPen(other->Pen());
    return;
  }
  TDiagramSettings::Assign(source);
}

// --- Page lines --------------------------------------------------------------------------------

TPageLines::TPageLines(TvxDiagram* diagram) : TDiagramSettings(diagram), FPen(std::make_unique<TPen>()) {
  // Page lines start dotted and black.
  FPen->SetStyle(psDot);
  FPen->SetColor(clBlack);
  FPen->OnChange = [this](TPersistent*) { Changed(); };
}

TPageLines::~TPageLines() = default;

void TPageLines::SetVisible(bool value) {
  // Only page lines that belong to a diagram can be shown.
  if (!FDiagram) return;
  SetField(FVisible, value);
}

void TPageLines::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TPageLines*>(source)) {
    SetVisible(other->FVisible);
    SetPen(other->Pen());
    return;
  }
  TDiagramSettings::Assign(source);
}

// --- Background ---------------------------------------------------------------------------------

TDiagramBackground::TDiagramBackground(TvxDiagram* diagram)
    : TDiagramSettings(diagram),
      FPicture(std::make_unique<TPicture>()),
      FBitmap(std::make_unique<TBitmap>()),
      FGradient(std::make_unique<TDiagramGradient>()) {
  // Picture and bitmap changes bump FImageRevision before notifying, so a tile cache made from the
  // old image no longer matches. Gradient changes only notify.
  const auto imageChanged = [this](TPersistent*) {
    ++FImageRevision;
    Changed();
  };
  FPicture->OnChange = imageChanged;
  FBitmap->OnChange = imageChanged;
  FGradient->OnChange = [this] { Changed(); };
}

TDiagramBackground::~TDiagramBackground() = default;

void TDiagramBackground::SetBitmap(const TBitmap* bitmap) {
  // Assigns into the owned bitmap; nullptr empties it by resizing to 0 x 0.
  if (bitmap) FBitmap->Assign(bitmap);
  else FBitmap->SetSize(0, 0);
}

const TGraphic* TDiagramBackground::Image() const {
  if (!FPicture->Empty()) return FPicture->Graphic();
  if (!FBitmap->Empty()) return FBitmap.get();
  return nullptr;
}

void TDiagramBackground::ClearImages() {
  FPicture->SetGraphic(nullptr);
  FBitmap->SetSize(0, 0);
  // The tile cache is dropped directly as well.
  FTileCache = {};
}

void TDiagramBackground::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TDiagramBackground*>(source)) {
    // Copies the images, style and gradient. Scroll, Visible and PrintGradient keep their values.
    SetBitmap(other->Bitmap());
    SetPicture(other->Picture());
    SetStyle(other->FStyle);
    SetGradient(other->Gradient());
    return;
  }
  TDiagramSettings::Assign(source);
}

// --- Page settings -------------------------------------------------------------------------------

void TDiagramPageSettings::ResetToDefaultPaper() {
  // Fields are written directly, and Changed is called once at the end.
  FPaperId = 9;
  FPaperName = QStringLiteral("A4");
  FPaperWidth = 210;
  FPaperHeight = 297;
  FOrientation = dpoPortrait;
  FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 25.4;
  Changed();
}

QString TDiagramPageSettings::FormatMargin(double millimetres) {
  // Uses the C locale with 'g' and 15 significant digits, so 25.4 gives "25.4".
  return QLocale::c().toString(millimetres, 'g', 15);
}

double TDiagramPageSettings::ParseMargin(const QString& text) {
  bool ok = false;
  // Surrounding spaces are trimmed first, so " 12.5 " gives 12.5. Text that does not parse, or
  // parses to infinity or NaN, raises EConvertError.
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

void TDiagramPageSettings::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TDiagramPageSettings*>(source)) {
    // Each field goes through its own setter, so each difference is reported separately.
    SetPaperName(other->FPaperName);
    SetPaperId(other->FPaperId);
    SetPaperWidth(other->FPaperWidth);
    SetPaperHeight(other->FPaperHeight);
    SetOrientation(other->FOrientation);
    SetLeftMargin(other->FLeftMargin);
    SetTopMargin(other->FTopMargin);
    SetRightMargin(other->FRightMargin);
    SetBottomMargin(other->FBottomMargin);
    return;
  }
  TDiagramSettings::Assign(source);
}
