#pragma once
// Small pictures of elements drawn by their own painting code: a hidden diagram of
// side x side pixels holds one block fitted into it (aspect ratio kept, centred) and paints
// itself. The library item dialog makes its icons this way, the palettes their glyphs.

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

class QWidget;
class TBitmap;
class TCustomDiagramBlock;
class TRegDControl;
class TvxDiagram;

// Gives block the largest rectangle of the same proportions that fits into side x side,
// centred on the square's centre, inset pixels away from its edges. Blocks without width or
// height stay as they are.
void FitBlockIntoSquare(TCustomDiagramBlock* block, int side, int inset = 0);
// Makes the fonts of a fitted block's captions smaller until no word has to break across
// lines and the lines fit the block (down to 4 pixels).
void KeepCaptionWordsWhole(TCustomDiagramBlock& block);

class TGlyphDiagram {
public:
  // The diagram and its elements are owned by a hidden widget made here (parent: the
  // widget it belongs to, or none).
  explicit TGlyphDiagram(int side, QWidget* parent = nullptr);
  ~TGlyphDiagram();
  TGlyphDiagram(const TGlyphDiagram&) = delete;
  TGlyphDiagram& operator=(const TGlyphDiagram&) = delete;

  TvxDiagram* Diagram() const { return FDiagram; }
  // Replaces the content by the elements of a diagram text (the form library items keep).
  void LoadText(const QString& text);
  // The last block of the diagram (scanning from the end), fitted; nullptr when there is none.
  TCustomDiagramBlock* FitLastBlock(int inset = 0);
  // The diagram painted at scale (2: twice the pixels, for a screen at 200 %).
  QImage Render(double scale, bool transparent) const;

private:
  std::unique_ptr<QWidget> FOwner;
  TvxDiagram* FDiagram;
  int FSide;
};

// Makes icon an item's picture from a diagram text: its last block drawn 24 x 24 on the
// diagram's background, the bitmap then cut or extended to 25 x 25. false (icon untouched)
// when the text is empty or holds no block.
bool IconFromDiagramText(const QString& text, TBitmap& icon, QWidget* parent = nullptr);

// The glyphs of registered kinds at one scale, each drawn once: blocks and lines by their own
// painting (a library entry's stored element, or a new element of the entry's class; a line
// across the square), anything else from its palette image.
class TKindGlyphCache {
public:
  explicit TKindGlyphCache(double scale = 1) : FScale(scale) {}
  // side x side device pixels (side = 24 x scale) with the scale as device pixel ratio.
  QImage Glyph(const TRegDControl& entry);
  // Forgets what was drawn (entries may have changed).
  void Clear() { FGlyphs.clear(); }
  double Scale() const { return FScale; }

private:
  QImage DrawGlyph(const TRegDControl& entry) const;
  QImage DrawLineGlyph(const TRegDControl& entry) const;
  double FScale;
  QHash<QString, QImage> FGlyphs;
};

// The 32 x 32 picture of an object without glyph (opaque, on white).
QImage DefaultObjectImage();
