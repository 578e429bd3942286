// The preferences dialog.
#include "dialogs/preferencesform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProxyStyle>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "designer/controlpanel.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/optiondisplaykindsframe.h"
#include "formats/datamartprefs.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "gui/barmanager.h"
#include "gui/controlhelpers.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "repository/datamart.h"
#include "shell/application.h"
#include "shell/customform.h"
#include "shell/filedialogs.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "shell/toolbarprefs.h"

namespace {

// A number out of a box's range.
constexpr int PrefsRangeMessage = 9982;

// The values the brightness and grey track bars return to; the preferences start with them.
constexpr int DefaultBlendedEnabledValue = 160;
constexpr int DefaultBlendedDisabledValue = 60;
constexpr int DefaultGrayScaleValue = 150;

// A number box that keeps what the user typed, in range or not, instead of silently taking
// its nearest bound or its last value: Ok then says the range (InRange).
class TSPrefsRangeEdit : public QSpinBox {
 public:
  // Judges the text on screen, not value(), which can still hold the last acceptable number. Empty
  // text fails the conversion and counts as out of range.
  bool InRange() const {
    bool ok = false;
    const int value = cleanText().toInt(&ok);
    return ok && value >= minimum() && value <= maximum();
  }

 protected:
  // Out-of-range numbers are Intermediate, so they can be typed and stay visible. With the range
  // 10 to 1000, "5" is Intermediate, "50" Acceptable, and "5a" Invalid, which refuses the
  // keystroke.
  QValidator::State validate(QString& AText, int&) const override {
    const QString digits = AText.trimmed();
    if (digits.isEmpty()) return QValidator::Intermediate;
    // Nine digits give at most 999999999, which fits an int, so the conversion below cannot
    // overflow.
    if (digits.size() > 9 || std::any_of(digits.begin(), digits.end(), [](QChar AChar) { return !AChar.isDigit(); }))
      return QValidator::Invalid;
    const int value = digits.toInt();
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  // Left empty so that an Intermediate text is not rewritten into an acceptable one.
  void fixup(QString&) const override {}
  // Leaving the box or Return would put the last valid value back.
  void focusOutEvent(QFocusEvent* AEvent) override {
    if (InRange())
      QSpinBox::focusOutEvent(AEvent);
    else
      QWidget::focusOutEvent(AEvent);
  }
  void keyPressEvent(QKeyEvent* AEvent) override {
    if (!InRange() && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
      // An ignored key event goes on to the parent widget, so the dialog can still react to Return
      // while the typed text stays.
      AEvent->ignore();
      return;
    }
    QSpinBox::keyPressEvent(AEvent);
  }
};

// The box has no parent yet; the layout it is added to gives it one. It is returned as a plain
// QSpinBox, and CheckData casts it back to reach InRange.
QSpinBox* RangeEdit(const QString& AName, int AMin, int AMax) {
  auto* edit = new TSPrefsRangeEdit;
  edit->setObjectName(AName);
  edit->setRange(AMin, AMax);
  return edit;
}

QLabel* PrefsLabel(const QString& ACaption, QWidget* ABuddy) {
  auto* label = new QLabel(ACaption);
  // A buddy's shortcut, the letter after the ampersand, works only on a plain text label.
  label->setTextFormat(Qt::PlainText);
  label->setBuddy(ABuddy);
  return label;
}

// The tab widget takes ownership of the page, and tabs appear in the order of these calls.
QWidget* NewPage(QTabWidget* ATabs, const QString& ACaption, int AHelpContext) {
  auto* page = new QWidget;
  page->setProperty("helpContext", AHelpContext);
  ATabs->addTab(page, ACaption);
  return page;
}

QPushButton* NewButton(const QString& AName, const QString& ACaption) {
  auto* button = new QPushButton(ACaption);
  button->setObjectName(AName);
  return button;
}

void ApplyUserPrefsToDocumentWindows() {
  for (TfrmCustom* form : CustomForms()) form->ApplyUserPrefs();
}

}  // namespace

// Keeps the option as an ordinal, so one box structure serves the option types of all pages. The
// type itself is not stored: LinkOptions and ApplyOptions must be given a set of the same type the
// page's boxes were made with. The new box has no parent until a layout takes it.
template <class E>
QCheckBox* TfrmPreferences::AddOptionBox(std::vector<TSOptionBox>& APage, E AOption, const QString& AName,
                                         const QString& ACaption) {
  auto* box = new QCheckBox(ACaption);
  box->setObjectName(AName);
  APage.push_back({box, Ord(AOption)});
  return box;
}

// setChecked emits toggled but not clicked, so loading a page does not start the immediate steps
// connected to clicked.
template <class E>
void TfrmPreferences::LinkOptions(const std::vector<TSOptionBox>& APage, const TSSet<E>& AOptions) {
  for (const TSOptionBox& item : APage) item.Box->setChecked(AOptions.Contains(static_cast<E>(item.Option)));
}

// Goes through the page's boxes and sets or clears the option of each; an option without a box on
// the page is not visited.
template <class E>
void TfrmPreferences::ApplyOptions(const std::vector<TSOptionBox>& APage, TSSet<E>& AOptions) const {
  // A box that its rule disabled stores no option (the shortcut and full-menu boxes are
  // also unchecked by their rules).
  for (const TSOptionBox& item : APage) AOptions.Set(static_cast<E>(item.Option), item.Box->isChecked());
}

TfrmPreferences::TfrmPreferences(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmPreferences"));
  setWindowTitle(QStringLiteral("Preferenze"));
  setProperty("helpContext", 6100);
  SetCanApply(false);
  pcPreferences = new QTabWidget;
  pcPreferences->setObjectName(QStringLiteral("pcPreferences"));
  auto* layout = new QVBoxLayout(ClientArea());
  // The tab widget joins the dialog before the pages are built, because FindBox searches the
  // dialog's child widgets and the page builders already call it.
  layout->addWidget(pcPreferences);
  CreateFilePage();
  CreateQueryPage();
  CreateSheetPage();
  CreateColumnsPage();
  CreateOptionsPage();
  CreateCardsPage();
  CreateToolBarPage();
  resize(720, 560);
  // Needs the sliders and the first slider caption, so it must come after CreateToolBarPage.
  SizeTrackBars();
  // Connected after the pages exist, as adding the first tab already emits currentChanged.
  // LinkPrefs makes the first call itself.
  connect(pcPreferences, &QTabWidget::currentChanged, this, [this] { UpdatePageControlHelpContext(pcPreferences); });
}

namespace {
// The track bars' thickness and their thumb's, which QSlider leaves to the style.
class TSTrackBarStyle : public QProxyStyle {
 public:
  // Without a base style the proxy falls back on the application's default style, so everything
  // but the two slider metrics looks as usual.
  explicit TSTrackBarStyle(int AHeight) : QProxyStyle(), FHeight(AHeight) {}
  int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const override {
    if (AMetric == PM_SliderThickness) return FHeight;
    // The thumb is two pixels smaller than the bar: 18 gives 16. The lower bound keeps it at 1
    // when the height is 2 or less.
    if (AMetric == PM_SliderControlThickness) return std::max(1, FHeight - 2);
    return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
  }

