// A text kept in several languages, one entry per Windows locale id, with a fallback
// from the active locale to the default locale and to the language-neutral entry (id 1).
#pragma once

#include <QString>

#include <vector>

class TSTagFile;

struct TSLocaleRecord {
  quint32 LocaleId = 0;
  QString Value;
};

class TSLocaleString {
 public:
  static constexpr quint32 NeutralLocaleId = 1;
  // Files of versions before 7000000 held one text, in Italian.
  static constexpr quint32 LegacyLocaleId = 1040;

  virtual ~TSLocaleString() = default;

  // Both are the locale of the product settings here; repository texts answer their datamart's.
  virtual quint32 GetActiveLocaleId() const { return ProductLocaleId(); }
  virtual quint32 GetDefaultLocaleId() const { return ProductLocaleId(); }
  // The locale of the product settings, which they set when they start (Italian until then).
  static quint32 ProductLocaleId();
  static void SetProductLocaleId(quint32 ALocaleId);

  // Appends an entry, even when one for that locale exists.
  void Add(quint32 ALocaleId, const QString& AString) { LocaleRecords.push_back({ALocaleId, AString}); }
  void Delete(int AIndex) { LocaleRecords.erase(LocaleRecords.begin() + AIndex); }
  virtual void Clear() { LocaleRecords.clear(); }
  bool IsEmpty() const { return LocaleRecords.empty(); }
  int GetIndex(quint32 ALocaleId) const;
  // 0 means the active locale; with AGetDefault the default locale and then locale 1 stand in.
  QString GetString(quint32 ALocaleId = 0, bool AGetDefault = true) const;
  // 0 means the active locale; an empty text removes the entry.
  virtual void SetString(const QString& AString, quint32 ALocaleId = 0);
  void SetDefaultString(const QString& AString) { SetString(AString, NeutralLocaleId); }
  // True when the only entry is that of locale 1 and it holds AString.
  bool IsDefaultString(const QString& AString) const;
  bool operator==(const TSLocaleString& AOther) const;

  // Adds the pairs (locale id, text) to the current record.
  void WriteToTagFile(TSTagFile& ATagFile) const;
  // Clears, then reads the pairs of the current record (one Italian text from older files).
  virtual void ReadFromTagFile(TSTagFile& ATagFile);
  // One pair of the current record, added as it is (older repository layouts).
  void ReadFromTagFile6XX(TSTagFile& ATagFile);

  std::vector<TSLocaleRecord> LocaleRecords;
};
