// The same diagrams rendered by `dgr render` through the default path engine and through
// the Cairo engine agree, element by element, except where the engines differ on purpose:
// - the pixels each covers (more than 32 levels from white) overlap by at least 98 %, a
//   covered pixel matching when the other rendering covers it or a neighbour (the two
//   rasterisers may put an anti-aliased edge on the next pixel);
// - away from edges at most 1 % of the pixels differ by more than 32 levels;
// - fill and gradient colours sampled inside blocks agree within 12 levels.
//
// Known differences, excluded once here (pixels around such elements count for nothing):
// - centre-to-edge gradients (in-out, out-in, horizontal and vertical in-out) are
//   elliptical in the Cairo engine, rectangular or banded in the default engine;
// - hatch brushes are drawn on opaque white by the Cairo engine;
// - polygon blocks have their corners rounded to whole units by the Cairo engine.

#include "elements/Blocks.h"
#include "elements/PolygonBlocks.h"
#include "elements/StretchHandles.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString Dgr() { return QStringLiteral(DGR_EXECUTABLE); }

QImage Render(const QString& diagram, const QString& engine, int zoom, const QString& folder) {
  const QString out = folder + QStringLiteral("/%1-%2.png").arg(engine).arg(zoom);
  QProcess process;
  process.start(Dgr(), {QStringLiteral("render"), diagram, out, QStringLiteral("--engine"), engine,
                        QStringLiteral("--zoom"), QString::number(zoom)});
  EXPECT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

bool KnownDifference(const TDiagramControl& control) {
  const auto* block = dynamic_cast<const TCustomDiagramBlock*>(&control);
  if (!block) return false;
  if (dynamic_cast<const TCustomPolygonBlock*>(block)) return true;
  if (block->Brush()->Style() != bsSolid && block->Brush()->Style() != bsClear) return true;
  if (!block->Gradient()->Visible()) return false;
  switch (block->Gradient()->Direction()) {
    case grInOut:
    case grOutIn:
    case grHorzInOut:
    case grHorzOutIn:
    case grVertInOut:
    case grVertOutIn: return true;
    default: return false;
  }
}

int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

bool Covered(QRgb pixel) { return Distance(pixel, qRgb(255, 255, 255)) > 32; }

// Per-pixel facts of the two renderings, worked out once.
struct TPixelMaps {
  TPixelMaps(const QImage& a, const QImage& b)
      : Width(a.width()), Height(a.height()), CoveredA(Mask(a, Covered)), CoveredB(Mask(b, Covered)),
        Edge(static_cast<size_t>(Width * Height), false) {
    for (const QImage* image : {&a, &b})
      for (int y = 0; y < Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image->constScanLine(y));
        for (int x = 0; x < Width; ++x) {
          if (Edge[Index(x, y)]) continue;
          for (int dy = -1; dy <= 1 && !Edge[Index(x, y)]; ++dy) {
            if (y + dy < 0 || y + dy >= Height) continue;
            const auto* other = reinterpret_cast<const QRgb*>(image->constScanLine(y + dy));
            for (int dx = -1; dx <= 1; ++dx)
              if (x + dx >= 0 && x + dx < Width && Distance(row[x], other[x + dx]) > 32) {
                Edge[Index(x, y)] = true;
                break;
              }
          }
        }
      }
  }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x); }
  // Whether mask has a pixel within one pixel of (x, y): anti-aliased edges of two
  // rasterisers may fall on neighbouring pixels.
  bool Near(const std::vector<bool>& mask, int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < Width && ny < Height && mask[Index(nx, ny)]) return true;
      }
    return false;
  }
  template <class F>
  std::vector<bool> Mask(const QImage& image, F test) const {
    std::vector<bool> mask(static_cast<size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) mask[static_cast<size_t>(y * image.width() + x)] = test(row[x]);
    }
    return mask;
  }

  int Width, Height;
  std::vector<bool> CoveredA, CoveredB, Edge;
};

QRect PixelArea(const TDiagramControl& control, double zoom, const QSize& size) {
  const TSquare r = control.SurroundRect();
  const double margin = 8;
  const QRect area(QPoint(static_cast<int>(std::floor((r.Left - margin) * zoom)), static_cast<int>(std::floor((r.Top - margin) * zoom))),
                   QPoint(static_cast<int>(std::ceil((r.Right + margin) * zoom)), static_cast<int>(std::ceil((r.Bottom + margin) * zoom))));
  return area & QRect(QPoint(0, 0), size);
}

struct TComparison {
  int Elements = 0;
  int Excluded = 0;
};