 private:
  int FHeight;
};
}  // namespace

void TfrmPreferences::SizeTrackBars() {
  // The height follows a caption label's size hint, so the bars match the text beside them at the
  // current font.
  const int height = lblBlendedEnabled->sizeHint().height();
  // The style now in use is kept aside and not deleted yet, since the sliders still point to it.
  // On the first call there is none, and deleting null does nothing.
  QStyle* previous = std::exchange(FTrackBarStyle, new TSTrackBarStyle(height));
  FTrackBarStyle->setParent(this);
  for (QSlider* slider : {tbBlendedEnabledValue, tbBlendedDisabledValue, tbGrayScaleValue}) {
    // setStyle does not take ownership, which is why the dialog was made the style's parent above.
    slider->setStyle(FTrackBarStyle);
    slider->setFixedHeight(height);
  }
  // Safe to delete only now that the three sliders use the new style; deleting it before the loop
  // would leave them with a dangling pointer.
  delete previous;
}

void TfrmPreferences::UpdateLayout() {
  TfrmDesignForm::UpdateLayout();
  // The caption's size hint may have changed with the layout, so the bars are measured again after
  // the base class has done its part.
  SizeTrackBars();
}

// Returns null for an unknown name, and the callers use the result unchecked, so the names in the
// page tables and in the lookups must agree. The search covers the whole dialog, so names must
// also differ between pages: the sheet page has cbSheetShowTabCloseButtons, the cards page
// cbShowTabCloseButtons.
QCheckBox* TfrmPreferences::FindBox(const QString& AName) const { return findChild<QCheckBox*>(AName); }

void TfrmPreferences::CreateFilePage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("File"), 6110);
  auto* grid = new QGridLayout(page);
  txtCustomFilesFolder = new QLineEdit;
  txtCustomFilesFolder->setObjectName(QStringLiteral("txtCustomFilesFolder"));
  pbCustomFilesFolder = NewButton(QStringLiteral("pbCustomFilesFolder"), QStringLiteral("Sfo&glia..."));
  grid->addWidget(PrefsLabel(QStringLiteral("Cartella &file:"), txtCustomFilesFolder), 0, 0);
  grid->addWidget(txtCustomFilesFolder, 0, 1);
  grid->addWidget(pbCustomFilesFolder, 0, 2);
  using enum TSFilePrefsOption;
  // Row 0 holds the folder. Each further line takes the current row and the last control of a line
  // advances it; the row left at the end takes the stretch that pushes the page upwards.
  int row = 1;
  for (auto [option, name, caption] :
       {std::tuple{fpoForceCustomFilesFolder, "cbForceCustomFilesFolder", "Proponi &sempre il percorso predefinito"},
        std::tuple{fpoIgnoreCustomFileOpenMode, "cbIgnoreCustomFileOpenMode", "&Ignora modalità di apertura"},
        std::tuple{fpoShowCustomFilePath, "cbShowCustomFilePath", "Visualizza il percorso &completo sulla barra del titolo"},
        std::tuple{fpoShowRecentFileList, "cbShowRecentFileList", "&Visualizza elenco ultimi file usati"}})
    grid->addWidget(AddOptionBox(FFileBoxes, option, QString::fromUtf8(name), QString::fromUtf8(caption)), row++, 0, 1, 3);
  // The lookup works only after the box has been added to the grid, which makes it a child of the
  // page.
  cbShowRecentFileList = FindBox(QStringLiteral("cbShowRecentFileList"));
  txtRecentFileListCount = RangeEdit(QStringLiteral("txtRecentFileListCount"), 1, 9);
  grid->addWidget(PrefsLabel(QStringLiteral("&Numero massimo di file in elenco:"), txtRecentFileListCount), row, 0);
  grid->addWidget(txtRecentFileListCount, row++, 1);
  pbClearRecentFileList = NewButton(QStringLiteral("pbClearRecentFileList"), QStringLiteral("Cancella &elenco"));
  grid->addWidget(pbClearRecentFileList, row++, 1);
  txtPatternFilesFolder = new QLineEdit;
  txtPatternFilesFolder->setObjectName(QStringLiteral("txtPatternFilesFolder"));
  pbPatternFilesFolder = NewButton(QStringLiteral("pbPatternFilesFolder"), QStringLiteral("Sfog&lia..."));
  grid->addWidget(PrefsLabel(QStringLiteral("Cartella &preferenze:"), txtPatternFilesFolder), row, 0);
  grid->addWidget(txtPatternFilesFolder, row, 1);
  grid->addWidget(pbPatternFilesFolder, row++, 2);
  grid->setRowStretch(row, 1);

  // This option takes effect on the click. CopyFilePage copies the whole page, so folders and the
  // count as they stand are stored with it; the other three boxes of this page do not start a
  // copy.
  connect(FindBox(QStringLiteral("cbShowCustomFilePath")), &QCheckBox::clicked, this, [this] { CopyFilePage(); });
  connect(cbShowRecentFileList, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  connect(pbClearRecentFileList, &QPushButton::clicked, this, [this] { pbClearRecentFileListClick(); });
  connect(pbCustomFilesFolder, &QPushButton::clicked, this, [this] { pbCustomFilesFolderClick(); });
  connect(pbPatternFilesFolder, &QPushButton::clicked, this, [this] { pbPatternFilesFolderClick(); });
}

