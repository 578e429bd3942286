// The report settings dialogs of the three report kinds and the per-layer options dialog.
#include "dialogs/reportpropertiesforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "charts/chart.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/chartreportformatframe.h"
#include "dialogs/printareaframe.h"
#include "dialogs/printstyleframes.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "designer/scriptform.h"
#include "formats/customformfile.h"
#include "formats/datamartprefs.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/paperprefs.h"
#include "formats/userprefs.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/pagecontrol.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "printing/chartprintout.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/sheet.h"
#include "repository/datamart.h"
#include "shell/printcommands.h"

namespace {

using LayerOpt = TSLayerSheetPrintoutFormatOption;

// Custom chart layers need at least one layer.
constexpr int NoLayerChosenMessageId = 8291;
constexpr int ReportHelpContext = 4400;
constexpr int ChartReportHelpContext = 5300;

const QString NoLayerCaption = QStringLiteral("Nessuno");

// Runs the favourite choice: 1 saves, 4 restores, anything else does nothing.
template <class Save, class Restore>
void RunFavorite(Save ASave, Restore ARestore) {
  switch (OpenAsFavoriteForm()) {
    case 1: ASave(); return;
    case 4: ARestore(); return;
    default: return;
  }
}

// The layer flags of the report sized to the sheet's layers; bits beyond are dropped.
void SizeLayersFlags(TSLayersFlags& AFlags, int ALayerCount) {
  for (TSBits& flags : AFlags)
    if (flags.Size() != ALayerCount) flags.SetSize(ALayerCount);
}

// Element i holds the flags of the option with ordinal i, one bit for each layer id, so equal
// positions are compared. Both arguments have the same type, so one index serves both.
bool SameLayersFlags(const TSLayersFlags& A, const TSLayersFlags& B) {
  for (size_t i = 0; i < A.size(); ++i)
    if (!A[i].IsEqual(B[i])) return false;
  return true;
}

// Gives null when there is no report, no datamart, or datamart preferences of another class. The
// paper and cover favourites then do nothing.
TSDatamartPrefs* ReportDatamartPrefs(const TSReport* AReport) {
  TSDatamart* datamart = AReport ? AReport->GetDatamart() : nullptr;
  return datamart ? dynamic_cast<TSDatamartPrefs*>(datamart->DatamartPrefs.get()) : nullptr;
}

TSVirtualNode* AddLayerRow(TSVirtualTree* ATree, const TSLayer& ALayer, bool AChecked) {
  TSVirtualNode* node = ATree->AddChild(nullptr, {ALayer.Description()});
  node->CheckType = TSCheckType::ctCheckBox;
  node->CheckState = AChecked ? Qt::Checked : Qt::Unchecked;
  // The row carries the layer's id, not its position. The OnChecked handlers of both check trees
  // use it as the bit number to write.
  node->Data = ALayer.Id;
  return node;
}

// Layers are looked up by id and not by index, so a caller can run through a range of ids and skip
// those that give null.
const TSLayer* LayerById(const TSSheet* ASheet, int AId) {
  if (!ASheet) return nullptr;
  for (const auto& layer : ASheet->Layers)
    if (layer->Id == AId) return layer.get();
  return nullptr;
}

TSVirtualTree* NewCheckTree(QWidget* AParent, const char* AName) {
  auto* tree = new TSVirtualTree(AParent);
  tree->setObjectName(QString::fromLatin1(AName));
  tree->Mode = TSVirtualTreeMode::vtmListBox;
  tree->setHeaderHidden(true);
  tree->Init();
  return tree;
}

}  // namespace

// The captions are also the sort key of the option list in the per-layer dialog, so a changed text
// can move its entry. A value outside the enumeration gives an empty string.
QString LayerSheetPrintoutFormatOptionCaption(TSLayerSheetPrintoutFormatOption AOption) {
  switch (AOption) {
    case LayerOpt::lhspfoPrintHeads: return QStringLiteral("Stampa testate");
    case LayerOpt::lhspfoPrintItemColumnHeaders: return QStringLiteral("Stampa intestazioni colonne item");
    case LayerOpt::lhspfoPrintItemsOnTotals: return QStringLiteral("Stampa descrizione item sui totali");
    case LayerOpt::lhspfoPrintItemSliceHeaders: return QStringLiteral("Stampa intestazioni bande item");
    case LayerOpt::lhspfoPrintRowNumbers: return QStringLiteral("Stampa numero di riga");
    case LayerOpt::lhspfoPrintTotals: return QStringLiteral("Stampa totali");
    case LayerOpt::lhspfoPrintTotalsOnHeads: return QStringLiteral("Stampa totali in testata");
    case LayerOpt::lhspfoRepeatHeads: return QStringLiteral("Riporta testate su ogni pagina");
    case LayerOpt::lhspfoSkipNullItemsOnHeads: return QStringLiteral("Ignora item nulli in testata");
    case LayerOpt::lhspfoSkipRedundantNulls: return QStringLiteral("Ignora valori nulli ridondanti");
    case LayerOpt::lhspfoSkipRedundantTotals: return QStringLiteral("Ignora totali ridondanti");
  }
  return {};
}

// ============================================================================ shared base

