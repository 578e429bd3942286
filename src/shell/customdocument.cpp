// The document interface's shared part.
#include "shell/customdocument.h"

#include "repository/datamart.h"

TSDatawarehouse* TSCustomFormDocument::GetDatawarehouse() const {
  TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->GetDatawarehouse() : nullptr;
}
