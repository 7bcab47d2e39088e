#pragma once
// Helpers of the export tests: metafile records, conversions back to pictures through the
// system's own tools, and picture comparison within a tolerance.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <emf2svg.h>

#include <cstdlib>
#include <map>

// Record type -> count; fails the test when the records do not add up to the header's size.
inline std::map<quint32, int> EmfRecordCounts(const QByteArray& emf) {
  std::map<quint32, int> counts;
  EXPECT_GE(emf.size(), 88);
  if (emf.size() < 88) return counts;
  const auto at = [&emf](qsizetype offset) { return qFromLittleEndian<quint32>(emf.constData() + offset); };
  EXPECT_EQ(at(0), 1u) << "header record first";
  EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
  EXPECT_EQ(at(48), static_cast<quint32>(emf.size())) << "size in the header";
  qsizetype offset = 0;
  while (offset + 8 <= emf.size()) {
    const quint32 type = at(offset), size = at(offset + 4);
    if (size < 8 || size % 4 != 0 || offset + size > emf.size()) {
      ADD_FAILURE() << "bad record at " << offset;
      break;
    }
    ++counts[type];
    offset += size;
  }
  EXPECT_EQ(offset, emf.size());
  EXPECT_EQ(counts[14], 1) << "one end-of-file record";
  return counts;
}

// The metafile's frame (hundredths of a millimetre): right and bottom.
inline QSize EmfFrame(const QByteArray& emf) {
  return {qFromLittleEndian<qint32>(emf.constData() + 32), qFromLittleEndian<qint32>(emf.constData() + 36)};
}

inline QString EmfToSvg(const QByteArray& emf) {
  generatorOptions options{};
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  QByteArray copy = emf;
  const int ok = emf2svg(copy.data(), static_cast<size_t>(copy.size()), &out, &length, &options);
  EXPECT_EQ(ok, 1) << "the metafile converts";
  const QString svg = out ? QString::fromUtf8(out, static_cast<qsizetype>(length)) : QString();
  std::free(out);
  return svg;
}

// Runs a converter that writes a PNG; a null image when the tool is missing or fails.
inline QImage RunToPng(const QString& program, const QStringList& arguments, const QString& pngPath) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return {};
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QImage(pngPath);
}

inline QImage SvgToImage(const QByteArray& svg, const QTemporaryDir& dir) {
  const QString in = dir.filePath(QStringLiteral("in.svg")), out = dir.filePath(QStringLiteral("svg.png"));
  QFile file(in);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(svg);
  file.close();
  return RunToPng(QStringLiteral("rsvg-convert"), {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), out, in}, out);
}

inline QImage PdfToImage(const QByteArray& pdf, int dpi, const QTemporaryDir& dir) {
  const QString in = dir.filePath(QStringLiteral("in.pdf")), base = dir.filePath(QStringLiteral("pdf"));
  QFile file(in);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(pdf);
  file.close();
  return RunToPng(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"), in, base},
                  base + QStringLiteral(".png"));
}

// Alike when the sizes agree within a pixel and the mean difference per channel over the
// common area stays under meanLimit (anti-aliasing and text rendering differ by renderer).
inline ::testing::AssertionResult LookAlike(const QImage& expected, const QImage& actual, double meanLimit) {
  if (actual.isNull()) return ::testing::AssertionFailure() << "no picture";
  if (std::abs(expected.width() - actual.width()) > 1 || std::abs(expected.height() - actual.height()) > 1)
    return ::testing::AssertionFailure() << "size " << actual.width() << " x " << actual.height() << " instead of "
                                         << expected.width() << " x " << expected.height();
  const int w = std::min(expected.width(), actual.width()), h = std::min(expected.height(), actual.height());
  double total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = expected.pixel(x, y), q = actual.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  const double mean = total / (3.0 * w * h);
  if (mean <= meanLimit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "mean difference " << mean << " per channel";
}
