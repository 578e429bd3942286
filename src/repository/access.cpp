// Access rules: profiles and the lists they draw from, restrictions and their members, their
// file records, and their references to the datamart's objects, kept as codes until the
// datamart's dictionary is read.
#include "repository/access.h"

#include <algorithm>
#include <vector>

#include "foundation/datatable.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSAccess);
TS_REGISTER_TAGFILE_CLASS(TSProfile);
TS_REGISTER_TAGFILE_CLASS(TSRestriction);

namespace {

// Whether the datamart's objects can be looked up while reading: a configuration is read
// before any dictionary, every other file (a copy, a package) where the objects exist.
bool ResolvesWhileReading(const TSTagFile& ATagFile) {
  return !ATagFile.Flags.Contains(TSTagFileFlag::tffConfiguration);
}

}  // namespace

// A reference to a datamart object as a value's record holds it (TSDatamart::WriteValueToFile):
// the kind's file tag, the code (two for a dimension attribute), the function kind's name;
// kept as read, to be written back unchanged.
struct TSStoredValueRef {
  qint32 FileTag = NullObjectRefFileTag;
  QStringList Codes;
  QString FunctionKind;

  void Read(TSTagFile& ATagFile) {
    FileTag = ATagFile.NextInteger();
    Codes.clear();
    if (FileTag != NullObjectRefFileTag) Codes << ATagFile.NextString();
    if (FileTag == RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokDimensionAttribute))
      Codes << ATagFile.NextString();
    FunctionKind = ATagFile.NextAnsiString();
  }
  void Write(TSTagFile& ATagFile) const {
    ATagFile.AddInteger(FileTag);
    for (const QString& code : Codes) ATagFile.AddString(code);
    ATagFile.AddAnsiString(FunctionKind.isEmpty() ? EnumName(TSFunctionKind::fkNone) : FunctionKind);
  }
};

// The value table's record of a restriction's filter: its rows, with the types they were
// written with, and the references to its key values.
class TSRestrictionMemberTable : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSRestrictionMemberTable, TSTagFileObject)

 public:
  std::vector<TSStoredValueRef> KeyValues;
  TSDataTable Rows;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override {
    KeyValues.clear();
    Rows.Clear();
  }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case ValueTableKeyValueFileTag: KeyValues.emplace_back().Read(ATagFile); return true;
      case ValueTableDataTableFileTag: ATagFile.NextTagFileObject(Rows); return true;
      default: return false;
    }
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    for (const TSStoredValueRef& keyValue : KeyValues) {
      ATagFile.AppendFileTag(ValueTableKeyValueFileTag);
      keyValue.Write(ATagFile);
    }
    ATagFile.AppendTagFileObject(ValueTableDataTableFileTag, &Rows);
  }
};

// The filter's record of a restriction as a filter writes it, read without the datamart's
// objects: a filter keeps rows only under a value, and the value of a restriction's filter (its
// dimension's) exists only once the dictionary is read. Written back as it was read.
class TSRestrictionMembers : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSRestrictionMembers, TSTagFileObject)

 public:
  bool Active = true;
  bool AllowNulls = false;
  bool ExcludeItems = false;
  TSFilterOperator FilterOperator = TSFilterOperator::foNotDefined;
  TSStoredValueRef Value;
  TSRestrictionMemberTable Table;

  // The filter's record, taken as the file would hold it.
  void TakeFrom(const TSFilter& AFilter) {
    const std::unique_ptr<TSClipboardFile> image = AFilter.CopyToClipboardFile();
    image->BeginOfFile();
    Clear();
    ReadFromTagFile(*image);
  }
  // Into a filter whose value is set: each row takes the types of the value's keys, and a
  // row that does not convert is left out (it can equal no member of the dimension now);
  // answers how many were left out.
  int ApplyTo(TSFilter& AFilter) const {
    AFilter.Active = Active;
    AFilter.AllowNulls = AllowNulls;
    AFilter.ExcludeItems = ExcludeItems;
    AFilter.FilterOperator = FilterOperator;
    TSDataTable& members = *AFilter.ValueTable->DataTable;
    members.DataRecords().Clear();
    int lost = 0;
    // Row by row: converting the whole table would drop every member for one that no longer fits.
    for (const TSDataRecord* row : Table.Rows.DataRecords()) {
      TSDataTable one(Table.Rows.DataTypes());
      one.ImportDataRecord(*row);
      if (one.CheckDataTypes(members.DataTypes(), true, false))
        members.ImportDataRecord(*one.DataRecords()[0]);
      else
        ++lost;
    }
    return lost;
  }
  int RowCount() const { return Table.Rows.DataRecords().Count(); }

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override {
    Active = true;
    AllowNulls = ExcludeItems = false;
    FilterOperator = TSFilterOperator::foNotDefined;
    Value = {};
    Table.Clear();
  }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case FilterValueFileTag:
        // A filter without a datamart writes the tag alone.
        if (ATagFile.NextIndex() < ATagFile.FieldCount()) Value.Read(ATagFile);
        return true;
      case FilterActiveFileTag: Active = ATagFile.NextBoolean(); return true;
      case FilterAllowNullsFileTag: AllowNulls = ATagFile.NextBoolean(); return true;
      case FilterExcludeItemsFileTag: ExcludeItems = ATagFile.NextBoolean(); return true;
      case FilterOperatorFileTag:
        if (const auto filterOperator = ATagFile.NextEnum<TSFilterOperator>()) FilterOperator = *filterOperator;
        return true;
      case FilterValueTableFileTag: ATagFile.NextTagFileObject(Table); return true;
      // A restriction's filter has no unit and no level of its own.
      default: return false;
    }
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendFileTag(FilterValueFileTag);
    Value.Write(ATagFile);
    ATagFile.AppendBoolean(FilterActiveFileTag, Active);
    ATagFile.AppendBoolean(FilterAllowNullsFileTag, AllowNulls);
    ATagFile.AppendBoolean(FilterExcludeItemsFileTag, ExcludeItems);
    ATagFile.AppendEnum(FilterOperatorFileTag, FilterOperator);
    ATagFile.AppendTagFileObject(FilterValueTableFileTag, &Table);
  }
};