// Compares the two renderings of diagram at zoom.
TComparison Compare(const QString& path, int zoom) {
  QTemporaryDir folder;
  const QImage reference = Render(path, QStringLiteral("gdiplus"), zoom, folder.path());
  const QImage cairo = Render(path, QStringLiteral("direct2d"), zoom, folder.path());
  TComparison result;
  if (reference.isNull() || reference.size() != cairo.size()) {
    ADD_FAILURE() << "the renderings differ in size";
    return result;
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QWidget owner;
  auto* diagram = Create<TvxDiagram>(&owner);
  diagram->LoadFromBytes(file.readAll(), true);
  const double scale = zoom / 100.0;

  // Pixels near elements that differ on purpose are left out everywhere.
  QImage excluded(reference.size(), QImage::Format_Grayscale8);
  excluded.fill(0);
  for (int i = 0; i < diagram->DControlCount(); ++i) {
    const TDiagramControl& control = *diagram->DControls(i);
    if (!KnownDifference(control)) continue;
    ++result.Excluded;
    const QRect area = PixelArea(control, scale, reference.size());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) excluded.scanLine(y)[x] = 1;
  }

  const TPixelMaps maps(reference, cairo);
  for (int i = 0; i < diagram->DControlCount(); ++i) {
    const TDiagramControl& control = *diagram->DControls(i);
    if (KnownDifference(control)) continue;
    ++result.Elements;
    const QRect area = PixelArea(control, scale, reference.size());
    long covered = 0, matched = 0, counted = 0, differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        if (excluded.scanLine(y)[x]) continue;
        const size_t at = maps.Index(x, y);
        if (maps.CoveredA[at]) {
          ++covered;
          matched += maps.Near(maps.CoveredB, x, y);
        }
        if (maps.CoveredB[at]) {
          ++covered;
          matched += maps.Near(maps.CoveredA, x, y);
        }
        if (maps.Edge[at]) continue;
        ++counted;
        differing += Distance(reference.pixel(x, y), cairo.pixel(x, y)) > 32;
      }
    const QString name = control.Name();
    if (covered > 0) {
      EXPECT_GE(double(matched) / double(covered), 0.98) << name.toStdString() << " at zoom " << zoom;
    }
    if (counted > 0) {
      EXPECT_LE(double(differing) / double(counted), 0.01) << name.toStdString() << " at zoom " << zoom;
    }

    // Fill and gradient colours inside the shape.
    const auto* block = dynamic_cast<const TCustomDiagramBlock*>(&control);
    if (!block) continue;
    const TSquare r = block->BoundsRect();
    const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const double a = block->Angle() * M_PI / 180;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {-0.2, 0.0}, {0.2, 0.0}, {0.0, 0.2}}) {
      const double dx = u * r.Width(), dy = v * r.Height();
      const int x = static_cast<int>(std::floor((cx + dx * std::cos(a) - dy * std::sin(a)) * scale));
      const int y = static_cast<int>(std::floor((cy + dx * std::sin(a) + dy * std::cos(a)) * scale));
      if (!reference.rect().contains(x, y) || excluded.scanLine(y)[x] || maps.Edge[maps.Index(x, y)]) continue;
      EXPECT_LE(Distance(reference.pixel(x, y), cairo.pixel(x, y)), 12)
          << name.toStdString() << " sample (" << x << ", " << y << ") at zoom " << zoom;
    }
  }
  return result;
}

class EngineComparison : public ::testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
};

TEST_P(EngineComparison, HandMadeDiagramAgrees) {
  const TComparison result = Compare(QStringLiteral(DIAGRAM_TEST_DATA "/data/engines.dgr"), GetParam());
  EXPECT_GE(result.Elements, 10);
  EXPECT_GE(result.Excluded, 2);
}

TEST_P(EngineComparison, GeneratedDiagramAgrees) {
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/generated.dgr");
  QProcess process;
  process.start(Dgr(), {QStringLiteral("generate"), QStringLiteral("--blocks"), QStringLiteral("24"),
                        QStringLiteral("--lines"), QStringLiteral("16"), QStringLiteral("--seed"), QStringLiteral("3"), path});
  ASSERT_TRUE(process.waitForFinished(120000));
  ASSERT_EQ(process.exitCode(), 0);
  const TComparison result = Compare(path, GetParam());
  EXPECT_GE(result.Elements, 24);
}

INSTANTIATE_TEST_SUITE_P(Zooms, EngineComparison, ::testing::Values(100, 200));

}  // namespace
