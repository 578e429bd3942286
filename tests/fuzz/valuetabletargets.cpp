// The fuzz target of the value table's paste, over one column of each key type.
#include "fuzz/valuetabletargets.h"

#include <QString>

#include <cstdlib>

#include "query/valuetablerows.h"
#include "foundation/datatable.h"

int FuzzValueTablePaste(const uint8_t* AData, size_t ASize) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  qsizetype lines = 0;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (!line.isEmpty()) ++lines;
  }
  for (const TSDataType type : EnumValues<TSDataType>()) {
    TSValueTableColumn column;
    column.DataType = type;
    column.Size = 20;
    column.FalseText = QStringLiteral("No");
    column.TrueText = QStringLiteral("Sì");
    TSValueTableRows rows;
    rows.SetColumns({column});
    const int failed = rows.InsertFromText(text);
    if (failed < 0 || rows.RowCount() + failed != lines) std::abort();
    TSDataTable table({type});
    rows.SaveDataRecords(table);
    TSValueTableRows again;
    again.SetColumns({column});
    again.LoadDataRecords(table);
    // Every row stored reads back as one of the pasted values.
    for (int i = 0; i < again.RowCount(); ++i) {
      bool found = false;
      for (int j = 0; j < rows.RowCount() && !found; ++j) found = rows.Value(j, 0) == again.Value(i, 0);
      if (!found) std::abort();
    }
  }
  return 0;
}
