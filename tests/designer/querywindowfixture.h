// A query window of the demo for the designer tests: a query file on VENDITE_REGIONE
// (REGIONE by IMPORTO, 2011) written by Admin and opened again in its window, with the
// sounds recorded and the messages scripted.
#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "formats/userprefs.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/scenery.h"
#include "repository/library.h"
#include "shell/eventsound.h"
#include "shell/formfiledocument.h"
#include "support/requestdesigner.h"
#include "support/scripteddocumenthost.h"
#include "support/templatequery.h"

namespace ulmaro::test {

// The window with its full-screen steps in the test's hands.
class TfrmTestQuery : public TfrmQuery {
 public:
  using TfrmQuery::TfrmQuery;
  using TfrmQueryFrame::EnterFullScreen;
  using TfrmQueryFrame::LeaveFullScreen;
};

// A query file of the demo on VENDITE_REGIONE (REGIONE by IMPORTO), written and opened again
// in a query window by AUser (Admin unless told), with sounds recorded and the messages
// scripted; AAuthor may change the file before it is written.
struct TSQueryWindowFixture {
  explicit TSQueryWindowFixture(const QString& AUser = QStringLiteral("Admin"),
                                const std::function<void(TSQueryFile&)>& AAuthor = {})
      : Designer(AUser) {
    if (!Designer.Ready()) return;
    Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoPlaySounds);
    InstallUserPrefs(&Prefs);
    SetEventSoundPlayer([this](const QString& AName) { Sounds << AName; });
    InstallDesigner();
    Host.Warehouses = {Designer.Datamart->GetDatawarehouse()};
    Path = Folder.filePath(QStringLiteral("regioni.sqry"));
    {
      TSQueryFile author;
      auto* tpl = static_cast<TSKernelObject*>(
          Designer.Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
      ForgetStoredQuery(tpl);
      if (!author.LoadFromKernelObject(tpl)) return;
      TSRequest& request = *author.GetQuery()->Request;
      request.LevelEntities.Add(Designer.Datamart->Library->Dimensions.FindByCode(QStringLiteral("REGIONE")));
      request.QuantityEntities.Add(Designer.Datamart->Library->Measures.FindByCode(QStringLiteral("IMPORTO")));
      request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
      if (AAuthor) AAuthor(author);
      if (!author.SaveToFile(Path)) return;
    }
    auto file = std::make_unique<TSQueryFile>();
    if (!file->LoadFromFile(Path)) return;
    Window = new TfrmTestQuery(std::make_unique<TSFormFileDocument>(std::move(file)));
    if (!Window->Open()) return;
    Window->resize(900, 600);
    Window->show();
    Frame().ShowPageFrame();
    Designer.Ui.Dialogs.clear();
  }
  ~TSQueryWindowFixture() {
    delete Window;
    SetEventSoundPlayer(nullptr);
    UninstallDesigner();
    InstallUserPrefs(nullptr);
  }

  bool Ready() const { return Window && Frame().Query(); }
  TSQueryFrame& Frame() const { return *Window->QueryFrame; }
  TSResponse& Response() const { return *Frame().Query()->Response; }
  // How often a query ran: each run shows status 6510 (with the hint on how to stop it).
  qsizetype Runs() const {
    const QString running = GetEventMessage(6510);
    return std::count_if(Designer.Ui.StatusTexts.cbegin(), Designer.Ui.StatusTexts.cend(),
                         [&](const QString& AText) { return AText.startsWith(running); });
  }
  bool OnDesignPage() const {
    return Frame().PageMode() == TSPageMode::pmDesign && Frame().RequestFrame->isVisible() &&
           !Frame().ResponseFrame->isVisible() && !Frame().RequestFrame->BlendedForm();
  }

  TSRequestDesigner Designer;
  TSScriptedDocumentHost Host;
  TSUserPrefs Prefs;
  QTemporaryDir Folder;
  QString Path;
  QStringList Sounds;
  TfrmTestQuery* Window = nullptr;
};


}  // namespace ulmaro::test
