// The paper, cover and sheet printout look frames of the report dialogs.
#include "dialogs/printstyleframes.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "dialogs/sheetprintoutstyleframe.h"
#include "formats/look.h"
#include "formats/paper.h"
#include "formats/paperprefs.h"
#include "formats/sheetstyle.h"
#include "gui/controlhelpers.h"
#include "shell/paperpatternframe.h"

// ---- paper

TSPaperPrefsFrame::TSPaperPrefsFrame(QWidget* AParent) : TSStyleFrame(AParent) {
  setObjectName(QStringLiteral("framePaperPrefs"));
  frameHeaderPattern = AddPatternFrame("frameHeaderPattern", QStringLiteral("Intestazione:"));
  frameFooterPattern = AddPatternFrame("frameFooterPattern", QStringLiteral("Piè di pagina:"));
}

// The preview goes on the row after the grid's last one, so the order of the calls is the order on
// screen: header, footer and then, for a cover, the body, because the base constructor runs before
// TSCoverPrefsFrame adds its own. The cast needs the base frame to have installed a QGridLayout
// already.
TSPaperPatternFrame* TSPaperPrefsFrame::AddPatternFrame(const char* AName, const QString& ACaption) {
  auto* frame = new TSPaperPatternFrame(this);
  frame->setObjectName(QString::fromLatin1(AName));
  frame->lblCaption->setText(ACaption);
  frame->pbPaperPattern->hide();
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(frame, grid->rowCount(), 0, 1, grid->columnCount());
  return frame;
}

void TSPaperPrefsFrame::LinkStyle(const TSPaperStyle& AStyleClass, TSPaperStyle* AStyle, const TSDatamart* ADatamart,
                                  TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper) {
  // The members are set before Init and UpdateControls because LinkControls reads FLinkedStyle,
  // and UpdateStyle reads the page preferences and the helper.
  FLinkedStyle = AStyle;
  Datamart = ADatamart;
  PrintAreaPrefs = APrintAreaPrefs;
  fPaperPatternHelper = APaperPatternHelper;
  Init(AStyleClass, AStyle);
  UpdateControls();
}

// Null preferences are accepted: the style and the datamart are then passed as null, and
// LinkControls returns before it fills the list.
void TSPaperPrefsFrame::Link(TSPaperPrefs* APaperPrefs, TSPrintAreaPrefs* APrintAreaPrefs,
                             TSPaperPatternHelperFrame* APaperPatternHelper) {
  fPaperPrefs = APaperPrefs;
  LinkStyle(TSPaperStyle(), APaperPrefs ? &APaperPrefs->GetPaperStyle() : nullptr,
            APaperPrefs ? APaperPrefs->GetDatamart() : nullptr, APrintAreaPrefs, APaperPatternHelper);
}

void TSPaperPrefsFrame::LinkControls() {
  if (!FLinkedStyle) return;
  // Papers and covers have no automatic style: the list holds the files and the datamart's.
  PrepareStylesList(nullptr, false, nullptr);
  SelectStyle(FLinkedStyle, false);
  UpdateStyle();
}

// The previews point at patterns held inside the working style, so they are linked again here on
// each update. The base class goes first, and without a working style or a helper the previews
// keep their former links.
void TSPaperPrefsFrame::UpdateStyle() {
  TSStyleFrame::UpdateStyle();
  auto* style = static_cast<TSPaperStyle*>(WorkingStyle());
  if (!style || !fPaperPatternHelper) return;
  frameFooterPattern->Link(PrintAreaPrefs, fPaperPatternHelper, &style->FooterPattern);
  frameHeaderPattern->Link(PrintAreaPrefs, fPaperPatternHelper, &style->HeaderPattern);
}

const TSPaperStyle* TSPaperPrefsFrame::SelectedPaperStyle() const {
  if (const TSStyle* selected = GetStyle()) return static_cast<const TSPaperStyle*>(selected);
  return static_cast<const TSPaperStyle*>(WorkingStyle());
}

void TSPaperPrefsFrame::Apply(TSPaperPrefs& APaperPrefs) const {
  // With neither a selected style nor a working copy, the preferences keep what they had.
  const TSPaperStyle* style = SelectedPaperStyle();
  if (!style) return;
  // A datamart's paper is kept by reference; any other style is copied into the preferences.
  APaperPrefs.Link(dynamic_cast<TSPaper*>(style->LocalizedObject), style);
}

// ---- cover

TSCoverPrefsFrame::TSCoverPrefsFrame(QWidget* AParent) : TSPaperPrefsFrame(AParent) {
  setObjectName(QStringLiteral("frameCoverPrefs"));
  frameBodyPattern = AddPatternFrame("frameBodyPattern", QStringLiteral("Corpo:"));
}

void TSCoverPrefsFrame::Link(TSCoverPrefs* ACoverPrefs, TSPrintAreaPrefs* APrintAreaPrefs,
                             TSPaperPatternHelperFrame* APaperPatternHelper) {
  fCoverPrefs = ACoverPrefs;
  LinkStyle(TSCoverStyle(), ACoverPrefs ? &ACoverPrefs->GetCoverStyle() : nullptr,
            ACoverPrefs ? ACoverPrefs->GetDatamart() : nullptr, APrintAreaPrefs, APaperPatternHelper);
}

