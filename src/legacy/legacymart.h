// The datamart definition of the previous major version: a format-400 tag file of
// numbered records that a legacy package embeds. The model holds what the file says, with
// cross-references resolved, only for its conversion into the current repository model;
// nothing writes it back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "foundation/types.h"
#include "repository/kernelobject.h"

class TSCodeObject;
class TSCodeObjectList;
class TSTagFile;

TS_ENUM(TSTableKind,
        tkDimension, tkMeasure, tkPeriod)
TS_ENUM(TSFieldKind,
        fkKey, fkForeignKey, fkOther)
TS_ENUM(TSOptionKind,
        okDisabled, okSelected, okOptional)
TS_ENUM(TQOErrorType,
        etNone, etWarning, etError)

// A list that owns its items; references between items are plain pointers.
template <class T>
class TQList {
 public:
  T* Add() { return FItems.emplace_back(std::make_unique<T>()).get(); }
  int Count() const { return int(FItems.size()); }
  T* operator[](int AIndex) const { return FItems[size_t(AIndex)].get(); }
  // The item at AIndex; nullptr for -1.
  T* GetObject(int AIndex) const { return AIndex < 0 ? nullptr : (*this)[AIndex]; }
  int IndexOf(const T* AItem) const {
    for (int i = 0; i < Count(); ++i)
      if ((*this)[i] == AItem) return i;
    return -1;
  }
  void FreeObjects() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

struct TQDatabase;
struct TQEntity;
struct TQFamily;
struct TQFilter;
struct TQLayout;
struct TQMeasureType;
struct TQPeriod;
struct TQProfile;
struct TQTable;
struct TQTheme;
struct TQUnitOfMeasure;
struct TQUser;
struct TQYear;

struct TQError {
  QString Text;
  TQOErrorType ErrorType = TQOErrorType::etNone;
};

// Error texts with their kinds, as the previous version's checks recorded them.
struct TQErrorList {
  std::vector<TQError> Items;
  TQOErrorType MaxErrorType() const;
};

struct TQDatabase {
  QString Code;
};

struct TQYear {
  QString Code;
  QString Caption;
  int BeginMonth = 0;
};

struct TQPeriod {
  QString Code;
  TQYear* Year = nullptr;
  QString Caption;
  QString DisplayFormat;
  QString HeaderFormat;
  QString ItemFormat;
  TSPeriodScale Scale = TSPeriodScale::psDay;
};

struct TQTheme {
  QString Code;
  QString Description;
};

struct TQFamily {
  QString Code;
  QString Description;
  bool Online = false;
  TQEntity* PeriodEntity = nullptr;
  QString RangeTable;
};

struct TQField {
  TQTable* Table = nullptr;
  QString Code;
  int SeqNo = 0;
  TQEntity* Entity = nullptr;
  TSFieldKind Kind = TSFieldKind::fkKey;
  bool Linkable = false;
  bool Physical = false;
  bool Normalized = false;
  bool IsDescription = false;
  TQErrorList DbErrors;
  bool IsDBValid() const { return DbErrors.Items.empty(); }
  TQOErrorType MaxErrorType() const { return DbErrors.MaxErrorType(); }
};

struct TQFieldDef {
  TQTable* Table = nullptr;
  QString Name;
  TSDataType DataType = TSDataType::dtBoolean;
  int Size = 0;
  bool IsString = false;
  bool IsNumeric = false;
  bool IsDateTime = false;
};

struct TQTable {
  bool CaseSensitive = false;
  QString Code;
  TQDatabase* Database = nullptr;
  QString Name;
  QString Description;
  TQFamily* Family = nullptr;
  TQList<TQField> Fields;
  TQList<TQFieldDef> FieldDefs;
  TSTableKind Kind = TSTableKind::tkDimension;
  int Weight = 0;
  TQErrorList DbErrors;
  bool IsDBValid() const { return DbErrors.Items.empty(); }
  // The largest kind among the errors of the table and of its fields.
  TQOErrorType MaxErrorType() const;
};

struct TQEntity {
  QString Code;
  QString ShortCaption;
  QString LongCaption;
  TSDataType DataType = TSDataType::dtBoolean;
  int Kind = 0;  // 0 dimension, 1 measure, 2 attribute, 3 calculated measure
  TQTable* LookupTable = nullptr;
  TQTable* AttributeTable = nullptr;
  TQTable* PeriodTable = nullptr;
  TQEntity* Parent = nullptr;
  TQPeriod* Period = nullptr;
  int Size = 0;
  QString DatabaseFormat;
  QString Description;
  bool CompareAbs = false;
  bool CompareDelta = false;
  bool ComparePerc = false;
  QString Expression;
  TQFamily* Family = nullptr;
  TQUnitOfMeasure* UnitOfMeasure = nullptr;
  QString DisplayFormat;
  bool IsPeriod() const { return Period != nullptr; }
};

struct TQUnitOfMeasure {
  QString Code;
  TQMeasureType* MeasureType = nullptr;
  QString ShortCaption;
  QString LongCaption;
  double Scale = 0.0;
  QString Format;
};

struct TQMeasureType {
  QString Code;
  QString Description;
  TQUnitOfMeasure* UnitOfMeasureDB = nullptr;
  TQList<TQUnitOfMeasure> UnitOfMeasures;
  void Clear() { UnitOfMeasures.FreeObjects(); }
};

struct TQSetting {
  TQLayout* Layout = nullptr;
  int SeqNo = 0;
  TQEntity* Entity = nullptr;
  bool Selected = false;
  bool Visible = false;
  bool Enabled = false;
  TSOptionKind ProgAbs = TSOptionKind::okDisabled;
  TSOptionKind ProgPerc = TSOptionKind::okDisabled;
  TSOptionKind RowAbs = TSOptionKind::okDisabled;
  TSOptionKind RowPerc = TSOptionKind::okDisabled;
};

struct TQLayout {
  QString Code;
  TSDataRangeKind DataRangeKind = TSDataRangeKind::drkMaximumRange;
  QString Description;
  TQPeriod* Period = nullptr;
  TQList<TQSetting> Settings;
  TQTheme* Theme = nullptr;
};

// The layouts or entities a profile grants; with Omit, everything except them.
template <class T>
struct TQProfileItemList {
  TQProfile* Profile = nullptr;
  bool Omit = false;
  std::vector<T*> Items;
  bool Contains(const QString& ACode, Qt::CaseSensitivity ACase) const {
    for (const T* item : Items)
      if (item->Code.compare(ACode, ACase) == 0) return true;
    return false;
  }
};

struct TQProfile {
  QString Code;
  QString Caption;
  TQProfileItemList<TQLayout> ProfileLayouts;
  TQProfileItemList<TQEntity> ProfileEntities;
};

struct TQFilter {
  TQEntity* Entity = nullptr;
  bool Omit = false;
  std::vector<QStringList> FilterValueList;
  // One line: "CITY = (MI) ! (RM)"; "<>" and "&" when Omit.
  QString StringValues() const;
};

struct TQUser {
  TSCodeObject* User = nullptr;
  QString Code;
  TQProfile* Profile = nullptr;
  std::vector<TQFilter*> Filters;
  // "[code] description" of the bound user; "[...] " without one.
  QString DisplayValue() const;
};

class TQMart {
 public:
  TQMart();
  ~TQMart();
  TQMart(const TQMart&) = delete;
  TQMart& operator=(const TQMart&) = delete;

