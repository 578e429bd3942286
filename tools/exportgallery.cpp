// The export settings dialogs and the page-setup frame on sample settings, so that a person
// can look at them: exportgallery --dialog csv|img|pdf|xls|htm|pagesetup [--screenshot FILE.png]
// (under Xvfb: xvfb-run -a exportgallery ...).
#include <QApplication>
#include <QTimer>

#include <memory>

#include "dialogs/exportformatforms.h"
#include "dialogs/printareaframe.h"
#include "formats/exportformat.h"
#include "formats/printprefs.h"
#include "gui/messagebox.h"

// Shows one settings window, picked by the value after --dialog and linked to sample settings
// objects that are locals of main. Without --screenshot the event loop runs until the window is
// closed. With it the same loop runs, but a timer saves a picture of the window and then ends the
// loop.
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  InstallGuiMessageServices();
  const QStringList arguments = app.arguments();
  const auto option = [&arguments](const char* AName) {
    const qsizetype at = arguments.indexOf(QString::fromLatin1(AName));
    // indexOf gives -1 for a missing option and 0 is the program's name, so a match counts from 1.
    // An option with nothing after it reads as empty, like a missing one.
    return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
  };
  const QString dialog = option("--dialog");
  TSCSVExportFormat csv;
  TSIMGExportFormat img;
  TSPDFExportFormat pdf;
  TSXLSExportFormat xls;
  TSHTMExportFormat htm;
  TSPrintPrefs printPrefs;
  TSPrintAreaPrefs printAreaPrefs;
  printAreaPrefs.PaperSize = PaperSizeA4;
  // Declared after the settings, so it is destroyed before them: the windows are linked by plain
  // pointer to those objects.
  std::unique_ptr<QWidget> window;
  if (dialog == u"img") {
    auto form = std::make_unique<TfrmIMGExportFormat>();
    form->Link(&img, nullptr, TSExportKind::ekPNG, QRect(0, 0, 800, 500));
    window = std::move(form);
  } else if (dialog == u"pdf") {
    auto form = std::make_unique<TfrmPDFExportFormat>();
    form->Link(&pdf, nullptr, TSExportKind::ekPDF);
    window = std::move(form);
  } else if (dialog == u"xls") {
    auto form = std::make_unique<TfrmXLSExportFormat>();
    form->Link(&xls, nullptr, TSExportKind::ekXLS);
    window = std::move(form);
  } else if (dialog == u"htm") {
    auto form = std::make_unique<TfrmHTMExportFormat>();
    form->Link(&htm, nullptr, TSExportKind::ekHTM);
    window = std::move(form);
  } else if (dialog == u"pagesetup") {
    auto frame = std::make_unique<TSPrintAreaPrefsFrame>();
    frame->Link(&printPrefs, &printAreaPrefs);
    window = std::move(frame);
  } else {
    // Reached for csv, and also for a missing or unknown name.
    auto form = std::make_unique<TfrmCSVExportFormat>();
    form->Link(&csv, nullptr, TSExportKind::ekCSV);
    window = std::move(form);
  }
  const QString file = option("--screenshot");
  window->show();
  if (file.isEmpty()) return app.exec();
  // The delay lets the event loop lay out and paint the window first. The captures by reference
  // hold because exec returns before main's locals go.
  QTimer::singleShot(500, [&] {
    window->grab().save(file);
    app.quit();
  });
  return app.exec();
}