void TSCoverPrefsFrame::UpdateStyle() {
  TSPaperPrefsFrame::UpdateStyle();
  // The body pattern exists only in a cover style, hence the checked cast: with any other working
  // style just the header and footer previews are updated.
  auto* style = dynamic_cast<TSCoverStyle*>(WorkingStyle());
  if (style && fPaperPatternHelper) frameBodyPattern->Link(PrintAreaPrefs, fPaperPatternHelper, &style->BodyPattern);
}

void TSCoverPrefsFrame::Apply(TSCoverPrefs& ACoverPrefs) const {
  // The unchecked cast relies on this frame being filled with cover styles only, as Link starts it
  // from a TSCoverStyle.
  const auto* style = static_cast<const TSCoverStyle*>(SelectedPaperStyle());
  if (style) ACoverPrefs.Link(dynamic_cast<TSCover*>(style->LocalizedObject), style);
}

// ---- sheet printout look

TSSheetPrintoutLookFrame::TSSheetPrintoutLookFrame(QWidget* AParent) : TSLookFrame(AParent) {
  setObjectName(QStringLiteral("frameSheetPrintoutLook"));
  frameSheetPrintoutStyle = new TSSheetPrintoutStyleFrame(this);
  frameSheetPrintoutStyle->setObjectName(QStringLiteral("frameSheetPrintoutStyle"));
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(frameSheetPrintoutStyle, grid->rowCount(), 0, 1, grid->columnCount());
}

void TSSheetPrintoutLookFrame::Link(TSSheetPrintoutLook* ASheetPrintoutLook) {
  fSheetPrintoutLook = ASheetPrintoutLook;
  const TSSheetPrintoutStyle styleClass;
  Init(styleClass, ASheetPrintoutLook ? ASheetPrintoutLook->SheetPrintoutStyle(TSBandKind::bkItem) : nullptr);
  frameSheetPrintoutStyle->Link(static_cast<TSGridStyle*>(WorkingStyle()));
  UpdateControls();
}

void TSSheetPrintoutLookFrame::LinkControls() {
  if (!fSheetPrintoutLook) return;
  // The automatic style is acquired before the list is prepared, so that the same object can be
  // offered as an entry and then selected when the look is automatic.
  TSSheetPrintoutStyle* automatic = &fSheetPrintoutLook->AcquireAutomaticSheetPrintoutStyle(TSBandKind::bkItem);
  PrepareStylesList(automatic, false, nullptr);
  const bool isAutomatic = fSheetPrintoutLook->IsAutomaticStyle();
  SelectStyle(isAutomatic ? automatic : fSheetPrintoutLook->SheetPrintoutStyle(TSBandKind::bkItem), isAutomatic);
  SetFontSizeAdjustment(fSheetPrintoutLook->FontSizeAdjustment, true);
  UpdateStyle();
}

void TSSheetPrintoutLookFrame::UpdateStyle() {
  TSLookFrame::UpdateStyle();
  auto* style = static_cast<TSSheetPrintoutStyle*>(WorkingStyle());
  if (!style || !fSheetPrintoutLook) return;
  // The automatic font size shows as the normal one.
  const int fontSize = FontSizeAdjustment() < 0 ? 3 : FontSizeAdjustment();
  // A negative adjustment such as -1 is previewed as 3, while 0 or 4 is passed on as it is. The
  // style is prepared before it is linked, and the grid is prepared last, from that linked style.
  style->Prepare(1, ControlPixelsPerInch(this), fontSize, true, false, style->CollapseBorders());
  frameSheetPrintoutStyle->Link(style);
  frameSheetPrintoutStyle->PrepareGrid(true);
}

// The answer comes from the state of the style selected in the list, not from the look's options,
// so it follows a choice not applied yet. No selection counts as not automatic.
bool TSSheetPrintoutLookFrame::IsAutomaticSelected() const {
  const TSStyle* selected = GetStyle();
  return selected && selected->States.Contains(TSObjectState::osAutomatic);
}

void TSSheetPrintoutLookFrame::Apply(TSSheetPrintoutLook& ASheetPrintoutLook) const {
  if (const TSStyle* selected = GetStyle()) {
    ASheetPrintoutLook.AcquireGridStyle(TSBandKind::bkItem).Assign(selected);
    // The copy is the look's own style, not an automatic one.
    ASheetPrintoutLook.AcquireGridStyle(TSBandKind::bkItem).SetState(TSObjectState::osAutomatic, false);
  }
  // Whether the look is automatic is kept in its options and read from the selection, since the
  // copied style has just lost that mark.
  ASheetPrintoutLook.Options.Set(TSLookOption::loAutomaticStyle, IsAutomaticSelected());
  ASheetPrintoutLook.FontSizeAdjustment = static_cast<qint8>(FontSizeAdjustment());
  // Prepare comes last because it has to work from the new style, options and font size.
  ASheetPrintoutLook.Prepare(1.0, ControlPixelsPerInch(this), true);
}
