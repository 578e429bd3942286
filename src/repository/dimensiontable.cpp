// Dimension tables and their fields: field order, key and flags at open, file records.
#include "repository/dimensiontable.h"

#include "foundation/tagfile.h"
#include "foundation/textcompare.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/repositoryhelpers.h"
#include "repository/tabletree.h"

// Describes the columns of a dimension table and what joins and lookups need to know about them.
// Reading a file fills the options, key kinds and texts and binds the table to its dimension, a
// link kept on both sides so that the dimension can answer from the table's options. Opening then
// derives the flags of the table and its fields from those settings; the flags are not written to
// the file and are rebuilt at each opening. Sorting combines a plain comparison with a rule that
// places parent dimensions before their children.
TS_REGISTER_TAGFILE_CLASS(TSDimensionTable);
TS_REGISTER_TAGFILE_CLASS(TSDimensionTableField);

namespace {

// The place of an entity class among the fields: dimensions first; the others in a fixed
// order of their own.
int EntityClassRank(const TSEntity* AEntity) {
  // The -1 puts dimensions ahead of a kind with ordinal 0. The others rank by their ordinal, so
  // reordering TSEntityKind would also reorder the fields.
  return AEntity->EntityKind() == TSEntityKind::ekDimension ? -1 : int(Ord(AEntity->EntityKind()));
}

}  // namespace

// ---- field order --------------------------------------------------------------------------

// The rules that are an order (entity class, key kind, options, code); parenthood between
// dimensions of one key kind is a precedence, applied by SortByPrecedence.
static int CompareDimensionTableFieldKeys(TSObject* AItem1, TSObject* AItem2) {
  const auto* field1 = static_cast<TSDimensionTableField*>(AItem1);
  const auto* field2 = static_cast<TSDimensionTableField*>(AItem2);
  const TSEntity* entity1 = field1->GetEntity();
  const TSEntity* entity2 = field2->GetEntity();
  // Fields without an entity come first, and two of them tie. This also guards the dereferences
  // below.
  if (!entity1 || !entity2) return (entity1 ? 1 : 0) - (entity2 ? 1 : 0);
  // Past this line both entities are of the same kind, so switching on the first one is enough.
  if (const int c = EntityClassRank(entity1) - EntityClassRank(entity2); c != 0) return c;
  switch (entity1->EntityKind()) {
    // The code column leads, then the description, then the rest by code. With NAME as
    // description, ID as code, and plain ZONE and AREA, the order is ID, NAME, AREA, ZONE. A field
    // with both options ranks among the code columns.
    case TSEntityKind::ekAttribute: {
      using O = TSDimensionTableFieldOption;
      const int code1 = field1->Options.Contains(O::dtfoAsCode) ? 0 : 1;
      const int code2 = field2->Options.Contains(O::dtfoAsCode) ? 0 : 1;
      if (code1 != code2) return code1 - code2;
      const int description1 = field1->Options.Contains(O::dtfoAsDescription) ? 0 : 1;
      const int description2 = field2->Options.Contains(O::dtfoAsDescription) ? 0 : 1;
      if (description1 != description2) return description1 - description2;
      return CompareTextAscii(entity1->GetCode(), entity2->GetCode());
    }
    // Only primary keys are set apart. Foreign and virtual foreign keys tie here, and so do two
    // keys of one kind, which leaves room for the parent rule.
    case TSEntityKind::ekDimension: {
      const int rank1 = field1->KeyKind == TSKeyKind::kkPrimary ? 0 : 1;
      const int rank2 = field2->KeyKind == TSKeyKind::kkPrimary ? 0 : 1;
      return rank1 - rank2;
    }
    default:
      return 0;
  }
}

// True when the first field has to come after the second: with CITY having COUNTRY as parent and
// both foreign keys, CITY follows COUNTRY. Fields of different key kinds never bind each other, so
// a primary key is not pushed behind a foreign parent.
static bool DimensionTableFieldMustFollow(TSObject* AItem1, TSObject* AItem2) {
  const auto* field1 = static_cast<TSDimensionTableField*>(AItem1);
  const auto* field2 = static_cast<TSDimensionTableField*>(AItem2);
  const TSDimension* dimension1 = field1->GetDimension();
  const TSDimension* dimension2 = field2->GetDimension();
  return dimension1 && dimension2 && field1->KeyKind == field2->KeyKind && dimension1->HasAsParent(dimension2);
}