void TfrmPreferences::CreateQueryPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Query "), 6120);
  auto* grid = new QGridLayout(page);
  using enum TSQueryPrefsOption;
  int row = 0;
  for (auto [option, name, caption] :
       {std::tuple{qpoFastEntitySelection, "cbFastEntitySelection", "Abilita selezione rapida &entità"},
        std::tuple{qpoFastFilterEdit, "cbFastFilterEdit", "Abilita modifica rapida &filtri"},
        std::tuple{qpoFreeMode, "cbFreeMode", "Abilita modalità di aggregazione &libera"},
        std::tuple{qpoResetLevelEntities, "cbResetLevelEntities", "&Reimposta ordine livelli ad ogni esecuzione"},
        std::tuple{qpoShowDataWarnings, "cbShowDataWarnings", "Visualizza avvisi di &coerenza dei dati"},
        std::tuple{qpoShowDesignWarnings, "cbShowDesignWarnings", "Visualizza &avvisi di progettazione"},
        std::tuple{qpoShowFilterDescriptions, "cbShowFilterDescriptions", "&Visualizza descrizione filtri"}})
    grid->addWidget(AddOptionBox(FQueryBoxes, option, QString::fromUtf8(name), QString::fromUtf8(caption)), row++, 0, 1, 2);
  cbShowFilterDescriptions = FindBox(QStringLiteral("cbShowFilterDescriptions"));
  txtMaxFilterDescriptionLineCount = RangeEdit(QStringLiteral("txtMaxFilterDescriptionLineCount"), 1, 16);
  grid->addWidget(PrefsLabel(QStringLiteral("&Numero massimo di linee visualizzate:"), txtMaxFilterDescriptionLineCount),
                  row, 0);
  grid->addWidget(txtMaxFilterDescriptionLineCount, row++, 1);
  grid->setRowStretch(row, 1);

  // These three take effect on the click; the other options of the page are stored by the next
  // CopyQueryPage, at the latest on Ok.
  for (const char* name : {"cbShowDataWarnings", "cbShowDesignWarnings", "cbShowFilterDescriptions"})
    connect(FindBox(QString::fromUtf8(name)), &QCheckBox::clicked, this, [this] {
      UpdateControls();
      CopyQueryPage();
    });
  connect(txtMaxFilterDescriptionLineCount, &QSpinBox::valueChanged, this, [this] {
    // setValue emits valueChanged too. Without this test, LinkPrefs would copy a half-loaded page
    // back into the preferences.
    if (!FLinking) CopyQueryPage();
  });
}

void TfrmPreferences::CreateSheetPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Foglio"), 6130);
  auto* box = new QVBoxLayout(page);
  using enum TSSheetPrefsOption;
  // AtOnce marks the options that are applied on the click; the others get no handler and wait for
  // a later copy of the page.
  struct TSSheetBox {
    TSSheetPrefsOption Option;
    const char* Name;
    const char* Caption;
    bool AtOnce;
  };
  for (const TSSheetBox& item :
       {TSSheetBox{spoShowSheetPeriodSlide, "cbShowSheetPeriodSlide", "&Visualizza barra del tempo", true},
        TSSheetBox{spoAutoHideSheetPeriodSlide, "cbAutoHideSheetPeriodSlide", "&Nascondi automaticamente", true},
        TSSheetBox{spoAutoHideTabSet, "cbAutoHideTabSet", "Nascondi &automaticamente linguette fogli", true},
        TSSheetBox{spoShowTabCloseButtons, "cbSheetShowTabCloseButtons", "Visualizza &pulsanti di chiusura linguette fogli", true},
        TSSheetBox{spoShowTabCloseButtonOnActiveOnly, "cbSheetShowTabCloseButtonOnActiveOnly", "Solo sul &foglio attivo", true},
        TSSheetBox{spoMarkTextColor, "cbMarkTextColor", "Visualizza le rig&he evidenziate in colore diverso", true},
        TSSheetBox{spoShowLevelScrollBars, "cbShowLevelScrollBars", "Mostra barre di &scorrimento livelli", true},
        TSSheetBox{spoKeepMultipleUpdateOptions, "cbKeepMultipleUpdateOptions", "&Memorizza opzioni di formattazione multipla", false},
        TSSheetBox{spoFastDrillDown, "cbFastDrillDown", "Abilita selezione rapida &drill-down", false},
        TSSheetBox{spoSmartDrillDown, "cbSmartDrillDown", "Abilita modalità di navi&gazione avanzata", false},
        TSSheetBox{spoUseSheetCustomization, "cbUseSheetCustomization", "Utilizza &layout preferiti", false}}) {
    QCheckBox* check = AddOptionBox(FSheetBoxes, item.Option, QString::fromUtf8(item.Name), QString::fromUtf8(item.Caption));
    box->addWidget(check);
    if (item.AtOnce)
      connect(check, &QCheckBox::clicked, this, [this] {
        // Updates the dependent boxes first, then stores and applies the page.
        UpdateControls();
        CopySheetPage();
      });
  }
  cbShowSheetPeriodSlide = FindBox(QStringLiteral("cbShowSheetPeriodSlide"));
  cbAutoHideSheetPeriodSlide = FindBox(QStringLiteral("cbAutoHideSheetPeriodSlide"));
  cbSheetShowTabCloseButtons = FindBox(QStringLiteral("cbSheetShowTabCloseButtons"));
  cbSheetShowTabCloseButtonOnActiveOnly = FindBox(QStringLiteral("cbSheetShowTabCloseButtonOnActiveOnly"));
  pbClearSheetLayout = NewButton(QStringLiteral("pbClearSheetLayout"), QStringLiteral("&Cancella layout preferiti"));
  box->addWidget(pbClearSheetLayout, 0, Qt::AlignLeft);
  box->addStretch();
  connect(pbClearSheetLayout, &QPushButton::clicked, this, [this] { pbClearSheetLayoutClick(); });
}

