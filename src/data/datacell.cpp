// Data cells: typed fetches from the engine into the record, var-cell storage and piles.
#include "data/datacell.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>

#include "data/pile.h"
#include "foundation/ansi.h"
#include "foundation/datastream.h"
#include "repository/databaseengine.h"

namespace {

// The engine, the column and the current record are dereferenced unchecked by these helpers, so a
// block needs its DatabaseEngine, each engine-read cell its DataColumn, and the block must stand
// on the record being loaded before Fetch runs.
TSDatabaseEngine& Engine(const TSDataCell& ACell) { return *ACell.DataBlock->DatabaseEngine; }
int Field(const TSDataCell& ACell) { return ACell.DataColumn->SeqNo; }
PByte Slot(const TSDataCell& ACell) { return ACell.DataBlock->CurrentRecordAddress + ACell.Offset; }
// Only raises the null flag: with false the flags keep what they held, so they must have been
// reset before the fetch. With true the whole set is replaced, dropping other flags.
void MarkNull(TSDataCell& ACell, bool AIsNull) {
  if (AIsNull) ACell.FetchFlags = {TSFetchFlag::ffNull};
}
// Slots are packed without padding: a Boolean at offset 8 puts the next cell at offset 9. Copying
// bytes keeps such unaligned writes legal, where a typed pointer would not be; Load reads back the
// same way. T must be exactly as wide as the slot that Bind chose, or the neighbouring cell is
// overwritten.
template <class T>
void Store(TSDataCell& ACell, T AValue) {
  std::memcpy(Slot(ACell), &AValue, sizeof(T));
}
template <class T>
T Load(const quint8* AAddress) {
  T value;
  std::memcpy(&value, AAddress, sizeof(T));
  return value;
}
// Characters of a fixed slot or a short string: never more than the slot holds.
qsizetype CutLength(qsizetype ALength, int ADataLength, qsizetype AMax) {
  qsizetype n = std::min(ALength, AMax);
  if (ADataLength > 0) n = std::min<qsizetype>(n, ADataLength);
  return n;
}

// Decodes UTF-8 bytes into UTF-16 code units at ATo, as QString::fromUtf8 decodes them
// (a leading byte-order mark kept, invalid bytes replaced); answers the units written,
// never more than ASize.
qsizetype DecodeUtf8Into(const char* AData, qsizetype ASize, PByte ATo) {
  // ATo needs room for ASize units, that is 2 * ASize bytes. UTF-8 never yields more units than
  // bytes: a three-byte sequence gives one unit, a four-byte one a surrogate pair.
  auto* to = reinterpret_cast<QChar*>(ATo);
  qsizetype n = 0;
  // Plain ASCII, the common case, widens byte by byte.
  while (n < ASize && quint8(AData[n]) < 0x80) {
    to[n] = QChar(char16_t(AData[n]));
    ++n;
  }
  if (n == ASize) return n;
  // Stateless makes a sequence cut off at the end decode at once as invalid instead of waiting for
  // more input. ConvertInitialBom matters after an ASCII prefix too: the decoder sees the
  // remainder as a fresh text and would otherwise drop a byte-order mark standing there.
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decoder.appendToBuffer(to + n, QByteArrayView(AData + n, ASize - n)) - to;
}

// A text field read as UTF-8 bytes when the engine has them: AStore gets the bytes (a null
// field has none) and writes the decoded value; false when the engine has no such bytes.
template <class F>
bool FetchUtf8(TSDataCell& ACell, F AStore) {
  const char* data = nullptr;
  qsizetype size = 0;
  bool isNull = false;
  if (!Engine(ACell).GetUtf8Text(Field(ACell), data, size, isNull)) return false;
  // AStore runs for a null field as well, with size 0, so it still writes its terminator and the
  // slot or storage never keeps stale text.
  AStore(data, isNull ? 0 : size);
  MarkNull(ACell, isNull);
  return true;
}

// --- fetches of fixed cells ---

void FetchBoolean(TSDataCell& ACell) {
  bool isNull;
  const bool v = Engine(ACell).GetBoolean(Field(ACell), isNull);
  Store<quint8>(ACell, v ? 1 : 0);
  MarkNull(ACell, isNull);
}

void FetchCluster(TSDataCell& ACell) {
  bool isNull;
  const quint8 v = Engine(ACell).GetByte(Field(ACell), isNull);
  Store<quint8>(ACell, v);
  // Unlike the other fetches this assigns the flags outright: 0 gives extended virtual and
  // virtual, 1 gives virtual, a higher number gives none. The null flag is therefore added
  // afterwards with Include, which keeps the flags just set.
  ACell.FetchFlags = v == 0   ? TSFetchFlags{TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffVirtual}
                     : v == 1 ? TSFetchFlags{TSFetchFlag::ffVirtual}
                              : TSFetchFlags{};
  if (isNull) ACell.FetchFlags.Include(TSFetchFlag::ffNull);
}

void FetchDate(TSDataCell& ACell) {
  bool isNull;
  const double v = Engine(ACell).GetDate(Field(ACell), isNull);
  // Floor drops the time of day in the same direction on both sides of day zero: 2.75 becomes 2
  // and -1.25 becomes -2, where a plain cast would give -1 and land on the wrong day.
  Store<qint32>(ACell, isNull ? 0 : qint32(std::floor(v)));
  MarkNull(ACell, isNull);
}

void FetchDateTime(TSDataCell& ACell) {
  bool isNull;
  Store<double>(ACell, Engine(ACell).GetDateTime(Field(ACell), isNull));
  MarkNull(ACell, isNull);
}

void FetchDouble(TSDataCell& ACell) {
  bool isNull;
  Store<double>(ACell, Engine(ACell).GetDouble(Field(ACell), isNull, ACell.DataColumn->ZeroAsNull));
  MarkNull(ACell, isNull);
}

void FetchInteger(TSDataCell& ACell) {
  bool isNull;
  Store<qint32>(ACell, Engine(ACell).GetInteger(Field(ACell), isNull));
  MarkNull(ACell, isNull);
}

void FetchSmallint(TSDataCell& ACell) {
  bool isNull;
  Store<qint16>(ACell, Engine(ACell).GetSmallint(Field(ACell), isNull));
  MarkNull(ACell, isNull);
}

void FetchNull(TSDataCell& ACell) { ACell.FetchFlags = {TSFetchFlag::ffNull}; }

// A dtChar slot: a length byte and at most the data length of bytes.
void FetchShortString(TSDataCell& ACell) {
  bool isNull;
  const QString v = Engine(ACell).GetShortString(Field(ACell), isNull);
  // One byte of the slot is taken by the length, so a width of 21 leaves 20 characters; longer
  // texts are cut without notice.
  const qsizetype n = CutLength(v.size(), 0, ACell.Width() - 1);
  PByte slot = Slot(ACell);
  slot[0] = quint8(n);
  WriteAnsi(reinterpret_cast<char*>(slot + 1), QStringView(v).first(n));
  MarkNull(ACell, isNull);
}

// A dtWideChar slot: at most the data length of characters and a zero character.
void FetchString(TSDataCell& ACell) {
  // Undoes the width computed in Bind: 10 characters make 22 bytes, and (22 - 2) / 2 gives 10
  // again, leaving the last two bytes for the zero character.
  const qsizetype room = (ACell.Width() - 2) / 2;
  PByte slot = Slot(ACell);
  // Decoded in place when the bytes surely fit the slot (never more characters than bytes).
  qsizetype decoded = -1;
  // The test compares bytes with characters, so it may refuse a text that would fit: with room for
  // 10, eight two-byte letters are 16 bytes. Then decoded stays -1, nothing has been written, and
  // the text is read again below, where its length in characters decides.
  if (FetchUtf8(ACell, [&](const char* AData, qsizetype ASize) {
        if (ASize > room) return;
        decoded = DecodeUtf8Into(AData, ASize, slot);
        std::memset(slot + decoded * 2, 0, 2);
      }) && decoded >= 0)
    return;
  bool isNull;
  const QString v = Engine(ACell).GetString(Field(ACell), isNull);
  const qsizetype n = isNull ? 0 : CutLength(v.size(), 0, room);
  std::memcpy(slot, v.utf16(), std::size_t(n) * 2);
  std::memset(slot + n * 2, 0, 2);
  MarkNull(ACell, isNull);
}

// --- fetches of var cells ---

void FetchVarShortString(TSDataCell& ACell) {
  auto& cell = static_cast<TSVarDataCell&>(ACell);
  bool isNull;
  const QString v = Engine(ACell).GetShortString(Field(ACell), isNull);
  // The length has to fit one byte, so 300 characters are cut to 255 and take 256 bytes of
  // storage.
  const qsizetype n = std::min<qsizetype>(v.size(), 255);
  PByte to = cell.EnsureRoom(n + 1);
  to[0] = quint8(n);
  WriteAnsi(reinterpret_cast<char*>(to + 1), QStringView(v).first(n));
  MarkNull(ACell, isNull);
  cell.CommitValue(n + 1);
}

void FetchVarAnsiString(TSDataCell& ACell) {
  auto& cell = static_cast<TSVarDataCell&>(ACell);
  bool isNull;
  const QString v = Engine(ACell).GetAnsiString(Field(ACell), isNull);
  const qsizetype n = isNull ? 0 : v.size();
  // No length is stored; the closing zero byte is what WriteAnsiString later finds the end by, so
  // it must be part of both the room asked for and the size committed.
  PByte to = cell.EnsureRoom(n + 1);
  WriteAnsi(reinterpret_cast<char*>(to), QStringView(v).first(n));
  to[n] = 0;
  MarkNull(ACell, isNull);
  cell.CommitValue(n + 1);
}

void FetchVarString(TSDataCell& ACell) {
  auto& cell = static_cast<TSVarDataCell&>(ACell);
  // Copied as the engine keeps it, or decoded straight into the storage, with room for as
  // many characters as bytes.
  const char16_t* text;
  qsizetype size;
  bool textIsNull;
  // Sources are tried from cheapest to dearest: UTF-16 text copied as it is, UTF-8 decoded in
  // place, and last a QString built by the engine. Each path commits exactly one value, so the
  // pointer in the record is set whichever is taken.
  if (Engine(ACell).GetUtf16Text(Field(ACell), text, size, textIsNull)) {
    PByte to = cell.EnsureRoom(size * 2 + 2);
    std::memcpy(to, text, std::size_t(size) * 2);
    std::memset(to + size * 2, 0, 2);
    MarkNull(ACell, textIsNull);
    cell.CommitValue(size * 2 + 2);
    return;
  }
  if (FetchUtf8(ACell, [&](const char* AData, qsizetype ASize) {
        // Room is asked for the worst case but only the real length is committed: a single
        // two-byte letter reserves 6 bytes and uses 4. The rest is available to the next value.
        PByte to = cell.EnsureRoom(ASize * 2 + 2);
        const qsizetype n = DecodeUtf8Into(AData, ASize, to);
        std::memset(to + n * 2, 0, 2);
        cell.CommitValue(n * 2 + 2);
      }))
    return;
  bool isNull;
  const QString v = Engine(ACell).GetString(Field(ACell), isNull);
  // A null field still stores and commits a lone zero character, so its record points to an empty
  // text and only the flag tells it from a real one.
  const qsizetype n = isNull ? 0 : v.size();
  PByte to = cell.EnsureRoom(n * 2 + 2);
  std::memcpy(to, v.utf16(), std::size_t(n) * 2);
  std::memset(to + n * 2, 0, 2);
  MarkNull(ACell, isNull);
  cell.CommitValue(n * 2 + 2);
}

// --- writes ---

void WriteBoolean(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteBoolean(A[0] != 0); }
void WriteCluster(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteByte(A[0]); }
void WriteDate(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteDate(Load<qint32>(A)); }
void WriteDateTime(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteDateTime(Load<double>(A)); }
void WriteDouble(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteDouble(Load<double>(A)); }
void WriteInteger(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteInteger(Load<qint32>(A)); }
void WriteSmallint(const TSDataCell&, const quint8* A, TSDataStream& S) { S.WriteSmallint(Load<qint16>(A)); }
void WriteNothing(const TSDataCell&, const quint8*, TSDataStream&) {}
// The length comes from the first byte, so the same function serves the fixed dtChar slot and the
// dtVarChar storage, which share this layout.
void WriteShortString(const TSDataCell&, const quint8* A, TSDataStream& S) {
  S.WriteShortString(DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(A + 1), A[0])));
}
void WriteAnsiString(const TSDataCell&, const quint8* A, TSDataStream& S) {
  S.WriteAnsiString(DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(A))));
}
// Expects AAddress to lead to the text itself, for a var cell the address from GetDataAddress
// rather than the slot. The end is the first unit with both bytes zero; testing one byte would
// stop inside plain Latin letters, whose high byte is zero.
void WriteString(const TSDataCell&, const quint8* A, TSDataStream& S) {
  qsizetype n = 0;
  while (A[n * 2] != 0 || A[n * 2 + 1] != 0) ++n;
  QString text(n, Qt::Uninitialized);
  std::memcpy(text.data(), A, std::size_t(n) * 2);
  S.WriteString(text);
}

}  // namespace

