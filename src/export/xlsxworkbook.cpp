/*
 * Writes one worksheet through libxlsxwriter into a temporary file that takes the target's place
 * at Commit. Open has to succeed first, as it creates the workbook, the worksheet and format 0
 * that the writing calls rely on. Formats are passed around as indexes into FFormats. Cell errors
 * do not stop the writing: the first one is kept in FError and makes Commit discard the file.
 */
#include "export/xlsxworkbook.h"

#include <xlsxwriter.h>

namespace {

// The longest text a cell holds, cut never between the halves of a surrogate pair.
QByteArray XlsxCellText(const QString& AText) {
  constexpr int maxLength = 32767;
  if (AText.size() <= maxLength) return AText.toUtf8();
  // Lengths count UTF-16 units: of a 40000-unit text 32767 stay, or 32766 when the last one kept
  // would be the first half of a pair, which has no UTF-8 form of its own.
  int length = maxLength;
  if (AText.at(length - 1).isHighSurrogate()) --length;
  return AText.left(length).toUtf8();
}

}  // namespace

TSXlsxWorkbookWriter::~TSXlsxWorkbookWriter() {
  // An unfinished workbook is dropped unwritten; its temporary file goes with FTarget.
  if (FWorkbook) lxw_workbook_free(FWorkbook);
}

void TSXlsxWorkbookWriter::Check(int AError) {
  if (AError != LXW_NO_ERROR && FError.isEmpty()) FError = QString::fromUtf8(lxw_strerror(lxw_error(AError)));
}

// An index outside the list gives nullptr, which libxlsxwriter takes as the default cell format.
lxw_format* TSXlsxWorkbookWriter::Format(int AIndex) const {
  return AIndex >= 0 && size_t(AIndex) < FFormats.size() ? FFormats[size_t(AIndex)] : nullptr;
}

bool TSXlsxWorkbookWriter::Open(const QString& ATargetPath, const QString& AWorksheetName, bool AWrapText) {
  if (!FTarget.Create(ATargetPath)) {
    FError = FTarget.CreateErrorText();
    return false;
  }
  // Only the path is needed from here on, since the library opens the file itself by name.
  FTarget.File()->close();
  FPath = QFile::encodeName(FTarget.TemporaryPath());
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  FWorkbook = workbook_new_opt(FPath.constData(), &options);
  if (!FWorkbook) {
    FError = QStringLiteral("cannot create the workbook");
    return false;
  }
  const QByteArray name = AWorksheetName.toUtf8();
  FWorksheet = workbook_add_worksheet(FWorkbook, name.constData());
  if (!FWorksheet) {
    FError = QStringLiteral("invalid worksheet name");
    return false;
  }
  lxw_format* format = nullptr;
  if (AWrapText) {
    format = workbook_add_format(FWorkbook);
    format_set_text_wrap(format);
  }
  // Slot 0 stays nullptr without wrapping. Its key is the wrap digit alone, so AddFormat with an
  // empty number format and the same wrapping finds 0 again.
  FFormats.assign(1, format);
  FFormatIndex.insert(AWrapText ? QStringLiteral("1") : QStringLiteral("0"), 0);
  return true;
}

int TSXlsxWorkbookWriter::AddFormat(const QString& ANumberFormat, bool AWrapText) {
  // The wrap digit has a fixed place in front, so distinct pairs cannot collide: "0.00" wrapped
  // becomes "10.00", unwrapped "00.00".
  const QString key = (AWrapText ? QStringLiteral("1") : QStringLiteral("0")) + ANumberFormat;
  if (auto found = FFormatIndex.constFind(key); found != FFormatIndex.cend()) return *found;
  lxw_format* format = workbook_add_format(FWorkbook);
  if (!ANumberFormat.isEmpty()) format_set_num_format(format, ANumberFormat.toUtf8().constData());
  if (AWrapText) format_set_text_wrap(format);
  FFormats.push_back(format);
  FFormatIndex.insert(key, int(FFormats.size() - 1));
  return int(FFormats.size() - 1);
}

void TSXlsxWorkbookWriter::WriteNumber(int ARow, int ACol, double AValue, int AFormat) {
  Check(worksheet_write_number(FWorksheet, lxw_row_t(ARow), lxw_col_t(ACol), AValue, Format(AFormat)));
}

void TSXlsxWorkbookWriter::WriteText(int ARow, int ACol, const QString& AText, int AFormat) {
  Check(worksheet_write_string(FWorksheet, lxw_row_t(ARow), lxw_col_t(ACol), XlsxCellText(AText).constData(),
                               Format(AFormat)));
}

void TSXlsxWorkbookWriter::WriteBlank(int ARow, int ACol, int AFormat) {
  Check(worksheet_write_blank(FWorksheet, lxw_row_t(ARow), lxw_col_t(ACol), Format(AFormat)));
}

void TSXlsxWorkbookWriter::MergeColumns(int ARow, int AFirstCol, int ALastCol) {
  // The library rejects a merge of a single cell, and that error would fail the whole workbook at
  // Commit.
  if (AFirstCol >= ALastCol) return;
  // The library puts an empty text into the first cell, which the caller's value then
  // replaces in the open row.
  Check(worksheet_merge_range(FWorksheet, lxw_row_t(ARow), lxw_col_t(AFirstCol), lxw_row_t(ARow),
                              lxw_col_t(ALastCol), "", nullptr));
}

void TSXlsxWorkbookWriter::SetColumnWidth(int ACol, double AWidth) {
  Check(worksheet_set_column(FWorksheet, lxw_col_t(ACol), lxw_col_t(ACol), AWidth, nullptr));
}

void TSXlsxWorkbookWriter::FreezePanes(int ARow, int ACol) {
  worksheet_freeze_panes(FWorksheet, lxw_row_t(ARow), lxw_col_t(ACol));
}

bool TSXlsxWorkbookWriter::Commit() {
  if (!FWorkbook || !FError.isEmpty()) {
    FTarget.Discard();
    return false;
  }
  const lxw_error error = workbook_close(FWorkbook);
  // workbook_close frees the workbook even when it fails, so the pointer is cleared before the
  // result is looked at; otherwise the destructor would free it a second time.
  FWorkbook = nullptr;
  if (error != LXW_NO_ERROR) {
    FError = QString::fromUtf8(lxw_strerror(error));
    FTarget.Discard();
    return false;
  }
  return FTarget.Commit(FError);
}
