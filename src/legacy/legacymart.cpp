// Reading the previous version's datamart definition. Every reference in a record is an
// index into a list of the mart: -1 is no reference, any other index must name an item
// already read (parents, period entities and database units, resolved at the end, may
// name later ones). A record that breaks this, or a parent chain that loops, is a damaged
// file: the load fails and leaves the model empty.
#include "legacy/legacymart.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/ansitagfile.h"
#include "foundation/codeobject.h"
#include "foundation/messages.h"

namespace {

// A damaged record of the definition.
struct TQLoadFailure {
  // Carries the message from the helper that fails up to Load, which stores it in LoadError and
  // empties the mart.
  QString Message;
};

[[noreturn]] void FailLoad(const QString& AMessage) { throw TQLoadFailure{AMessage}; }

// An index field: -1 is none; any other value must fall within ACount.
int ReadIndex(const TSTagFile& ATagFile, int AField, int ACount) {
  // ACount is the count at the time of the call: with three items read so far, 2 passes and 3
  // fails; with an empty list only -1 passes.
  const int index = ATagFile.GetInteger(AField);
  if (index < -1 || index >= ACount)
    FailLoad(QStringLiteral("index %1 of field %2 outside 0..%3").arg(index).arg(AField).arg(ACount - 1));
  return index;
}

// Since the list is still growing while records are read, the order of records matters: a table
// has to precede the fields that name it. Callers that need the object test the result for
// nullptr, which stands for -1.
template <class T>
T* ReadReference(const TSTagFile& ATagFile, int AField, const TQList<T>& AList) {
  return AList.GetObject(ReadIndex(ATagFile, AField, AList.Count()));
}

// An enumeration stored as its ordinal; an ordinal the type lacks is a damaged record.
template <TSEnumeration E>
E ReadOrdinal(const TSTagFile& ATagFile, int AField) {
  // Checked before the cast, so that a number beyond the enumerators fails the load here and does
  // not travel on as an enumeration value.
  const int value = ATagFile.GetInteger(AField);
  if (value < 0 || value >= int(EnumCount<E>()))
    FailLoad(QStringLiteral("value %1 of field %2 out of range").arg(value).arg(AField));
  return static_cast<E>(value);
}

// Codes are compared without regard to case and the first match wins. A code nobody has gives
// nullptr, which the caller stores as an unresolved user.
TSCodeObject* FindUser(const TSCodeObjectList& AUsers, const QString& ACode) {
  for (TSCodeObject* user : AUsers)
    if (user && user->GetCode().compare(ACode, Qt::CaseInsensitive) == 0) return user;
  return nullptr;
}

// Indexes kept until every record is read.
struct TQPendingReferences {
  // Entry i belongs to object i of the matching list. This holds because each such record adds one
  // object and pushes one index; a new path that adds an object without pushing would shift the
  // later entries.
  std::vector<int> Parents;          // per entity
  std::vector<int> PeriodEntities;   // per family
  std::vector<int> DatabaseUnits;    // per measure type
};

}  // namespace

// Relies on the enumerators being declared in rising severity; an empty list gives etNone.
TQOErrorType TQErrorList::MaxErrorType() const {
  TQOErrorType result = TQOErrorType::etNone;
  for (const TQError& error : Items)
    if (Ord(error.ErrorType) > Ord(result)) result = error.ErrorType;
  return result;
}

// Combines the table's own database errors with those of its fields, so a table without errors of
// its own still reports its worst field.
TQOErrorType TQTable::MaxErrorType() const {
  TQOErrorType result = DbErrors.MaxErrorType();
  for (const auto& field : Fields)
    if (Ord(field->MaxErrorType()) > Ord(result)) result = field->MaxErrorType();
  return result;
}

TSDataType LegacyDataTypeToDataType(int AValue) {
  static constexpr TSDataType Types[] = {TSDataType::dtSmallint, TSDataType::dtChar,    TSDataType::dtDateTime,
                                         TSDataType::dtDouble,   TSDataType::dtInteger, TSDataType::dtSmallint,
                                         TSDataType::dtDouble,   TSDataType::dtVarChar};
  // Unlike ReadOrdinal, an unknown number does not fail the load: 3 gives dtDouble, while 8 or -1
  // gives dtBoolean.
  return AValue >= 0 && AValue < int(std::size(Types)) ? Types[AValue] : TSDataType::dtBoolean;
}