// ---- table --------------------------------------------------------------------------------

TSDimensionTable::TSDimensionTable(TSObject* AOwner)
    : TSTable(AOwner, TSRepositoryObjectKind::rokDimensionTableField) {}

TSDimensionTable::~TSDimensionTable() = default;

// Keeps both ends of the link in step. The old dimension's pointer is cleared only if it still
// leads here: when table B has taken CITY over from table A, unbinding A must leave CITY pointing
// to B.
void TSDimensionTable::SetDimension(TSDimension* ADimension) {
  if (FDimension == ADimension) return;
  if (FDimension && FDimension->DimensionTable == this) FDimension->DimensionTable = nullptr;
  FDimension = ADimension;
  if (FDimension) FDimension->DimensionTable = this;
}

// Built from the position in the catalog, so the fourth table is "D3", and the alias changes when
// the list is reordered. Without a catalog it is "D0".
QString TSDimensionTable::GetAlias() const {
  const TSCatalog* catalog = GetCatalog();
  return u'D' + QString::number(catalog ? catalog->DimensionTables.IndexOf(this) : 0);
}

std::unique_ptr<TSTableTree> TSDimensionTable::CreateTableTree() {
  return std::make_unique<TSDimensionTableTree>(this);
}

void TSDimensionTable::SortFields() {
  // Parenthood cannot be part of the comparison: a dimension unrelated to both CITY and COUNTRY
  // would tie with each while those two do not tie, which is no consistent order for a sort.
  SortByPrecedence(Fields, DimensionTableFieldMustFollow, CompareDimensionTableFieldKeys);
}

// The list owns the new field; the returned pointer is only a reference to it.
TSField* TSDimensionTable::AddField() { return Fields.AddOwned(std::make_unique<TSDimensionTableField>(this)); }

void TSDimensionTable::Clear() {
  inherited::Clear();
  // Uses the setter so that the dimension's pointer back to this table is cleared as well.
  SetDimension(nullptr);
  // Of the options stored in the file, only dtoKeepFresh starts switched off.
  Flags = {};
  Options = {TSDimensionTableOption::dtoUseAsLookup, TSDimensionTableOption::dtoUseAsShelf,
             TSDimensionTableOption::dtoUseInRelations};
}

bool TSDimensionTable::InternalOpen() {
  if (!inherited::InternalOpen()) return false;
  // Flags are only ever included below, so leftovers from an earlier opening, made with other
  // options, have to go first.
  Flags = {};
  for (int i = 0; i < Fields.Count(); ++i) {
    auto* field = static_cast<TSDimensionTableField*>(Field(i));
    field->Flags = {};
    const TSEntity* entity = field->GetEntity();
    // A single field without an entity fails the whole opening. Fields before it already have
    // their new flags by then.
    if (!entity) return false;
    switch (entity->EntityKind()) {
      case TSEntityKind::ekAttribute:
        // A lookup shows its code and description columns itself: only the other
        // attributes have to be reached through joins.
        if (!(Options.Contains(TSDimensionTableOption::dtoUseAsLookup) &&
              (field->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode) ||
               field->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription)))) {
          // With the lookup on and the fields ID (code), NAME (description) and AREA, only AREA
          // gets here. With the lookup off all three do, and the table counts as having optional
          // attributes even if it holds just ID and NAME.
          field->Flags.Include(TSDimensionTableFieldFlag::dtffNeedsKnot);
          Flags.Include(TSDimensionTableFlag::dtfHasOptionalAttributes);
        }
        break;
      case TSEntityKind::ekDimension:
        switch (field->KeyKind) {
          case TSKeyKind::kkPrimary:
            // Counts each primary key field, so a key made of two dimensions adds 2.
            ++KeyCount;
            field->Flags.Include(TSDimensionTableFieldFlag::dtffNeedsKnot);
            break;
          case TSKeyKind::kkForeign:
            Flags.Include(TSDimensionTableFlag::dtfHasForeignKeys);
            field->Flags.Include(TSDimensionTableFieldFlag::dtffNeedsKnot);
            break;
          // A virtual foreign key needs no knot and does not make the table count as having
          // foreign keys.
          case TSKeyKind::kkVirtualForeign:
            break;
        }
        break;
      // Measures mark the table only; the field itself keeps empty flags.
      case TSEntityKind::ekMeasure:
        Flags.Include(TSDimensionTableFlag::dtfHasMeasures);
        break;
      default:
        break;
    }
  }
  return true;
}