// --- TSDataCell ---

TSDataCell::TSDataCell(TSDataBlock* ADataBlock)
    : DataBlock(ADataBlock), Fetch(FetchNull), Id(ADataBlock->DataCellCount()), Write(WriteNothing) {}

TSDataCell::~TSDataCell() = default;

// Must run before the slot is laid out, since CreateDataCell reads Width to place the next cell.
// Binding a wider type later would make the cell overlap its neighbour.
void TSDataCell::Bind(TSDataType ADataType, int ADataLength) {
  FDataType = ADataType;
  FDataLength = ADataLength;
  switch (ADataType) {
    case TSDataType::dtBoolean: Fetch = FetchBoolean; Write = ::WriteBoolean; FWidth = 1; break;
    case TSDataType::dtSmallint: Fetch = FetchSmallint; Write = ::WriteSmallint; FWidth = 2; break;
    case TSDataType::dtDate: Fetch = FetchDate; Write = ::WriteDate; FWidth = 4; break;
    case TSDataType::dtInteger: Fetch = FetchInteger; Write = ::WriteInteger; FWidth = 4; break;
    case TSDataType::dtDateTime: Fetch = FetchDateTime; Write = ::WriteDateTime; FWidth = 8; break;
    case TSDataType::dtDouble: Fetch = FetchDouble; Write = ::WriteDouble; FWidth = 8; break;
    case TSDataType::dtChar:
      Fetch = FetchShortString;
      Write = ::WriteShortString;
      // The extra byte holds the length: 20 characters give 21 bytes, while a length of 0 or of
      // 300 gives the largest slot, 256.
      FWidth = int(std::min(ADataLength > 0 ? ADataLength : 255, 255)) + 1;
      break;
    case TSDataType::dtWideChar:
      Fetch = FetchString;
      Write = ::WriteString;
      // Two bytes per character plus the zero character: 10 gives 22. A length of 0 counts as one
      // character, giving 4.
      FWidth = 2 * std::max(ADataLength, 1) + 2;
      break;
    case TSDataType::dtVarChar: Fetch = FetchVarShortString; Write = ::WriteShortString; FWidth = 8; break;
    case TSDataType::dtLongVarChar: Fetch = FetchVarAnsiString; Write = ::WriteAnsiString; FWidth = 8; break;
    case TSDataType::dtWideVarChar: Fetch = FetchVarString; Write = ::WriteString; FWidth = 8; break;
  }
}

