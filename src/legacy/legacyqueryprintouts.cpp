// The legacy query import, last records: the chart and sheet printouts with their page
// footer (records 6320 and 8300), the marks (8200) and the level values (8100).
#include <QTextCursor>
#include <QTextTable>

#include "charts/chart.h"
#include "formats/customformfile.h"
#include "query/queryfile.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "foundation/datarecord.h"
#include "foundation/mergetagitem.h"
#include "foundation/tagfile.h"
#include "legacy/legacyquery.h"
#include "legacy/legacyqueryreader.h"
#include "printing/chartreport.h"
#include "printing/sheetreport.h"
#include "query/marksbuffer.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/entity.h"
#include "repository/value.h"

namespace {

constexpr quint32 PrintoutLocaleId = 1040;
constexpr qreal FooterPointSize = 8;

// Moves past one field even if the name is unknown, so a bad name costs one setting and not the
// alignment of the rest of the record.
template <class E>
std::optional<E> NextPrintoutEnum(TSTagFile& ATagFile) {
  return EnumFromName<E>(ATagFile.NextAnsiString());
}

// A tag is a single object replacement character; what it stands for lives in its character
// format, which carries the tag's visible text and the name of its kind. Inserting the visible
// text itself would leave plain words instead of a tag.
void InsertFooterTag(QTextCursor& ACursor, const QTextCharFormat& AFormat, TSMergeTagKind AKind) {
  ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                     MakeMergeTagFormat(AFormat, MergeTagKindVisibleText(AKind), EnumName(AKind)));
}

TSReadMode LegacyReadMode(TSLegacyReadMode AMode) {
  // rmAll and rmSkipRoot both leave the switch and read all levels, so skipping the root is not
  // carried over.
  switch (AMode) {
    case TSLegacyReadMode::rmBottomLevel: return TSReadMode::rmCurrentBottomLevel;
    case TSLegacyReadMode::rmPageOnly: return TSReadMode::rmCurrentPage;
    case TSLegacyReadMode::rmAll:
    case TSLegacyReadMode::rmSkipRoot: break;
  }
  return TSReadMode::rmAllLevels;
}

// The key type of a mark depth, from the legacy name without its "l".
std::optional<TSDataType> LegacyMarkDataType(const QString& AName) {
  // The file stores the name without the prefix, so "dtChar" is looked up as "ldtChar".
  const auto type = EnumFromName<TSLegacyDataType>(u'l' + AName);
  if (!type) return std::nullopt;
  // Several legacy types share a current one: single is widened to double, and byte to smallint.
  switch (*type) {
    case TSLegacyDataType::ldtChar: return TSDataType::dtChar;
    case TSLegacyDataType::ldtVarChar: return TSDataType::dtVarChar;
    case TSLegacyDataType::ldtDateTime: return TSDataType::dtDateTime;
    case TSLegacyDataType::ldtDouble:
    case TSLegacyDataType::ldtSingle: return TSDataType::dtDouble;
    case TSLegacyDataType::ldtInteger: return TSDataType::dtInteger;
    case TSLegacyDataType::ldtByte:
    case TSLegacyDataType::ldtSmallint: return TSDataType::dtSmallint;
  }
  return std::nullopt;
}

}  // namespace

void BuildLegacyPageFooter(TSPaperPrefs& APaperPrefs, const QString& AFontName, bool ATitle, bool ADateTime,
                           bool APages, bool AUser) {
  QTextCharFormat text;
  // With an empty name the family is left unset, and the text carries just its size.
  if (!AFontName.isEmpty()) text.setFontFamilies({AFontName});
  text.setFontPointSize(FooterPointSize);

  TSPatternDocument footer;
  QTextCursor cursor(&footer);
  QTextTableFormat tableFormat;
  tableFormat.setBorder(0);
  tableFormat.setCellPadding(0);
  tableFormat.setCellSpacing(0);
  // The table spans the full width so that the right-aligned cell ends at the right edge of the
  // footer.
  tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextTable* table = cursor.insertTable(1, 2, tableFormat);

  QTextCursor left = table->cellAt(0, 0).firstCursorPosition();
  if (ATitle) InsertFooterTag(left, text, TSMergeTagKind::mtkTitle);

  QTextCursor right = table->cellAt(0, 1).firstCursorPosition();
  QTextBlockFormat alignRight;
  alignRight.setAlignment(Qt::AlignRight);
  // The alignment belongs to the cell's block, so it covers whatever is inserted there afterwards.
  right.setBlockFormat(alignRight);
  bool first = true;
  // Called before each group, it puts the dash between groups and never before the first. With
  // user and pages but no date, the cell reads user, " - ", then "Pagina n di m".
  const auto separate = [&] {
    if (!first) right.insertText(QStringLiteral(" - "), text);
    first = false;
  };
  if (AUser) {
    separate();
    InsertFooterTag(right, text, TSMergeTagKind::mtkUserCode);
  }
  // Date and time form one group, joined by a space, and so take a single call to the separator.
  if (ADateTime) {
    separate();
    InsertFooterTag(right, text, TSMergeTagKind::mtkDate);
    right.insertText(QStringLiteral(" "), text);
    InsertFooterTag(right, text, TSMergeTagKind::mtkTime);
  }
  if (APages) {
    separate();
    right.insertText(QStringLiteral("Pagina "), text);
    InsertFooterTag(right, text, TSMergeTagKind::mtkPageNumber);
    right.insertText(QStringLiteral(" di "), text);
    InsertFooterTag(right, text, TSMergeTagKind::mtkPageCount);
  }

  // The clearing has to come before the footer is stored, or it would take the new footer away
  // too.
  APaperPrefs.Clear();
  APaperPrefs.OwnPaperStyle().FooterPattern.DataStream = WritePatternDocument(footer);
}