// The base class gets the tag first. True means the tag was handled here or there, false that its
// value is still unread.
bool TSDimensionTable::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  using O = TSDimensionTableOption;
  switch (AFileTag) {
    case DimensionTableDimensionFileTag:
    case LegacyTableEntityFileTag: {
      TSDatamart* datamart = GetDatamart();
      TSRepositoryList* list = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokDimension) : nullptr;
      // Without a datamart there is no list to resolve the reference in. Its text is still
      // consumed, so that the reader stands at the next tag.
      if (!list) {
        ATagFile.NextString();
        return true;
      }
      auto* dimension = dynamic_cast<TSDimension*>(list->ReadObjectRef(ATagFile, this, false));
      // A second table of the same dimension stays unbound.
      const TSCatalog* catalog = GetCatalog();
      if (dimension && !(catalog && catalog->FindDimensionTableByDimension(dimension))) SetDimension(dimension);
      return true;
    }
    // Each tag sets just its own option, so the order of the tags does not matter and a missing
    // tag leaves the option as it was.
    case DimensionTableKeepFreshFileTag: Options.Set(O::dtoKeepFresh, ATagFile.NextBoolean()); return true;
    case DimensionTableUseAsLookupFileTag: Options.Set(O::dtoUseAsLookup, ATagFile.NextBoolean()); return true;
    case DimensionTableUseAsShelfFileTag: Options.Set(O::dtoUseAsShelf, ATagFile.NextBoolean()); return true;
    case DimensionTableUseInRelationsFileTag: Options.Set(O::dtoUseInRelations, ATagFile.NextBoolean()); return true;
    default: return false;
  }
}

void TSDimensionTable::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  using O = TSDimensionTableOption;
  if (FDimension) ATagFile.AppendObject(DimensionTableDimensionFileTag, FDimension);
  // The options are written even when false. Clear switches three of them on, so leaving out a
  // false value would bring it back as true after reading into a cleared table.
  ATagFile.AppendBoolean(DimensionTableKeepFreshFileTag, Options.Contains(O::dtoKeepFresh));
  ATagFile.AppendBoolean(DimensionTableUseAsLookupFileTag, Options.Contains(O::dtoUseAsLookup));
  ATagFile.AppendBoolean(DimensionTableUseAsShelfFileTag, Options.Contains(O::dtoUseAsShelf));
  ATagFile.AppendBoolean(DimensionTableUseInRelationsFileTag, Options.Contains(O::dtoUseInRelations));
}

// ---- field --------------------------------------------------------------------------------

TSDimensionTableField::TSDimensionTableField(TSObject* AOwner) : TSField(AOwner) {}

TSDimensionTableField::~TSDimensionTableField() = default;

TSDimensionTable* TSDimensionTableField::GetDimensionTable() const { return dynamic_cast<TSDimensionTable*>(Owner); }

// Gives the column's own text without a fallback. An empty result, here as for the guide, format
// and null label, lets TSDimensionAttribute turn to the library attribute.
QString TSDimensionTableField::GetDescription() const {
  return GetPlayGroundStringText(DescriptionPlayGroundString.get());
}

void TSDimensionTableField::SetDescription(const QString& ADescription) {
  SetPlayGroundText(DescriptionPlayGroundString, ADescription);
}

QString TSDimensionTableField::GetDisplayFormat() const {
  return GetPlayGroundStringText(DisplayFormatPlayGroundString.get());
}

void TSDimensionTableField::SetDisplayFormat(const QString& AText) {
  SetPlayGroundText(DisplayFormatPlayGroundString, AText);
}

