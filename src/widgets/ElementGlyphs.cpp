/*
 * Draws pictures of element kinds with the elements' own painting code. TGlyphDiagram keeps a
 * hidden diagram of a fixed side, loads or creates elements in it, fits the last block into the
 * square and renders it. TKindGlyphCache draws each registry entry once per case-folded ID: first
 * a line laid across the square, then a fitted block with its captions shrunk, and finally the
 * entry's palette image. IconFromDiagramText uses the same hidden diagram to make library item
 * icons.
 */
#include "widgets/ElementGlyphs.h"

#include "document/ControlRegistry.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "elements/TextCells.h"
#include "elements/StretchHandles.h"
#include "library/PaletteImages.h"
#include "platform/Pictures.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <numbers>

namespace {

// Lines of text wrapped at word boundaries into a width (a word wider than it keeps its line).
int WrappedLineCount(const QString& text, const QFontMetricsF& metrics, double width) {
  // Each paragraph is at least one line, even when empty; a word starts a new line when adding it
  // would pass the width, but the first word of a line is never moved. E.g. three 30-pixel words
  // with 4-pixel spaces in width 70: "a b" is 64 and "a b c" 98, so two lines.
  int lines = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    ++lines;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
    }
  }
  return lines;
}

}  // namespace

void FitBlockIntoSquare(TCustomDiagramBlock* block, int side, int inset) {
  const double width = block->Width();
  const double height = block->Height();
  const double inner = side - 2 * inset;
  // Nothing to scale from without a positive size, and nothing fits when the insets use up the
  // square.
  if (!(width > 0 && height > 0) || inner <= 0) return;
  // The longer side becomes inner and the other keeps the ratio: 40 x 20 in side 24 with inset 1
  // gives inner 22, so 22 x 11, placed at left 1, top 6.5.
  const double newWidth = width > height ? inner : width * inner / height;
  const double newHeight = width > height ? height * inner / width : inner;
  const double centre = side / 2.0;
  const double left = centre - newWidth / 2;
  const double top = centre - newHeight / 2;
  block->SetBoundsRect({left, top, left + newWidth, top + newHeight});
}

// A caption squeezed into a glyph would wrap inside a word ("Tex" over "t") and read as two.
void KeepCaptionWordsWhole(TCustomDiagramBlock& block) {
  constexpr int kSmallestPixels = 4;
  const double width = block.Width() - 2;
  const double height = block.Height();
  TTextCells* cells = block.TextCells();
  for (int i = 0; i < cells->Count(); ++i) {
    TTextCell* cell = cells->Cell(i);
    const QString text = cell->Text().trimmed();
    if (!cell->Visible() || text.isEmpty() || width <= 0) continue;
    TFont font;
    font.Assign(cell->Font());
    const auto fits = [&] {
      const QFontMetricsF metrics(font.ToQFont());
      // First test: no single word is wider than the width (newlines counted as spaces); second:
      // the wrapped lines' total height fits the block's height.
      for (const QString& word : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).split(QLatin1Char(' ')))
        if (metrics.horizontalAdvance(word) > width) return false;
      return WrappedLineCount(text, metrics, width) * metrics.lineSpacing() <= height;
    };
    bool changed = false;
    // Shrinks one pixel at a time and stops at 4 pixels even if the text still does not fit; the
    // cell's font is replaced only when the size actually went down.
    while (!fits() && font.CharacterPixelSize() > kSmallestPixels) {
      font.SetHeight(-(font.CharacterPixelSize() - 1));
      changed = true;
    }
    if (changed) cell->SetFont(&font);
  }
}

TGlyphDiagram::TGlyphDiagram(int side, QWidget* parent) : FOwner(std::make_unique<QWidget>(parent)), FSide(side) {
  // The owner widget stays hidden so the glyph diagram never shows on screen.
  FOwner->hide();
  FDiagram = Create<TvxDiagram>(FOwner.get());
  FDiagram->setGeometry(0, 0, side, side);
}

TGlyphDiagram::~TGlyphDiagram() { Free(FDiagram); }

void TGlyphDiagram::LoadText(const QString& text) {
  QByteArray bytes = text.toUtf8();
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  FDiagram->LoadFromStream(stream, true);
  // The square is set again after loading so the diagram keeps side x side.
  FDiagram->setGeometry(0, 0, FSide, FSide);
}

TCustomDiagramBlock* TGlyphDiagram::FitLastBlock(int inset) {
  // Scans backwards, so with several blocks the one added last is fitted and returned.
  for (int i = FDiagram->DControlCount() - 1; i >= 0; --i)
    if (auto* block = qobject_cast<TCustomDiagramBlock*>(FDiagram->DControls(i))) {
      FitBlockIntoSquare(block, FSide, inset);
      return block;
    }
  return nullptr;
}

QImage TGlyphDiagram::Render(double scale, bool transparent) const {
  const TExportFrame frame = FDiagram->ExportFrame(esStandard, scale);
  return FDiagram->RenderExportImage(frame, transparent);
}

bool IconFromDiagramText(const QString& text, TBitmap& icon, QWidget* parent) {
  if (text.isEmpty()) return false;
  TGlyphDiagram glyph(kGlyphSize, parent);
  glyph.LoadText(text);
  if (!glyph.FitLastBlock()) return false;
  glyph.Diagram()->PaintToBitmap(&icon, esStandard);
  icon.SetSize(kGlyphSize + 1, kGlyphSize + 1);
  return true;
}

