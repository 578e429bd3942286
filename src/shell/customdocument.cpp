// The document interface's shared part.
#include "shell/customdocument.h"

#include "formats/customformfile.h"
#include "repository/datamart.h"

// Without a datamart the result is nullptr, which DoActivate passes on unchecked.
TSDatawarehouse* TSCustomFormDocument::GetDatawarehouse() const {
  TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->GetDatawarehouse() : nullptr;
}

bool TSCustomFormDocument::CanProtect() const {
  // The inherited FormFile() gives nullptr, so the answer is then false.
  const TSCustomFormFile* file = FormFile();
  return file && file->HasPermission(TSPermission::peProtect);
}
