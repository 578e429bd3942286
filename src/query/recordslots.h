// Per-record slots that cost nothing until written: records are grouped in chunks, and a
// chunk is allocated the first time one of its records is written.
#pragma once

#include <array>
#include <memory>
#include <vector>

template <typename T, int AChunkBits = 10>
class TSRecordSlots {
 public:
  static constexpr int ChunkSize = 1 << AChunkBits;

  // Forgets every slot (and frees the chunks).
  void Clear() { FChunks.clear(); }
  // The slot of a record when its chunk exists, else nullptr.
  T* Find(int ARecordIndex) {
    if (ARecordIndex < 0) return nullptr;
    const std::size_t chunk = std::size_t(ARecordIndex) >> AChunkBits;
    if (chunk >= FChunks.size() || !FChunks[chunk]) return nullptr;
    return &(*FChunks[chunk])[std::size_t(ARecordIndex) & (ChunkSize - 1)];
  }
  // The slot of a record, its chunk allocated (value-initialised) when first needed.
  T& Acquire(int ARecordIndex) {
    const std::size_t chunk = std::size_t(ARecordIndex) >> AChunkBits;
    if (chunk >= FChunks.size()) FChunks.resize(chunk + 1);
    if (!FChunks[chunk]) FChunks[chunk] = std::make_unique<std::array<T, ChunkSize>>();
    return (*FChunks[chunk])[std::size_t(ARecordIndex) & (ChunkSize - 1)];
  }
  bool IsEmpty() const { return FChunks.empty(); }

 private:
  std::vector<std::unique_ptr<std::array<T, ChunkSize>>> FChunks;
};
