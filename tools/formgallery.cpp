// A sample design dialog with the foundation's controls, so that a person can look at
// them: a toolbar and menu of bar buttons, a virtual tree with every icon of the set,
// a settings frame, the status bar, and the Apply, Ok and Cancel buttons.
// Run: formgallery [--screenshot FILE.png]   (under Xvfb: xvfb-run -a formgallery ...)
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/barmanager.h"
#include "gui/designform.h"
#include "gui/frame.h"
#include "gui/menus.h"
#include "gui/messagebox.h"
#include "gui/resources.h"
#include "gui/statusbar.h"
#include "gui/virtualtree.h"

namespace {

// Builds a whole dialog in its constructor and fills it with fixed sample content. An embedded
// main window carries the menu, the toolbar and a central widget with the tree and the settings
// row; the status bar sits below it in the dialog's client area. The main function sets up the
// application, the message services and the shared menus before the dialog, then either runs it
// modally or shows it without blocking and saves a picture.
class TfrmGallery : public TfrmDesignForm {
 public:
  TfrmGallery() {
    setWindowTitle(QStringLiteral("Galleria"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bars = new QMainWindow;
    // A QMainWindow is a top-level window by default; the plain widget flag lets it sit inside the
    // dialog's layout, with its own menu bar and toolbar.
    bars->setWindowFlags(Qt::Widget);
    auto* manager = new TSBarManager(bars);
    QMenu* file = bars->menuBar()->addMenu(QStringLiteral("&File"));
    QToolBar* toolbar = bars->addToolBar(QStringLiteral("Standard"));
    for (int i : {67, 56, 91, 22, 23, 24, 6, 4}) {
      auto* button = new TSBarButton(bars);
      button->setText(QStringLiteral("Comando %1").arg(i));
      // The same index is read from collections 0, 1 and 2, so a button's three pictures must
      // share one index.
      button->SetImages(Resources().CollectionPng(0, i), Resources().CollectionPng(1, i), Resources().CollectionPng(2, i));
      toolbar->addAction(button);
      // The same action goes into the toolbar and the menu, so its text and enabled state stay the
      // same in both.
      file->addAction(button);
      // One button is disabled so that this state can be seen too.
      if (i == 6) button->setEnabled(false);
    }
    manager->ApplyPrefs();
    auto* tree = new TSVirtualTree;
    tree->Mode = TSVirtualTreeMode::vtmTreeView;
    tree->Model().SetColumns({QStringLiteral("Icona"), QStringLiteral("Indice")});
    tree->Init();
    for (int group = 0; group < 4; ++group) {
      TSVirtualNode* parent = tree->AddChild(nullptr, {QStringLiteral("Gruppo %1").arg(group + 1)});
      parent->CheckType = TSCheckType::ctTriStateCheckBox;
      parent->ImageIndex = 1;
      // Each group takes 24 consecutive images: group 2 covers indexes 48 to 71. The minimum stops
      // the last groups at the end of the set, and the four groups reach index 95 at most.
      for (int i = group * 24; i < std::min(ResourceImageCount, group * 24 + 24); ++i) {
        // The first column counts from 1 and the second shows the image's real index, so Item49 is
        // image 48.
        TSVirtualNode* node = tree->AddChild(parent, {QStringLiteral("Item%1").arg(i + 1), QString::number(i)});
        node->ImageIndex = i;
        node->CheckType = TSCheckType::ctCheckBox;
      }
    }
    tree->ExpandUntilLevel(1);
    tree->AdjustColumnsWidth();
    auto* central = new QWidget;
    auto* inner = new QVBoxLayout(central);
    inner->addWidget(tree, 1);
    auto* prefs = new TSPrefsFrame;
    auto* row = new QHBoxLayout(prefs);
    auto* label = new QLabel(QStringLiteral("&Titolo:"));
    auto* edit = new QLineEdit(QStringLiteral("Vendite per regione"));
    // The label's mnemonic, Alt+T, moves the focus to the edit only through this buddy link.
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit, 1);
    row->addWidget(new QCheckBox(QStringLiteral("&Mostra legenda")));
    inner->addWidget(prefs);
    bars->setCentralWidget(central);
    layout->addWidget(bars, 1);
    auto* status = new TSStatusBar;
    layout->addWidget(status);
    SetMainStatusBar(status);
    auto* progress = new QProgressBar(status);
    SetStatusProgressBar(progress);
    InitProgressBar(progress, 0, 100, 6500);
    SetProgressBarPosition(progress, 40);
    SetStatusText(QStringLiteral("Utente: admin"));
    status->SetPanelText(1, QStringLiteral("Pronto"));
    UpdateStatusBarHeight();
    UpdateStatusIndicators(0b10001011);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  InstallGuiMessageServices();
  Menus();  // the shared menus, as the main block makes them after the main window
  TfrmGallery form;
  // The index must be above 0, which leaves out both a missing option (-1) and the program's name.
  const int shot = app.arguments().indexOf(QStringLiteral("--screenshot"));
  if (shot > 0 && shot + 1 < app.arguments().size()) {
    const QString file = app.arguments().at(shot + 1);
    form.resize(720, 560);
    form.show();
    // The picture is taken from inside the event loop, once the form has had time to paint. The
    // loop runs within this block, so the captured file name is still alive.
    QTimer::singleShot(500, [&] {
      form.grab().save(file);
      app.quit();
    });
    return app.exec();
  }
  // The exit code tells how the dialog was closed: 0 for Ok, 1 for any other result.
  return form.ShowModal() == TSModalResult::mrOk ? 0 : 1;
}