void TfrmPreferences::CreateColumnsPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Colonne"), 6100);
  auto* layout = new QVBoxLayout(page);
  // The frame gets no change handler: InternalApply reads it on Ok, so a changed column choice is
  // not applied while the dialog is open.
  frameOptionDisplayKinds = new TSOptionDisplayKindsFrame(page);
  frameOptionDisplayKinds->setObjectName(QStringLiteral("frameOptionDisplayKinds"));
  layout->addWidget(frameOptionDisplayKinds);
  layout->addStretch();
}

void TfrmPreferences::CreateOptionsPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Opzioni"), 6140);
  auto* grid = new QGridLayout(page);
  using enum TSGUIPrefsOption;
  int row = 0;
  for (auto [option, name, caption] :
       {std::tuple{gpoSkipLoginOnStartup, "cbSkipLoginOnStartup", "Non aprire la finestra di lo&gin all'avvio"},
        std::tuple{gpoAddDatamartDescription, "cbAddDatamartDescription", "Aggi&ungi a temi e modelli la descrizione del datamart"},
        std::tuple{gpoShowVisualEffects, "cbShowVisualEffects", "A&bilita effetti visivi"},
        std::tuple{gpoOpenInEditMode, "cbOpenInEditMode", "Apri direttamente &in modalità di modifica"},
        std::tuple{gpoCheckDataUpdates, "cbCheckDataUpdates", "Verifica data di &aggiornamento dati ad ogni interrogazione"},
        std::tuple{gpoUseLocalHTMLHelp, "cbUseLocalHTMLHelp", "Utilizza la guida &HTML in locale"},
        std::tuple{gpoNotifyProtections, "cbNotifyProtections", "Visualizza messaggi di &protezione"},
        std::tuple{gpoCheckPrintoutPageCountLimit, "cbCheckPrintoutPageCountLimit", "&Richiedi conferma per stampe con più di"},
        std::tuple{gpoPlaySounds, "cbPlaySounds", "Abilita &effetti sonori"}}) {
    QCheckBox* box = AddOptionBox(FGUIBoxes, option, QString::fromUtf8(name), QString::fromUtf8(caption));
    // The page limit shares its line with a number box and the word after it, so it reads as one
    // sentence; the other boxes span the three grid columns.
    if (option != gpoCheckPrintoutPageCountLimit) {
      grid->addWidget(box, row++, 0, 1, 3);
      continue;
    }
    cbCheckPrintoutPageCountLimit = box;
    txtPrintoutPageCountLimit = RangeEdit(QStringLiteral("txtPrintoutPageCountLimit"), 10, 1000);
    lblPages = PrefsLabel(QStringLiteral("pagine"), txtPrintoutPageCountLimit);
    grid->addWidget(box, row, 0);
    grid->addWidget(txtPrintoutPageCountLimit, row, 1);
    grid->addWidget(lblPages, row++, 2);
  }
  grid->setRowStretch(row, 1);
  connect(FindBox(QStringLiteral("cbAddDatamartDescription")), &QCheckBox::clicked, this, [this] { CopyGUIPage(); });
  // Only enables or disables the number box and its label; the option itself is stored with the
  // page.
  connect(cbCheckPrintoutPageCountLimit, &QCheckBox::clicked, this, [this] { UpdateControls(); });
}

void TfrmPreferences::CreateCardsPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Schede"), 6145);
  auto* grid = new QGridLayout(page);
  using enum TSCardPrefsOption;
  int row = 0;
  for (auto [option, name, caption] :
       {std::tuple{cpoShowCards, "cbShowCards", "&Visualizza schede"},
        std::tuple{cpoAdjustTabWidths, "cbAdjustTabWidths", "&Adatta larghezza linguette al contenuto"},
        std::tuple{cpoShowInTitleBar, "cbShowInTitleBar", "Visualizza nella &barra del titolo"},
        std::tuple{cpoShowTabIcons, "cbShowTabIcons", "Visualizza &icone"},
        std::tuple{cpoShowTabCloseButtons, "cbShowTabCloseButtons", "Visualizza pulsanti di &chiusura"}}) {
    QCheckBox* box = AddOptionBox(FCardBoxes, option, QString::fromUtf8(name), QString::fromUtf8(caption));
    grid->addWidget(box, row++, 0, 1, 2);
    // Each box of this page applies the page on the click, since the cards are visible behind the
    // dialog.
    connect(box, &QCheckBox::clicked, this, [this] {
      UpdateControls();
      CopyCardsPage();
    });
  }
  cbShowCards = FindBox(QStringLiteral("cbShowCards"));
  // Tabs inside the title bar need a window frame the program draws itself; the window
  // manager draws it here. The box stays, hidden, so that the preference keeps its value.
  FindBox(QStringLiteral("cbShowInTitleBar"))->hide();
  txtTabMaxWidth = RangeEdit(QStringLiteral("txtTabMaxWidth"), 25, 400);
  grid->addWidget(PrefsLabel(QStringLiteral("&Larghezza massima linguette:"), txtTabMaxWidth), row, 0);
  grid->addWidget(txtTabMaxWidth, row++, 1);
  grid->setRowStretch(row, 1);
  // Runs for each accepted number while the user types, not just at the end; a number outside 25
  // to 400 is Intermediate and does not get here.
  connect(txtTabMaxWidth, &QSpinBox::valueChanged, this, [this] {
    if (!FLinking) CopyCardsPage();
  });
}