// The cluster number borrows the Boolean type for its one-byte slot, so GetDouble returns the
// number itself, but SetDouble would reduce any nonzero value to 1.
void TSDataCell::BindCluster() {
  FDataType = TSDataType::dtBoolean;
  FWidth = 1;
  Fetch = FetchCluster;
  Write = ::WriteCluster;
}

// Type and width stay as bound, so the slot remains in the record and GetDouble and SetDouble
// still work on it; just the engine fetch and the stream write are switched off.
void TSDataCell::BindNull() {
  Fetch = FetchNull;
  Write = ::WriteNothing;
}

// Text types answer 0, and the null bitmap is not consulted: a caller that must tell null from
// zero has to test the record's flag itself.
double TSDataCell::GetDouble(const quint8* ARecordAddress) const {
  const quint8* a = ARecordAddress + Offset;
  switch (FDataType) {
    case TSDataType::dtBoolean: return a[0];
    case TSDataType::dtSmallint: return Load<qint16>(a);
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return Load<qint32>(a);
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return Load<double>(a);
    default: return 0;
  }
}

// Whole-number slots drop the fraction toward zero, 2.9 becoming 2, and the value must lie within
// the range of the type because nothing clamps it. Text cells are left untouched, and so are the
// null flags.
void TSDataCell::SetDouble(quint8* ARecordAddress, double AValue) const {
  quint8* a = ARecordAddress + Offset;
  switch (FDataType) {
    case TSDataType::dtBoolean: a[0] = AValue != 0; break;
    case TSDataType::dtSmallint: { const auto v = qint16(AValue); std::memcpy(a, &v, 2); break; }
    case TSDataType::dtDate:
    case TSDataType::dtInteger: { const auto v = qint32(AValue); std::memcpy(a, &v, 4); break; }
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: std::memcpy(a, &AValue, 8); break;
    default: break;
  }
}

