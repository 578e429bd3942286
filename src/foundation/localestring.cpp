// Locale strings: look-up with fallback, and their tag-file fields.
#include "foundation/localestring.h"

#include <atomic>

#include "foundation/tagfile.h"

namespace {
// Shared by all texts whose class does not override the active and default locale. It is atomic,
// so one thread may set it while others look texts up.
std::atomic<quint32> GProductLocaleId{TSLocaleString::LegacyLocaleId};
}

quint32 TSLocaleString::ProductLocaleId() { return GProductLocaleId.load(); }
void TSLocaleString::SetProductLocaleId(quint32 ALocaleId) { GProductLocaleId.store(ALocaleId); }

// Answers the first match: when Add has made two entries for one locale, the later one stays
// hidden until the first is deleted.
int TSLocaleString::GetIndex(quint32 ALocaleId) const {
  for (size_t i = 0; i < LocaleRecords.size(); ++i)
    if (LocaleRecords[i].LocaleId == ALocaleId) return int(i);
  return -1;
}

QString TSLocaleString::GetString(quint32 ALocaleId, bool AGetDefault) const {
  int index = GetIndex(ALocaleId == 0 ? GetActiveLocaleId() : ALocaleId);
  // The fallback depends on a missing entry, not on an empty text. With entries 1040 and 1 and
  // default 1040, asking for 1033 answers the text of 1040; without that entry, the text of 1.
  if (index < 0 && AGetDefault) {
    index = GetIndex(GetDefaultLocaleId());
    if (index < 0) index = GetIndex(NeutralLocaleId);
  }
  return index < 0 ? QString() : LocaleRecords[index].Value;
}

void TSLocaleString::SetString(const QString& AString, quint32 ALocaleId) {
  const quint32 localeId = ALocaleId == 0 ? GetActiveLocaleId() : ALocaleId;
  const int index = GetIndex(localeId);
  if (index >= 0) {
    // Removing the entry, rather than storing an empty text, lets GetString fall back again for
    // this locale.
    if (AString.isEmpty())
      Delete(index);
    else
      LocaleRecords[index].Value = AString;
  } else if (!AString.isEmpty()) {
    Add(localeId, AString);
  }
}

bool TSLocaleString::IsDefaultString(const QString& AString) const {
  return LocaleRecords.size() == 1 && LocaleRecords[0].LocaleId == NeutralLocaleId && LocaleRecords[0].Value == AString;
}

// Entries are compared by position, so the same pairs in another order are unequal.
bool TSLocaleString::operator==(const TSLocaleString& AOther) const {
  if (LocaleRecords.size() != AOther.LocaleRecords.size()) return false;
  for (size_t i = 0; i < LocaleRecords.size(); ++i)
    if (LocaleRecords[i].LocaleId != AOther.LocaleRecords[i].LocaleId || LocaleRecords[i].Value != AOther.LocaleRecords[i].Value)
      return false;
  return true;
}

void TSLocaleString::WriteToTagFile(TSTagFile& ATagFile) const {
  for (const TSLocaleRecord& r : LocaleRecords) {
    ATagFile.AddInteger(static_cast<qint32>(r.LocaleId));
    ATagFile.AddString(r.Value);
  }
}

void TSLocaleString::ReadFromTagFile(TSTagFile& ATagFile) {
  Clear();
  if (ATagFile.FileFormatVersion() < 7000000) {
    Add(LegacyLocaleId, ATagFile.NextString());
    return;
  }
  // The pairs run to the end of the record, id before text as WriteToTagFile adds them; pairs with
  // an empty text are dropped.
  while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
    const auto localeId = static_cast<quint32>(ATagFile.NextInteger());
    const QString text = ATagFile.NextString();
    if (!text.isEmpty()) Add(localeId, text);
  }
}

// Does not clear first, so repeated calls collect their pairs.
void TSLocaleString::ReadFromTagFile6XX(TSTagFile& ATagFile) {
  const auto localeId = static_cast<quint32>(ATagFile.NextInteger());
  Add(localeId, ATagFile.NextString());
}
