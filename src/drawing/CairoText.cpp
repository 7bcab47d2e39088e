// Text of the Cairo engine, laid out by Pango.
#include "drawing/Direct2dClasses.h"
#include "drawing/GdipText.h"

#include "platform/Graphics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <vector>

namespace {

// Pango counts PANGO_SCALE (1024) units per unit, so 2048 gives 2.0.
double FromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Text is laid out in world units with the font's own advances (neither rounded nor hinted),
// as the default engine lays it out, so that it takes the same room at every zoom.
PangoContext* NewTextContext(cairo_antialias_t antialias, PangoDirection direction) {
  // The caller receives the context's reference and must release it; TD2DTextContext does so in
  // its destructor.
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_context_set_base_dir(context, direction);
  // A null matrix means the identity, so layouts are measured in unscaled world units.
  pango_context_set_matrix(context, nullptr);
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  // The context keeps its own copy of the options, so the local set is freed here.
  cairo_font_options_destroy(options);
  return context;
}

PangoFontDescription* FontDescription(const TFont& font) {
  const QFont& qfont = font.ToQFont();
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, qfont.family().toUtf8().constData());
  pango_font_description_set_weight(description, qfont.bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, qfont.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, with no point conversion. For example, 12 pixels becomes
  // 12288 Pango units.
  pango_font_description_set_absolute_size(description, font.CharacterPixelSize() * double(PANGO_SCALE));
  return description;
}

// What a layout depends on: the text, the font, the box and format, and how glyphs are
// smoothed (kept in the layout's fonts).
struct TTextKey {
  QString Text;
  QFont Font;
  // The pixel size is compared alongside the QFont, so a change in either one gives a new layout.
  int PixelSize = 0;
  TGPTextFormat Format;
  cairo_antialias_t Antialias = CAIRO_ANTIALIAS_DEFAULT;
  // A layout is reused only when all five fields compare equal.
  friend bool operator==(const TTextKey&, const TTextKey&) = default;
};

// A laid-out text: each line placed relative to the top-left corner of the layout box.
class TTextBlock {
public:
  struct TLine {
    // The line belongs to the block's layout and stays valid only as long as the block does.
    PangoLayoutLine* Line;
    QPointF Origin;  // left end of the baseline
  };

  TTextBlock(PangoContext* context, TTextKey key, const TFont& font);
  ~TTextBlock() { g_object_unref(FLayout); }
  // Copying is forbidden because two copies would each release the same layout.
  TTextBlock(const TTextBlock&) = delete;
  TTextBlock& operator=(const TTextBlock&) = delete;

  const TTextKey& Key() const { return FKey; }
  const std::vector<TLine>& Lines() const { return FLines; }
  const QRectF& Bounds() const { return FBounds; }

private:
  TTextKey FKey;
  PangoLayout* FLayout;
  std::vector<TLine> FLines;
  QRectF FBounds;
};

TTextBlock::TTextBlock(PangoContext* context, TTextKey key, const TFont& font) : FKey(std::move(key)) {
  const TGPTextFormat& format = FKey.Format;
  FLayout = pango_layout_new(context);
  // With automatic direction off, the base direction comes only from the context, which
  // TD2DTextContext picks by format.RightToLeft.
  pango_layout_set_auto_dir(FLayout, FALSE);
  const QByteArray utf8 = FKey.Text.toUtf8();
  pango_layout_set_text(FLayout, utf8.constData(), static_cast<int>(utf8.size()));
  PangoFontDescription* description = FontDescription(font);
  pango_layout_set_font_description(FLayout, description);
  pango_font_description_free(description);
  const QFont& qfont = FKey.Font;
  if (qfont.underline() || qfont.strikeOut()) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (qfont.underline()) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (qfont.strikeOut()) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(FLayout, attributes);
    pango_attr_list_unref(attributes);
  }
  // Wrapping needs a positive width. The width in Pango units is capped at 1e9 to stay within int;
  // for example, 200 becomes 204800.
  if (format.Wrap && format.Width > 0) {
    pango_layout_set_width(FLayout, static_cast<int>(std::min(format.Width * PANGO_SCALE, 1.0e9)));
    pango_layout_set_wrap(FLayout, PANGO_WRAP_WORD_CHAR);
  } else {
    // A width of -1 turns line breaking off, so only explicit newlines start new lines.
    pango_layout_set_width(FLayout, -1);
  }