TSPeriodScale LegacyPeriodScaleToPeriodScale(int AValue) {
  static constexpr TSPeriodScale Scales[] = {TSPeriodScale::psDay,     TSPeriodScale::psWeek,
                                             TSPeriodScale::psMonth,   TSPeriodScale::ps2Months,
                                             TSPeriodScale::ps3Months, TSPeriodScale::ps4Months,
                                             TSPeriodScale::ps6Months, TSPeriodScale::ps12Months};
  // The number is the position in the table, so 7 gives ps12Months; 8 or a negative number falls
  // back to psDay.
  return AValue >= 0 && AValue < int(std::size(Scales)) ? Scales[AValue] : TSPeriodScale::psDay;
}

// Each row of values becomes one parenthesised group. For an entity REG with the rows A,B and C
// the text is "REG = (A,B) ! (C)", or "REG <> (A,B) & (C)" when Omit is set.
QString TQFilter::StringValues() const {
  const QString operatorText = Omit ? QStringLiteral("<>") : QStringLiteral("=");
  const QString joiner = Omit ? QStringLiteral("&") : QStringLiteral("!");
  QString result = Entity ? QStringLiteral("%1 %2 (").arg(Entity->Code, operatorText)
                          : QStringLiteral("? %1 (").arg(operatorText);
  for (size_t i = 0; i < FilterValueList.size(); ++i) {
    // Both texts go into one arg call, which substitutes in a single pass; a "%2" inside a filter
    // value already in the result is therefore not taken for a placeholder.
    if (i > 0) result = QStringLiteral("%1 %2 (").arg(result, joiner);
    result += FilterValueList[i].join(u',') + u')';
  }
  return result;
}

// A user whose code matched nobody during the load has no User and shows as "[...] "; one that is
// no TSCaptionObject shows its code with an empty description.
QString TQUser::DisplayValue() const {
  if (!User) return QStringLiteral("[...] ");
  const auto* caption = dynamic_cast<const TSCaptionObject*>(User);
  return QStringLiteral("[%1] %2").arg(User->GetCode(), caption ? caption->GetDescription() : QString());
}

TQMart::TQMart() = default;
TQMart::~TQMart() = default;

// LoadError and LoadErrorKind are left alone, which lets Load empty the mart after a failure and
// still report it.
void TQMart::Clear() {
  // Users and profiles refer to filters, layouts and entities: they go first.
  Users.FreeObjects();
  Profiles.FreeObjects();
  Filters.FreeObjects();
  Layouts.FreeObjects();
  Themes.FreeObjects();
  Entities.FreeObjects();
  Tables.FreeObjects();
  Families.FreeObjects();
  Periods.FreeObjects();
  Years.FreeObjects();
  MeasureTypes.FreeObjects();
  Databases.FreeObjects();
  Errors.FreeObjects();
  MartCode.clear();
  Valid = false;
}

// Ignores case, whereas FamilyByCode and LayoutByCode want the exact code. With duplicate codes
// the first one read is returned.
TQEntity* TQMart::EntityByCode(const QString& ACode) const {
  for (const auto& entity : Entities)
    if (entity->Code.compare(ACode, Qt::CaseInsensitive) == 0) return entity.get();
  return nullptr;
}

TQFamily* TQMart::FamilyByCode(const QString& ACode) const {
  for (const auto& family : Families)
    if (family->Code == ACode) return family.get();
  return nullptr;
}

TQLayout* TQMart::LayoutByCode(const QString& ACode) const {
  for (const auto& layout : Layouts)
    if (layout->Code == ACode) return layout.get();
  return nullptr;
}

TQUser* TQMart::GetObjectByUser(const TSCodeObject* AUser) const {
  // The test of AUser matters: unresolved users hold a null User, so a null argument would
  // otherwise match the first of them.
  for (const auto& user : Users)
    if (AUser && user->User == AUser) return user.get();
  return nullptr;
}

