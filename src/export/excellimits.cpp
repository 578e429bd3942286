/*
 * Plans the header rows of a worksheet and checks its size against the chosen workbook version.
 * The check may change the caller's version, so whatever depends on the version, such as the file
 * extension, must be derived after it.
 */
#include "export/excellimits.h"

#include <QStringList>

#include "foundation/floatformat.h"
#include "foundation/messages.h"
#include "foundation/product.h"

QString XLSVersionCaption(TSXLSVersion AVersion) {
  return AVersion == TSXLSVersion::xls97 ? QStringLiteral("Excel 97/2000/XP/2003")
                                         : QStringLiteral("Excel 2007 e superiori");
}

int XLSMaxColumns(TSXLSVersion AVersion) { return AVersion == TSXLSVersion::xls97 ? 256 : 16384; }

int XLSMaxRows(TSXLSVersion AVersion) { return AVersion == TSXLSVersion::xls97 ? 65536 : 1048576; }

TSExcelHeaderRows GetExcelHeaderRows(TSExportFormatOptions AOptions, bool AShowSectionHeaders, bool AShowSliceHeaders,
                                     bool AShowColumnHeaders) {
  TSExcelHeaderRows rows;
  rows.Shown = !AOptions.Contains(TSExportFormatOption::efoExcludeHeaders) &&
               (AShowSectionHeaders || AShowSliceHeaders || AShowColumnHeaders);
  if (!AOptions.Contains(TSExportFormatOption::efoMultiRowHeaders)) {
    rows.ColumnRow = 0;
    return rows;
  }
  // The slice and column rows start level with the section row and are pushed down by the kinds
  // shown: all three give 0, 1 and 2, while slice and column alone climb from -1 to 0 and 1.
  if (AShowSectionHeaders) rows.SectionRow = rows.SliceRow = rows.ColumnRow = 0;
  if (AShowSliceHeaders) {
    ++rows.SliceRow;
    ++rows.ColumnRow;
  }
  if (AShowColumnHeaders) ++rows.ColumnRow;
  return rows;
}

QString JoinExcelHeaders(const QStringList& AParts) {
  QStringList parts;
  for (const QString& part : AParts)
    if (!part.isEmpty()) parts << part;
  return parts.join(u'\n');
}

namespace {

// One limit: fits, switched to the 2007 workbook on Yes, or refused with the error.
bool CheckXLSLimitOfExport(TSXLSVersion& AVersion, qint64 ACount, int (*AMaximum)(TSXLSVersion), int AQuestionId,
                           int AErrorId) {
  if (ACount <= AMaximum(AVersion)) return true;
  if (AVersion == TSXLSVersion::xls97 &&
      ShowEventMessage(AQuestionId, {XLSVersionCaption(AVersion), XLSVersionCaption(TSXLSVersion::xls2007)}, false) ==
          TSMsgAnswer::Yes) {
    AVersion = TSXLSVersion::xls2007;
    if (ACount <= AMaximum(AVersion)) return true;
  }
  // The limit is read again for the error, so after a switch that was still not enough the message
  // names the 2007 limit.
  const TFormatSettings& settings = UserFormatSettings();
  ShowEventMessage(AErrorId,
                   {FormatFloat(u"#,##0", double(ACount), settings), FormatFloat(u"#,##0", AMaximum(AVersion), settings)},
                   false);
  return false;
}

}  // namespace

bool CheckXLSLimits(TSXLSVersion& AVersion, qint64 AColumns, qint64 ARows) {
  // A refusal for the columns skips the row check. A switch agreed for the columns holds for the
  // rows too: 300 columns and 70000 rows ask once, then both fit.
  return CheckXLSLimitOfExport(AVersion, AColumns, XLSMaxColumns, 7355, 9865) &&
         CheckXLSLimitOfExport(AVersion, ARows, XLSMaxRows, 7356, 9867);
}