  void Clear();
  // Reads the definition from the file AQFileName or, when the name is empty, from
  // AStream. False when both are missing, the file does not exist, or the records are
  // damaged (LoadError then says how, and the model is emptied). Without AUsers, user
  // records are skipped. When the mart is valid and both a file name and a stream were
  // given, the stream receives the file's bytes.
  bool Load(const TSCodeObjectList* AUsers, const QString& AQFileName, QByteArray* AStream, bool ATagFileFormat);
  // Shows 9373 for a failed Load of AFileName; false when the last Load did not fail on its records.
  bool NotifyLoadError(const QString& AFileName) const;

  TQEntity* EntityByCode(const QString& ACode) const;  // ignoring case
  TQFamily* FamilyByCode(const QString& ACode) const;  // exact
  TQLayout* LayoutByCode(const QString& ACode) const;  // exact
  TQUser* GetObjectByUser(const TSCodeObject* AUser) const;

  QString MartCode;
  bool Valid = false;
  TQList<TQError> Errors;
  TQList<TQDatabase> Databases;
  TQList<TQEntity> Entities;
  TQList<TQFamily> Families;
  TQList<TQLayout> Layouts;
  TQList<TQTable> Tables;
  TQList<TQTheme> Themes;
  TQList<TQYear> Years;
  TQList<TQPeriod> Periods;
  TQList<TQProfile> Profiles;
  TQList<TQFilter> Filters;
  TQList<TQUser> Users;
  TQList<TQMeasureType> MeasureTypes;

  // Why the last Load failed on its records, and the kind of the record it failed on.
  QString LoadError;
  int LoadErrorKind = -1;

 private:
  void LoadRecords(TSTagFile& ATagFile, const TSCodeObjectList* AUsers);
  void ResolveReferences();
};

// The data type of a legacy type number, the period scale of a legacy scale number.
TSDataType LegacyDataTypeToDataType(int AValue);
TSPeriodScale LegacyPeriodScaleToPeriodScale(int AValue);