// ---- TSAccess

TSAccess::TSAccess(TSObject* AOwner) : TSDatamartObject(AOwner) { States.Include(TSObjectState::osStructural); }

TSAccess::~TSAccess() {
  // Restrictions and profiles refer to nothing of each other; either order is safe.
  Restrictions.Clear();
  Profiles.Clear();
}

TSRepositoryObject* TSAccess::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokProfile:
      return new TSProfile(this);
    case TSRepositoryObjectKind::rokRestriction:
      return new TSRestriction(this);
    default:
      return nullptr;
  }
}

void TSAccess::ResolveReferences() {
  for (TSObject* item : Profiles) static_cast<TSProfile*>(item)->ResolveReferences();
  for (TSObject* item : Restrictions) static_cast<TSRestriction*>(item)->ResolveReferences();
}

void TSAccess::ReleaseReferences() {
  for (TSObject* item : Profiles) static_cast<TSProfile*>(item)->ReleaseReferences();
  for (TSObject* item : Restrictions) static_cast<TSRestriction*>(item)->ReleaseReferences();
}

void TSAccess::Clear() {
  inherited::Clear();
  Restrictions.Clear();
  Profiles.Clear();
}

bool TSAccess::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag == RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokProfile)) {
    ATagFile.NextTagFileObject(*new TSProfile(this));
    return true;
  }
  if (AFileTag == RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokRestriction)) {
    ATagFile.NextTagFileObject(*new TSRestriction(this));
    return true;
  }
  return false;
}

void TSAccess::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  AppendChildObjects(ATagFile, {&Profiles, &Restrictions});
}

// ---- TSAccessObject

TSAccessObject::TSAccessObject(TSObject* AOwner) : TSDatamartNameObject(AOwner) {}

void TSAccessObject::BindList(TSRepositoryList& AList, TSRepositoryList* ASource) {
  AList.OwningList = ASource;
  AList.AssigningList = ASource;
}

void TSAccessObject::BindLists() {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  BindList(Users, datawarehouse ? &datawarehouse->UserManager->Users : nullptr);
}

void TSAccessObject::Clear() {
  inherited::Clear();
  Users.Clear();
  Users.States().Exclude(TSListState::lsAllAssigned);
  FName.clear();
}

bool TSAccessObject::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case AccessObjectLegacyDescriptionFileTag: {
      const qint32 localeId = ATagFile.NextInteger();
      const QString text = ATagFile.NextString();
      if (localeId == 1040) SetDescription(text);
      return true;
    }
    case AccessObjectUsersFileTag:
      BindLists();
      Users.ReadObjectLinks(ATagFile, this);
      return true;
    default:
      return false;
  }
}

void TSAccessObject::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (ATagFile.IsClipboard()) AppendObjectLinks(ATagFile, {&Users});
}

// ---- TSProfile

TSProfile::TSProfile(TSObject* AOwner) : TSAccessObject(AOwner) {
  if (auto* access = dynamic_cast<TSAccess*>(AOwner)) access->Profiles.Add(this);
  BindLists();
}

