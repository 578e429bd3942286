// TSPeriod, the level entity of a time granularity, and TSCalendar, which fixes the first
// month of the year of its periods.
#pragma once

#include "foundation/dialect.h"
#include "repository/entity.h"

class TSPeriodTable;


inline constexpr int CalendarBeginMonthFileTag = 163;
inline constexpr int PeriodCalendarFileTag = 674;
inline constexpr int PeriodDataMaskFileTag = 675;
inline constexpr int PeriodHeaderFormatFileTag = 676;
inline constexpr int PeriodItemFormatFileTag = 677;
inline constexpr int PeriodScaleFileTag = 678;
inline constexpr int LegacyPeriodHeaderFormatFileTag = 81;
inline constexpr int LegacyPeriodItemFormatFileTag = 82;

class TSCalendar : public TSGuideObject {
  TS_TAGFILE_CLASS(TSCalendar, TSGuideObject)

 public:
  // With the library as owner the calendar joins (and belongs to) its Calendars.
  explicit TSCalendar(TSObject* AOwner = nullptr);

  quint8 BeginMonth = 1;

  // False when APeriod belongs to another calendar (or none) and its scale depends on the
  // first month of the year.
  bool Includes(const TSPeriod* APeriod) const;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokCalendar; }
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

class TSPeriod : public TSLevelEntity {
  TS_TAGFILE_CLASS(TSPeriod, TSLevelEntity)

 public:
  // With the library as owner the period joins (and belongs to) its Periods.
  explicit TSPeriod(TSObject* AOwner = nullptr);
  ~TSPeriod() override;

  // Not owned.
  TSCalendar* Calendar = nullptr;
  // How values are laid out in a character column, in period letters ("yyyymm", "kkkkq").
  QString DataMask;
  std::unique_ptr<TSPlayGroundString> HeaderFormatPlayGroundString;
  std::unique_ptr<TSPlayGroundString> ItemFormatPlayGroundString;
  TSPeriodScale PeriodScale = TSPeriodScale::psDay;
  // Not owned: the catalog table that lists the period's values.
  TSPeriodTable* PeriodTable = nullptr;

  bool IsAbstract() const;
  int GetBeginMonth() const;
  int GetBeginOfWeek() const;
  bool GetIsFiscal() const { return GetBeginMonth() != 1; }
  int GetDayCount() const;
  QString GetHeaderFormat() const;
  void SetHeaderFormat(const QString& AFormat);
  QString GetItemFormat() const;
  void SetItemFormat(const QString& AFormat);
  // Whether MIN and MAX of the column in SQL give the first and last period.
  bool CanOrderInSelect() const;
  // Whether a same-period-last-year comparison can be written in SQL on the column, for the
  // DBMS kind of the datamart's database.
  bool CanLastYear(TSDBMSKind ADBMSKind) const;
  // Whether every value of APeriod falls in one value of this period.
  bool Includes(const TSPeriod* APeriod, bool ANeedsWhole) const;

  TSPeriod* GetPeriod() const override { return const_cast<TSPeriod*>(this); }
  QString ExpressionVariablePrefix() const override { return QStringLiteral("#p"); }
  bool HasLookup() const override { return IsAbstract(); }
  bool HasShelf() const override { return true; }
  TSDataType GetDataType() const override;
  QString GetDescription() const override;
  QString GetDisplayFormat() const override;
  QString GetNullLabel() const override;
  TSEntityKind EntityKind() const override { return TSEntityKind::ekPeriod; }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPeriod; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  QString GetDefaultFormat(int AFormatUse) const;
};