// A file name takes precedence as the source, and AStream is read only when the name is empty.
// With both given, AStream is an output that receives the file's bytes. The result tells whether
// the records were read, not whether the mart is valid: that is left in Valid.
bool TQMart::Load(const TSCodeObjectList* AUsers, const QString& AQFileName, QByteArray* AStream,
                  bool ATagFileFormat) {
  Clear();
  LoadError.clear();
  LoadErrorKind = -1;
  // A missing source returns false with LoadError empty, so NotifyLoadError stays silent about it;
  // the mart has been emptied all the same.
  if (AQFileName.isEmpty() ? !AStream : !QFileInfo(AQFileName).isFile()) return false;
  auto tagFile = TSTagFile::Create(TSTagFileClass::tfc400);
  const bool loaded = AQFileName.isEmpty() ? tagFile->LoadFromStream(*AStream, ATagFileFormat)
                                           : tagFile->LoadFromFile(AQFileName, ATagFileFormat);
  try {
    if (!loaded) FailLoad(QStringLiteral("unreadable definition"));
    LoadRecords(*tagFile, AUsers);
  } catch (const TQLoadFailure& failure) {
    LoadError = failure.Message;
  } catch (const TSReadError& error) {
    LoadError = QString::fromStdString(error.what());
  }
  // LoadErrorKind still holds the kind of the record being read when the failure was thrown, or -1
  // if it came before or after the records.
  if (!LoadError.isEmpty()) {
    Clear();
    return false;
  }
  // Only a definition that marks itself valid is copied out. If the file cannot be opened again,
  // AStream keeps its content and the load still succeeds.
  if (Valid && !AQFileName.isEmpty() && AStream) {
    QFile file(AQFileName);
    if (file.open(QIODevice::ReadOnly)) *AStream = file.readAll();
  }
  return true;
}

// The kind is passed as an empty text when the failure belongs to no single record. The result
// tells whether there was an error to announce.
bool TQMart::NotifyLoadError(const QString& AFileName) const {
  if (LoadError.isEmpty()) return false;
  NotifyEvent(9373, {AFileName, LoadError, LoadErrorKind < 0 ? QString() : QString::number(LoadErrorKind)});
  return true;
}

