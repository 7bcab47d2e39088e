// A generator of synthetic but realistic diagrams, for benchmarks, demos and end-to-end
// tests. The same options always give the same diagram.
#pragma once

#include <QtGlobal>

class QObject;
class TvxDiagram;

enum class TGenerateLayout {
  // Blocks of varied sizes, some with gradients and shadows, on a loose grid (160 x 120
  // units) with random offsets; lines, straight or routed along the sides, join random
  // near neighbours in creation order; layers and a few groups.
  Scattered,
  // A flow chart at scale: blocks of 80 x 50 units with a label and a plain fill on a
  // 123 x 122 unit grid, each line an orthogonal connector with an arrow from a block to its
  // right neighbour (or, at the end of a row, the block below). 10,000 blocks make a drawing
  // of about 12,300 x 12,200 units.
  Grid,
};

struct TGenerateOptions {
  int Blocks = 0;
  int Lines = 0;
  quint32 Seed = 1;
  TGenerateLayout Layout = TGenerateLayout::Scattered;
};

struct TGenerateResult {
  int Blocks = 0;
  int Lines = 0;
  int Groups = 0;
};

// Fills the diagram with blocks (owned by owner) and lines anchored between them, laid out as
// options.Layout says. Lines are left out when no line class is registered.
TGenerateResult GenerateDiagram(TvxDiagram* diagram, QObject* owner, const TGenerateOptions& options);
