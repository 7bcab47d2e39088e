#pragma once
// Palette glyphs of the family kinds ("BLK_" + class name): each block drawn small by its own
// painting, so the palette shows what the kind looks like.

// Registers a glyph for every registered family block class that has none yet.
void RegisterFamilyGlyphs();
