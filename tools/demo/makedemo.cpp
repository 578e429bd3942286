// Builds the demo data warehouse in a folder: its SQLite database under Data.
//   ulmaro-makedemo <demo folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "demodata.h"
#include "demodatabase.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: ulmaro-makedemo <demo folder>\n");
    return 2;
  }
  TSDemoTotals totals;
  QString error;
  if (!WriteDemoDatabase(arguments[1], totals, error)) {
    std::fprintf(stderr, "ulmaro-makedemo: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("demo: %lld sales lines, %lld budget lines\n", static_cast<long long>(totals.SalesLines),
              static_cast<long long>(totals.BudgetLines));
  return 0;
}