TfrmSheetReportProperties::TfrmSheetReportProperties(QWidget* AParent) : TfrmReportProperties(AParent) {
  // Only the empty page control is made here. The pages come from BuildParamsPage, which each
  // derived constructor calls once it has made the printout options frame that suits its report
  // kind.
  pcReportProperties = new TSPageControl(ClientArea());
  pcReportProperties->setObjectName(QStringLiteral("pcReportProperties"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcReportProperties);
}

QWidget* TfrmSheetReportProperties::AddPage(const QString& ACaption, int AHelpContext) {
  auto* page = new QWidget(pcReportProperties);
  page->setProperty("helpContext", AHelpContext);
  // The layout installs itself on the page. The other building methods fetch it through layout()
  // and cast it to a box layout, so a page must keep a vertical box.
  new QVBoxLayout(page);
  pcReportProperties->addTab(page, ACaption);
  return page;
}

QPushButton* TfrmSheetReportProperties::AddFavoriteButton(QWidget* APage, const char* AName, const QString& ACaption) {
  auto* button = new QPushButton(ACaption, APage);
  button->setObjectName(QString::fromLatin1(AName));
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(button);
  // The row is appended at the bottom of the page as it stands, so the button has to be added
  // after the controls that should appear above it.
  static_cast<QBoxLayout*>(APage->layout())->addLayout(row);
  return button;
}

// Builds what the three dialogs share. The help number of each page is the dialog's own plus 10 to
// 60: from 4400 the parameters page gets 4410 and the cover page 4460. The format and look pages
// are left empty for the derived constructor to fill, so it must call this before it uses tsFormat
// or tsLook.
void TfrmSheetReportProperties::BuildParamsPage(TSPrintoutPrefsFrame* APrintoutPrefsFrame, int AHelpContext) {
  const int help = AHelpContext;
  tsParams = AddPage(QStringLiteral("Parametri"), help + 10);
  tsPage = AddPage(QStringLiteral("Pagina"), help + 20);
  tsFormat = AddPage(QStringLiteral("Formato"), help + 30);
  tsLook = AddPage(QStringLiteral("Aspetto"), help + 40);
  tsPaper = AddPage(QStringLiteral("Intestazione/piè di pagina"), help + 50);
  tsCover = AddPage(QStringLiteral("Copertina"), help + 60);

  auto* params = static_cast<QVBoxLayout*>(tsParams->layout());
  auto* top = new QHBoxLayout;
  gbObject = new QGroupBox(QStringLiteral(" Oggetto "), tsParams);
  frameReadPrefs = new TSReadPrefsFrame(gbObject);
  frameReadPrefs->setObjectName(QStringLiteral("frameReadPrefs"));
  (new QVBoxLayout(gbObject))->addWidget(frameReadPrefs);
  top->addWidget(gbObject);

  gbLayout = new QGroupBox(QStringLiteral(" Disposizione livelli "), tsParams);
  auto* layoutGrid = new QGridLayout(gbLayout);
  rbAutoLayout = new QRadioButton(QStringLiteral("Aut&omatica"), gbLayout);
  rbAutoLayout->setObjectName(QStringLiteral("rbAutoLayout"));
  rbCustomLayout = new QRadioButton(QStringLiteral("Personali&zzata"), gbLayout);
  rbCustomLayout->setObjectName(QStringLiteral("rbCustomLayout"));
  cmbBreakLayer = new QComboBox(gbLayout);
  cmbBreakLayer->setObjectName(QStringLiteral("cmbBreakLayer"));
  cmbHeadLayer = new QComboBox(gbLayout);
  cmbHeadLayer->setObjectName(QStringLiteral("cmbHeadLayer"));
  auto* lblBreakLayer = new QLabel(QStringLiteral("Livello salto pa&gina:"), gbLayout);
  lblBreakLayer->setBuddy(cmbBreakLayer);
  auto* lblHeadLayer = new QLabel(QStringLiteral("Livello t&estata:"), gbLayout);
  lblHeadLayer->setBuddy(cmbHeadLayer);
  layoutGrid->addWidget(rbAutoLayout, 0, 0, 1, 2);
  layoutGrid->addWidget(rbCustomLayout, 1, 0, 1, 2);
  layoutGrid->addWidget(lblBreakLayer, 2, 0);
  layoutGrid->addWidget(cmbBreakLayer, 2, 1);
  layoutGrid->addWidget(lblHeadLayer, 3, 0);
  layoutGrid->addWidget(cmbHeadLayer, 3, 1);
  top->addWidget(gbLayout);
  params->addLayout(top);

  gbTitle = new QGroupBox(QStringLiteral(" Titolo "), tsParams);
  frameTitleScript = new TSScriptFrame(gbTitle);
  frameTitleScript->setObjectName(QStringLiteral("frameTitleScript"));
  frameTitleScript->rbCustom->setText(QStringLiteral("Perso&nalizzato:"));
  (new QVBoxLayout(gbTitle))->addWidget(frameTitleScript);
  params->addWidget(gbTitle);

  gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), tsParams);
  framePrintoutPrefs = APrintoutPrefsFrame;
  // The frame was created with the dialog as its parent. From here on it belongs to the options
  // group.
  framePrintoutPrefs->setParent(gbOptions);
  (new QVBoxLayout(gbOptions))->addWidget(framePrintoutPrefs);
  params->addWidget(gbOptions);
  pbAsFavoritePrintoutPrefs = AddFavoriteButton(tsParams, "pbAsFavoritePrintoutPrefs", QStringLiteral("Preferen&ze..."));

  framePrintAreaPrefs = new TSPrintAreaPrefsFrame(tsPage);
  framePrintAreaPrefs->setObjectName(QStringLiteral("framePrintAreaPrefs"));
  tsPage->layout()->addWidget(framePrintAreaPrefs);
  pbAsFavoritePrintAreaPrefs = AddFavoriteButton(tsPage, "pbAsFavoritePrintAreaPrefs", QStringLiteral("Preferen&ze..."));

  framePaperPrefs = new TSPaperPrefsFrame(tsPaper);
  tsPaper->layout()->addWidget(framePaperPrefs);
  pbAsFavoritePaperPrefs = AddFavoriteButton(tsPaper, "pbAsFavoritePaperPrefs", QStringLiteral("Preferen&ze..."));
  frameCoverPrefs = new TSCoverPrefsFrame(tsCover);
  tsCover->layout()->addWidget(frameCoverPrefs);
  pbAsFavoriteCoverPrefs = AddFavoriteButton(tsCover, "pbAsFavoriteCoverPrefs", QStringLiteral("Preferen&ze..."));

  // The clicked signal answers to the user and not to setChecked, so linking the report can set
  // these buttons without running the handlers.
  for (QRadioButton* button : {rbAutoLayout, rbCustomLayout})
    connect(button, &QRadioButton::clicked, this, [this] { rbLayoutClick(); });
  for (QRadioButton* button : {frameReadPrefs->rbAllLevels, frameReadPrefs->rbCurrentBottomLevel, frameReadPrefs->rbCurrentPage})
    connect(button, &QRadioButton::clicked, this, [this] { UpdateLayerLists(); });
  // The chosen layer is remembered by id and not by list position, because the lists are refilled
  // with other ranges whenever the read mode or the layout choice changes.
  connect(cmbBreakLayer, &QComboBox::currentIndexChanged, this,
          [this] { FBreakLayerId = cmbBreakLayer->currentData().toInt(); });
  connect(cmbHeadLayer, &QComboBox::currentIndexChanged, this,
          [this] { FHeadLayerId = cmbHeadLayer->currentData().toInt(); });
  connect(pbAsFavoritePrintoutPrefs, &QPushButton::clicked, this, [this] { pbAsFavoritePrintoutPrefsClick(); });
  connect(pbAsFavoritePrintAreaPrefs, &QPushButton::clicked, this, [this] { pbAsFavoritePrintAreaPrefsClick(); });
  connect(pbAsFavoritePaperPrefs, &QPushButton::clicked, this, [this] { pbAsFavoritePaperPrefsClick(); });
  connect(pbAsFavoriteCoverPrefs, &QPushButton::clicked, this, [this] { pbAsFavoriteCoverPrefsClick(); });
}

bool TfrmSheetReportProperties::CheckData() {
  // The title is checked first, and the format only if the title passes, so at most one message
  // appears. The format frame is tested for null because the chart dialog does not create it; that
  // dialog overrides this method.
  return frameTitleScript->CheckData() && (!frameSheetPrintoutFormat || frameSheetPrintoutFormat->ValidateInput());
}

// The cast is unchecked: it relies on the launcher having picked the dialog by the report's kind.
TSSheetReport* TfrmSheetReportProperties::SheetReport() const { return static_cast<TSSheetReport*>(FReport); }

TSSheet* TfrmSheetReportProperties::Sheet() const { return FReport ? SheetReport()->GetSheet() : nullptr; }

// Reads the buttons, not the report, so that the layer lists follow a choice that has not been
// applied yet. The current page is the answer when neither of the other two is checked.
TSReadMode TfrmSheetReportProperties::ChosenReadMode() const {
  if (frameReadPrefs->rbAllLevels->isChecked()) return TSReadMode::rmAllLevels;
  if (frameReadPrefs->rbCurrentBottomLevel->isChecked()) return TSReadMode::rmCurrentBottomLevel;
  return TSReadMode::rmCurrentPage;
}

// Gives 0, the lowest bound the layer ranges use, when the sheet, its root row level or that
// level's layer is absent.
int TfrmSheetReportProperties::RootRowLayerId() const {
  const TSSheet* sheet = Sheet();
  return sheet && sheet->RootRowLevel && sheet->RootRowLevel->Layer ? sheet->RootRowLevel->Layer->Id : 0;
}

// The layer of the sheet's bottom level. Without such a level the last layer stands in for it, and
// without layers the result is 0.
int TfrmSheetReportProperties::BottomLayerId() const {
  const TSSheet* sheet = Sheet();
  if (sheet && sheet->BottomLevel && sheet->BottomLevel->Layer) return sheet->BottomLevel->Layer->Id;
  return sheet && !sheet->Layers.empty() ? sheet->Layers.back()->Id : 0;
}

