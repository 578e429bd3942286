/*
 * Takes a tag file image apart into records of encoded fields, overwrites some of them with
 * extreme numbers and joins them into an image again. The constructor fills the record list, edits
 * decoded from the fuzzer's bytes change it in place, and the image is built from its current
 * state. Edits replace whole encoded fields and leave the first field of a record, its tag, alone.
 * The numbers of records and fields stay the same, so a reader still finds the structure it
 * expects and meets only unusual values.
 */
#include "fuzz/storedrecords.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "foundation/datastream.h"
#include "foundation/tagfile.h"
#include "fuzz/fuzzdataprovider.h"

namespace {

// Integers at and next to every limit a stored number meets: the type's, a byte's, a
// word's, the sign.
constexpr int32_t StoredIntegerExtremes[] = {
    INT32_MIN, INT32_MIN + 1, -65536, -32768, -256, -2, -1, 0, 1, 2, 255, 256, 32767, 32768, 65535, 65536,
    16777216, INT32_MAX / 2, INT32_MAX - 1, INT32_MAX};
const double StoredDoubleExtremes[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::lowest(),
                                       std::numeric_limits<double>::denorm_min(),
                                       1e300,
                                       -1e300,
                                       0.5,
                                       -0.5};
// The two counts split the range of the selecting byte in EncodedValue, so a value added to a
// table shifts what existing inputs decode to.
constexpr size_t StoredIntegerCount = std::size(StoredIntegerExtremes);
constexpr size_t StoredDoubleCount = std::size(StoredDoubleExtremes);

// A field a number is stored in: an integer or double data string (at most nine bytes).
bool IsNumberField(const std::optional<QByteArray>& AField) { return AField && AField->size() <= 10; }

// The first byte selects: 0 to 19 an integer extreme, 20 to 29 a double, 30 and above any integer,
// taken from further bytes. So 7 gives 0, and 22 gives entry 2 of the doubles, minus infinity.
QByteArray EncodedValue(TSFuzzDataProvider& AProvider) {
  TSDataStream701 stream;
  const size_t kind = AProvider.ConsumeByte();
  if (kind < StoredIntegerCount)
    stream.WriteInteger(StoredIntegerExtremes[kind]);
  else if (kind < StoredIntegerCount + StoredDoubleCount)
    stream.WriteDouble(StoredDoubleExtremes[kind - StoredIntegerCount]);
  else
    stream.WriteInteger(AProvider.ConsumeIntegral<int32_t>());
  return stream.Bytes();
}

}  // namespace

TSStoredRecords::TSStoredRecords(const QByteArray& AImage) {
  // Signature and records both stay empty, so Image() gives an empty array and ApplyEdits does
  // nothing.
  if (AImage.size() <= TagFileSignatureLength) return;
  FSignature = AImage.left(TagFileSignatureLength);
  TSDataStream701 stream;
  stream.SetBytes(AImage);
  stream.BeginOfFile(TagFileSignatureLength + 1);
  try {
    stream.SetFieldCount(TagFileFieldCount);
    for (int count = stream.NextRecord(); count >= 0; count = stream.NextRecord()) {
      std::vector<TSField> record;
      for (int i = 0; i < count; ++i) {
        if (stream.IsNull(i)) {
          record.emplace_back();
          continue;
        }
        // Written through a stream of its own, the field gets its prefix back and can be joined or
        // replaced as one piece.
        TSDataStream701 field;
        field.WriteStream(stream.FieldBytes(i));
        record.emplace_back(field.Bytes());
      }
      FRecords.push_back(std::move(record));
    }
  } catch (const TSReadError&) {
    // The program wrote the image: it is whole.
  }
}

// The end-of-line prefix goes before each record, not after it, and a null field takes a single
// byte.
QByteArray TSStoredRecords::Image() const {
  QByteArray image = FSignature;
  for (const auto& record : FRecords) {
    image += char(PrefixEndOfLine);
    for (const TSField& field : record) image += field ? *field : QByteArray(1, char(PrefixNull));
  }
  return image;
}

void TSStoredRecords::ApplyEdits(TSFuzzDataProvider& AProvider, int AMaxEdits) {
  // Without records there is none to choose by index below.
  if (FRecords.empty()) return;
  for (int edit = 0; edit < AMaxEdits && AProvider.RemainingBytes() > 0; ++edit) {
    const uint8_t how = AProvider.ConsumeByte() % 3;
    if (how == 2) {
      const QByteArray value = EncodedValue(AProvider);
      // One value for the whole image, so that numbers depending on each other become extreme
      // together.
      for (auto& record : FRecords)
        for (size_t i = 1; i < record.size(); ++i)
          if (IsNumberField(record[i])) record[i] = value;
      continue;
    }
    auto& record = FRecords[AProvider.ConsumeIndex(FRecords.size())];
    if (how == 0) {
      // With 4 fields and a byte of 7 this is 1 + 7 % 3 = 2. A result of 0 means that the record
      // has nothing after its tag. Unlike the other two edits, this one may also hit a null or a
      // text field.
      const size_t field = record.size() > 1 ? 1 + AProvider.ConsumeByte() % (record.size() - 1) : 0;
      const QByteArray value = EncodedValue(AProvider);
      if (field > 0) record[field] = value;
      continue;
    }
    const QByteArray value = EncodedValue(AProvider);
    for (size_t i = 1; i < record.size(); ++i)
      if (IsNumberField(record[i])) record[i] = value;
  }
}
