// Feeds arbitrary bytes to the ".dgo" reader of library items: the resource header (both
// forms) with its untrusted lengths, then the item's object stream. What reads must write
// and read again.
#include "FuzzSupport.h"
#include "library/DgoFile.h"
#include "library/LibraryItems.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto* item = Create<TDgrLibraryItem>();
  const bool read = RunCleanly([&] { ReadDgoFile(input, item); });
  if (read) {
    try {
      auto* again = Create<TDgrLibraryItem>();
      ReadDgoFile(WriteDgoFile(item), again);
      if (again->Data() != item->Data() || again->Caption() != item->Caption()) std::abort();
      Free(again);
    } catch (const std::exception& e) {
      ReportFinding("a written item does not read back", e);
    }
  }
  Free(item);
  return 0;
}