// The deepest layer the report will read: the sheet's last one when all levels are read, otherwise
// that of the current bottom level.
int TfrmSheetReportProperties::LastLayerId() const {
  const TSSheet* sheet = Sheet();
  if (ChosenReadMode() == TSReadMode::rmAllLevels) return sheet && !sheet->Layers.empty() ? sheet->Layers.back()->Id : 0;
  return BottomLayerId();
}

void TfrmSheetReportProperties::FillLayerList(QComboBox* AList, bool AEnabled, int ALastId, qint32 ASelectedId) {
  {
    // Signals are blocked while the list is rebuilt, because clearing it would run the handler
    // with empty data, which converts to 0, and overwrite the remembered id.
    const QSignalBlocker blocker(AList);
    AList->clear();
    AList->setEnabled(AEnabled);
    // This leaves the whole method, so no signal is sent and the remembered id outlives the time
    // the list is disabled.
    if (!AEnabled) return;
    const int first = RootRowLayerId();
    // "Nessuno" stands for no layer (-1, as the report stores it): it is there even when
    // the sheet has no layer to offer, and it is chosen for a stored id the list does not
    // hold (a damaged file, or a sheet that lost levels), so that OK never writes that id.
    AList->addItem(NoLayerCaption, -1);
    if (const TSSheet* sheet = Sheet())
      for (const auto& layer : sheet->Layers)
        if (layer->Id >= first && layer->Id <= ALastId) AList->addItem(layer->Description(), layer->Id);
    // An id that is not in the list gives -1 from findData, which max turns into 0, the "Nessuno"
    // entry. With entries -1, 1, 2 and 3, a stored 7 selects entry 0 and a stored 2 selects entry
    // 2.
    AList->setCurrentIndex(std::max(0, AList->findData(ASelectedId)));
  }
  // The signal is sent by hand once the blocker is gone, so that the remembered id takes the value
  // now shown. If a stored 7 fell back to "Nessuno", the handler stores -1 in its place.
  Q_EMIT AList->currentIndexChanged(AList->currentIndex());
}

// The page break layer must lie at least one id above the last layer read, and the head layer at
// least two. With root 1 and last 4, the first list offers 1 to 3 and the second 1 and 2; with
// last 1 both hold only "Nessuno". Reading just the current page disables the page break list,
// whatever the layout choice.
void TfrmSheetReportProperties::UpdateLayerLists() {
  const int last = LastLayerId();
  const bool custom = rbCustomLayout->isChecked();
  FillLayerList(cmbBreakLayer, custom && ChosenReadMode() != TSReadMode::rmCurrentPage, last - 1, FBreakLayerId);
  FillLayerList(cmbHeadLayer, custom, last - 2, FHeadLayerId);
}

void TfrmSheetReportProperties::LinkTitle() {
  TSSheetReport* report = SheetReport();
  TSSheet* sheet = Sheet();
  frameTitleScript->Link(report->TitleScript.get(), sheet ? &sheet->ScriptStack : nullptr, report);
  // A title script kept while the automatic title is chosen stays unused.
  if (!report->Options.Contains(TSReportOption::roCustomTitle)) {
    // Set silently so that showing the automatic choice does not run the button's handler. The
    // text field is therefore disabled by hand on the next line.
    SetCheckedSilent(frameTitleScript->rbAutomatic, true);
    frameTitleScript->txtCustom->setEnabled(false);
  }
  frameReadPrefs->Link(*report->ReadPrefs);
}

// The order matters. The stored ids and the read mode buttons, which LinkTitle sets, must be in
// place before UpdateLayerLists, as must the layout button: it reads all of them to choose the
// ranges and the selected entries.
void TfrmSheetReportProperties::LinkParams() {
  TSSheetReport* report = SheetReport();
  FBreakLayerId = report->BreakLayerId;
  FHeadLayerId = report->HeadLayerId;
  LinkTitle();
  const bool custom = report->Options.Contains(TSReportOption::roCustomLayout);
  SetCheckedSilent(custom ? rbCustomLayout : rbAutoLayout, true);
  UpdateLayerLists();
  framePrintoutPrefs->Link(report->PrintoutPrefs.get());
}

void TfrmSheetReportProperties::LinkPrintArea() {
  // With a custom form file, the print preferences are the ones that file holds for this kind of
  // report, not the report's own. The page area always comes from the report.
  TSPrintPrefs* printPrefs = FCustomFormFile ? &FCustomFormFile->GetPrintPrefs(FReport->Kind()) : FReport->PrintPrefs();
  framePrintAreaPrefs->Link(printPrefs, FReport->PrintAreaPrefs.get());
}

void TfrmSheetReportProperties::LinkLookPaperCover() {
  TSSheetReport* report = SheetReport();
  // The printout look is brought up to date from the sheet's look before the frame is linked, so
  // that the frame starts from the refreshed style. Without a sheet look it is shown as stored.
  if (TSSheet* sheet = Sheet(); sheet && sheet->SheetLook) sheet->SheetLook->UpdateSheetPrintoutLook(*report->SheetPrintoutLook);
  frameSheetPrintoutLook->Link(report->SheetPrintoutLook.get());
  framePaperPrefs->Link(report->PaperPrefs.get(), report->PrintAreaPrefs.get(), framePaperPatternHelper);
  frameCoverPrefs->Link(report->CoverPrefs.get(), report->PrintAreaPrefs.get(), framePaperPatternHelper);
  InitProtectionPage(tsParams, TSProtectionKind::prkReportParams);
  InitProtectionPage(tsFormat, TSProtectionKind::prkReportFormat);
  InitProtectionPage(tsLook, TSProtectionKind::prkReportLook);
  InitProtectionPage(tsPaper, TSProtectionKind::prkReportPaperPrefs);
  InitProtectionPage(tsCover, TSProtectionKind::prkReportCoverPrefs);
  SetPageControl(pcReportProperties);
}

void TfrmSheetReportProperties::ApplyTitle() {
  TSSheetReport* report = SheetReport();
  // An empty source is how the frame reports the automatic title, so the same string decides both
  // the script and the custom title option.
  const QString source = frameTitleScript->GetSourceCode();
  report->SetScriptSourceCode(report->TitleScript, source);
  // The report prints the script's title only while it is marked custom.
  report->Options.Set(TSReportOption::roCustomTitle, !source.isEmpty());
  frameReadPrefs->Apply(*report->ReadPrefs);
}

void TfrmSheetReportProperties::ApplyLayout() {
  TSSheetReport* report = SheetReport();
  const bool custom = rbCustomLayout->isChecked();
  // An automatic layout stores -1, no layer, for both. The dialog's own ids are left alone, so
  // going back to the custom layout while the dialog is open finds them again.
  report->BreakLayerId = custom ? FBreakLayerId : -1;
  report->HeadLayerId = custom ? FHeadLayerId : -1;
  report->Options.Set(TSReportOption::roCustomLayout, custom);
}

// Each dialog calls this after it has written its other report settings, so that Unprepare comes
// when they are all in place. A new setting that affects the layout should be written before this
// call.
void TfrmSheetReportProperties::ApplyLookPaperCover() {
  TSSheetReport* report = SheetReport();
  frameSheetPrintoutLook->Apply(*report->SheetPrintoutLook);
  framePaperPrefs->Apply(*report->PaperPrefs);
  frameCoverPrefs->Apply(*report->CoverPrefs);
  // The printout is laid out again with the new settings.
  report->Unprepare();
}