// ---- printouts

void TSLegacyQueryReader::ReadLegacyCopies(TSReportKind AKind) {
  // The print prefs belong to the file and the report kind, not to one sheet, so several printout
  // records of the same kind write to the same prefs. The two fields read here, collate and
  // copies, lie side by side in both printout records.
  TSPrintPrefs& prefs = FFile.GetPrintPrefs(AKind);
  if (FTagFile.NextBoolean()) prefs.Options.Include(TSPrintPrefsOption::ppoCollate);
  else prefs.Options.Exclude(TSPrintPrefsOption::ppoCollate);
  // Keeps the larger number: with 3 copies already set, a record asking for 2 leaves 3. The
  // collate flag above instead follows the record read last.
  prefs.SetCopies(std::max(prefs.GetCopies(), FTagFile.NextInteger()));
  // The document keeps (and prints with) only print prefs of its own.
  prefs.Options.Include(TSPrintPrefsOption::ppoPersistent);
}

// The fields are taken strictly by position, and the counts passed to IncNextIndex step over those
// that are not carried over. The footer's font name comes early and its switches near the end, so
// they are kept in members until the footer can be built.
void TSLegacyQueryReader::ReadChartPrintout() {
  TSChart* chart = NeedChart();
  if (!chart) return;
  TSChartReport& report = AcquireChartReport(*chart, true);
  report.ProtectionKinds = FPrintoutProtection;
  // Comes before the first use of the report's look, format and prefs objects, which are
  // dereferenced below without a test.
  report.AcquireObjects();
  report.SheetPrintoutLook->AcquireGridStyle(TSBandKind::bkItem).Clear();
  // One graph to a page, and one pie to a page, set here because no field of the record supplies
  // them.
  report.ChartReportFormat->GraphPageSize = QSize(1, 1);
  report.ChartReportFormat->ChartLayout.PiesPageSize = QSize(1, 1);
  TSPrintAreaPrefs& area = *report.PrintAreaPrefs;
  TSPrintPrefs& prefs = FFile.GetPrintPrefs(TSReportKind::rkChart);

  FTagFile.IncNextIndex();
  FFooterFontName = FTagFile.NextAnsiString();
  FTagFile.IncNextIndex(5);
  area.BottomMargin = FTagFile.NextInteger();
  ReadLegacyCopies(TSReportKind::rkChart);
  FTagFile.IncNextIndex(20);
  area.LeftMargin = FTagFile.NextInteger();
  FTagFile.IncNextIndex(7);
  if (const auto orientation = NextPrintoutEnum<TPrinterOrientation>(FTagFile)) area.PrinterOrientation = *orientation;
  else DropSettings();
  area.PaperSize = FTagFile.NextInteger();
  // Goes into the file's print prefs for charts, while margins, paper size and orientation go into
  // this report's own print area.
  prefs.SetPrinterName(FTagFile.NextAnsiString());
  FTagFile.IncNextIndex();
  FFooterPages = FTagFile.NextBoolean();
  FFooterUser = FTagFile.NextBoolean();
  FFooterDateTime = FTagFile.NextBoolean();
  area.RightMargin = FTagFile.NextInteger();
  area.TopMargin = FTagFile.NextInteger();
  // The title is always asked for, as the record is read for the pages, user and date switches but
  // for no title switch.
  BuildLegacyPageFooter(*report.PaperPrefs, FFooterFontName, true, FFooterDateTime, FFooterPages, FFooterUser);
  // The footer printed on every page of the previous version's printouts.
  report.PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
}