  PangoRectangle logical;
  pango_layout_get_extents(FLayout, nullptr, &logical);
  const double top = TextBlockOffset(format, FromPango(logical.height));
  double left = 0, right = 0, upper = 0, lower = 0;
  bool first = true;
  PangoLayoutIter* iter = pango_layout_get_iter(FLayout);
  // A layout always has at least one line, even for empty text, so the first pass of the loop is
  // always valid.
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle box;
    pango_layout_iter_get_line_extents(iter, nullptr, &box);
    PangoRectangle own;
    pango_layout_line_get_extents(line, nullptr, &own);
    const double width = FromPango(own.width);
    const double x = TextLineOffset(format, width);
    const double y = top + FromPango(box.y);
    // Subtracting own.x places the line's logical start at the aligned x. The y value is the
    // line's baseline, shifted by the block's vertical offset.
    FLines.push_back({line, QPointF(x - FromPango(own.x), top + FromPango(pango_layout_iter_get_baseline(iter)))});
    if (first) {
      // Bounds are the union of the lines' logical rectangles after alignment.
      left = x, right = x + width, upper = y, lower = y + FromPango(box.height);
      first = false;
    } else {
      left = std::min(left, x), right = std::max(right, x + width);
      upper = std::min(upper, y), lower = std::max(lower, y + FromPango(box.height));
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  FBounds = QRectF(QPointF(left, upper), QPointF(right, lower));
}

cairo_antialias_t TextAntialias(TDgrTextRenderingMode mode) {
  switch (mode) {
    case tmNormal:
    case tmNormalHint: return CAIRO_ANTIALIAS_NONE;
    case tmDefault: return CAIRO_ANTIALIAS_DEFAULT;
    default: return CAIRO_ANTIALIAS_GRAY;  // sub-pixel text would colour the edges
  }
}

}  // namespace

// The Pango contexts and recent layouts of a canvas. A context is made on first use for each
// smoothing and reading direction and never changed afterwards: a change would lay out
// again every layout made on it, and the layouts kept here hand out their lines.
struct TD2DTextContext {
  // At most eight layouts are kept, ordered from most to least recently used.
  static constexpr size_t Capacity = 8;

  TD2DTextContext() = default;
  ~TD2DTextContext() {
    // The blocks, and with them their layouts, are released before the contexts those layouts were
    // made on.
    FBlocks.clear();
    for (PangoContext* context : FContexts)
      if (context) g_object_unref(context);
  }
  TD2DTextContext(const TD2DTextContext&) = delete;
  TD2DTextContext& operator=(const TD2DTextContext&) = delete;