QString TSDimensionTableField::GetGuide() const { return GetPlayGroundStringText(GuidePlayGroundString.get()); }

void TSDimensionTableField::SetGuide(const QString& AText) { SetPlayGroundText(GuidePlayGroundString, AText); }

QString TSDimensionTableField::GetNullLabel() const {
  return GetPlayGroundStringText(NullLabelPlayGroundString.get());
}

void TSDimensionTableField::SetNullLabel(const QString& AText) { SetPlayGroundText(NullLabelPlayGroundString, AText); }

void TSDimensionTableField::Clear() {
  inherited::Clear();
  // Iterates over addresses because the strings are held by unique_ptr, which cannot be copied
  // into the list.
  for (auto* text : {&DescriptionPlayGroundString, &DisplayFormatPlayGroundString, &GuidePlayGroundString,
                     &NullLabelPlayGroundString})
    ReleasePlayGroundString(*text, false);
  Flags = {};
  // A field is a foreign key until told otherwise, so a cleared field whose record has no key kind
  // stays one.
  KeyKind = TSKeyKind::kkForeign;
  Options = {};
}

bool TSDimensionTableField::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  using O = TSDimensionTableFieldOption;
  // Tags of localized texts only pick their string here and leave the switch by break, to share
  // the reading below it. The other cases return by themselves, so the pointer is set whenever the
  // code after the switch runs.
  std::unique_ptr<TSPlayGroundString>* text = nullptr;
  switch (AFileTag) {
    // The older form of the description needs its own reader but fills the same string as the
    // current tag.
    case LegacyDescriptionFileTag6:
      ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(DescriptionPlayGroundString));
      ReleasePlayGroundString(DescriptionPlayGroundString, true);
      return true;
    case DimensionTableFieldDescriptionFileTag: text = &DescriptionPlayGroundString; break;
    case DimensionTableFieldDisplayFormatFileTag: text = &DisplayFormatPlayGroundString; break;
    case DimensionTableFieldGuideFileTag: text = &GuidePlayGroundString; break;
    case DimensionTableFieldNullLabelFileTag: text = &NullLabelPlayGroundString; break;
    case DimensionTableFieldKeyKindFileTag:
      // When no valid kind comes back, the key kind keeps its value and the tag still counts as
      // handled.
      if (const auto kind = ATagFile.NextEnum<TSKeyKind>()) KeyKind = *kind;
      return true;
    case DimensionTableFieldAsCodeFileTag: Options.Set(O::dtfoAsCode, ATagFile.NextBoolean()); return true;
    case DimensionTableFieldAsDescriptionFileTag: Options.Set(O::dtfoAsDescription, ATagFile.NextBoolean()); return true;
    case DimensionTableFieldAsLinkFileTag: Options.Set(O::dtfoAsLink, ATagFile.NextBoolean()); return true;
    default: return false;
  }
  AcquirePlayGroundString(*text)->ReadFromTagFile(ATagFile);
  ReleasePlayGroundString(*text, true);
  return true;
}

void TSDimensionTableField::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  using O = TSDimensionTableFieldOption;
  // The description goes out under the current tag only, so one read from the legacy form is
  // converted by writing it back.
  ATagFile.AppendLocaleString(DimensionTableFieldDescriptionFileTag, DescriptionPlayGroundString.get());
  ATagFile.AppendLocaleString(DimensionTableFieldDisplayFormatFileTag, DisplayFormatPlayGroundString.get());
  ATagFile.AppendLocaleString(DimensionTableFieldGuideFileTag, GuidePlayGroundString.get());
  ATagFile.AppendEnum(DimensionTableFieldKeyKindFileTag, KeyKind);
  ATagFile.AppendLocaleString(DimensionTableFieldNullLabelFileTag, NullLabelPlayGroundString.get());
  ATagFile.AppendBoolean(DimensionTableFieldAsCodeFileTag, Options.Contains(O::dtfoAsCode));
  ATagFile.AppendBoolean(DimensionTableFieldAsDescriptionFileTag, Options.Contains(O::dtfoAsDescription));
  ATagFile.AppendBoolean(DimensionTableFieldAsLinkFileTag, Options.Contains(O::dtfoAsLink));
}
