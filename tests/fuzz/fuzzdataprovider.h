// Values decoded one after the other from the front of a fuzzer's input; an input that ends
// early answers zeros, so that every input decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class TSFuzzDataProvider {
 public:
  TSFuzzDataProvider(const uint8_t* AData, size_t ASize) : FData(AData), FLeft(ASize) {}

  size_t RemainingBytes() const { return FLeft; }
  uint8_t ConsumeByte() {
    if (FLeft == 0) return 0;
    --FLeft;
    return *FData++;
  }
  // Little-endian, from as many bytes as are left (at most sizeof(T)).
  template <typename T>
  T ConsumeIntegral() {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T) && FLeft > 0; ++i) value |= uint64_t(ConsumeByte()) << (8 * i);
    T result;
    std::memcpy(&result, &value, sizeof(T));
    return result;
  }
  // A value in [0, ACount), ACount > 0.
  size_t ConsumeIndex(size_t ACount) { return ConsumeIntegral<uint16_t>() % ACount; }

 private:
  const uint8_t* FData;
  size_t FLeft;
};