// The index is unused because the load piles are cleared as a whole, not for one record. Once
// EndLoad has emptied the list this does nothing.
void TSDataCell::DeleteRecord(int /*ARecordIndex*/) {
  for (TSPile* pile : LoadPiles) pile->Clear();
}

void TSDataCell::SetModelPile(TSPile* APile, bool ASetPileOffset) {
  FModelPile = APile;
  if (ASetPileOffset) {
    // The pile slot goes at the end of the record: with a length of 24 it sits at 24 and the
    // length becomes 32. RecordLength is also the stride between records, so this has to happen
    // before any record is appended.
    PileOffset = DataBlock->RecordLength;
    DataBlock->RecordLength += 8;
  }
}

// Piles owns the pile and LoadPiles only borrows it. The borrowed pointer survives later growth of
// Piles, since the vector moves the owners and not the piles themselves.
TSPile* TSDataCell::AddPile(std::unique_ptr<TSPile> APile, bool AIsLoadPile) {
  Piles.push_back(std::move(APile));
  if (AIsLoadPile) LoadPiles.push_back(Piles.back().get());
  FHasLoadPiles = !LoadPiles.empty();
  return Piles.back().get();
}

// Shares a load pile when block, sub-block and both aggregation kinds agree, so asking twice for
// the same combination does not gather the values twice. Otherwise it makes one and marks the
// blocks involved as pile keys. Without a sub-block, nullptr has to match nullptr.
TSPile* TSDataCell::AcquirePile(TSDataBlock* ADataBlock, TSAggregationKind AAggregationKind,
                                TSAggregationKind AKeyAggregationKind, TSDataBlock* ASubDataBlock) {
  for (TSPile* pile : LoadPiles)
    if (pile->DataBlock == ADataBlock && pile->AggregationKind == AAggregationKind &&
        pile->KeyAggregationKind == AKeyAggregationKind && pile->SubDataBlock == ASubDataBlock)
      return pile;
  ADataBlock->IsPileKey = true;
  std::unique_ptr<TSPile> pile;
  if (ASubDataBlock) {
    pile = std::make_unique<TSPile>(ADataBlock, ADataBlock->KeyDataBlocks, AAggregationKind, AKeyAggregationKind,
                                    ASubDataBlock, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum);
    ASubDataBlock->IsPileKey = true;
  } else {
    pile = std::make_unique<TSPile>(ADataBlock, ADataBlock->KeyDataBlocks, AAggregationKind, AKeyAggregationKind);
  }
  return AddPile(std::move(pile), true);
}

