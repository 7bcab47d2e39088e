/*
 * Lays out strings inside a rectangle with QTextLayout and caches the layouts. Find keeps blocks
 * most recently used first, moving a hit to the front and laying out a miss while dropping the
 * oldest beyond Capacity. StringBounds and DrawString both go through it, so measuring and then
 * drawing the same text, font and format lays it out once. Line positions are relative to the
 * rectangle's top-left, which callers add.
 */
#include "drawing/GdipText.h"

#include "drawing/GdipClasses.h"
#include "platform/Graphics.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

// The line's left edge comes from the unused width, and right-to-left text swaps left and right.
// For width 100 and a 60-wide right-aligned line, left-to-right gives 40 and right-to-left gives
// 0.
double TextLineOffset(const TGPTextFormat& format, double naturalWidth) {
  const double slack = format.Width - naturalWidth;
  switch (format.HAlign) {
    case dhaCenter: return slack / 2;
    case dhaRight: return format.RightToLeft ? 0 : slack;
    default: return format.RightToLeft ? slack : 0;
  }
}

// The offset is negative when the text is taller than the rectangle. For example, height 50, text
// 80, bottom-aligned gives -30.
double TextBlockOffset(const TGPTextFormat& format, double textHeight) {
  switch (format.VAlign) {
    case vaBottom: return format.Height - textHeight;
    case vaCenter: return (format.Height - textHeight) / 2;
    default: return 0;
  }
}

TGPTextFormat MakeTextFormat(const TSquare& rect, TDgrHAlign hAlign, TVertAlign vAlign, bool wrap, bool rightToLeft) {
  // Non-finite sizes become 0, which turns wrapping off in LayOut.
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  return TGPTextFormat{finite(rect.Right - rect.Left), finite(rect.Bottom - rect.Top), hAlign, vAlign, wrap,
                       rightToLeft};
}

namespace {

// Lines that are not wrapped are laid out this wide.
constexpr double UnboundedWidth = 1.0e6;

QString WithLineSeparators(QString text) {
  // Pairs of \r\n are replaced first, so each pair becomes one separator rather than two.
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  text.replace(u'\n', QChar::LineSeparator);
  text.replace(u'\r', QChar::LineSeparator);
  return text;
}

TGPTextBlock LayOut(const QString& text, const QFont& font, const TGPTextFormat& format) {
  TGPTextBlock block{text, font, format, std::make_unique<QTextLayout>(WithLineSeparators(text), font), QRectF()};
  QTextLayout& layout = *block.Layout;
  const bool wrap = format.Wrap && format.Width > 0;
  // Lines are laid out left-aligned in absolute direction, and alignment is applied afterwards
  // from each line's natural width.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setTextDirection(format.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);

  double height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(wrap ? format.Width : UnboundedWidth);
    line.setPosition(QPointF(0, height));
    // The first pass stacks lines from y = 0 to learn the total height that the vertical offset
    // needs.
    height += line.height();
  }
  layout.endLayout();

  const double top = TextBlockOffset(format, height);
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    const double width = line.naturalTextWidth();
    // The second pass moves each line by its horizontal offset and the block's top offset.
    const QPointF position(TextLineOffset(format, width), line.y() + top);
    line.setPosition(position);
    block.Bounds = block.Bounds.united(QRectF(position, QSizeF(width, line.height())));
  }
  // Empty text gives no lines and a zero-size box at the aligned point.
  if (layout.lineCount() == 0) block.Bounds = QRectF(TextLineOffset(format, 0), top, 0, 0);
  return block;
}

}  // namespace

const TGPTextBlock& TGPTextCache::Find(const QString& text, const QFont& font, const TGPTextFormat& format) {
  const auto hit = std::find_if(FBlocks.begin(), FBlocks.end(), [&](const TGPTextBlock& block) {
    return block.Format == format && block.Text == text && block.Font == font;
  });
  if (hit != FBlocks.end()) {
    // The hit moves to the front, and the blocks before it shift back one place.
    std::rotate(FBlocks.begin(), hit, hit + 1);
    return FBlocks.front();
  }
  // A full cache drops the least recently used block at the back before inserting.
  if (FBlocks.size() >= Capacity) FBlocks.pop_back();
  FBlocks.insert(FBlocks.begin(), LayOut(text, font, format));
  // Counts layouts actually built, that is, cache misses.
  ++FLayoutCount;
  return FBlocks.front();
}

// ------------------------------------------------------------------------------ TGPCanvas text


size_t TGPCanvas::TextLayoutCount() const { return FTextCache->LayoutCount(); }

TSquare TGPCanvas::StringBounds(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign,
                                TVertAlign vAlign, bool wrap, bool rightToLeft) {
  // A non-finite rectangle is returned unchanged without laying out.
  if (!IsFinite(rect)) return rect;
  const TGPTextBlock& block =
      FTextCache->Find(text, font.ToQFont(), MakeTextFormat(rect, hAlign, vAlign, wrap, rightToLeft));
  const QRectF bounds = block.Bounds.translated(rect.Left, rect.Top);
  return TSquare{bounds.left(), bounds.top(), bounds.right(), bounds.bottom()};
}

void TGPCanvas::DrawString(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign,
                           TVertAlign vAlign, bool wrap, bool rightToLeft, int transparency) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics || text.isEmpty() || !IsFinite(rect)) return;
  const QColor color = DgrColor(font.Color(), transparency);
  // Fully transparent text is skipped before any layout.
  if (color.alpha() == 0) return;
  const TGPTextBlock& block =
      FTextCache->Find(text, font.ToQFont(), MakeTextFormat(rect, hAlign, vAlign, wrap, rightToLeft));
  graphics->Paint([&](QPainter& painter) {
    painter.setPen(color);
    // The lines are positioned relative to the rectangle, so drawing at its top-left places them.
    block.Layout->draw(&painter, QPointF(rect.Left, rect.Top));
  });
}
