// The undo history of TvxDiagram: whole-diagram binary snapshots.
#include "document/UndoStack.h"
#include "document/vxDiagram.h"

#include <QSet>
#include <array>
#include <utility>

// --- Snapshot chunks -------------------------------------------------------------------------

namespace {

// Chunk borders depend on the content only (a gear rolling hash), so an insertion early in a
// snapshot moves the borders after it along with the bytes and the later chunks still match.
constexpr qsizetype kMinChunk = 2048;
// No border can fall within kMinChunk bytes of a chunk's start, and a chunk is cut at kMaxChunk
// bytes when no border turns up first. A final piece shorter than the minimum stays a chunk of its
// own.
constexpr qsizetype kMaxChunk = 65536;
constexpr quint64 kBorderMask = (quint64(1) << 13) - 1;  // about 8 KiB past the minimum on average

// The table is built once, on first use, by the static initializer. Every byte value maps to a
// fixed 64-bit number that is mixed into the rolling hash.
const std::array<quint64, 256>& GearTable() {
  static const std::array<quint64, 256> table = [] {
    std::array<quint64, 256> values{};
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (quint64& value : values) {  // splitmix64: fixed, so borders are the same in every run
      state += 0x9E3779B97F4A7C15ull;
      quint64 z = state;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      value = z ^ (z >> 31);
    }
    return values;
  }();
  return table;
}

// Returns one past the last byte of the chunk that starts at begin. Hashing restarts at zero for
// each chunk and only begins kMinChunk bytes in. For example, with begin 0 and size 1000 the loop
// never runs and 1000 is returned, and with size 100000 and no border found the result is 65536.
qsizetype NextChunkEnd(const char* data, qsizetype begin, qsizetype size) {
  const qsizetype limit = std::min(size, begin + kMaxChunk);
  qsizetype at = std::min(limit, begin + kMinChunk);
  const std::array<quint64, 256>& gear = GearTable();
  quint64 hash = 0;
  for (; at < limit; ++at) {
    // Each step shifts older contributions left, so a byte's gear value leaves the tested high
    // bits after a few dozen steps; the border test depends only on the most recent bytes, not on
    // where the chunk began.
    hash = (hash << 1) + gear[static_cast<unsigned char>(data[at])];
    // The byte that completes the border belongs to this chunk, hence at + 1.
    if ((hash & (kBorderMask << 40)) == 0) return at + 1;
  }
  return limit;
}

}  // namespace

// Looks in the current generation first, then the previous one, comparing bytes because different
// chunks can share a hash. The returned QByteArray shares its storage with the pooled one, which
// StoredBytes relies on.
QByteArray TSnapshotChunkPool::Intern(QByteArrayView data) {
  const size_t key = qHash(data);
  for (const QMultiHash<size_t, QByteArray>* pool : {&FCurrent, &FPrevious}) {
    for (auto it = pool->constFind(key); it != pool->cend() && it.key() == key; ++it) {
      if (QByteArrayView(it.value()) == data) {
        const QByteArray shared = it.value();
        // A chunk reused from the previous generation is copied into the current one so that it
        // survives the next NextGeneration call.
        if (pool != &FCurrent) FCurrent.insert(key, shared);
        return shared;
      }
    }
  }
  QByteArray chunk = data.toByteArray();
  FCurrent.insert(key, chunk);
  return chunk;
}

// The pool only deduplicates against the last two generations: chunks seen only in the older
// previous generation are dropped here, while snapshots that still hold them keep their bytes
// alive.
void TSnapshotChunkPool::NextGeneration() {
  FPrevious = std::exchange(FCurrent, {});
}

void TSnapshotChunkPool::Clear() {
  FPrevious.clear();
  FCurrent.clear();
}

// Stores the bytes as a single chunk, without using a pool.
TUndoSnapshot& TUndoSnapshot::operator=(const QByteArray& bytes) {
  FChunks.assign(1, bytes);
  FSize = bytes.size();
  return *this;
}

// Empty bytes leave no chunks and a size of 0, and Bytes() then returns an empty array.
void TUndoSnapshot::Assign(const QByteArray& bytes, TSnapshotChunkPool& pool) {
  FChunks.clear();
  FSize = bytes.size();
  const char* data = bytes.constData();
  for (qsizetype begin = 0; begin < FSize;) {
    const qsizetype end = NextChunkEnd(data, begin, FSize);
    FChunks.push_back(pool.Intern(QByteArrayView(data + begin, end - begin)));
    begin = end;
  }
}

// A single chunk is returned as it is, sharing its data; several chunks are joined into one buffer
// reserved to the full size.
QByteArray TUndoSnapshot::Bytes() const {
  if (FChunks.size() == 1) return FChunks.front();
  QByteArray bytes;
  bytes.reserve(FSize);
  for (const QByteArray& chunk : FChunks) bytes.append(chunk);
  return bytes;
}