void TfrmPreferences::CreateToolBarPage() {
  QWidget* page = NewPage(pcPreferences, QStringLiteral("Barre degli strumenti"), 6150);
  auto* layout = new QVBoxLayout(page);
  auto* gbButtons = new QGroupBox(QStringLiteral(" Pulsanti "));
  auto* buttons = new QGridLayout(gbButtons);
  cmbIconKind = new QComboBox;
  cmbIconKind->setObjectName(QStringLiteral("cmbIconKind"));
  const TSIconKind kinds[] = {TSIconKind::ikSmall, TSIconKind::ikMedium, TSIconKind::ikLarge};
  const char* kindCaptions[] = {"Piccole", "Medie", "Grandi"};
  // The ordinal is stored as item data, and reading and writing go through it, so the order of the
  // entries may change without touching the stored values.
  for (int i = 0; i < 3; ++i) cmbIconKind->addItem(QString::fromUtf8(kindCaptions[i]), Ord(kinds[i]));
  buttons->addWidget(PrefsLabel(QStringLiteral("&Icone:"), cmbIconKind), 0, 0);
  buttons->addWidget(cmbIconKind, 0, 1);
  int row = 1;
  // The table holds the addresses of the member pointers, because the loop itself creates the
  // sliders and value labels and stores them through these.
  for (auto [slider, label, name, caption] :
       {std::tuple{&tbBlendedEnabledValue, &lblBlendedEnabledValue, "BlendedEnabledValue", "&Luminosità pulsanti abilitati:"},
        std::tuple{&tbBlendedDisabledValue, &lblBlendedDisabledValue, "BlendedDisabledValue", "Luminosità &pulsanti disabilitati:"},
        std::tuple{&tbGrayScaleValue, &lblGrayScaleValue, "GrayScaleValue", "&Colore pulsanti disabilitati:"}}) {
    *slider = new QSlider(Qt::Horizontal);
    (*slider)->setObjectName(QStringLiteral("tb") + QString::fromUtf8(name));
    (*slider)->setRange(0, 255);
    (*slider)->setPageStep(5);
    *label = new QLabel;
    (*label)->setObjectName(QStringLiteral("lbl") + QString::fromUtf8(name));
    QLabel* captionLabel = PrefsLabel(QString::fromUtf8(caption), *slider);
    // Only the first caption is kept; SizeTrackBars measures it for the height of the three bars.
    if (!lblBlendedEnabled) lblBlendedEnabled = captionLabel;
    buttons->addWidget(captionLabel, row, 0);
    buttons->addWidget(*slider, row, 1);
    buttons->addWidget(*label, row++, 2);
    // A slider movement is applied to the tool bars as it happens, and the number beside it is
    // refreshed by the same CopyToolBarPage call.
    connect(*slider, &QSlider::valueChanged, this, [this] {
      if (!FLinking) CopyToolBarPage();
    });
  }
  pbResetBarButtonPngValues = NewButton(QStringLiteral("pbResetBarButtonPngValues"), QStringLiteral("&Reimposta valori predefiniti"));
  buttons->addWidget(pbResetBarButtonPngValues, row++, 1);
  using enum TSToolBarPrefsOption;
  cbShowToolTips = AddOptionBox(FToolBarBoxes, tpoShowToolTips, QStringLiteral("cbShowToolTips"),
                                QStringLiteral("Mostra de&scrizione comandi"));
  cbShowShortCuts = AddOptionBox(FToolBarBoxes, tpoShowShortCuts, QStringLiteral("cbShowShortCuts"),
                                 QStringLiteral("Mostra &tasti di scelta rapida nelle descrizioni"));
  buttons->addWidget(cbShowToolTips, row++, 0, 1, 3);
  buttons->addWidget(cbShowShortCuts, row++, 0, 1, 3);

  auto* gbMenus = new QGroupBox(QStringLiteral(" Menu "));
  auto* menus = new QGridLayout(gbMenus);
  cmbMenuAnimations = new QComboBox;
  cmbMenuAnimations->setObjectName(QStringLiteral("cmbMenuAnimations"));
  using enum TSBarMenuAnimation;
  for (auto [animation, caption] : {std::pair{maNone, "Nessuna"}, std::pair{maRandom, "Casuale"},
                                    std::pair{maUnfold, "Scorrimento"}, std::pair{maSlide, "Diapositiva"},
                                    std::pair{maFade, "Dissolvenza"}})
    cmbMenuAnimations->addItem(QString::fromUtf8(caption), Ord(animation));
  menus->addWidget(PrefsLabel(QStringLiteral("Anima&zione:"), cmbMenuAnimations), 0, 0);
  menus->addWidget(cmbMenuAnimations, 0, 1);
  cbShowRecentItemsFirst = AddOptionBox(FToolBarBoxes, tpoShowRecentItemsFirst, QStringLiteral("cbShowRecentItemsFirst"),
                                        QStringLiteral("&Visualizza per primi i comandi utilizzati più di recente"));
  cbShowFullMenusAfterDelay = AddOptionBox(FToolBarBoxes, tpoShowFullMenusAfterDelay, QStringLiteral("cbShowFullMenusAfterDelay"),
                                           QStringLiteral("&Mostra menu completi dopo alcuni istanti"));
  menus->addWidget(cbShowRecentItemsFirst, 1, 0, 1, 2);
  menus->addWidget(cbShowFullMenusAfterDelay, 2, 0, 1, 2);
  pbResetUsageData = NewButton(QStringLiteral("pbResetUsageData"), QStringLiteral("Cancella in&formazioni sull'utilizzo "));
  menus->addWidget(pbResetUsageData, 3, 0);
  layout->addWidget(gbButtons);
  layout->addWidget(gbMenus);
  layout->addStretch();

  connect(cmbIconKind, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLinking) CopyToolBarPage();
  });
  connect(pbResetBarButtonPngValues, &QPushButton::clicked, this, [this] { pbResetBarButtonPngValuesClick(); });
  connect(pbResetUsageData, &QPushButton::clicked, this, [] {
    // Every window's menus open whole again until commands are chosen anew.
    BeginHourGlass();
    for (TSBarManager* manager : BarManagers()) manager->ResetUsageData();
    EndHourGlass();
  });
  connect(cbShowToolTips, &QCheckBox::clicked, this, [this] {
    // ApplyOptions looks at the check mark and not at the enabled state, so disabling the shortcut
    // box would not be enough to leave its option out: it has to be unchecked as well.
    if (!cbShowToolTips->isChecked()) cbShowShortCuts->setChecked(false);
    UpdateControls();
  });
  connect(cbShowRecentItemsFirst, &QCheckBox::clicked, this, [this] {
    // Same rule as for the tool tips: the dependent box loses its check mark before UpdateControls
    // disables it.
    if (!cbShowRecentItemsFirst->isChecked()) cbShowFullMenusAfterDelay->setChecked(false);
    UpdateControls();
  });
}

