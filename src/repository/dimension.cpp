// Dimensions: the linked period, the temporal list, and the dimension attributes that the
// dimension table's columns give.
#include "repository/dimension.h"

#include "foundation/tagfile.h"
#include "repository/dimensiontable.h"
#include "repository/library.h"
#include "repository/datamart.h"
#include "repository/layout.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"

// ---- TSDimension -----------------------------------------------------------------------

TSDimension::TSDimension(TSObject* AOwner) : TSLevelEntity(AOwner) {
  // The cast decides membership: with an owner that is no library, or with none, the dimension
  // joins no list here.
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Dimensions.Add(this);
}

// GetLibrary() relies on the owner, so the time axis entry is removed first, while the dimension
// is still intact.
TSDimension::~TSDimension() {
  // A freed dimension must not stay listed as a time axis.
  if (TSLibrary* library = GetLibrary()) library->TimeDimensions.Remove(this);
  // The list owns its items, so this frees the dimension attributes before the base class is torn
  // down.
  DimensionAttributes.Clear();
  ReleaseParentEntities();
}

// The base class stores the flag first, then the library's list follows it. AddUnique keeps the
// dimension listed once when true is set twice in a row. Without a library only the flag changes.
void TSDimension::SetTemporal(bool ATemporal) {
  inherited::SetTemporal(ATemporal);
  TSLibrary* library = GetLibrary();
  if (!library) return;
  if (ATemporal)
    library->TimeDimensions.AddUnique(this);
  else
    library->TimeDimensions.Remove(this);
}

// The dimension's own format wins, then the linked period's. A period's answer is final, even an
// empty one: the item default is reached only when no period is linked.
QString TSDimension::GetDisplayFormat() const {
  const QString format = TSEntity::GetDisplayFormat();
  if (!format.isEmpty()) return format;
  return FPeriod ? FPeriod->GetDisplayFormat() : GetDefaultItemDisplayFormat();
}

// Falls back from the own label to the period's and then to the system label. The period is asked
// for its own label only, so an empty one falls through and this dimension's system label decides.
QString TSDimension::GetNullLabel() const {
  QString label = GetOwnNullLabel();
  if (label.isEmpty() && FPeriod) label = FPeriod->GetOwnNullLabel();
  return label.isEmpty() ? GetSystemNullLabel() : label;
}

void TSDimension::Clear() {
  inherited::Clear();
  // Goes through the setter rather than the flag, because the library's TimeDimensions must drop
  // the dimension too.
  SetTemporal(false);
  FPeriod = nullptr;
}

bool TSDimension::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DimensionTemporalFileTag:
      SetTemporal(ATagFile.NextBoolean());
      return true;
    case DimensionPeriodFileTag:
      if (TSLibrary* library = GetLibrary())
        FPeriod = static_cast<TSPeriod*>(library->Periods.ReadObjectRef(ATagFile, this, false));
      return true;
    // The value means nothing any more but must still be consumed, or the reader would take it for
    // the next tag.
    case LegacyDimensionIgnoredFileTag:
      ATagFile.NextBoolean();
      return true;
    default:
      return false;
  }
}

// The temporal flag is written even when false, the period reference only when there is one.
void TSDimension::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendBoolean(DimensionTemporalFileTag, GetTemporal());
  if (FPeriod) ATagFile.AppendObject(DimensionPeriodFileTag, FPeriod);
}

// ---- TSDimensionAttribute --------------------------------------------------------------

TSDimensionAttribute::TSDimensionAttribute(TSObject* AOwner) : TSItemEntity(AOwner) {
  if (auto* dimension = dynamic_cast<TSDimension*>(AOwner)) dimension->DimensionAttributes.Add(this);
}

TSDimension* TSDimensionAttribute::GetDimension() const { return dynamic_cast<TSDimension*>(Owner); }

// Either half may be missing while the dot stays: without a dimension the result is ".NAME",
// without an attribute "CITY.".
QString TSDimensionAttribute::GetCode() const {
  const TSDimension* dimension = GetDimension();
  return (dimension ? dimension->GetCode() : QString()) + u'.' + (Attribute ? Attribute->GetCode() : QString());
}

bool TSDimension::HasLookup() const {
  return DimensionTable && DimensionTable->Options.Contains(TSDimensionTableOption::dtoUseAsLookup);
}

bool TSDimension::HasShelf() const {
  return DimensionTable && DimensionTable->Options.Contains(TSDimensionTableOption::dtoUseAsShelf);
}

// Returns the first field that carries the entity. A null entity would match a field that has
// none, so callers test for null before asking.
static TSDimensionTableField* FieldOfEntity(const TSDimensionTable& ATable, const TSEntity* AEntity) {
  for (TSObject* item : ATable.Fields) {
    auto* field = static_cast<TSDimensionTableField*>(item);
    if (field->GetEntity() == AEntity) return field;
  }
  return nullptr;
}

TSLayoutItem* TSDimension::GetLayoutNode() const {
  const TSDatamart* datamart = GetDatamart();
  if (!datamart || !datamart->Presentation || !datamart->Presentation->DimensionsLayoutRoot) return nullptr;
  return datamart->Presentation->DimensionsLayoutRoot->GetLayoutItem(this);
}

// The index must be valid. The layout node and the datamart let go of the attribute while the
// pointer still lives; Delete frees it, so it has to come last.
void TSDimension::RemoveDimensionAttribute(int AIndex, TSLayoutItem* ALayoutNode) {
  auto* attribute = static_cast<TSDimensionAttribute*>(DimensionAttributes.GetObject(AIndex));
  if (ALayoutNode) ALayoutNode->RemoveChild(attribute);
  if (TSDatamart* datamart = GetDatamart()) datamart->RemoveDatamartObject(attribute);
  DimensionAttributes.Delete(AIndex);
}