  // The layout of text in font and format, made when not kept (most recent first).
  const TTextBlock& Find(const QString& text, const TFont& font, const TGPTextFormat& format,
                         cairo_antialias_t antialias) {
    TTextKey key{text, font.ToQFont(), font.CharacterPixelSize(), format, antialias};
    const auto found =
        std::find_if(FBlocks.begin(), FBlocks.end(), [&](const auto& block) { return block->Key() == key; });
    if (found != FBlocks.end()) {
      // Moves the block that was found to the front and keeps the others in their order.
      std::rotate(FBlocks.begin(), found, found + 1);
    } else {
      // When the cache is full, the least recently used layout at the back is dropped.
      if (FBlocks.size() == Capacity) FBlocks.pop_back();
      PangoContext* context = Context(antialias, format.RightToLeft);
      ++FLayoutCount;
      FBlocks.insert(FBlocks.begin(), std::make_unique<TTextBlock>(context, std::move(key), font));
    }
    // The reference stays valid until a later Find evicts the block.
    return *FBlocks.front();
  }
  size_t LayoutCount() const { return FLayoutCount; }

private:
  PangoContext* Context(cairo_antialias_t antialias, bool rightToLeft) {
    // Each smoothing and direction pair gets its own slot. None maps to 0, gray to 1 and anything
    // else to 2; the slot is smoothing×2, plus 1 for right-to-left, so gray right-to-left is slot
    // 3.
    const size_t smoothing = antialias == CAIRO_ANTIALIAS_NONE ? 0 : antialias == CAIRO_ANTIALIAS_GRAY ? 1 : 2;
    PangoContext*& context = FContexts[smoothing * 2 + (rightToLeft ? 1 : 0)];
    if (!context) context = NewTextContext(antialias, rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    return context;
  }

  std::array<PangoContext*, 6> FContexts{};
  std::vector<std::unique_ptr<TTextBlock>> FBlocks;
  size_t FLayoutCount = 0;
};

// Made here, where the text context is complete.
TD2DCanvas::TD2DCanvas(QPainter* handle)
    : TDgrCanvas(nullptr), FBrush(std::make_unique<TD2DBrush>()), FPen(std::make_unique<TD2DPen>()) {
  SetHandle(handle);
}

TD2DCanvas::~TD2DCanvas() { SetPaintEngine(nullptr); }

// Returns zero until some text has been measured or drawn.
size_t TD2DCanvas::TextLayoutCount() const { return FText ? FText->LayoutCount() : 0; }

TSquare TD2DCanvas::StringBounds(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign,
                                 TVertAlign vAlign, bool wrap, bool rightToLeft) {
  // A non-finite box is returned unchanged, with no layout made.
  if (!IsFinite(rect)) return rect;
  if (!FText) FText = std::make_unique<TD2DTextContext>();
  const TTextBlock& block =
      FText->Find(text, font, MakeTextFormat(rect, hAlign, vAlign, wrap, rightToLeft), CAIRO_ANTIALIAS_GRAY);
  // Block bounds are relative to the box's top-left corner, so they are shifted into world space
  // here.
  const QRectF bounds = block.Bounds().translated(rect.Left, rect.Top);
  return TSquare{bounds.left(), bounds.top(), bounds.right(), bounds.bottom()};
}

void TD2DCanvas::DrawString(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign,
                            TVertAlign vAlign, bool wrap, bool rightToLeft, int transparency) {
  // Empty text, a non-finite box, a fully transparent colour, zero opacity or a missing context
  // all leave the canvas unchanged and announce no change.
  if (text.isEmpty() || !IsFinite(rect)) return;
  const QColor color = DgrColorWithAlpha(font.Color(), 255);
  const double opacity = (100 - ClampTransparency(transparency)) / 100.0;
  if (color.alpha() == 0 || opacity <= 0) return;
  cairo_t* context = DrawingContext();
  if (!context) return;
  if (!FText) FText = std::make_unique<TD2DTextContext>();
  const TTextBlock& block = FText->Find(text, font, MakeTextFormat(rect, hAlign, vAlign, wrap, rightToLeft),
                                        TextAntialias(Direct2DCanvas()->TextMode()));
  cairo_set_source_rgba(context, color.redF(), color.greenF(), color.blueF(), opacity);
  // Underlined text is cut at its layout rectangle; other text may run over it.
  const bool clipped = font.ToQFont().underline();
  if (clipped) {
    // The save and restore pair keeps the clip confined to this one string.
    cairo_save(context);
    // Clearing the path first keeps an earlier path out of the clip region.
    cairo_new_path(context);
    cairo_rectangle(context, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    cairo_clip(context);
  }
  for (const TTextBlock::TLine& line : block.Lines()) {
    // The current point becomes the left end of the line's baseline, and Pango draws the line from
    // there.
    cairo_move_to(context, rect.Left + line.Origin.x(), rect.Top + line.Origin.y());
    pango_cairo_show_layout_line(context, line.Line);
  }
  if (clipped) cairo_restore(context);
  // Leaves the context with no current path for the next drawing call.
  cairo_new_path(context);
  Changed();
}