// Aggregation kinds are not compared: if two load piles differ only in those, the one acquired
// first is returned.
TSPile* TSDataCell::FindPile(const TSDataBlock* ADataBlock, const TSDataBlock* ASubDataBlock) const {
  for (TSPile* pile : LoadPiles)
    if (pile->DataBlock == ADataBlock && pile->SubDataBlock == ASubDataBlock) return pile;
  return nullptr;
}

// CurrentPile is reset together with the list, so no later step goes on filling a pile through it.
// The piles themselves live on in Piles.
void TSDataCell::EndLoad() {
  LoadPiles.clear();
  LoadPiles.shrink_to_fit();
  FHasLoadPiles = false;
  CurrentPile = nullptr;
}

// --- var cells ---

constexpr qsizetype VarBagSize = 65536;

// The flag is set before the derived constructor calls Bind; CreateDataCell later reads it to
// decide whether the block has a pointer key.
TSVarDataCell::TSVarDataCell(TSDataBlock* ADataBlock) : TSDataCell(ADataBlock) { FIsVarCell = true; }

TSVarDataCell::~TSVarDataCell() = default;

// The slot holds the address of the text, copied out bytewise because the slot may be unaligned.
// The result points into a bag of this cell and is valid only as long as that bag is kept.
PByte TSVarDataCell::GetDataAddress(PByte ARecordAddress) const {
  PByte value;
  std::memcpy(&value, ARecordAddress + Offset, sizeof(value));
  return value;
}