// Works in two passes, so that attributes whose column still exists keep their object and their
// place in the layout. With attributes A, B, C and a table carrying B and D, the first pass
// removes C and A and rebinds B, and the second creates D. Without a table every attribute goes.
void TSDimension::UpdateDimensionAttributes() {
  TSLayoutItem* node = GetLayoutNode();
  if (!DimensionTable) {
    for (int i = DimensionAttributes.Count() - 1; i >= 0; --i) RemoveDimensionAttribute(i, node);
  } else {
    // Runs backwards because a removal shifts the items behind it, which have been visited by
    // then.
    for (int i = DimensionAttributes.Count() - 1; i >= 0; --i) {
      auto* attribute = static_cast<TSDimensionAttribute*>(DimensionAttributes.GetObject(i));
      attribute->DimensionTableField =
          attribute->Attribute ? FieldOfEntity(*DimensionTable, attribute->Attribute) : nullptr;
      if (!attribute->DimensionTableField) RemoveDimensionAttribute(i, node);
    }
    for (TSObject* item : DimensionTable->Fields) {
      auto* field = static_cast<TSDimensionTableField*>(item);
      auto* attribute = dynamic_cast<TSAttribute*>(field->GetEntity());
      // Columns for dimensions and measures give no dimension attribute.
      if (!attribute) continue;
      TSDimensionAttribute* dimensionAttribute = FindDimensionAttribute(DimensionAttributes, attribute);
      if (!dimensionAttribute) {
        // The constructor adds the new object to DimensionAttributes, which owns it from then on.
        dimensionAttribute = new TSDimensionAttribute(this);
        dimensionAttribute->Attribute = attribute;
        if (node) node->AddLayoutObject(dimensionAttribute);
      }
      dimensionAttribute->DimensionTableField = field;
      dimensionAttribute->RepositoryObjectNode = attribute->RepositoryObjectNode;
    }
  }
  if (!node) return;
  node->CheckLocalizedObjects(DimensionAttributes);
  SortDimensionAttributes();
}

// Moves each attribute to the next free position in the order of the node's children. With
// attributes X, Y, Z and children Z, a folder, X, the result is Z, X, Y: attributes without a
// child node end up behind the others.
void TSDimension::SortDimensionAttributes() {
  if (DimensionAttributes.IsEmpty()) return;
  const TSLayoutItem* node = GetLayoutNode();
  if (!node) return;
  int position = 0;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const int index = DimensionAttributes.IndexOf(node->Child(i)->GetLocalizedObject());
    // A node of another object (a folder placed under the dimension) takes no position.
    if (index < 0) continue;
    DimensionAttributes.Move(index, position++);
  }
}

// ---- TSDimensionAttribute: the table field first, the attribute second ------------------

TSColumnKind TSDimensionAttribute::GetColumnKind() const {
  // An attribute not bound to a column counts as optional. A column marked as both code and
  // description counts as the code, since that option is tested first.
  if (!DimensionTableField) return TSColumnKind::ckOptional;
  if (DimensionTableField->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode)) return TSColumnKind::ckCode;
  if (DimensionTableField->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription))
    return TSColumnKind::ckDescription;
  return TSColumnKind::ckOptional;
}

QString TSDimensionAttribute::GetDescription() const {
  const QString own =
      DimensionTableField ? GetPlayGroundStringText(DimensionTableField->DescriptionPlayGroundString.get()) : QString();
  if (!own.isEmpty()) return own;
  // With neither a column text nor an attribute, the code stands in, so the description is not
  // left empty.
  return Attribute ? Attribute->GetDescription() : GetCode();
}

// The text goes to the table's column, so the library attribute keeps its own description. Without
// a column nothing is stored.
void TSDimensionAttribute::SetDescription(const QString& ADescription) {
  if (DimensionTableField) DimensionTableField->SetDescription(ADescription);
}

QString TSDimensionAttribute::GetGuide() const {
  const QString own = DimensionTableField ? DimensionTableField->GetGuide() : QString();
  return !own.isEmpty() || !Attribute ? own : Attribute->GetGuide();
}

QString TSDimensionAttribute::GetDisplayFormat() const {
  QString format = DimensionTableField ? DimensionTableField->GetDisplayFormat() : QString();
  // The qualified call bypasses virtual dispatch, so an override in the attribute's class plays no
  // part; the final default is chosen by this object.
  if (format.isEmpty() && Attribute) format = Attribute->TSEntity::GetDisplayFormat();
  return format.isEmpty() ? GetDefaultItemDisplayFormat() : format;
}

QString TSDimensionAttribute::GetNullLabel() const {
  const QString own = DimensionTableField ? DimensionTableField->GetNullLabel() : QString();
  return !own.isEmpty() || !Attribute ? own : Attribute->GetNullLabel();
}

// Data type, length and size follow the library attribute alone; unlike the texts, the column
// cannot override them.
TSDataType TSDimensionAttribute::GetDataType() const {
  return Attribute ? Attribute->GetDataType() : inherited::GetDataType();
}

int TSDimensionAttribute::GetDataLength() const {
  return Attribute ? Attribute->GetDataLength() : inherited::GetDataLength();
}

quint16 TSDimensionAttribute::GetSize() const { return Attribute ? Attribute->GetSize() : inherited::GetSize(); }