// Interned chunks with equal contents share one data pointer, so each distinct chunk is counted
// once. Two snapshots that share three of their four chunks add only one extra chunk to the total.
qsizetype TDiagramUndoStack::StoredBytes() const {
  QSet<const char*> seen;
  qsizetype total = 0;
  for (int i = 0; i < Count(); ++i)
    for (const QByteArray& chunk : Item(i)->State.Chunks())
      if (!seen.contains(chunk.constData())) {
        seen.insert(chunk.constData());
        total += chunk.size();
      }
  return total;
}

namespace {

// Elements leaving the diagram while a snapshot replaces it are not removals the
// application asked for, so the removal event stays quiet meanwhile.
class TSilentRemovals {
public:
  // The event is emptied on construction, and the destructor puts the saved handler back even when
  // Clear throws. Copying is deleted so that the restore happens exactly once.
  explicit TSilentRemovals(TDControlEvent& event) : FEvent(event), FSaved(std::exchange(event, nullptr)) {}
  ~TSilentRemovals() { FEvent = std::move(FSaved); }
  TSilentRemovals(const TSilentRemovals&) = delete;
  TSilentRemovals& operator=(const TSilentRemovals&) = delete;

private:
  TDControlEvent& FEvent;
  TDControlEvent FSaved;
};

}  // namespace

void TvxDiagram::PushUndoStack(const QString& actionName) {
  // Items past Current() are redo states; a new action discards them before its own snapshot is
  // added.
  TDiagramUndoStack& stack = *FUndoStack;
  while (stack.Count() > stack.Current() + 1) stack.Delete(stack.Count() - 1);
  const QByteArray state = SaveSnapshotBytes();
  auto* item = static_cast<TDiagramUndoItem*>(stack.Add());
  item->ActionName = actionName;
  // The new generation starts before Assign, so the new snapshot is deduplicated against the
  // chunks of the snapshot pushed just before it.
  stack.ChunkPool().NextGeneration();
  item->State.Assign(state, stack.ChunkPool());
  stack.SetCurrent(stack.Current() + 1);
  // Past MaxItems the oldest item is deleted and Current moves down by one so that it still points
  // at the same snapshot.
  if (stack.Count() > TDiagramUndoStack::MaxItems) {
    stack.Delete(0);
    stack.SetCurrent(stack.Current() - 1);
  }
}

void TvxDiagram::ClearUndoStack() {
  FUndoStack->Clear();
  FUndoStack->ChunkPool().Clear();
  // With Current at -1, the push below makes the unnamed base snapshot item 0 and the current one.
  FUndoStack->SetCurrent(-1);
  PushUndoStack(QString());
}

// BeginInternalUpdate defers extent work until EndInternalUpdate, which the catch block still
// calls so that the counter stays balanced before the exception is rethrown.
void TvxDiagram::ReplaceFromUndoItem(int index) {
  const QByteArray state = FUndoStack->Item(index)->State;
  BeginInternalUpdate();
  try {
    {
      // Only Clear runs with removal events silenced; the scope closes before loading.
      TSilentRemovals quiet(OnRemoveDControl);
      Clear();
    }
    LoadFromBinary(state, true);
  } catch (...) {
    EndInternalUpdate();
    throw;
  }
  EndInternalUpdate();
}

void TvxDiagram::Undo() {
  CancelDrag();
  const int current = FUndoStack->Current();
  // Item 0 is the base state, so Undo needs Current of at least 1. For example, with Current 3 it
  // loads item 2 and then sets Current to 2.
  if (current <= 0 || current > FUndoStack->Count()) return;
  ReplaceFromUndoItem(current - 1);
  FUndoStack->SetCurrent(current - 1);
  Redraw();
}

void TvxDiagram::Redo() {
  CancelDrag();
  const int current = FUndoStack->Current();
  // Redo needs an item after Current, so it does nothing when Current is the last index.
  if (current < -1 || current >= FUndoStack->Count() - 1) return;
  ReplaceFromUndoItem(current + 1);
  FUndoStack->SetCurrent(current + 1);
  Redraw();
}

QString TvxDiagram::NextUndoAction() const {
  const int current = FUndoStack->Current();
  // The base snapshot is never undone, so it names nothing to undo.
  if (current <= 0 || current >= FUndoStack->Count()) return {};
  // The item at Current is the state that its action produced, so its name labels what Undo would
  // take back.
  return FUndoStack->Item(current)->ActionName;
}

QString TvxDiagram::NextRedoAction() const {
  const int current = FUndoStack->Current();
  if (current < -1 || current >= FUndoStack->Count() - 1) return {};
  // Names the action whose snapshot Redo would load next.
  return FUndoStack->Item(current + 1)->ActionName;
}