// Saving writes the controls' present values into the user's favourites and leaves the report as
// it is. Restoring does not just fill the controls: it copies the favourites into the report's own
// object at once and then links the frame to it again. The other favourite buttons work the same
// way.
void TfrmSheetReportProperties::pbAsFavoritePrintoutPrefsClick() {
  TSPrintoutPrefs* prefs = Favorites().PrintoutPrefs;
  if (!prefs) return;
  RunFavorite([&] { framePrintoutPrefs->Apply(*prefs); },
              [&] {
                FReport->PrintoutPrefs->Assign(prefs);
                framePrintoutPrefs->Link(FReport->PrintoutPrefs.get());
              });
}

void TfrmSheetReportProperties::pbAsFavoritePrintAreaPrefsClick() {
  TSPrintAreaPrefs* prefs = Favorites().PrintAreaPrefs;
  if (!prefs) return;
  RunFavorite([&] { framePrintAreaPrefs->Apply(prefs); },
              [&] {
                FReport->PrintAreaPrefs->Assign(prefs);
                // Goes through LinkPrintArea rather than linking the frame directly, so that the
                // print preferences are again chosen between the custom form file and the report.
                LinkPrintArea();
              });
}

void TfrmSheetReportProperties::pbAsFavoriteSheetPrintoutLookClick() {
  TSSheetPrintoutLook* prefs = Favorites().SheetPrintoutLook;
  if (!prefs) return;
  RunFavorite([&] { frameSheetPrintoutLook->Apply(*prefs); },
              [&] {
                TSSheetReport* report = SheetReport();
                report->SheetPrintoutLook->Assign(prefs);
                // The restored look gets the same refresh from the sheet's look as on opening,
                // before the frame reads it.
                if (TSSheet* sheet = Sheet(); sheet && sheet->SheetLook)
                  sheet->SheetLook->UpdateSheetPrintoutLook(*report->SheetPrintoutLook);
                frameSheetPrintoutLook->Link(report->SheetPrintoutLook.get());
              });
}

// Paper and cover favourites belong to the datamart, separately for each kind of report, and not
// to the user. Saving therefore also marks the datamart preferences as modified. Without a
// datamart the button does nothing.
void TfrmSheetReportProperties::pbAsFavoritePaperPrefsClick() {
  TSDatamartPrefs* datamartPrefs = ReportDatamartPrefs(FReport);
  if (!datamartPrefs) return;
  TSPaperPrefs& prefs = datamartPrefs->GetPaperPrefs(FReport->Kind());
  RunFavorite(
      [&] {
        framePaperPrefs->Apply(prefs);
        datamartPrefs->SetState(TSObjectState::osModified, true);
      },
      [&] {
        FReport->PaperPrefs->Assign(&prefs);
        framePaperPrefs->Link(FReport->PaperPrefs.get(), FReport->PrintAreaPrefs.get(), framePaperPatternHelper);
      });
}

// Works as the paper favourites do, on the cover preferences that the datamart keeps for this
// report kind.
void TfrmSheetReportProperties::pbAsFavoriteCoverPrefsClick() {
  TSDatamartPrefs* datamartPrefs = ReportDatamartPrefs(FReport);
  if (!datamartPrefs) return;
  TSCoverPrefs& prefs = datamartPrefs->GetCoverPrefs(FReport->Kind());
  RunFavorite(
      [&] {
        frameCoverPrefs->Apply(prefs);
        datamartPrefs->SetState(TSObjectState::osModified, true);
      },
      [&] {
        FReport->CoverPrefs->Assign(&prefs);
        frameCoverPrefs->Link(FReport->CoverPrefs.get(), FReport->PrintAreaPrefs.get(), framePaperPatternHelper);
      });
}

// ============================================================================ response sheet

TfrmResponseSheetReportProperties::TfrmResponseSheetReportProperties(QWidget* AParent)
    : TfrmSheetReportProperties(AParent) {
  setWindowTitle(QStringLiteral("Imposta report"));
  setObjectName(QStringLiteral("frmResponseSheetReportProperties"));
  setProperty("helpContext", ReportHelpContext);
  auto* printoutPrefs = new TSSheetPrintoutPrefsFrame(this);
  printoutPrefs->setObjectName(QStringLiteral("frameSheetPrintoutPrefs"));
  // Must come before the format and look controls below, since it creates the pages that are their
  // parents.
  BuildParamsPage(printoutPrefs, ReportHelpContext);

  frameSheetPrintoutFormat = new TSSheetPrintoutFormatFrame(tsFormat);
  tsFormat->layout()->addWidget(frameSheetPrintoutFormat);
  pbLayerFlags = new QPushButton(QStringLiteral("Opzioni personalizzate livelli..."), tsFormat);
  pbLayerFlags->setObjectName(QStringLiteral("pbLayerFlags"));
  tsFormat->layout()->addWidget(pbLayerFlags);
  pbAsFavoriteSheetPrintoutFormat =
      AddFavoriteButton(tsFormat, "pbAsFavoriteSheetPrintoutFormat", QStringLiteral("Preferen&ze..."));

  frameSheetPrintoutLook = new TSSheetPrintoutLookFrame(tsLook);
  tsLook->layout()->addWidget(frameSheetPrintoutLook);
  pbPivotGridStyles = new QPushButton(QStringLiteral("Stili pi&vot..."), tsLook);
  pbPivotGridStyles->setObjectName(QStringLiteral("pbPivotGridStyles"));
  tsLook->layout()->addWidget(pbPivotGridStyles);
  pbAsFavoriteSheetPrintoutLook =
      AddFavoriteButton(tsLook, "pbAsFavoriteSheetPrintoutLook", QStringLiteral("Preferen&ze..."));

  connect(pbLayerFlags, &QPushButton::clicked, this, [this] { pbLayerFlagsClick(); });
  connect(pbPivotGridStyles, &QPushButton::clicked, this, [this] { pbPivotGridStylesClick(); });
  connect(pbAsFavoriteSheetPrintoutFormat, &QPushButton::clicked, this, [this] { pbAsFavoriteSheetPrintoutFormatClick(); });
  connect(pbAsFavoriteSheetPrintoutLook, &QPushButton::clicked, this, [this] { pbAsFavoriteSheetPrintoutLookClick(); });
  // The pivot styles button depends on the style selected in this frame, so it is updated on each
  // change the frame reports. The callback is set last because it uses both the frame and the
  // button.
  frameSheetPrintoutLook->OnChange = [this](TSPrefsFrame*) { UpdatePivotGridStylesButton(); };
}

void TfrmResponseSheetReportProperties::InternalOpen() {
  TSSheetReport* report = SheetReport();
  // The per-layer settings are edited in copies held by the dialog. The per-layer options dialog
  // changes these copies, and the report receives them only in InternalApply.
  CustomLayerSheetPrintoutFormatOptions = report->CustomLayerSheetPrintoutFormatOptions;
  LayersFlags = report->LayersFlags;
  SizeLayersFlags(LayersFlags, Sheet() ? int(Sheet()->Layers.size()) : 0);
  LinkParams();
  LinkPrintArea();
  frameSheetPrintoutFormat->Link(report->SheetPrintoutFormat.get(), Sheet());
  LinkLookPaperCover();
  // Comes after the look frame has been linked, because it reads the style selected there.
  UpdatePivotGridStylesButton();
}