TSProfile::~TSProfile() = default;

TSRepositoryList* TSProfile::ListOfKind(TSRepositoryObjectKind AKind) {
  return ProfileListOfKind(*this, AKind);
}

void TSProfile::BindLists() {
  inherited::BindLists();
  TSDatamart* datamart = GetDatamart();
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds)
    BindList(*ListOfKind(kind), datamart ? datamart->GetDatamartObjectList(kind) : nullptr);
}

void TSProfile::Clear() {
  inherited::Clear();
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
    TSRepositoryList* list = ListOfKind(kind);
    list->Clear();
    list->States().Exclude(TSListState::lsAllAssigned);
  }
  for (QStringList& codes : FCodes) codes.clear();
  FReferencesResolved = true;
}

QStringList TSProfile::StoredCodes(int AIndex) const {
  const TSRepositoryList& list = *const_cast<TSProfile*>(this)->ListOfKind(ProfileObjectKinds[AIndex]);
  if (list.States().Contains(TSListState::lsAllAssigned)) return {};
  const QStringList& read = FCodes[std::size_t(AIndex)];
  if (!FReferencesResolved) return read;
  QStringList codes;
  for (int i = 0; i < list.Count(); ++i) codes << list.Item(i)->GetCode();
  // Codes that named no object stay in the file: the dictionary may bring the object back.
  for (const QString& code : read)
    if (!list.OwningList || !list.OwningList->FindByCode(code)) codes << code;
  return codes;
}

void TSProfile::ResolveReferences() {
  if (FReferencesResolved) return;
  BindLists();
  for (int i = 0; i < ProfileObjectKindCount; ++i) {
    TSRepositoryList& list = *ListOfKind(ProfileObjectKinds[i]);
    list.Clear();
    if (list.States().Contains(TSListState::lsAllAssigned) || !list.OwningList) continue;
    for (const QString& code : FCodes[std::size_t(i)])
      if (TSRepositoryObject* object = list.OwningList->FindByCode(code); object && !list.Contains(object))
        list.Add(object);
  }
  FReferencesResolved = true;
}

void TSProfile::ReleaseReferences() {
  if (!FReferencesResolved) return;
  for (int i = 0; i < ProfileObjectKindCount; ++i) {
    FCodes[std::size_t(i)] = StoredCodes(i);
    ListOfKind(ProfileObjectKinds[i])->Clear();
  }
  FReferencesResolved = false;
}

bool TSProfile::ReadFromTagFile(TSTagFile& ATagFile) {
  // Lists the file does not name keep what they hold, as codes like those read.
  ReleaseReferences();
  const bool result = inherited::ReadFromTagFile(ATagFile);
  if (ResolvesWhileReading(ATagFile)) ResolveReferences();
  return result;
}

bool TSProfile::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (!IsRepositoryObjectFileTag(AFileTag)) return false;
  const TSRepositoryObjectKind kind = FileTagToRepositoryObjectKind(AFileTag);
  const auto* found = std::find(std::begin(ProfileObjectKinds), std::end(ProfileObjectKinds), kind);
  if (found == std::end(ProfileObjectKinds)) return false;
  // The record of an object link list (AppendObjectLinks), kept as codes.
  TSRepositoryList& list = *ListOfKind(kind);
  list.Clear();
  list.States().Set(TSListState::lsAllAssigned, ATagFile.NextBoolean());
  list.States().Set(TSListState::lsAutoSort, ATagFile.FileFormatVersion() >= 7000000 ? ATagFile.NextBoolean() : true);
  QStringList& codes = FCodes[std::size_t(found - std::begin(ProfileObjectKinds))];
  codes.clear();
  if (!list.States().Contains(TSListState::lsAllAssigned))
    while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
      bool isNull = false;
      const QString code = ATagFile.NextString(&isNull);
      if (!isNull && !code.isEmpty() && !codes.contains(code)) codes << code;
    }
  FReferencesResolved = false;
  return true;
}

void TSProfile::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // As AppendObjectLinks writes them, from the codes when the objects are not at hand.
  for (int i = 0; i < ProfileObjectKindCount; ++i) {
    const TSRepositoryList& list = *const_cast<TSProfile*>(this)->ListOfKind(ProfileObjectKinds[i]);
    ATagFile.AppendBoolean(RepositoryObjectKindToFileTag(list.RepositoryObjectKind),
                           list.States().Contains(TSListState::lsAllAssigned));
    ATagFile.AddBoolean(list.States().Contains(TSListState::lsAutoSort));
    for (const QString& code : StoredCodes(i)) ATagFile.AddString(code);
  }
}

