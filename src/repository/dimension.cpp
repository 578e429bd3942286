// Dimensions: the linked period, the temporal list, and the dimension attributes that the
// dimension table's columns give.
#include "repository/dimension.h"

#include "foundation/tagfile.h"
#include "repository/library.h"
#include "repository/period.h"

// ---- TSDimension -----------------------------------------------------------------------

TSDimension::TSDimension(TSObject* AOwner) : TSLevelEntity(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Dimensions.Add(this);
}

TSDimension::~TSDimension() {
  // A freed dimension must not stay listed as a time axis.
  if (TSLibrary* library = GetLibrary()) library->TimeDimensions.Remove(this);
  DimensionAttributes.Clear();
  ReleaseParentEntities();
}

void TSDimension::SetTemporal(bool ATemporal) {
  inherited::SetTemporal(ATemporal);
  TSLibrary* library = GetLibrary();
  if (!library) return;
  if (ATemporal)
    library->TimeDimensions.AddUnique(this);
  else
    library->TimeDimensions.Remove(this);
}

QString TSDimension::GetDisplayFormat() const {
  const QString format = TSEntity::GetDisplayFormat();
  if (!format.isEmpty()) return format;
  return FPeriod ? FPeriod->GetDisplayFormat() : GetDefaultItemDisplayFormat();
}

QString TSDimension::GetNullLabel() const {
  QString label = GetOwnNullLabel();
  if (label.isEmpty() && FPeriod) label = FPeriod->GetOwnNullLabel();
  return label.isEmpty() ? GetSystemNullLabel() : label;
}

void TSDimension::Clear() {
  inherited::Clear();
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
    case LegacyDimensionIgnoredFileTag:
      ATagFile.NextBoolean();
      return true;
    default:
      return false;
  }
}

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

QString TSDimensionAttribute::GetCode() const {
  const TSDimension* dimension = GetDimension();
  return (dimension ? dimension->GetCode() : QString()) + u'.' + (Attribute ? Attribute->GetCode() : QString());
}

// The table's default options offer both; the table's own options decide once it has them.
bool TSDimension::HasLookup() const { return DimensionTable != nullptr; }

bool TSDimension::HasShelf() const { return DimensionTable != nullptr; }
