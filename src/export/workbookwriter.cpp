/*
 * Chooses the back-end by version: xls97 gets the BIFF writer, every other value the xlsx writer.
 */
#include "export/workbookwriter.h"

#include "export/biffworkbook.h"
#include "export/xlsxworkbook.h"

std::unique_ptr<TSWorkbookWriter> CreateWorkbookWriter(TSXLSVersion AVersion) {
  if (AVersion == TSXLSVersion::xls97) return std::make_unique<TSBiffWorkbookWriter>();
  return std::make_unique<TSXlsxWorkbookWriter>();
}