PByte TSVarDataCell::EnsureRoom(qsizetype ASize) {
  // Nothing is reserved here: until CommitValue runs, a second call may return the same place.
  // With a 65536-byte bag and 65530 used, 6 bytes still fit exactly, while 10 open a new bag.
  if (FCurrentDataBag && FUsed + ASize <= FCurrentDataBag->Size) return CurrentRecordAddress;
  // The tail of the full bag stays unused; its values never move, since records point
  // into them. A value longer than a bag gets a bag of its own size.
  FDataBags.push_back(std::make_unique<TSDataBag>(std::max(VarBagSize, ASize)));
  FCurrentDataBag = FDataBags.back().get();
  CurrentRecordAddress = FCurrentDataBag->Address;
  FUsed = 0;
  return CurrentRecordAddress;
}

void TSVarDataCell::CommitValue(qsizetype ASize) {
  // The pointer has to be stored before the position advances, or the record would lead to the
  // byte after its value. ASize must not exceed what EnsureRoom was last asked for.
  std::memcpy(DataBlock->CurrentRecordAddress + Offset, &CurrentRecordAddress, sizeof(PByte));
  CurrentRecordAddress += ASize;
  FUsed += ASize;
}

// Rewinds the storage to where this record's value begins, giving up that value and everything
// committed after it. That suits only a record at the end of the load: records that stay must have
// been filled earlier. A null pointer means there is nothing to rewind.
void TSVarDataCell::DeleteRecord(int ARecordIndex) {
  const PByte value = GetDataAddress(DataBlock->GetRecordAddress(ARecordIndex));
  if (value) {
    for (std::size_t i = 0; i < FDataBags.size(); ++i) {
      TSDataBag* bag = FDataBags[i].get();
      if (value >= bag->Address && value < bag->Address + bag->Size) {
        // Frees the later bags and keeps the one holding the value. If the value starts at byte
        // 100 of it, FUsed becomes 100 and the next value is written there.
        FDataBags.resize(i + 1);
        FCurrentDataBag = bag;
        CurrentRecordAddress = value;
        FUsed = value - bag->Address;
        break;
      }
    }
  }
  TSDataCell::DeleteRecord(ARecordIndex);
}

// Counts whole bags, including unused tails, so the result is memory held rather than bytes of
// text.
qsizetype TSVarDataCell::StorageSize() const {
  qsizetype size = 0;
  for (const auto& bag : FDataBags) size += bag->Size;
  return size;
}

TSVarCharDataCell::TSVarCharDataCell(TSDataBlock* ADataBlock) : TSVarDataCell(ADataBlock) {
  // The var cell types bind themselves here, which is why CreateDataCell calls Bind for plain
  // cells alone.
  Bind(TSDataType::dtVarChar);
}

TSLongVarCharDataCell::TSLongVarCharDataCell(TSDataBlock* ADataBlock) : TSVarDataCell(ADataBlock) {
  Bind(TSDataType::dtLongVarChar);
}

TSWideVarCharDataCell::TSWideVarCharDataCell(TSDataBlock* ADataBlock) : TSVarDataCell(ADataBlock) {
  Bind(TSDataType::dtWideVarChar);
}

TSDataCell* CreateDataCell(TSDataBlock* ADataBlock, TSDataType ADataType, int ADataLength) {
  std::unique_ptr<TSDataCell> cell;
  switch (ADataType) {
    case TSDataType::dtVarChar: cell = std::make_unique<TSVarCharDataCell>(ADataBlock); break;
    case TSDataType::dtLongVarChar: cell = std::make_unique<TSLongVarCharDataCell>(ADataBlock); break;
    case TSDataType::dtWideVarChar: cell = std::make_unique<TSWideVarCharDataCell>(ADataBlock); break;
    default:
      cell = std::make_unique<TSDataCell>(ADataBlock);
      cell->Bind(ADataType, ADataLength);
      break;
  }
  // The old record length is the new cell's offset, so cells lie in order of creation. As with a
  // pile slot, the layout must be complete before records exist.
  cell->Offset = ADataBlock->RecordLength;
  ADataBlock->RecordLength += cell->Width();
  TSDataCell* result = ADataBlock->AddDataCell(std::move(cell));
  // In a block with a level entity the first cell created becomes the key, so the key cell must be
  // made before the others. FHasPointerKey then records whether key comparisons must follow a
  // pointer or read the slot directly.
  if (ADataBlock->LevelEntity && !ADataBlock->KeyDataCell) {
    ADataBlock->KeyDataCell = result;
    ADataBlock->FHasPointerKey = result->IsVarCell();
  }
  return result;
}
