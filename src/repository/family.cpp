// Families of measure tables.
#include "repository/family.h"

#include "repository/library.h"

TSFamily::TSFamily(TSObject* AOwner) : TSDatamartNameObject(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Families.Add(this);
}
