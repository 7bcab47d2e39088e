/*
 * Builds palette glyphs for the family kinds. It walks the control registry and keeps entries
 * whose category is a family category and that have a class. For each kind without a glyph
 * resource yet, it makes a temporary instance through the class factory. A block instance is
 * painted by its own DrawBlockInCanvas into a transparent square image; any other class gets the
 * same drawn line picture. Each made instance is freed right after its glyph is registered.
 */
#include "families/FamilyGlyphs.h"

#include "document/ControlRegistry.h"
#include "elements/Blocks.h"
#include "library/PaletteImages.h"
#include "platform/Canvas.h"
#include "platform/Component.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <algorithm>

namespace {

// Only registry entries in these categories get glyphs, so a family's category has to be listed
// here for its kinds to get one.
const QStringList FamilyCategories = {QStringLiteral("Flowchart"), QStringLiteral("Electric"), QStringLiteral("Arrows"),
                                       QStringLiteral("Data Flow"), QStringLiteral("UML Use Case"),
                                       QStringLiteral("UML Activity"), QStringLiteral("UML Sequence"),
                                       QStringLiteral("UML Static"), QStringLiteral("UML Component")};

// The block drawn into the glyph, its aspect kept, centred.
QImage BlockGlyph(TCustomDiagramBlock& block) {
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Three pixels are kept as margin and the longer side is scaled to fill the rest; e.g. a 100 by
  // 50 block gets scale inner/100, so it is inner wide, half as high, and centred vertically.
  const double inner = kGlyphSize - 3;
  const double scale = inner / std::max(block.Width(), block.Height());
  // At least one pixel each way, so a very thin block still gets a drawable rectangle.
  const int w = std::max(1, int(block.Width() * scale));
  const int h = std::max(1, int(block.Height() * scale));
  const int left = (kGlyphSize - w) / 2;
  const int top = (kGlyphSize - h) / 2;
  // The shadow is switched off on this temporary instance so it takes no room in the glyph.
  block.Shadow()->SetVisible(false);
  TCanvas canvas(&image);
  block.DrawBlockInCanvas(&canvas, {left, top, left + w, top + h});
  // The canvas lets go of the image before the image is returned.
  canvas.Unbind();
  return image;
}

// A connecting line: a bent route ending in an arrow head.
QImage LineGlyph() {
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.5));
  painter.drawPolyline(QPolygonF({{3, 5}, {12, 5}, {12, 19}, {19, 19}}));
  painter.setBrush(QColor(40, 40, 40));
  painter.drawPolygon(QPolygonF({{21, 19}, {16, 16}, {16, 22}}));
  return image;
}

}  // namespace

void RegisterFamilyGlyphs() {
  // Passed as owner to every factory call below.
  QObject owner;
  for (int i = 0; i < DControlRegistry().Count(); ++i) {
    const TRegDControl* entry = DControlRegistry().Items(i);
    if (!FamilyCategories.contains(entry->Category()) || !entry->DControlClass()) continue;
    const QString name = QStringLiteral("BLK_") + QString::fromLatin1(entry->DControlClass()->className()).toUpper();
    // A kind that already has a glyph keeps it, so running this again adds nothing for it.
    if (!GlyphResource(name).isNull()) continue;
    const TRegisteredClass* registered = FindClass(QString::fromLatin1(entry->DControlClass()->className()));
    // Only classes found by name and inheriting the block base are made; for any other, made stays
    // null and the line glyph is used.
    QObject* made = registered && InheritsFrom(entry->DControlClass(), &TCustomDiagramBlock::staticMetaObject)
                        ? registered->Factory(&owner)
                        : nullptr;
    // qobject_cast also sends a made object that is not a block to the line glyph.
    if (auto* block = qobject_cast<TCustomDiagramBlock*>(made)) RegisterGlyphResource(name, BlockGlyph(*block));
    else RegisterGlyphResource(name, LineGlyph());
    if (made) Free(made);
  }
}