QImage TKindGlyphCache::Glyph(const TRegDControl& entry) {
  // Case-folded keys make IDs that differ only in case share one glyph.
  const QString key = entry.DControlID().toCaseFolded();
  auto found = FGlyphs.constFind(key);
  if (found != FGlyphs.constEnd()) return found.value();
  QImage glyph = DrawGlyph(entry);
  // A null result is stored too, so a failed drawing is not retried until Clear.
  FGlyphs.insert(key, glyph);
  return glyph;
}

namespace {

// A picture drawn at 24 x 24 scaled to the cache's pixels.
QImage ScaledPaletteImage(const TRegDControl& entry, int pixels) {
  const QImage image = PaletteImage(entry);
  // A missing image or one already at the right size is returned as it is; otherwise it is scaled
  // smoothly with its aspect ratio kept, so a non-square image comes out short on one side.
  if (image.isNull() || image.size() == QSize(pixels, pixels)) return image;
  return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool HasPaintedPixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    // Each scan line is read as 32-bit pixels, so the image must be in a 32-bit format.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) != 0) return true;
  }
  return false;
}

// The handles of a line glyph: from the bottom left to the top right corner, the handles
// between (arcs, curves) off the diagonal on alternate sides.
void LayOutLineGlyph(TCustomDiagramLine* line, int side) {
  TStretchHandles* handles = line->Handles();
  const int count = handles->Count();
  // A line with fewer than two handles is left where it is.
  if (count < 2) return;
  const double inset = side / 8.0;
  const double length = side - 2 * inset;
  const double bend = side / 5.0;
  const double diagonal = std::numbers::sqrt2 / 2;
  for (int i = 0; i < count; ++i) {
    // along runs from 0 at the first handle to 1 at the last; middle handles go bend off the
    // diagonal, alternating sides by index parity. With side 24 and 3 handles: inset 3, the ends
    // at (3, 21) and (21, 3), and the middle one at about (8.6, 8.6).
    const double along = static_cast<double>(i) / (count - 1);
    const double off = (i == 0 || i == count - 1) ? 0 : (i % 2 ? bend : -bend);
    // Along the diagonal, then perpendicular to it.
    const double x = inset + along * length - off * diagonal;
    const double y = side - inset - along * length - off * diagonal;
    handles->Handle(i)->SetOrPoint({x, y});
  }
}

// The glyph square of the diagram drawn at scale; null when nothing was painted.
QImage RenderGlyph(const TGlyphDiagram& diagram, double scale) {
  const int pixels = static_cast<int>(std::lround(kGlyphSize * scale));
  const QImage drawn = diagram.Render(scale, true);
  // Renders transparently and keeps only the top-left glyph square in device pixels; a render
  // without a single non-transparent pixel counts as nothing drawn, so the caller falls back.
  return HasPaintedPixels(drawn) ? drawn.copy(0, 0, pixels, pixels) : QImage();
}



}  // namespace

QImage TKindGlyphCache::DrawLineGlyph(const TRegDControl& entry) const {
  TGlyphDiagram diagram(kGlyphSize);
  // A created element that is not a line gives no glyph.
  auto* line = qobject_cast<TCustomDiagramLine*>(CreateDControlByID(diagram.Diagram(), entry.DControlID()));
  if (!line) return {};
  line->SetDiagram(diagram.Diagram());
  LayOutLineGlyph(line, kGlyphSize);
  // A line's labels (a stereotype, end names) do not fit a glyph: its look is its pen and arrows.
  for (int i = 0; i < line->TextCells()->Count(); ++i) line->TextCells()->Cell(i)->SetVisible(false);
  return RenderGlyph(diagram, FScale);
}

QImage TKindGlyphCache::DrawGlyph(const TRegDControl& entry) const {
  const int pixels = static_cast<int>(std::lround(kGlyphSize * FScale));
  QImage glyph;
  // Any entry with stored data counts as a block, whatever its class.
  const bool block = !entry.Data().isEmpty() ||
                     (entry.DControlClass() && InheritsFrom(entry.DControlClass(), &TCustomDiagramBlock::staticMetaObject));
  const bool line =
      entry.DControlClass() && InheritsFrom(entry.DControlClass(), &TCustomDiagramLine::staticMetaObject);
  // An entry with its own non-empty glyph skips both drawings and goes straight to its palette
  // image.
  const bool ownGlyph = entry.UseGlyph() && !entry.Glyph()->Empty();
  if (line && !ownGlyph) glyph = DrawLineGlyph(entry);
  // A line that could not be drawn leaves glyph null; the block path is then tried if the entry
  // also counts as a block.
  if (glyph.isNull() && block && !ownGlyph) {
    TGlyphDiagram diagram(kGlyphSize);
    if (TDiagramControl* element = CreateDControlByID(diagram.Diagram(), entry.DControlID())) {
      element->SetDiagram(diagram.Diagram());
      // A pixel of room keeps outlines on the glyph's edges whole.
      if (TCustomDiagramBlock* fitted = diagram.FitLastBlock(1)) {
        fitted->Shadow()->SetVisible(false);
        KeepCaptionWordsWhole(*fitted);
      }
      glyph = RenderGlyph(diagram, FScale);
    }
  }
  // Last resort; the glyph can still be null when the entry has no palette image.
  if (glyph.isNull()) glyph = ScaledPaletteImage(entry, pixels);
  glyph.setDevicePixelRatio(FScale);
  return glyph;
}

QImage DefaultObjectImage() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.5));
  painter.setBrush(QColor(255, 255, 210));
  painter.drawRoundedRect(QRectF(4, 8, 24, 16), 3, 3);
  return image;
}