TfrmSheetReportProperties::TSFavorites TfrmResponseSheetReportProperties::Favorites() const {
  TSUserPrefs* prefs = UserPrefs();
  // Without user preferences an empty set is returned, and the favourite buttons return when they
  // find a null entry.
  return prefs ? FavoritesOf(prefs->ResponseSheetReportPrefs) : TSFavorites{};
}

void TfrmResponseSheetReportProperties::InternalApply() {
  TSSheetReport* report = SheetReport();
  ApplyTitle();
  // The format has to be applied before the loop below, which fills the flags of options not set
  // layer by layer from the format just written. In the other order those flags would repeat the
  // previous settings.
  frameSheetPrintoutFormat->Apply(*report->SheetPrintoutFormat);
  ApplyLayout();
  framePrintoutPrefs->Apply(*report->PrintoutPrefs);
  framePrintAreaPrefs->Apply(report->PrintAreaPrefs.get());
  report->CustomLayerSheetPrintoutFormatOptions = CustomLayerSheetPrintoutFormatOptions;
  const int layerCount = Sheet() ? int(Sheet()->Layers.size()) : 0;
  for (const LayerOpt option : EnumValues<LayerOpt>()) {
    TSBits& flags = report->LayersFlags[size_t(Ord(option))];
    if (CustomLayerSheetPrintoutFormatOptions.Contains(option)) {
      // A customised option takes the dialog's flags unchanged. For the others, with four layers
      // and the option checked in the format, the set is sized to 4 and all four bits are set;
      // unchecked, all four are cleared.
      flags.Assign(LayersFlags[size_t(Ord(option))]);
    } else {
      // Not set layer by layer: every layer as the option of the same name in the format.
      flags.SetSize(layerCount);
      flags.SetBits(report->SheetPrintoutFormat->Options.Contains(GetSheetPrintoutFormatOption(option)));
    }
  }
  ApplyLookPaperCover();
}

void TfrmResponseSheetReportProperties::UpdatePivotGridStylesButton() {
  // Pivot styles can be opened only for a look with its own style, not while "Automatico" is
  // selected.
  pbPivotGridStyles->setEnabled(!frameSheetPrintoutLook->IsAutomaticSelected());
}

void TfrmResponseSheetReportProperties::pbPivotGridStylesClick() {
  OpenPivotGridStylesForm(this, SheetReport()->SheetPrintoutLook.get());
}

void TfrmResponseSheetReportProperties::pbLayerFlagsClick() {
  std::unique_ptr<TfrmLayerSheetPrintoutFormatOptions> form;
  {
    // The inner block ends the wait scope once the dialog is built, so it does not last through
    // the modal loop that Open starts.
    const TSWaitScope wait(true);
    form = std::make_unique<TfrmLayerSheetPrintoutFormatOptions>(this);
  }
  form->Open();
}

void TfrmSheetReportProperties::pbAsFavoriteSheetPrintoutFormatClick() {
  TSSheetPrintoutFormat* prefs = Favorites().SheetPrintoutFormat;
  if (!prefs) return;
  // Shared by the response and list dialogs. The chart dialog keeps its format in two objects and
  // has its own handler.
  RunFavorite([&] { frameSheetPrintoutFormat->Apply(*prefs); },
              [&] {
                SheetReport()->SheetPrintoutFormat->Assign(prefs);
                frameSheetPrintoutFormat->Link(SheetReport()->SheetPrintoutFormat.get(), Sheet());
              });
}

// ============================================================================ list sheet

TfrmListSheetReportProperties::TfrmListSheetReportProperties(QWidget* AParent) : TfrmSheetReportProperties(AParent) {
  setWindowTitle(QStringLiteral("Imposta stampa"));
  setObjectName(QStringLiteral("frmListSheetReportProperties"));
  auto* printoutPrefs = new TSSheetPrintoutPrefsFrame(this);
  printoutPrefs->setObjectName(QStringLiteral("frameSheetPrintoutPrefs"));
  printoutPrefs->cbPrintBanner->hide();
  // The shared pages are built in full and the parts a list does not use are then hidden, not
  // removed, so the base class methods can still reach their controls.
  BuildParamsPage(printoutPrefs, ReportHelpContext);
  // A list is read whole: only the marked rows can be chosen; no layout, no favourites.
  for (QRadioButton* button : {frameReadPrefs->rbAllLevels, frameReadPrefs->rbCurrentBottomLevel, frameReadPrefs->rbCurrentPage})
    button->hide();
  gbLayout->hide();
  pbAsFavoritePrintoutPrefs->hide();

  frameSheetPrintoutFormat = new TSSheetPrintoutFormatFrame(tsFormat);
  const QList<QCheckBox*> shown = {frameSheetPrintoutFormat->cbMultiLineHeaders, frameSheetPrintoutFormat->cbMultiLineCells,
                                   frameSheetPrintoutFormat->cbPrintRowNumbers,  frameSheetPrintoutFormat->cbPrintTitle,
                                   frameSheetPrintoutFormat->cbMinimizePageCount, frameSheetPrintoutFormat->cbPrintColumnHeaders,
                                   frameSheetPrintoutFormat->cbMinimizeColumnsWidth};
  for (QCheckBox* box : frameSheetPrintoutFormat->CheckBoxes()) box->setVisible(shown.contains(box));
  // The check boxes were settled by the loop above and must not be touched again. This one hides
  // the frame's other direct children, such as labels and buttons; the two edit fields are then
  // hidden by name, wherever in the frame they sit.
  for (QWidget* control : frameSheetPrintoutFormat->findChildren<QWidget*>())
    if (!qobject_cast<QCheckBox*>(control) && control->parentWidget() == frameSheetPrintoutFormat) control->hide();
  frameSheetPrintoutFormat->txtLevelHeaderIndent->hide();
  frameSheetPrintoutFormat->txtOmissisText->hide();
  tsFormat->layout()->addWidget(frameSheetPrintoutFormat);
  pbAsFavoriteSheetPrintoutFormat =
      AddFavoriteButton(tsFormat, "pbAsFavoriteSheetPrintoutFormat", QStringLiteral("Preferen&ze..."));

  frameSheetPrintoutLook = new TSSheetPrintoutLookFrame(tsLook);
  tsLook->layout()->addWidget(frameSheetPrintoutLook);
  pbAsFavoriteSheetPrintoutLook =
      AddFavoriteButton(tsLook, "pbAsFavoriteSheetPrintoutLook", QStringLiteral("Preferen&ze..."));
  connect(pbAsFavoriteSheetPrintoutFormat, &QPushButton::clicked, this, [this] { pbAsFavoriteSheetPrintoutFormatClick(); });
  connect(pbAsFavoriteSheetPrintoutLook, &QPushButton::clicked, this, [this] { pbAsFavoriteSheetPrintoutLookClick(); });
}

void TfrmListSheetReportProperties::InternalOpen() {
  TSSheetReport* report = SheetReport();
  // Links only the title and the read preferences. LinkParams is not used because it would also
  // set up the layer layout, which this dialog hides.
  LinkTitle();
  framePrintoutPrefs->Link(report->PrintoutPrefs.get());
  LinkPrintArea();
  frameSheetPrintoutFormat->Link(report->SheetPrintoutFormat.get(), Sheet());
  LinkLookPaperCover();
}

TfrmSheetReportProperties::TSFavorites TfrmListSheetReportProperties::Favorites() const {
  TSUserPrefs* prefs = UserPrefs();
  return prefs ? FavoritesOf(prefs->ListSheetReportPrefs) : TSFavorites{};
}

