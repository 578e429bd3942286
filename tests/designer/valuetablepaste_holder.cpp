// A program on a real X display that pastes the X clipboard's text into value table rows of
// a region (text of up to 10 characters) and a small number, as the value table frame's
// paste does. Prints each row as "text|number" ("#NULL#" for a null) and then "failed N",
// the number of lines that did not convert.
#include <QApplication>
#include <QClipboard>

#include <cstdio>

#include "foundation/formatsettings.h"
#include "foundation/product.h"
#include "query/valuetablerows.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  Product().SetLocaleID(LocaleItalian);
  TSValueTableColumn region;
  region.DataType = TSDataType::dtVarChar;
  region.Size = 10;
  TSValueTableColumn number;
  number.DataType = TSDataType::dtSmallint;
  TSValueTableRows rows;
  rows.SetColumns({region, number});
  const int failed = rows.InsertFromText(QApplication::clipboard()->text());
  for (int r = 0; r < rows.RowCount(); ++r) {
    QStringList pieces;
    for (int c = 0; c < rows.ColumnCount(); ++c)
      pieces << (rows.Value(r, c).isNull() ? QStringLiteral("#NULL#") : rows.DisplayText(r, c));
    std::printf("%s\n", pieces.join(u'|').toUtf8().constData());
  }
  std::printf("failed %d\n", failed);
  return 0;
}