// The dialog keeps a pointer to AUserPrefs and writes into it directly, so the object must outlive
// the dialog.
int TfrmPreferences::Open(TSUserPrefs& AUserPrefs) {
  LinkPrefs(AUserPrefs);
  return ShowModal();
}

void TfrmPreferences::LinkPrefs(TSUserPrefs& AUserPrefs) {
  FPrefs = &AUserPrefs;
  TSUserPrefs& p = AUserPrefs;
  // The backup must come before anything can be edited, because several pages write into these
  // objects on a click, long before Ok.
  BackupObjects({&p.ChartPrefs, &p.ChartReportPrefs, &p.FilePrefs, &p.ListSheetExportPrefs, &p.ListSheetReportPrefs,
                 &p.GUIPrefs, &p.QueryPrefs, &p.ResponseSheetExportPrefs, &p.ResponseSheetReportPrefs, &p.SheetPrefs,
                 &p.ToolBarPrefs, &p.CardPrefs, &p.PellamPrefs, &p.FavoritesRoot, &p.PackagePrefs});
  pcPreferences->setCurrentIndex(0);
  // Spin boxes, combo boxes and sliders report changes made from code too. While this flag is set
  // their handlers do nothing; otherwise setting the icon size would run CopyToolBarPage and
  // overwrite the brightness values that have not been loaded yet.
  FLinking = true;
  txtCustomFilesFolder->setText(p.FilePrefs.CustomFilesFolder());
  txtPatternFilesFolder->setText(p.FilePrefs.PatternFilesFolder());
  LinkOptions(FFileBoxes, p.FilePrefs.Options);
  txtRecentFileListCount->setValue(p.FilePrefs.RecentFileListCount);
  LinkOptions(FQueryBoxes, p.QueryPrefs.Options);
  txtMaxFilterDescriptionLineCount->setValue(p.QueryPrefs.MaxFilterDescriptionLineCount);
  LinkOptions(FSheetBoxes, p.SheetPrefs.Options);
  // Every kind but dkNone is offered; dkNone checked and not offered keeps every box free.
  TSDisplayKinds offered;
  for (TSDisplayKind kind : EnumValues<TSDisplayKind>())
    if (kind != TSDisplayKind::dkNone) offered.Include(kind);
  // Works on a copy, so that the added dkNone does not get into the stored preferences.
  TSDisplayKinds checked = p.SheetPrefs.OptionDisplayKinds;
  frameOptionDisplayKinds->Link(checked.Include(TSDisplayKind::dkNone), offered);
  LinkOptions(FGUIBoxes, p.GUIPrefs.Options);
  txtPrintoutPageCountLimit->setValue(p.GUIPrefs.PrintoutPageCountLimit);
  LinkOptions(FCardBoxes, p.CardPrefs.Options);
  txtTabMaxWidth->setValue(p.CardPrefs.TabMaxWidth);
  LinkOptions(FToolBarBoxes, p.ToolBarPrefs.Options);
  // findData looks the ordinal up in the item data and gives -1, which means no selection, when
  // the list has no such entry.
  cmbIconKind->setCurrentIndex(cmbIconKind->findData(Ord(p.ToolBarPrefs.IconKind)));
  cmbMenuAnimations->setCurrentIndex(cmbMenuAnimations->findData(Ord(p.ToolBarPrefs.MenuAnimations)));
  tbBlendedEnabledValue->setValue(p.ToolBarPrefs.BlendedEnabledValue);
  tbBlendedDisabledValue->setValue(p.ToolBarPrefs.BlendedDisabledValue);
  tbGrayScaleValue->setValue(p.ToolBarPrefs.GrayScaleValue);
  FLinking = false;
  // Loading the boxes ran none of their click handlers, so the dependent controls are brought in
  // line here.
  UpdateControls();
  const TfrmApplication* form = MainForm();
  // Layouts belong to a datamart, so without a current one there is nothing to clear.
  pbClearSheetLayout->setEnabled(form && form->CurrentDatamart());
  // The labels are normally refreshed by CopyToolBarPage, which was held back while linking.
  UpdateValueLabels();
  UpdatePageControlHelpContext(pcPreferences);
}