// The layout choice and the per-layer flags are not written, as the dialog does not show them, so
// the report keeps the stored ones.
void TfrmListSheetReportProperties::InternalApply() {
  TSSheetReport* report = SheetReport();
  ApplyTitle();
  frameSheetPrintoutFormat->Apply(*report->SheetPrintoutFormat);
  framePrintoutPrefs->Apply(*report->PrintoutPrefs);
  framePrintAreaPrefs->Apply(report->PrintAreaPrefs.get());
  ApplyLookPaperCover();
}

// ============================================================================ chart

TfrmChartReportProperties::TfrmChartReportProperties(QWidget* AParent) : TfrmSheetReportProperties(AParent) {
  setWindowTitle(QStringLiteral("Imposta report grafico"));
  setObjectName(QStringLiteral("frmChartReportProperties"));
  setProperty("helpContext", ChartReportHelpContext);
  auto* printoutPrefs = new TSChartPrintoutPrefsFrame(this);
  printoutPrefs->setObjectName(QStringLiteral("frameChartPrintoutPrefs"));
  BuildParamsPage(printoutPrefs, ChartReportHelpContext);
  frameReadPrefs->rbCurrentPage->setText(QStringLiteral("La pagina vis&ualizzata"));
  frameReadPrefs->cbMarkedOnly->hide();

  gbCharts = new QGroupBox(QStringLiteral(" Grafici "), tsParams);
  auto* charts = new QGridLayout(gbCharts);
  rbAutoLayers = new QRadioButton(QStringLiteral("Auto&matici"), gbCharts);
  rbAutoLayers->setObjectName(QStringLiteral("rbAutoLayers"));
  rbCustomLayers = new QRadioButton(QStringLiteral("Pe&rsonalizzati"), gbCharts);
  rbCustomLayers->setObjectName(QStringLiteral("rbCustomLayers"));
  vtvCustomLayers = NewCheckTree(gbCharts, "vtvCustomLayers");
  charts->addWidget(rbAutoLayers, 0, 0);
  charts->addWidget(rbCustomLayers, 1, 0);
  charts->addWidget(vtvCustomLayers, 0, 1, 3, 1);
  // Position 3 falls between the options group and the favourites row: the top row is item 0, the
  // title 1, the options 2 and the button row 3. Adding something above it in BuildParamsPage
  // means adjusting this number.
  static_cast<QBoxLayout*>(tsParams->layout())->insertWidget(3, gbCharts);
  for (QRadioButton* button : {rbAutoLayers, rbCustomLayers})
    connect(button, &QRadioButton::clicked, this, [this] { UpdateCustomLayers(); });
  // Each tick goes straight into FCustomLayers at the bit of the layer's id, so it survives when
  // the tree is rebuilt for another read mode. The set grows when needed: with size 3, ticking
  // layer 5 first makes it 6.
  vtvCustomLayers->OnChecked = [this](TSVirtualTree*, TSVirtualNode* ANode) {
    const int id = ANode->Data.toInt();
    if (id >= FCustomLayers.Size()) FCustomLayers.SetSize(id + 1);
    FCustomLayers.SetBit(id, ANode->CheckState == Qt::Checked);
  };

  framePrintAreaPrefs->gbPosition->hide();
  framePrintAreaPrefs->ShowBody = false;

  frameChartReportFormat = new TSChartReportFormatFrame(tsFormat);
  frameChartReportFormat->setObjectName(QStringLiteral("frameChartReportFormat"));
  tsFormat->layout()->addWidget(frameChartReportFormat);
  pbAsFavoriteChartReportFormat =
      AddFavoriteButton(tsFormat, "pbAsFavoriteChartReportFormat", QStringLiteral("Preferen&ze..."));

  pcLook = new TSPageControl(tsLook);
  pcLook->setObjectName(QStringLiteral("pcLook"));
  tsLook->layout()->addWidget(pcLook);
  auto* tsChartLook = new QWidget(pcLook);
  new QVBoxLayout(tsChartLook);
  pcLook->addTab(tsChartLook, QStringLiteral("Grafico"));
  frameChartLook = new TSChartLookFrame(tsChartLook);
  frameChartLook->setObjectName(QStringLiteral("frameChartLook"));
  tsChartLook->layout()->addWidget(frameChartLook);
  pbAsFavoriteChartLook = AddFavoriteButton(tsChartLook, "pbAsFavoriteChartLook", QStringLiteral("Preferen&ze..."));
  auto* tsLegendLook = new QWidget(pcLook);
  new QVBoxLayout(tsLegendLook);
  pcLook->addTab(tsLegendLook, QStringLiteral("Legende"));
  // The legends use the base class's look frame, so the shared linking, applying and favourite
  // methods serve this dialog too, though the frame sits on an inner tab.
  frameSheetPrintoutLook = new TSSheetPrintoutLookFrame(tsLegendLook);
  tsLegendLook->layout()->addWidget(frameSheetPrintoutLook);
  pbAsFavoriteSheetPrintoutLook =
      AddFavoriteButton(tsLegendLook, "pbAsFavoriteSheetPrintoutLook", QStringLiteral("Preferen&ze..."));

  connect(pbAsFavoriteChartReportFormat, &QPushButton::clicked, this, [this] { pbAsFavoriteChartReportFormatClick(); });
  connect(pbAsFavoriteChartLook, &QPushButton::clicked, this, [this] { pbAsFavoriteChartLookClick(); });
  connect(pbAsFavoriteSheetPrintoutLook, &QPushButton::clicked, this, [this] { pbAsFavoriteSheetPrintoutLookClick(); });
}

TSChartReport* TfrmChartReportProperties::ChartReport() const { return static_cast<TSChartReport*>(FReport); }

void TfrmChartReportProperties::InternalOpen() {
  TSChartReport* report = ChartReport();
  // Must come before LinkParams, which through the overridden UpdateLayerLists can already rebuild
  // the tree from these bits. The chart dialog keeps its chosen layers in the flags of the print
  // totals option.
  FCustomLayers.Assign(report->LayersFlags[size_t(Ord(LayerOpt::lhspfoPrintTotals))]);
  LinkParams();
  const bool custom = report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoPrintTotals);
  SetCheckedSilent(custom ? rbCustomLayers : rbAutoLayers, true);
  // The tree is filled again because the buttons that decide whether it shows any rows have only
  // now been set from the report.
  UpdateCustomLayers();
  LinkPrintArea();
  frameChartReportFormat->Link(report->ChartReportFormat.get(), report->SheetPrintoutFormat.get(), Sheet());
  TSChart* chart = report->GetChart();
  TSChartLook* chartLook = chart ? chart->AcquireChartLook(true) : nullptr;
  // While the printout look is automatic, its style is refreshed from the chart's current one
  // before it is shown, so later changes to the chart carry over. A look with its own style is
  // left alone.
  if (chartLook && report->ChartPrintoutLook->IsAutomaticStyle())
    report->ChartPrintoutLook->ChartStyle.Assign(&chartLook->ChartStyle);
  // The frame marks its automatic style: it gets a copy, never the chart's own.
  if (chartLook) {
    FAutomaticChartStyle = std::make_unique<TSChartStyle>();
    FAutomaticChartStyle->Assign(&chartLook->ChartStyle);
  }
  // The copy is kept in a member because the frame is linked to it again when the chart look
  // favourites are restored.
  frameChartLook->Link(report->ChartPrintoutLook.get(), FAutomaticChartStyle.get());
  LinkLookPaperCover();
  pcLook->setCurrentIndex(0);
}

TfrmSheetReportProperties::TSFavorites TfrmChartReportProperties::Favorites() const {
  TSUserPrefs* prefs = UserPrefs();
  return prefs ? FavoritesOf(prefs->ChartReportPrefs) : TSFavorites{};
}

