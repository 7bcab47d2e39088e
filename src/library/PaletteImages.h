#pragma once
// The picture a palette or tool bar shows for a registered element kind, and the named glyph
// resources it draws from ("BLK_" followed by an ID or class name in upper case).

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class TPicture;
class TRegDControl;

// Tool bars may choose an image of their own image list for an entry: the handler answers an
// index into ImageList, or a negative number for none.
struct TToolBarImages {
  std::function<int(const TRegDControl& entry)> OnGetImageIndex;
  QList<QImage> ImageList;
};

// A picture's pixels, transparent where it draws nothing; a null image when it is empty.
QImage PictureImage(const TPicture& picture);

// The glyph resource of that name (letter case ignored); a null image when there is none.
QImage GlyphResource(const QString& name);
// Adds or replaces a glyph resource (element families add theirs at start-up).
void RegisterGlyphResource(const QString& name, const QImage& image);

// First match: the tool bar's image (drawn on magenta), the entry's glyph when UseGlyph is
// set, "BLK_" + ID, "BLK_" + class name, the generic block glyph "BLK_TCUSTOMDIAGRAMBLOCK".
QImage PaletteImage(const TRegDControl& entry, const TToolBarImages* toolBar = nullptr);

// Size of the glyphs drawn here.
constexpr int kGlyphSize = 24;
