// Builds the demo data warehouse in a folder: its configuration, dictionary and user store,
// and its SQLite database under Data.
//   ulmaro-makedemo <demo folder>
#include <QCoreApplication>

#include <cstdio>

#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "foundation/product.h"

namespace {

constexpr const char* Usage = "usage: ulmaro-makedemo <demo folder>\n";

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 2 && (arguments[1] == QStringLiteral("--help") || arguments[1] == QStringLiteral("-h"))) {
    std::fputs(Usage, stdout);
    return 0;
  }
  // A mistyped option must not become a folder full of demo files; a folder whose name
  // begins with "-" is still reachable as "./-name".
  if (arguments.size() == 2 && arguments[1].startsWith(u'-')) {
    std::fprintf(stderr, "ulmaro-makedemo: unknown option '%s'\n", qPrintable(arguments[1]));
    std::fputs(Usage, stderr);
    return 2;
  }
  if (arguments.size() != 2) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TSProduct product;
  product.InitDefaults();
  InstallProduct(&product);
  // Both users log in with the program's default demo password.
  const QString password = TSProduct::DefaultDemoAdminPassword();
  TSDemoTotals totals;
  QString error;
  const bool written = WriteDemoModel(arguments[1], ConfigureDemoSQLite, password, password, error) &&
                       WriteDemoDatabase(arguments[1], totals, error);
  InstallProduct(nullptr);
  if (!written) {
    std::fprintf(stderr, "ulmaro-makedemo: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("demo: %lld sales lines, %lld budget lines\n", static_cast<long long>(totals.SalesLines),
              static_cast<long long>(totals.BudgetLines));
  return 0;
}