void TSLegacyQueryReader::ReadSheetPrintout() {
  TSResponseSheet& sheet = NeedSheet();
  TSSheetReportServices* services = SheetReportServices();
  // Missing services and a report of another type both end as null here, so one test covers the
  // two.
  auto* report = services ? dynamic_cast<TSSheetReport*>(services->AcquireSheetReport(sheet)) : nullptr;
  // Without the report services installed a document holds no report: its settings drop.
  if (!report) return DropSettings();
  report->ProtectionKinds = FPrintoutProtection;
  report->AcquireObjects();
  TSPrintAreaPrefs& area = *report->PrintAreaPrefs;
  TSPrintPrefs& prefs = FFile.GetPrintPrefs(TSReportKind::rkResponseSheet);

  if (FTagFile.NextBoolean()) report->SheetPrintoutLook->FontSizeAdjustment = -1;
  if (FTagFile.NextBoolean()) area.Options.Include(TSPrintAreaPrefsOption::ppoAutoOrientation);
  else area.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
  // The stored flag has the opposite sense: a false is what switches the custom layout on. The
  // next field is turned round in the same way for printing totals.
  if (!FTagFile.NextBoolean()) report->Options.Include(TSReportOption::roCustomLayout);
  if (!FTagFile.NextBoolean())
    report->CustomLayerSheetPrintoutFormatOptions.Include(TSLayerSheetPrintoutFormatOption::lhspfoPrintTotals);
  area.BottomMargin = FTagFile.NextInteger();
  report->BreakLayerId = FTagFile.NextInteger();
  report->HeadLayerId = FTagFile.NextInteger();
  ReadLegacyCopies(TSReportKind::rkResponseSheet);
  FFooterFontName = FTagFile.NextAnsiString();
  FTagFile.IncNextIndex();
  // The body layer is stored one higher than it is kept, so a stored 3 becomes layer 2; the break
  // and head layers above are taken as they stand.
  report->BodyLayerId = FTagFile.NextInteger() - 1;
  area.LeftMargin = FTagFile.NextInteger();
  if (const auto orientation = NextPrintoutEnum<TPrinterOrientation>(FTagFile)) area.PrinterOrientation = *orientation;
  else DropSettings();
  FTagFile.IncNextIndex(2);
  area.PaperSize = FTagFile.NextInteger();
  FTagFile.IncNextIndex();
  FFooterDateTime = FTagFile.NextBoolean();
  prefs.SetPrinterName(FTagFile.NextAnsiString());
  FTagFile.IncNextIndex();
  FFooterPages = FTagFile.NextBoolean();
  FFooterUser = FTagFile.NextBoolean();
  if (FTagFile.NextBoolean()) report->ReadPrefs->Options.Include(TSReadOption::roMarkedOnly);
  if (const auto mode = NextPrintoutEnum<TSLegacyReadMode>(FTagFile)) report->ReadPrefs->Mode = LegacyReadMode(*mode);
  else DropSettings();
  area.RightMargin = FTagFile.NextInteger();
  if (FTagFile.NextBoolean())
    report->SheetPrintoutFormat->Options.Include(TSSheetPrintoutFormatOption::spfoSkipRedundantTotals);
  const QString title = FTagFile.NextAnsiString();
  // A title equal to the sheet's description needs no script of its own.
  if (title != sheet.GetDescription()) {
    // A title of its own prints only as a custom title.
    report->AcquireScript(report->TitleScript)->SetSourceCode(title, PrintoutLocaleId);
    report->Options.Include(TSReportOption::roCustomTitle);
  }
  area.TopMargin = FTagFile.NextInteger();
  BuildLegacyPageFooter(*report->PaperPrefs, FFooterFontName, true, FFooterDateTime, FFooterPages, FFooterUser);
  // The footer printed on every page of the previous version's printouts.
  report->PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
}

// ---- marks and level values

bool TSLegacyQueryReader::NextRecordOfCode(int ACode) {
  FTagFile.Next();
  if (FTagFile.IsEOF()) return false;
  FTagFile.BeginOfLine();
  bool isNull = false;
  // The null test is evaluated after the read that sets it, and keeps an empty code field from
  // counting as a match.
  if (FTagFile.NextInteger(&isNull) == ACode && !isNull) return true;
  // Another record ends the run; the main loop reads it as it stands.
  FTagFile.BeginOfLine();
  FRecordHeld = true;
  return false;
}