// Makes one pass over the records, field 0 selecting the kind, then resolves the postponed indexes
// against the complete lists. It expects an emptied mart, since indexes count from the first
// object of each list. A failure leaves by exception with the mart half filled, and Load clears
// it.
void TQMart::LoadRecords(TSTagFile& ATagFile, const TSCodeObjectList* AUsers) {
  TQPendingReferences pending;
  const TSTagFile& f = ATagFile;
  for (; !ATagFile.IsEOF(); ATagFile.Next()) {
    const int kind = quint8(f.GetInteger(0));
    // Set before the fields are read, so that a failure in any of them is reported with this kind.
    LoadErrorKind = kind;
    switch (kind) {
      case 0:
        MartCode = f.GetString(1);
        Valid = f.GetBoolean(2);
        break;
      case 1: {
        TQEntity* e = Entities.Add();
        e->Code = f.GetString(1);
        e->Kind = f.GetInteger(2);
        e->DataType = LegacyDataTypeToDataType(f.GetInteger(3));
        e->Size = f.GetInteger(4);
        e->LongCaption = f.GetString(5);
        e->ShortCaption = f.GetString(6);
        e->PeriodTable = ReadReference(f, 7, Tables);
        e->DatabaseFormat = f.GetString(8);
        // Kept as a bare number because the parent may be an entity further down; it is checked
        // only after the loop.
        pending.Parents.push_back(f.GetInteger(9));
        e->LookupTable = ReadReference(f, 10, Tables);
        e->Period = ReadReference(f, 11, Periods);
        e->AttributeTable = ReadReference(f, 12, Tables);
        e->Description = f.GetString(13);
        e->Family = ReadReference(f, 14, Families);
        e->Expression = f.GetString(15);
        e->CompareAbs = f.GetBoolean(16);
        e->ComparePerc = f.GetBoolean(17);
        e->CompareDelta = f.GetBoolean(18);
        // The unit index counts within the units of the measure type in field 19, not across the
        // mart, so field 20 is read only when there is a type.
        if (const TQMeasureType* type = ReadReference(f, 19, MeasureTypes))
          e->UnitOfMeasure = ReadReference(f, 20, type->UnitOfMeasures);
        // Shorter records end at field 20 and leave DisplayFormat as it was created.
        if (f.FieldCount() > 21) e->DisplayFormat = f.GetString(21);
        break;
      }
      case 2: {
        TQFamily* family = Families.Add();
        family->Code = f.GetString(1);
        family->Description = f.GetString(2);
        family->Online = f.GetBoolean(3);
        // Entities name families already read, so a family cannot in turn look up its period
        // entity here; the index waits for the end.
        pending.PeriodEntities.push_back(f.GetInteger(4));
        family->RangeTable = f.GetString(5);
        break;
      }
      case 3: {
        TQTable* table = ReadReference(f, 1, Tables);
        if (!table) break;
        TQField* field = table->Fields.Add();
        field->Table = table;
        field->Code = f.GetString(2);
        field->Entity = ReadReference(f, 3, Entities);
        field->Kind = ReadOrdinal<TSFieldKind>(f, 4);
        field->Physical = f.GetBoolean(5);
        field->Linkable = f.GetBoolean(6);
        field->Normalized = f.GetBoolean(7);
        field->IsDescription = f.GetBoolean(8);
        field->SeqNo = f.GetInteger(9);
        break;
      }
      case 4: {
        TQLayout* layout = Layouts.Add();
        layout->Code = f.GetString(1);
        layout->Description = f.GetString(2);
        layout->Theme = ReadReference(f, 3, Themes);
        layout->Period = ReadReference(f, 4, Periods);
        // Only 0 and 2 are singled out; 1 and any unknown number mean the maximum range.
        switch (f.GetInteger(5)) {
          case 0: layout->DataRangeKind = TSDataRangeKind::drkNone; break;
          case 2: layout->DataRangeKind = TSDataRangeKind::drkMinimumRange; break;
          default: layout->DataRangeKind = TSDataRangeKind::drkMaximumRange; break;
        }
        break;
      }
      case 5: {
        TQLayout* layout = ReadReference(f, 1, Layouts);
        if (!layout) break;
        TQSetting* setting = layout->Settings.Add();
        setting->Layout = layout;
        setting->SeqNo = f.GetInteger(2);
        setting->Entity = ReadReference(f, 3, Entities);
        setting->Enabled = f.GetBoolean(4);
        setting->Selected = f.GetBoolean(5);
        setting->Visible = f.GetBoolean(6);
        setting->RowAbs = ReadOrdinal<TSOptionKind>(f, 7);
        setting->RowPerc = ReadOrdinal<TSOptionKind>(f, 8);
        setting->ProgAbs = ReadOrdinal<TSOptionKind>(f, 9);
        setting->ProgPerc = ReadOrdinal<TSOptionKind>(f, 10);
        break;
      }
      case 6: {
        TQPeriod* period = Periods.Add();
        period->Code = f.GetString(1);
        period->Caption = f.GetString(2);
        period->Scale = LegacyPeriodScaleToPeriodScale(f.GetInteger(3));
        period->DisplayFormat = f.GetString(4);
        period->Year = ReadReference(f, 5, Years);
        period->ItemFormat = f.GetString(6);
        period->HeaderFormat = f.GetString(7);
        break;
      }
      case 7: {
        TQTable* table = Tables.Add();
        table->Database = ReadReference(f, 1, Databases);
        table->Name = f.GetString(2);
        table->Description = f.GetString(3);
        table->Family = ReadReference(f, 4, Families);
        table->Weight = f.GetInteger(5);
        break;
      }
      case 8: {
        TQTheme* theme = Themes.Add();
        theme->Code = f.GetString(1);
        theme->Description = f.GetString(2);
        break;
      }
      case 10: {
        TQYear* year = Years.Add();
        year->Code = f.GetString(1);
        year->Caption = f.GetString(2);
        year->BeginMonth = quint8(f.GetInteger(3));
        break;
      }
      case 11: Databases.Add()->Code = f.GetString(1); break;
      case 12: {
        TQProfile* profile = Profiles.Add();
        profile->Code = f.GetString(1);
        profile->Caption = f.GetString(2);
        // Both lists get their owner and their own Omit flag here; their items arrive later
        // through records of kind 19 (entities) and 21 (layouts).
        profile->ProfileLayouts.Profile = profile;
        profile->ProfileLayouts.Omit = f.GetBoolean(3);
        profile->ProfileEntities.Profile = profile;
        profile->ProfileEntities.Omit = f.GetBoolean(4);
        break;
      }
      case 13: {
        TQFilter* filter = Filters.Add();
        filter->Entity = ReadReference(f, 1, Entities);
        filter->Omit = f.GetBoolean(2);
        break;
      }
      case 14: {
        TQFilter* filter = ReadReference(f, 1, Filters);
        if (!filter) break;
        // One record is one row: with five fields, fields 2 to 4 give three values, which
        // StringValues later prints as one group.
        QStringList& row = filter->FilterValueList.emplace_back();
        for (int i = 2; i < f.FieldCount(); ++i) row.append(f.GetString(i));
        break;
      }
      case 15: {
        if (!AUsers) break;
        TQUser* user = Users.Add();
        user->Code = f.GetString(1);
        // May be nullptr; the user is kept anyway, since later records refer to users by position.
        user->User = FindUser(*AUsers, user->Code);
        user->Profile = ReadReference(f, 2, Profiles);
        break;
      }
      case 16: {
        // Without AUsers the list of users stays empty, so any user index here would count as
        // damage; the record has to be skipped before it is read.
        if (!AUsers) break;
        TQUser* user = ReadReference(f, 1, Users);
        TQFilter* filter = ReadReference(f, 2, Filters);
        if (user && filter) user->Filters.push_back(filter);
        break;
      }
      case 17: {
        TQMeasureType* type = MeasureTypes.Add();
        type->Code = f.GetString(1);
        type->Description = f.GetString(2);
        // The units of a type come in later records of kind 18, so its list is still empty here
        // and the index cannot be checked yet.
        pending.DatabaseUnits.push_back(f.GetInteger(3));
        break;
      }
      case 18: {
        TQMeasureType* type = ReadReference(f, 1, MeasureTypes);
        if (!type) break;
        TQUnitOfMeasure* unit = type->UnitOfMeasures.Add();
        unit->MeasureType = type;
        unit->ShortCaption = f.GetString(2);
        unit->LongCaption = f.GetString(3);
        unit->Scale = f.GetDouble(4);
        unit->Format = f.GetString(5);
        // A record of fewer than seven fields has no unit code; the short caption in upper case
        // takes its place, so "kg" gives "KG".
        unit->Code = f.FieldCount() >= 7 ? f.GetString(6) : unit->ShortCaption.toUpper();
        break;
      }
      case 19: {
        // Both indexes are read before either is tested, so a bad one fails the load even when the
        // other is -1.
        TQProfile* profile = ReadReference(f, 1, Profiles);
        TQEntity* entity = ReadReference(f, 2, Entities);
        if (profile && entity) profile->ProfileEntities.Items.push_back(entity);
        break;
      }
      case 21: {
        TQProfile* profile = ReadReference(f, 1, Profiles);
        TQLayout* layout = ReadReference(f, 2, Layouts);
        if (profile && layout) profile->ProfileLayouts.Items.push_back(layout);
        break;
      }
      // Kinds not handled above, such as 9 or 20, are passed over without an error.
      default: break;
    }
  }
  // From here on a failure concerns the links between records, and must not be blamed on the kind
  // of the last one read.
  LoadErrorKind = -1;
  // Applies the same bounds as ReadIndex, but against finished lists: with five entities, the
  // first may name index 4 as its parent.
  const auto resolve = [](int AIndex, auto& AList, const char* AWhat) {
    if (AIndex < -1 || AIndex >= AList.Count())
      FailLoad(QStringLiteral("%1 %2 outside 0..%3").arg(QLatin1String(AWhat)).arg(AIndex).arg(AList.Count() - 1));
    return AList.GetObject(AIndex);
  };
  for (int i = 0; i < Entities.Count(); ++i) Entities[i]->Parent = resolve(pending.Parents[size_t(i)], Entities, "parent");
  for (int i = 0; i < Families.Count(); ++i)
    Families[i]->PeriodEntity = resolve(pending.PeriodEntities[size_t(i)], Entities, "period entity");
  // Each index is checked against the units of its own measure type, so the same number can be
  // valid for one type and fail for another.
  for (int i = 0; i < MeasureTypes.Count(); ++i)
    MeasureTypes[i]->UnitOfMeasureDB =
        resolve(pending.DatabaseUnits[size_t(i)], MeasureTypes[i]->UnitOfMeasures, "database unit");
  ResolveReferences();
}

// Needs the parents already linked, and is called last by LoadRecords for that reason.
void TQMart::ResolveReferences() {
  // A parent chain longer than the entities can only loop.
  for (const auto& entity : Entities) {
    // With two entities that are each other's parent, the walk counts 1, 2 and then 3, which
    // exceeds 2 and fails. A sound chain of two entities stops at 1.
    int depth = 0;
    for (const TQEntity* e = entity->Parent; e; e = e->Parent)
      if (++depth > Entities.Count()) FailLoad(QStringLiteral("the parents of entity '%1' loop").arg(entity->Code));
  }
  // Replaces the sequence numbers read from the file by the position in the table: the first three
  // fields get 10, 20 and 30.
  for (const auto& table : Tables)
    for (int i = 0; i < table->Fields.Count(); ++i) table->Fields[i]->SeqNo = 10 * i + 10;
}