void TfrmChartReportProperties::UpdateLayerLists() {
  TfrmSheetReportProperties::UpdateLayerLists();
  // The tree is made after BuildParamsPage, hence the test. The layers offered depend on the read
  // mode, so they are refreshed together with the two layout lists.
  if (vtvCustomLayers) UpdateCustomLayers();
}

// Rebuilds the rows from FCustomLayers for the read mode now chosen. With root 1, current bottom
// layer 3 and last layer 5, reading all levels offers 1 to 5, the current bottom level 1 to 3, and
// the current page only 3. With automatic layers, or before a report is set, the tree stays empty.
void TfrmChartReportProperties::UpdateCustomLayers() {
  vtvCustomLayers->Clear();
  const bool custom = rbCustomLayers->isChecked();
  vtvCustomLayers->setEnabled(custom);
  if (!custom || !FReport) return;
  const TSSheet* sheet = Sheet();
  const TSReadMode mode = ChosenReadMode();
  const int last = mode == TSReadMode::rmAllLevels ? LastLayerId() : BottomLayerId();
  const int first = mode == TSReadMode::rmCurrentPage ? BottomLayerId() : RootRowLayerId();
  // Ids without a layer are skipped. A layer whose id lies beyond the stored bits is shown
  // unchecked, and the size is tested before the bit is read.
  for (int id = first; id <= last; ++id)
    if (const TSLayer* layer = LayerById(sheet, id))
      AddLayerRow(vtvCustomLayers, *layer, id < FCustomLayers.Size() && FCustomLayers.GetBit(id));
}

bool TfrmChartReportProperties::CheckData() {
  if (rbCustomLayers->isChecked()) {
    bool any = false;
    // Only the rows shown now count. A tick remembered for a layer outside the present read mode
    // does not satisfy the check.
    for (const auto& node : vtvCustomLayers->RootNode()->Children) any = any || node->CheckState == Qt::Checked;
    if (!any) {
      NotifyControlMessage(vtvCustomLayers, NoLayerChosenMessageId);
      return false;
    }
  }
  // The omissis text is checked as in the other two dialogs, before anything is written.
  return frameTitleScript->CheckData() && frameChartReportFormat->ValidateInput();
}

void TfrmChartReportProperties::InternalApply() {
  TSChartReport* report = ChartReport();
  ApplyTitle();
  ApplyLayout();
  framePrintoutPrefs->Apply(*report->PrintoutPrefs);
  TSBits& totals = report->LayersFlags[size_t(Ord(LayerOpt::lhspfoPrintTotals))];
  const int layerCount = Sheet() ? int(Sheet()->Layers.size()) : 0;
  // Custom layers are recorded by including print totals among the options set layer by layer;
  // InternalOpen tests the same mark to choose the button.
  if (rbCustomLayers->isChecked()) {
    report->CustomLayerSheetPrintoutFormatOptions.Include(LayerOpt::lhspfoPrintTotals);
    totals.Assign(FCustomLayers);
    // Sized after the copy, because the dialog's set may be longer or shorter than the layer
    // count. With four layers, a set grown to 6 is cut to 4, and one of size 2 is extended to 4.
    totals.SetSize(layerCount);
  } else {
    report->CustomLayerSheetPrintoutFormatOptions.Exclude(LayerOpt::lhspfoPrintTotals);
    totals.SetSize(layerCount);
    // Automatic means every layer. The bits are set after sizing, so that layers new to the set
    // are included too.
    totals.SetBits(true);
  }
  framePrintAreaPrefs->Apply(report->PrintAreaPrefs.get());
  frameChartReportFormat->Apply(*report->ChartReportFormat, *report->SheetPrintoutFormat);
  frameChartLook->Apply(*report->ChartPrintoutLook);
  ApplyLookPaperCover();
  // An open preview's chart control shows the new settings at once.
  TSChartPrintout& printout = report->ChartPrintout();
  if (TSChart* chart = report->GetChart(); chart && printout.TeeChart)
    chart->InitTeeChart(*printout.TeeChart, &report->ChartReportFormat->ChartLayout, report->ChartPrintoutLook.get());
}

// The chart format lies in two objects, its own and the sheet printout format, so both are saved
// and both are restored before the frame is linked. It reads the user preferences directly rather
// than through Favorites.
void TfrmChartReportProperties::pbAsFavoriteChartReportFormatClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return;
  TSChartReportPrefs& p = prefs->ChartReportPrefs;
  TSChartReport* report = ChartReport();
  RunFavorite([&] { frameChartReportFormat->Apply(p.ChartReportFormat, p.SheetPrintoutFormat); },
              [&] {
                report->ChartReportFormat->Assign(&p.ChartReportFormat);
                report->SheetPrintoutFormat->Assign(&p.SheetPrintoutFormat);
                frameChartReportFormat->Link(report->ChartReportFormat.get(), report->SheetPrintoutFormat.get(), Sheet());
              });
}

void TfrmChartReportProperties::pbAsFavoriteChartLookClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return;
  TSChartPrintoutLook& look = prefs->ChartReportPrefs.ChartPrintoutLook;
  TSChartReport* report = ChartReport();
  RunFavorite([&] { frameChartLook->Apply(look); },
              [&] {
                // Only the look is replaced. The automatic style offered is still the copy taken
                // from the chart when the dialog opened.
                report->ChartPrintoutLook->Assign(&look);
                frameChartLook->Link(report->ChartPrintoutLook.get(), FAutomaticChartStyle.get());
              });
}

// ============================================================================ per-layer options

TfrmLayerSheetPrintoutFormatOptions::TfrmLayerSheetPrintoutFormatOptions(TfrmResponseSheetReportProperties* AOwner)
    : TfrmDesignForm(AOwner), FOwner(AOwner) {
  setWindowTitle(QStringLiteral("Impostazione opzioni personalizzate livelli"));
  setObjectName(QStringLiteral("frmLayerSheetPrintoutFormatOptions"));
  setProperty("helpContext", 4435);
  auto* grid = new QGridLayout(ClientArea());
  cmbLayerSheetPrintoutFormatOptions = new QComboBox(ClientArea());
  cmbLayerSheetPrintoutFormatOptions->setObjectName(QStringLiteral("cmbLayerSheetPrintoutFormatOptions"));
  auto* label = new QLabel(QStringLiteral("&Opzione:"), ClientArea());
  label->setBuddy(cmbLayerSheetPrintoutFormatOptions);
  rbAuto = new QRadioButton(QStringLiteral("&Predefinita"), ClientArea());
  rbAuto->setObjectName(QStringLiteral("rbAuto"));
  rbCustom = new QRadioButton(QStringLiteral("P&ersonalizzata"), ClientArea());
  rbCustom->setObjectName(QStringLiteral("rbCustom"));
  vtvLayers = NewCheckTree(ClientArea(), "vtvLayers");
  grid->addWidget(label, 0, 0);
  grid->addWidget(cmbLayerSheetPrintoutFormatOptions, 0, 1);
  grid->addWidget(rbAuto, 1, 0, 1, 2);
  grid->addWidget(rbCustom, 2, 0, 1, 2);
  grid->addWidget(vtvLayers, 3, 0, 1, 2);

  // The options by caption, alphabetically, each carrying its ordinal.
  const auto values = EnumValues<LayerOpt>();
  // A separate vector is sorted, so an entry's position in the list says nothing about the
  // option's value. Code that needs the option must read the entry's data, as ShowOption does. The
  // order follows QString's plain character comparison, not the rules of a language.
  std::vector<LayerOpt> options(values.begin(), values.end());
  std::sort(options.begin(), options.end(), [](LayerOpt A, LayerOpt B) {
    return LayerSheetPrintoutFormatOptionCaption(A) < LayerSheetPrintoutFormatOptionCaption(B);
  });
  for (const LayerOpt option : options)
    cmbLayerSheetPrintoutFormatOptions->addItem(LayerSheetPrintoutFormatOptionCaption(option), Ord(option));

  // The activated signal comes only from a choice by the user, so setting the index in Open does
  // not trigger it and Open calls ShowOption itself.
  connect(cmbLayerSheetPrintoutFormatOptions, &QComboBox::activated, this, [this] { ShowOption(); });
  for (QRadioButton* button : {rbAuto, rbCustom}) connect(button, &QRadioButton::clicked, this, [this] { rbAutoClick(); });
  // Ticks are written at once into the owner's flags for the option currently shown, not kept
  // here. Cancelling therefore depends on the backup taken in Open.
  vtvLayers->OnChecked = [this](TSVirtualTree*, TSVirtualNode* ANode) {
    TSBits& flags = FOwner->LayersFlags[size_t(Ord(FLayerSheetPrintoutFormatOption))];
    const int id = ANode->Data.toInt();
    if (id >= flags.Size()) flags.SetSize(id + 1);
    flags.SetBit(id, ANode->CheckState == Qt::Checked);
  };
}