// Changes the type only when the legacy type and the current key type are both texts; in all other
// cases the legacy type stands.
TSDataType TSLegacyQueryReader::MarkKeyType(TSDataType ALegacyType, int ADepth) const {
  // The previous version's texts were of one kind; the level's key may now be wide text,
  // and marks find their rows only among keys of the type they hold.
  if (GetDataTypeKind(ALegacyType) != TSDataTypeKind::dtkString || !FSheet || !FRequest) return ALegacyType;
  // The sheet's own levels take precedence, and the request's are used when the sheet has none.
  const TSList& levels = FSheet->LevelEntities.IsEmpty() ? FRequest->LevelEntities : FSheet->LevelEntities;
  // A mark depth beyond the known levels gives null, which leads back to the legacy type.
  auto* level = ADepth < levels.Count() ? dynamic_cast<TSValueEntity*>(levels[ADepth]) : nullptr;
  const TSValue* key = level ? level->GetValue() : nullptr;
  if (!key || GetDataTypeKind(key->GetDataType()) != TSDataTypeKind::dtkString) return ALegacyType;
  return key->GetDataType();
}

// Reads the current record as one mark and then, by recursion, the records of its children, which
// follow it directly. With child counts 2, 1, 0, 0 the third record is the child of the second,
// and the fourth is the second child of the first. Fields are fetched by index: 1 the key type, 2
// the child count, 3 onwards the key cells.
bool TSLegacyQueryReader::ReadLegacyMarks(TSList& AList, int ADepth) {
  // The nesting comes from the file, so this bound keeps the recursion from running as deep as the
  // file says.
  if (ADepth >= MaxObjectDepth) return false;
  // The first mark met at a depth fixes the key type for that whole depth; type names in later
  // records there are not looked at. A parent is read before its children, so the vector is never
  // more than one entry short.
  if (std::size_t(ADepth) == FMarkDataTypes.size()) {
    const auto type = LegacyMarkDataType(FTagFile.GetAnsiString(1));
    if (!type) return false;
    FMarkDataTypes.push_back(MarkKeyType(*type, ADepth));
  }
  const TSDataType dataType = FMarkDataTypes[std::size_t(ADepth)];
  bool isNull = false;
  const qint32 children = FTagFile.GetInteger(2, &isNull);
  if (isNull || children < 0) return false;
  auto* mark = new TSMark;
  // Added before its cells are read, so a failure leaves a partial tree in the list, which
  // ReadMarks then clears.
  AList.Add(mark);
  for (int i = 3; i < FTagFile.FieldCount(); ++i)
    if (!AddLegacyCell(*mark, FTagFile, i, dataType)) return false;
  // The count never sizes anything: the children are the records that follow, as far as they go.
  for (qint32 c = 0; c < children; ++c)
    if (!NextRecordOfCode(8200) || !ReadLegacyMarks(mark->Children(), ADepth + 1)) return false;
  return true;
}

void TSLegacyQueryReader::ReadMarks() {
  TSResponseSheet& sheet = NeedSheet();
  TSMarksBuffer& buffer = *sheet.MarksBuffer;
  buffer.Clear();
  // Must be emptied together with the buffer: ReadLegacyMarks takes its length as the number of
  // depths already typed, and leftovers would give new marks the old types.
  FMarkDataTypes.clear();
  // Marks are kept whole or not at all: one bad record anywhere in the tree discards them all, and
  // the sheet is not switched to marked.
  if (!ReadLegacyMarks(buffer.Marks, 0)) {
    buffer.Clear();
    return DropSettings();
  }
  // The types are complete only now, as the vector grew while the tree was being read.
  buffer.SetDataTypes(FMarkDataTypes);
  sheet.SheetModes.Include(TSSheetMode::smMark);
  sheet.SetIsMarked(true);
}

void TSLegacyQueryReader::ReadLevelValues() {
  NeedSheet();
  const QString levelCode = FTagFile.NextAnsiString();
  // The count is just an upper limit: zero or less reads no rows, and a record with another code
  // ends the loop early and stays held for the main loop.
  const qint32 rowCount = FTagFile.NextInteger();
  FindLegacyEntity(levelCode, TSLegacyEntityKinds{TSEntityKind::ekDimension}, false);
  // The values served a selection that no current setting holds: their records are read
  // past and nothing of them is kept.
  for (qint32 row = 0; row < rowCount; ++row)
    if (!NextRecordOfCode(5100)) break;
}