// Derives the enabled states from the check marks alone and changes no check mark or number, so it
// can run at any time after the pages exist. CheckData relies on the result: a disabled number box
// is not checked.
void TfrmPreferences::UpdateControls() {
  EnableControl(txtRecentFileListCount, cbShowRecentFileList->isChecked());
  EnableControl(txtMaxFilterDescriptionLineCount, cbShowFilterDescriptions->isChecked());
  cbSheetShowTabCloseButtonOnActiveOnly->setEnabled(cbSheetShowTabCloseButtons->isChecked());
  cbAutoHideSheetPeriodSlide->setEnabled(cbShowSheetPeriodSlide->isChecked());
  const bool cards = cbShowCards->isChecked();
  for (const char* name : {"cbShowTabIcons", "cbShowInTitleBar", "cbShowTabCloseButtons", "cbAdjustTabWidths"})
    FindBox(QString::fromUtf8(name))->setEnabled(cards);
  EnableControl(txtTabMaxWidth, cards);
  EnableControl(txtPrintoutPageCountLimit, cbCheckPrintoutPageCountLimit->isChecked());
  lblPages->setEnabled(cbCheckPrintoutPageCountLimit->isChecked());
  cbShowShortCuts->setEnabled(cbShowToolTips->isChecked());
  cbShowFullMenusAfterDelay->setEnabled(cbShowRecentItemsFirst->isChecked());
}

// Shows the sliders' current positions as numbers from 0 to 255.
void TfrmPreferences::UpdateValueLabels() {
  for (auto [slider, label] : {std::pair{tbBlendedEnabledValue, lblBlendedEnabledValue},
                               std::pair{tbBlendedDisabledValue, lblBlendedDisabledValue},
                               std::pair{tbGrayScaleValue, lblGrayScaleValue}})
    label->setText(QString::number(slider->value()));
}

// The Copy methods share this pattern: controls are written into the preferences first, and with
// AAtOnce the object is then recorded as applied and the windows are refreshed. InternalApply
// passes false and stops after the first half.
void TfrmPreferences::CopyCardsPage(bool AAtOnce) {
  ApplyOptions(FCardBoxes, FPrefs->CardPrefs.Options);
  FPrefs->CardPrefs.TabMaxWidth = txtTabMaxWidth->value();
  if (!AAtOnce) return;
  UpdateAppliedObject(&FPrefs->CardPrefs);
  // The cards are refreshed only if their window exists.
  if (TfrmPellam* form = PellamForm()) form->ApplyCardPrefs();
}

void TfrmPreferences::CopyFilePage(bool AAtOnce) {
  TSFilePrefs& prefs = FPrefs->FilePrefs;
  prefs.SetCustomFilesFolder(txtCustomFilesFolder->text());
  prefs.SetPatternFilesFolder(txtPatternFilesFolder->text());
  ApplyOptions(FFileBoxes, prefs.Options);
  // value() is the last accepted number, so a text out of range on the screen does not reach the
  // preferences.
  prefs.RecentFileListCount = txtRecentFileListCount->value();
  if (!AAtOnce) return;
  UpdateAppliedObject(&prefs);
  ApplyUserPrefsToDocumentWindows();
}

void TfrmPreferences::CopyGUIPage(bool AAtOnce) {
  TSGUIPrefs& prefs = FPrefs->GUIPrefs;
  ApplyOptions(FGUIBoxes, prefs.Options);
  // With the box unchecked the stored limit stays as it was, so a number edited and then switched
  // off is dropped.
  if (cbCheckPrintoutPageCountLimit->isChecked()) prefs.PrintoutPageCountLimit = txtPrintoutPageCountLimit->value();
  if (!AAtOnce) return;
  UpdateAppliedObject(&prefs);
  ApplyUserPrefsToCustomFrames();
  ApplyUserPrefsToDocumentWindows();
}

void TfrmPreferences::CopyQueryPage(bool AAtOnce) {
  ApplyOptions(FQueryBoxes, FPrefs->QueryPrefs.Options);
  FPrefs->QueryPrefs.MaxFilterDescriptionLineCount = txtMaxFilterDescriptionLineCount->value();
  if (!AAtOnce) return;
  UpdateAppliedObject(&FPrefs->QueryPrefs);
  ApplyUserPrefsToCustomFrames();
}

void TfrmPreferences::CopySheetPage(bool AAtOnce) {
  // Covers the option boxes only; the displayed columns belong to the same preferences object but
  // are stored by InternalApply.
  ApplyOptions(FSheetBoxes, FPrefs->SheetPrefs.Options);
  if (!AAtOnce) return;
  UpdateAppliedObject(&FPrefs->SheetPrefs);
  ApplyUserPrefsToCustomFrames();
}

void TfrmPreferences::CopyToolBarPage(bool AAtOnce) {
  TSToolBarPrefs& prefs = FPrefs->ToolBarPrefs;
  // The set is emptied first, so unlike on the other pages an option without a box here does not
  // survive the copy.
  prefs.Options.Clear();
  ApplyOptions(FToolBarBoxes, prefs.Options);
  prefs.IconKind = static_cast<TSIconKind>(cmbIconKind->currentData().toInt());
  prefs.MenuAnimations = static_cast<TSBarMenuAnimation>(cmbMenuAnimations->currentData().toInt());
  // The sliders' range of 0 to 255 is what lets these casts keep the value; a wider range would
  // wrap round.
  prefs.BlendedEnabledValue = quint8(tbBlendedEnabledValue->value());
  prefs.BlendedDisabledValue = quint8(tbBlendedDisabledValue->value());
  prefs.GrayScaleValue = quint8(tbGrayScaleValue->value());
  if (!AAtOnce) return;
  UpdateAppliedObject(&prefs);
  // The new values are handed over before the bar managers are told to apply them; in the other
  // order the bars could be drawn with the old ones.
  ApplyToolBarPrefs(prefs);
  UpdateValueLabels();
  for (TSBarManager* manager : BarManagers()) manager->ApplyPrefs();
}

void TfrmPreferences::pbResetBarButtonPngValuesClick() {
  // The flag holds back the three slider handlers, so the bars are redrawn once by the call below
  // and not once per slider. That call also runs when the sliders already stood at the defaults.
  FLinking = true;
  tbBlendedEnabledValue->setValue(DefaultBlendedEnabledValue);
  tbBlendedDisabledValue->setValue(DefaultBlendedDisabledValue);
  tbGrayScaleValue->setValue(DefaultGrayScaleValue);
  FLinking = false;
  CopyToolBarPage();
}