// Takes two snapshots of the owner's settings: the backup is what RestoreBackup puts back, and the
// applied copy is what IsChangedSinceApplied compares with. Both must be taken before the user can
// change anything.
int TfrmLayerSheetPrintoutFormatOptions::Open() {
  FBackupOptions = FAppliedOptions = FOwner->CustomLayerSheetPrintoutFormatOptions;
  FBackupFlags = FAppliedFlags = FOwner->LayersFlags;
  const int root = FOwner->RootRowLayerId();
  const TSReadMode mode = FOwner->ChosenReadMode();
  // The range stops one layer above the last one read, which ShowOption adds only for some
  // options. With root 1 and last or bottom layer 4, reading all levels or the current bottom
  // level gives 1 to 3, and reading the current page gives only 3.
  if (mode == TSReadMode::rmAllLevels) {
    FFirstLayerId = root;
    FLastLayerId = FOwner->LastLayerId() - 1;
  } else {
    FLastLayerId = FOwner->BottomLayerId() - 1;
    FFirstLayerId = mode == TSReadMode::rmCurrentBottomLevel ? root : FLastLayerId;
  }
  cmbLayerSheetPrintoutFormatOptions->setCurrentIndex(0);
  SetCanApply(FOwner->CanApply());
  // Run after the range is set and the first option selected, since it fills the tree from both.
  ShowOption();
  return ShowModal();
}

// Shows the option selected in the list: its button, whether the tree can be used, and a row for
// each layer it applies to. The rows are filled for an uncustomised option too, so its stored
// flags can be seen while the tree is disabled.
void TfrmLayerSheetPrintoutFormatOptions::ShowOption() {
  FLayerSheetPrintoutFormatOption = LayerOpt(cmbLayerSheetPrintoutFormatOptions->currentData().toInt());
  const bool custom = FOwner->CustomLayerSheetPrintoutFormatOptions.Contains(FLayerSheetPrintoutFormatOption);
  SetCheckedSilent(custom ? rbCustom : rbAuto, true);
  vtvLayers->setEnabled(custom);
  vtvLayers->Clear();
  const TSBits& flags = FOwner->LayersFlags[size_t(Ord(FLayerSheetPrintoutFormatOption))];
  const TSSheet* sheet = FOwner->Sheet();
  // A layer the sheet does not have gets no row. The id is checked against the size of the flags
  // before its bit is read, and beyond it the row is unchecked.
  const auto row = [&](int AId) {
    if (const TSLayer* layer = LayerById(sheet, AId))
      AddLayerRow(vtvLayers, *layer, AId >= 0 && AId < flags.Size() && flags.GetBit(AId));
  };
  const LayerOpt option = FLayerSheetPrintoutFormatOption;
  // Totals also print on the grand total layer; headers and row numbers on the body layer.
  if (option == LayerOpt::lhspfoPrintTotals || option == LayerOpt::lhspfoPrintTotalsOnHeads) row(0);
  // With a range of 1 to 3, print totals lists layers 0, 1, 2 and 3, row numbers lists 1, 2, 3 and
  // 4, and an option such as repeated heads lists just 1, 2 and 3.
  for (int id = FFirstLayerId; id <= FLastLayerId; ++id) row(id);
  if (option == LayerOpt::lhspfoPrintItemColumnHeaders || option == LayerOpt::lhspfoPrintItemSliceHeaders ||
      option == LayerOpt::lhspfoPrintRowNumbers)
    row(FLastLayerId + 1);
}

void TfrmLayerSheetPrintoutFormatOptions::rbAutoClick() {
  // Only the mark that the option is customised changes. The layer flags are kept, so switching to
  // the default and back finds the same ticks, and the tree needs no rebuilding.
  FOwner->CustomLayerSheetPrintoutFormatOptions.Set(FLayerSheetPrintoutFormatOption, rbCustom->isChecked());
  vtvLayers->setEnabled(rbCustom->isChecked());
}

// Puts back both parts of the state, the marks and the flags, because this dialog edits the
// owner's copies directly.
void TfrmLayerSheetPrintoutFormatOptions::RestoreBackup() {
  FOwner->CustomLayerSheetPrintoutFormatOptions = FBackupOptions;
  FOwner->LayersFlags = FBackupFlags;
}

bool TfrmLayerSheetPrintoutFormatOptions::IsChangedFromBackup() {
  // Compares with the state at opening, so settings changed and then changed back count as
  // unchanged.
  return FOwner->CustomLayerSheetPrintoutFormatOptions != FBackupOptions || !SameLayersFlags(FOwner->LayersFlags, FBackupFlags);
}

// This is not a plain query: it also takes the present state as the applied one. A second call
// with no edit in between returns false, so the result must be kept if it is needed twice.
bool TfrmLayerSheetPrintoutFormatOptions::IsChangedSinceApplied() {
  const bool changed =
      FOwner->CustomLayerSheetPrintoutFormatOptions != FAppliedOptions || !SameLayersFlags(FOwner->LayersFlags, FAppliedFlags);
  FAppliedOptions = FOwner->CustomLayerSheetPrintoutFormatOptions;
  FAppliedFlags = FOwner->LayersFlags;
  return changed;
}

void TfrmLayerSheetPrintoutFormatOptions::UpdateApplication() {
  // Only an owner that applies (opened from the preview) passes the choices on now.
  if (FOwner->CanApply()) FOwner->Apply();
}

// ============================================================================ launcher

void InstallReportPropertiesForms() {
  // A new dialog is made for each call and destroyed on return. The report must not be null, as
  // its kind is read first. A kind without a case leaves the pointer empty, and the call then ends
  // as if the user had cancelled.
  SetReportPropertiesLauncher([](TSCustomFormFile* AFile, TSReport* AReport) -> int {
    std::unique_ptr<TfrmReportProperties> form;
    switch (AReport->Kind()) {
      case TSReportKind::rkResponseSheet: form = std::make_unique<TfrmResponseSheetReportProperties>(); break;
      case TSReportKind::rkListSheet: form = std::make_unique<TfrmListSheetReportProperties>(); break;
      case TSReportKind::rkChart: form = std::make_unique<TfrmChartReportProperties>(); break;
    }
    return form ? form->Open(AFile, AReport) : int(TSModalResult::mrCancel);
  });
}