// ---- TSRestriction

TSRestriction::TSRestriction(TSObject* AOwner) : TSAccessObject(AOwner), Filter(std::make_unique<TSFilter>(this)) {
  if (auto* access = dynamic_cast<TSAccess*>(AOwner)) access->Restrictions.Add(this);
  BindLists();
}

TSRestriction::~TSRestriction() = default;

void TSRestriction::UpdateFilter() { Filter->SetValue(Dimension ? Dimension->GetValue() : nullptr); }

void TSRestriction::ResolveReferences() {
  if (FReferencesResolved) return;
  TSDatamart* datamart = GetDatamart();
  TSRepositoryList* dimensions = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokDimension) : nullptr;
  Dimension = dimensions && !FDimensionCode.isEmpty() ? dynamic_cast<TSDimension*>(dimensions->FindByCode(FDimensionCode))
                                                      : nullptr;
  Filter->Clear();
  UpdateFilter();
  FMembersLost = false;
  FResolvedImage.clear();
  if (FMembers && Dimension && FMembers->ApplyTo(*Filter) > 0) {
    // Members that no longer fit the dimension's keys stay in the file, as read, until the
    // filter is changed; with none left the rule bars the dimension instead of vanishing.
    FMembersLost = Filter->GetItemCount() == 0;
    FResolvedImage = FilterImage();
  }
  FReferencesResolved = true;
}

void TSRestriction::ReleaseReferences() {
  if (!FReferencesResolved) return;
  if (Dimension) {
    FDimensionCode = Dimension->GetCode();
    if (!KeepsStoredMembers()) {
      if (!FMembers) FMembers = std::make_unique<TSRestrictionMembers>();
      FMembers->TakeFrom(*Filter);
    }
  }
  Dimension = nullptr;
  Filter->Clear();
  Filter->SetValue(nullptr);
  FMembersLost = false;
  FResolvedImage.clear();
  FReferencesResolved = false;
}

bool TSRestriction::GetBarsDimension() const {
  return FReferencesResolved && FMembersLost && Dimension && Filter->GetItemCount() == 0;
}

QByteArray TSRestriction::FilterImage() const { return Filter->CopyToClipboardFile()->Image(); }

bool TSRestriction::KeepsStoredMembers() const {
  return FReferencesResolved && FMembers && !FResolvedImage.isEmpty() && FilterImage() == FResolvedImage;
}

void TSRestriction::Clear() {
  inherited::Clear();
  Dimension = nullptr;
  Filter->Clear();
  Filter->SetValue(nullptr);
  RestrictionOperator = TSRestrictionOperator::roInclude;
  FDimensionCode.clear();
  FMembers.reset();
  FMembersLost = false;
  FResolvedImage.clear();
  FReferencesResolved = true;
}

bool TSRestriction::ReadFromTagFile(TSTagFile& ATagFile) {
  ReleaseReferences();
  const bool result = inherited::ReadFromTagFile(ATagFile);
  if (ResolvesWhileReading(ATagFile)) ResolveReferences();
  return result;
}

bool TSRestriction::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case RestrictionDimensionFileTag:
      FDimensionCode = ATagFile.NextString();
      FReferencesResolved = false;
      return true;
    case RestrictionFilterFileTag:
      if (!FMembers) FMembers = std::make_unique<TSRestrictionMembers>();
      FMembers->Clear();
      ATagFile.NextTagFileObject(*FMembers);
      FReferencesResolved = false;
      return true;
    case RestrictionOperatorFileTag:
      if (const auto restrictionOperator = ATagFile.NextEnum<TSRestrictionOperator>())
        RestrictionOperator = *restrictionOperator;
      return true;
    default:
      return false;
  }
}

void TSRestriction::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // A dimension the dictionary lacked keeps its code and members for the file, and so do
  // members that no longer fit the dimension while the filter is as they left it.
  if (FReferencesResolved && (Dimension || FDimensionCode.isEmpty()) && !KeepsStoredMembers()) {
    if (Dimension) ATagFile.AppendObject(RestrictionDimensionFileTag, Dimension);
    ATagFile.AppendTagFileObject(RestrictionFilterFileTag, Filter.get());
  } else {
    if (!FDimensionCode.isEmpty()) ATagFile.AppendString(RestrictionDimensionFileTag, FDimensionCode);
    const TSRestrictionMembers none;
    ATagFile.AppendTagFileObject(RestrictionFilterFileTag, FMembers ? FMembers.get() : &none);
  }
  ATagFile.AppendEnum(RestrictionOperatorFileTag, RestrictionOperator);
}
