// Pattern objects: codes and captions from their files.
#include "foundation/patternobject.h"

#include <QFileInfo>

// Because only the caption makes the code, a code set with SetCode stays hidden while FilePath is
// set.
QString TSPatternObject::GetCode() const {
  return FilePath.isEmpty() ? FCode : u'@' + GetCaption().toUpper();
}

QString TSPatternObject::GetCaption() const {
  // Only the last extension is dropped: "blu.scuro.abc" gives "blu.scuro", and GetCode then gives
  // "@BLU.SCURO".
  if (FDescription.isEmpty() && !FilePath.isEmpty()) return QFileInfo(FilePath).completeBaseName();
  return FDescription;
}

QString TSPatternObject::EditCaption() const {
  if (!FilePath.isEmpty()) return GetCaption();
  return States.Contains(TSObjectState::osInternal) ? QStringLiteral("Personalizzato") : QStringLiteral("Nuovo");
}

bool TSPatternObject::LoadFromFile(const QString& AFilePath) {
  if (!inherited::LoadFromFile(AFilePath)) return false;
  // Set after the inherited load has succeeded, so a failed one never records AFilePath.
  FilePath = AFilePath;
  return true;
}

bool TSPatternObject::SaveToFile(const QString& AFilePath) {
  const QString path = AFilePath.isEmpty() ? FilePath : AFilePath;
  if (!inherited::SaveToFile(path)) return false;
  FilePath = path;
  return true;
}

void TSPatternObject::AssignWithFilePath(const TSPatternObject* APatternObject) {
  Assign(APatternObject);
  // A null source, or one without a file, leaves FilePath as Assign left it.
  if (APatternObject && !APatternObject->FilePath.isEmpty()) FilePath = APatternObject->FilePath;
}
