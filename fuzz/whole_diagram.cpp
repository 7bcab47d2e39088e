// Feeds arbitrary bytes to a diagram as a whole: loading (either stream form) with every
// element class registered, painting in both drawing modes, saving and loading the save.
#include "DiagramInput.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    LoadPaintSaveDiagram(input);
  } catch (const EDiagramFinding& e) {
    ReportFinding("whole diagram", e);
  }
  return 0;
}