void TfrmPreferences::pbClearRecentFileListClick() {
  // Acts at once, without waiting for Ok; the main window is then told to show the empty list.
  FPrefs->RecentFileList.clear();
  if (TfrmApplication* form = MainForm()) form->UpdateRecentFileList();
}

void TfrmPreferences::pbClearSheetLayoutClick() {
  const TfrmApplication* form = MainForm();
  TSDatamart* datamart = form ? form->CurrentDatamart() : nullptr;
  // The button is disabled without a datamart, but the state is tested again because the pointer
  // is needed here.
  if (!datamart) return;
  // Any answer but Yes leaves the layouts alone.
  if (NotifyEvent(7051, {datamart->GetCaption()}, false) != TSMsgAnswer::Yes) return;
  auto* prefs = dynamic_cast<TSDatamartPrefs*>(datamart->DatamartPrefs.get());
  if (!prefs) return;
  // The customizations are emptied in place; the list keeps its entries.
  for (const auto& customization : prefs->SheetCustomizations) customization->Clear();
  // The change is made in the datamart's own preferences, which are not among the objects
  // LinkPrefs backs up, so they are marked as modified here.
  prefs->States.Include(TSObjectState::osModified);
}

void TfrmPreferences::pbCustomFilesFolderClick() {
  QString folder = txtCustomFilesFolder->text();
  // The text changes only when a folder was chosen, and it is a plain edit: the folder is stored
  // by the next CopyFilePage.
  if (BrowseForFolder(folder)) txtCustomFilesFolder->setText(folder);
}

void TfrmPreferences::pbPatternFilesFolderClick() {
  QString folder = txtPatternFilesFolder->text();
  if (BrowseForFolder(folder)) txtPatternFilesFolder->setText(folder);
}

// Stops at the first control that fails, so the user gets one message at a time. Both folders are
// required and must exist.
bool TfrmPreferences::CheckData() {
  for (QLineEdit* edit : {txtCustomFilesFolder, txtPatternFilesFolder})
    if (!CheckControlText(edit, TSCheckFlag::Required | TSCheckFlag::ExistingFolder)) return false;
  for (QSpinBox* edit : {txtRecentFileListCount, txtMaxFilterDescriptionLineCount, txtPrintoutPageCountLimit, txtTabMaxWidth}) {
    const auto* range = dynamic_cast<const TSPrefsRangeEdit*>(edit);
    // A disabled box does not block Ok: its setting is switched off, and value() still gives a
    // number within the range. The cast also serves as a test that InRange is available.
    if (!range || !edit->isEnabled() || range->InRange()) continue;
    // The message gets the bounds of the failing box, for example 25 and 400 for the tab width.
    NotifyControlMessage(edit, PrefsRangeMessage, {QString::number(edit->minimum()), QString::number(edit->maximum())});
    edit->setFocus();
    // The wrong number is selected, so that typing replaces it.
    edit->selectAll();
    return false;
  }
  return true;
}

void TfrmPreferences::InternalApply() {
  // Copied without recording them as applied, so that Ok's application step sees what
  // changed since the last immediate step.
  CopyCardsPage(false);
  CopyFilePage(false);
  CopyQueryPage(false);
  // Kinds the frame has no box for keep their stored value.
  TSDisplayKinds boxed;
  for (const QCheckBox* box : frameOptionDisplayKinds->CheckBoxes()) boxed.Include(static_cast<TSDisplayKind>(ControlTag(box)));
  // The frame's answer is joined with the stored kinds that have no box. If dkNone and dkPerc are
  // checked and dkPerc and an unboxed kind are stored, the union is those three, and the next line
  // removes dkNone.
  TSDisplayKinds kinds = frameOptionDisplayKinds->Apply() | (FPrefs->SheetPrefs.OptionDisplayKinds - boxed);
  // LinkPrefs checked dkNone just to switch off the last-box rule, so it must not be stored.
  kinds.Exclude(TSDisplayKind::dkNone);
  FPrefs->SheetPrefs.OptionDisplayKinds = kinds;
  CopySheetPage(false);
  CopyGUIPage(false);
  CopyToolBarPage(false);
}

void TfrmPreferences::UpdateApplication() {
  // The control panel is not created for this; an existing one is refreshed only while it is open.
  if (TfrmControlPanel* panel = ControlPanelIfMade(); panel && panel->Opened()) panel->UpdateColumnsTreeView();
  // The bars take the (possibly restored) toolbar preferences before the main window
  // applies the user preferences to its bar managers.
  if (FPrefs) ApplyToolBarPrefs(FPrefs->ToolBarPrefs);
  // With a main window the bar managers are reached through its ApplyUserPrefs; without one they
  // are called directly.
  if (TfrmApplication* form = MainForm())
    form->ApplyUserPrefs();
  else
    for (TSBarManager* manager : BarManagers()) manager->ApplyPrefs();
}

int OpenPreferencesForm() {
  TfrmApplication* form = MainForm();
  if (!form) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TfrmPreferences preferences(form);
  // Linked before the dialog runs, since its checks and copies work through the pointer set here.
  preferences.LinkPrefs(form->UserPrefs());
  const int result = RunShellDialog(preferences);
  // Without Ok the steps below are skipped, so nothing is saved from here.
  if (result != TSModalResult::mrOk) return result;
  // These are the same preferences the dialog edited in place, so nothing has to be copied back.
  TSUserPrefs& prefs = form->UserPrefs();
  // The list is cut to the new maximum before the main window shows it and before it is saved;
  // otherwise both would still use the old length.
  prefs.ResizeRecentFileList();
  form->UpdateRecentFileList();
  prefs.SaveToRegistry();
  NotifyUpdateBar(true);
  return result;
}
