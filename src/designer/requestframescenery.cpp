// The request frame's sceneries and period slider: which scenery the user edits, the
// scenery buttons and their colours, the slider's data range, scale, read-only state and
// selections, and the time selections the user makes on it.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

#include "designer/requestframe.h"
#include "designer/hookform.h"
#include "designer/querypopupmenus.h"
#include "designer/sceneryform.h"
#include "formats/customformfile.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "gui/dialogform.h"
#include "gui/gradientpaintbox.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "gui/resources.h"
#include "gui/sectioncolors.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/kernelobject.h"
#include "repository/period.h"
#include "shell/customdocument.h"

namespace {

// The demo's data lie within these months, whatever its tables say: its sales begin on
// 1 January 2009, and every month of theirs can be shown.
const TDateTime DemoSlideBegin = EncodeDate(2009, 1, 1);
// UpdatePeriodSlideDataRange cuts a demo's range to these two bounds: 1 June 2008 to 31 December
// 2013 becomes 1 January 2009 to 31 January 2012.
const TDateTime DemoSlideEnd = EncodeDate(2012, 1, 31);

// The icon of a hooked (not manual) time selection.
constexpr int HookedSelectionImageIndex = 43;

// The box beside a scenery button: the scenery's caption in the button's font, with the
// focus rectangle while the button has the focus; a click focuses the button.
class TSSceneryCaptionBox : public QWidget {
 public:
  TSSceneryCaptionBox(QRadioButton* AButton, QWidget* AParent) : QWidget(AParent), FButton(AButton) {
    // The box gets no focus events of its own for the button, so it watches the button's to know
    // when the focus rectangle must appear or go.
    FButton->installEventFilter(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FButton->isVisible()) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setFont(FButton->font());
    painter.setPen(FButton->palette().color(QPalette::WindowText));
    const QRect text = rect().adjusted(2, 2, -2, -2);
    // The caption travels in the button's tooltip, where LayOutSceneryRadioButton puts it; the
    // button has no text of its own.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FButton->toolTip());
    if (FButton->hasFocus()) {
      painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
      // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so
      // without the shrinking they would be clipped.
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent*) override { FButton->setFocus(Qt::MouseFocusReason); }
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AWatched == FButton && (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(AWatched, AEvent);
  }

 private:
  QRadioButton* FButton;
};

}  // namespace

TSGradientPaintBox* CreateSceneryGradientLine(QWidget* APanel) {
  auto* line = new TSGradientPaintBox(APanel);
  line->setObjectName(QStringLiteral("gpbGradient"));
  // Stored colours are 0x00BBGGRR: from (160, 191, 243) through (185, 208, 247) to the panel's.
  line->SetStartColor(0x00F3BFA0);
  line->SetMiddleColor(0x00F7D0B9);
  // Bytes F9, D8, C4 are blue 249, green 216, red 196, the colour CreateSceneryControls gives
  // pnlRequestSceneries. Change both together, or the line no longer fades into its panel.
  line->SetEndColor(0x00F9D8C4);
  line->setFixedHeight(1);
  return line;
}

// Creates the controls that the other methods here use without testing them, so it must run before
// any of them. Each widget belongs to its Qt parent, which deletes it.
void TSRequestFrame::CreateSceneryControls(QWidget* AParent) {
  pnlScenery = new QWidget(AParent);
  lblScenery = new QLabel(pnlScenery);
  lblScenery->setObjectName(QStringLiteral("lblScenery"));
  pnlRequestSceneries = new QWidget(AParent);
  rbPrimaryScenery = new QRadioButton(pnlRequestSceneries);
  rbSecondaryScenery = new QRadioButton(pnlRequestSceneries);
  pbPrimaryScenery = new TSSceneryCaptionBox(rbPrimaryScenery, pnlRequestSceneries);
  pbSecondaryScenery = new TSSceneryCaptionBox(rbSecondaryScenery, pnlRequestSceneries);
  gpbGradient = CreateSceneryGradientLine(pnlRequestSceneries);
  pnlRequestSceneries->installEventFilter(this);
  // Qt makes auto-exclusive buttons exclude each other only under the same parent, which is why
  // SetSceneryRadionButtonsParent moves both.
  for (QRadioButton* button : {rbPrimaryScenery, rbSecondaryScenery}) button->setAutoExclusive(true);
  // The clicked signal is not raised by setChecked, so SetCurrentSceneryKind can check a button
  // without being called again from here.
  connect(rbPrimaryScenery, &QRadioButton::clicked, this, [this] { SetCurrentSceneryKind(TSSceneryKind::scPrimary); });
  connect(rbSecondaryScenery, &QRadioButton::clicked, this,
          [this] { SetCurrentSceneryKind(TSSceneryKind::scSecondary); });
  pnlRequestPeriodSlide = new QWidget(AParent);
  imgPeriodSlide = new QLabel(pnlRequestPeriodSlide);
  imgPeriodSlide->hide();
  lblPeriodSlide = new QLabel(pnlRequestPeriodSlide);
  lblPeriodSlide->setObjectName(QStringLiteral("lblPeriodSlide"));
  psTime = new TSPeriodSlide(pnlRequestPeriodSlide);
  psTime->setObjectName(QStringLiteral("psTime"));
  psTime->SetActive(false);
  // The scenery panels take the caption's palest blue, the period panel the slider's own.
  const std::pair<QWidget*, QColor> panels[] = {{pnlScenery, QColor(196, 216, 249)},
                                                {pnlRequestSceneries, QColor(196, 216, 249)},
                                                {pnlRequestPeriodSlide, QColor(222, 234, 252)}};
  for (const auto& [panel, color] : panels) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    // A plain child widget does not paint its own background; without this the palette colour set
    // above would not show.
    panel->setAutoFillBackground(true);
  }
}

// Moves the buttons and their caption boxes to another panel and back. Calling it again with the
// same panel moves nothing, though it still records a focused button when that panel is the home
// one.
void TSRequestFrame::SetSceneryRadionButtonsParent(QWidget* APanel) {
  const QList<QPair<QRadioButton*, QWidget*>> buttons{{rbPrimaryScenery, pbPrimaryScenery},
                                                      {rbSecondaryScenery, pbSecondaryScenery}};
  for (const auto& [button, box] : buttons) {
    // Coming home with the focus, the button is what the design page focuses again.
    if (button->hasFocus() && APanel == pnlRequestSceneries) FrameActiveControl = button;
    if (button->parentWidget() == APanel) continue;
    // Qt hides a widget when its parent changes, so the state is read first and restored after.
    // isVisibleTo gives the button's own state even while the panel around it is hidden, where
    // isVisible would answer false and the button would stay hidden for good.
    const bool visible = button->isVisibleTo(button->parentWidget());
    const bool boxVisible = box->isVisibleTo(box->parentWidget());
    button->setParent(APanel);
    box->setParent(APanel);
    button->setVisible(visible);
    box->setVisible(boxVisible);
  }
}

void TSRequestFrame::UpdatePeriodSlideParent(QWidget* AWinControl) {
  // The frame counts as designing exactly while the slider sits on its own period panel.
  IsDesigning = AWinControl == pnlRequestPeriodSlide;
  if (psTime->parentWidget() != AWinControl) {
    const bool visible = psTime->isVisibleTo(psTime->parentWidget());
    psTime->setParent(AWinControl);
    psTime->setVisible(visible);
  }
  const int margin = ScaledPixels(4);
  // Only the left edge and the width follow the new parent; top and height stay. With a margin of
  // 4, a parent 300 wide gives a slider 292 wide at x 4, and one narrower than 8 gives width 0
  // instead of a negative one.
  psTime->setGeometry(margin, psTime->y(), std::max(AWinControl->width() - 2 * margin, 0), psTime->height());
}

// Run this once, after CreateSceneryControls: a second run would add a second context menu
// connection. The callbacks capture this frame, so the slider must not call them after the frame
// is gone.
void TSRequestFrame::InitPeriodSlide() {
  psTime->SetAutoSize(true);
  // The formats UpdatePeriodSlideScale gives for the scale period stay: the slider's own
  // defaults would replace the fiscal months' header by the calendar year.
  psTime->SetItemDisplay(TSPeriodSlideDisplay::tdCustom);
  psTime->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(psTime, &QWidget::customContextMenuRequested, this, [this] {
    // The menus are linked to this frame before the popup, so that their commands act on it.
    QueryPopupMenus().LinkRequestFrame(this, nullptr);
    Menus().PopupBarMenu(psTime, QueryPopupMenus().pmPeriodSlide);
  });
  QFont font = this->font();
  psTime->SetHeaderFont(font);
  psTime->HeaderFontColor = 0x009C5718;  // RGB(24,87,156)
  psTime->SetItemFont(font);
  // Reports a selection still being dragged; OnSelectionChange below reports the finished one.
  // Only the latter can mark the frame as changed.
  psTime->OnSelectionChanging = [this](TSPeriodSlide*, int ASetId, bool ASelected, TDateTime ABegin, TDateTime AEnd) {
    PeriodSlideSelectionChanging(ASetId, ASelected, ABegin, AEnd);
  };
  psTime->OnSelectionChange = [this](TSPeriodSlide*, int ASetId, bool ASelected, TDateTime ABegin, TDateTime AEnd) {
    PeriodSlideSelectionChange(ASetId, ASelected, ABegin, AEnd);
  };
  // A protected request explains why its slider does not move.
  psTime->OnNotifyReadonly = [this](TSPeriodSlide*) {
    CheckRequestProtection(TSProtectionKind::prkRequestTime, true);
  };
  psTime->OnKeyDown = [this](TSPeriodSlide*, int& AKey, Qt::KeyboardModifiers) {
    // Any other key leaves AKey as it is, for the slider to handle. Up and Down are set to 0
    // below, also when StepScalePeriod finds no further period, so they do not act a second time.
    if (AKey != Qt::Key_Up && AKey != Qt::Key_Down) return;
    StepScalePeriod(AKey == Qt::Key_Down);
    AKey = 0;
  };
  psTime->OnMouseWheel = [this](TSPeriodSlide*, int ADelta, bool& AHandled) {
    // A negative delta, the wheel turned towards the user, steps like the Down key. The event
    // counts as handled even at the end of the list of periods.
    StepScalePeriod(ADelta < 0);
    AHandled = true;
  };
  // The header dragged hands the time selections to another document.
  psTime->OnStartDrag = [this](TSPeriodSlide* ASender) { StartPeriodSlideDrag(ASender); };
  // Drops on the slider and the panels reach the frame.
  setAcceptDrops(true);
}

TSCustomFormFile* TSRequestFrame::GetCustomFormFile() const {
  return CustomFrame() ? FormFileOf(CustomFrame()->CustomFormFile) : nullptr;
}

std::vector<TSProtectedObject*> TSRequestFrame::ProtectedObjects() const {
  if (!Request) return {};
  return {Request};
}

// Of what this file shows, only the read-only state is kept on the slider; StepScalePeriod asks
// for the protection when it is needed.
void TSRequestFrame::UpdateProtection() { UpdatePeriodSlideReadOnly(); }

void TSRequestFrame::SetCurrentSceneryKind(TSSceneryKind AKind) {
  // Set first, since UpdatePeriodSlideReadOnly below looks up the hook and the rules by this kind.
  FCurrentSceneryKind = AKind;
  {
    const QSignalBlocker primary(rbPrimaryScenery);
    const QSignalBlocker secondary(rbSecondaryScenery);
    (AKind == TSSceneryKind::scSecondary ? rbSecondaryScenery : rbPrimaryScenery)->setChecked(true);
  }
  // Outside the custom mode the secondary selection follows the primary, so the slider
  // keeps showing the primary one.
  const bool ownSet = AKind == TSSceneryKind::scPrimary || (Request && Request->PeriodMode == TSPeriodMode::pmCustom);
  // Set 0 is the primary selection and set 1 the secondary, as in SlideTimeSet, so the order of
  // TSSceneryKind must match these ids. The secondary scenery gets set 1 in pmCustom but set 0 in
  // pmPrevious.
  psTime->SetSetId(ownSet ? Ord(AKind) : 0);
  UpdatePeriodSlideReadOnly();
  BindSceneryFilters();
}

void TSRequestFrame::UpdateRequestMode() {
  if (!Request) return;
  // The secondary button shows whenever the request has such a scenery, but can be chosen only
  // when that scenery has filters or a time of its own to edit.
  rbSecondaryScenery->setEnabled(Request->FilterMode == TSFilterMode::fmDouble ||
                                 Request->PeriodMode == TSPeriodMode::pmCustom);
  rbSecondaryScenery->setVisible(Request->HasSecondaryScenery());
  pbSecondaryScenery->setVisible(Request->HasSecondaryScenery());
  // A change of mode may have disabled or hidden the secondary button, so editing falls back to
  // the primary scenery, which exists in every mode.
  SetCurrentSceneryKind(TSSceneryKind::scPrimary);
  // The rest concerns time, which a kernel that is not historical does not have; its slider is
  // left alone.
  if (!Request->GetKernel() || !Request->GetKernel()->IsHistorical()) return;
  psTime->BeginUpdate();
  // Several periods may be selected in these three modes; the others take one. This is settled
  // before the selections are put on the slider below.
  switch (Request->PeriodMode) {
    case TSPeriodMode::pmSimple:
    case TSPeriodMode::pmLastYear:
    case TSPeriodMode::pmCustom: psTime->SetMultiSelect(true); break;
    default: psTime->SetMultiSelect(false); break;
  }
  // The scale comes before the selections that are shown in it. Both calls lock the slider
  // themselves, so the locks nest and the outer one holds until the end.
  UpdatePeriodSlideScale();
  UpdatePeriodSlideSelections();
  psTime->EndUpdate();
}

void TSRequestFrame::UpdateSceneryLabel() {
  if (!Request) return;
  lblScenery->setText(Request->SceneryCaption);
  // The label keeps the size it was given: a longer caption needs its own.
  lblScenery->adjustSize();
}

// Needs a request with a kernel, which UpdateSceneryRadioButtons checks. A missing scenery gives
// an empty caption, and a missing time set counts as not selected.
void TSRequestFrame::LayOutSceneryRadioButton(QRadioButton* AButton, QWidget* APaintBox, TSSceneryKind AKind,
                                              int ALeft) {
  const TSScenery* scenery = Request->Scenery(AKind);
  const TSTimeSet* timeSet = scenery ? scenery->TimeSet.get() : nullptr;
  const int height = QFontMetrics(pnlRequestSceneries->font()).height() + FMargin;
  // Just wide enough for the round indicator, since the box paints the caption. With an indicator
  // of 13, a margin of 8 and ALeft 8, the button is 17 wide and the box starts at x 25.
  const int width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, AButton) + FMargin / 2;
  AButton->setToolTip(scenery ? scenery->GetCaption() : QString());
  AButton->setGeometry(ALeft, AButton->y(), width, height);
  const bool selected = timeSet && timeSet->Flags.Contains(TSTimeSetFlag::tsfSelected);
  QFont font = AButton->font();
  // Bold tells that the scenery is ready in time: a period is selected, or the kernel knows no
  // time and needs none.
  font.setBold(!Request->GetKernel()->IsHistorical() || selected);
  AButton->setFont(font);
  // A request with a package always counts as having data; otherwise the time set must report an
  // availability above 0. Without data the caption takes the no-data colour instead of the
  // section's.
  const bool hasData = Request->GetPackage() || (timeSet && timeSet->GetSelectionDataAvailability(0) > 0);
  const TSSectionKind section =
      AKind == TSSceneryKind::scPrimary ? TSSectionKind::sckPrimary : TSSectionKind::sckSecondary;
  QPalette palette = AButton->palette();
  palette.setColor(QPalette::WindowText, hasData ? SectionKindColor(section) : NoDataSceneryColor());
  AButton->setPalette(palette);
  // Measured with the font just set, because a bold caption is wider and would be cut off at the
  // plain width. The tooltip must hold the new caption by now.
  APaintBox->setGeometry(AButton->x() + AButton->width(), AButton->y(),
                         QFontMetrics(font).horizontalAdvance(AButton->toolTip()) + FMargin, height);
  APaintBox->update();
}

void TSRequestFrame::UpdateSceneryRadioButtons() {
  if (!Request || !Request->GetKernel()) return;
  LayOutSceneryRadioButton(rbPrimaryScenery, pbPrimaryScenery, TSSceneryKind::scPrimary, FMargin);
  if (Request->HasSecondaryScenery()) {
    // The primary pair must be laid out first, as the secondary starts after it. QRect::right() is
    // the last pixel inside, hence the 1: a box at x 25 and 100 wide ends at 124, and with a
    // button height of 20 the next button starts at 145.
    const int left = pbPrimaryScenery->geometry().right() + 1 + rbPrimaryScenery->height();
    LayOutSceneryRadioButton(rbSecondaryScenery, pbSecondaryScenery, TSSceneryKind::scSecondary, left);
  }
  rbPrimaryScenery->parentWidget()->update();
}

void TSRequestFrame::UpdatePeriodSlideDataRange() {
  if (!Request || !Request->GetQuery() || !Request->GetQuery()->KernelObject) return;
  TSQuery& query = *Request->GetQuery();
  TSDataRange* range = query.KernelObject->AcquireDataRange();
  if (!range) return;
  TDateTime begin = range->BeginDate;
  TDateTime end = range->EndDate;
  // The range is usable only if it was updated and is neither invalid nor undefined; each of the
  // three flags alone can reject it.
  const bool valid = range->Flags.Contains(TSDataRangeFlag::drfUpdated) &&
                     !range->Flags.Contains(TSDataRangeFlag::drfInvalid) &&
                     !range->Flags.Contains(TSDataRangeFlag::drfUndefined);
  const TSDatamart* datamart = Request->GetKernel() ? Request->GetKernel()->GetDatamart() : nullptr;
  if (!valid) {
    // Without a usable range the slider covers the 24 months up to the query's today. These dates
    // are also written back to the range by Update.
    end = query.GetTodayDate();
    begin = IncPeriod(end, -24, TSPeriodScale::psMonth);
    const bool invalid = range->Flags.Contains(TSDataRangeFlag::drfInvalid);
    range->Update(begin, end);
    // Update forgets the range was invalid; the message below still tells which it was.
    const bool disabled = datamart && datamart->Database && datamart->Database->States.Contains(TSObjectState::osDisabled);
    // The flag keeps the message from being repeated for the same range. With a disabled database
    // no message appears and the flag is not set.
    if (!range->Flags.Contains(TSDataRangeFlag::drfInvalidNotified) && !disabled) {
      ShowEventMessage(invalid ? 8106 : 8105, {}, false);
      range->Flags.Include(TSDataRangeFlag::drfInvalidNotified);
    }
  }
  // Cut after the range was updated, so the limits apply to the slider and not to the range
  // object.
  if (datamart && datamart->IsDemo) {
    begin = std::max(begin, DemoSlideBegin);
    end = std::min(end, DemoSlideEnd);
  }
  // An unchanged range leaves the slider as it is (its scrolling and selections too).
  if (psTime->InnerBeginDate() == begin && psTime->InnerEndDate() == end) return;
  psTime->BeginUpdate();
  psTime->SetInnerBeginDate(begin);
  psTime->SetInnerEndDate(end);
  // The outer dates start equal to the inner ones; UpdatePeriodSlideScale widens them to whole
  // periods, so it must run after a change of range.
  psTime->SetOuterBeginDate(begin);
  psTime->SetOuterEndDate(end);
  psTime->EndUpdate();
}

void TSRequestFrame::UpdatePeriodSlideScale() {
  // Without a request or a scale period the slider keeps its present scale and formats.
  const TSPeriod* period = Request ? Request->GetScalePeriod() : nullptr;
  if (!period) return;
  psTime->BeginUpdate();
  if (const TSDatamart* datamart = Request->GetKernel()->GetDatamart())
    psTime->SetFormatSettings(datamart->FormatSettings);
  // The first month and the first weekday go in before the outer dates are computed, because the
  // calls below read them back from the slider.
  psTime->SetBeginMonth(period->GetBeginMonth());
  psTime->SetBeginOfWeek(period->GetBeginOfWeek());
  // A month scale of a fiscal year names both calendar years its year spans.
  const bool fiscalMonths = period->PeriodScale == TSPeriodScale::psMonth && period->GetBeginMonth() != 1;
  psTime->SetHeaderFormat(fiscalMonths ? QStringLiteral("jjjj'/'kkkk") : period->GetHeaderFormat());
  // The outer range rounds the data range out to whole periods. On a month scale, data from 15
  // February 2020 to 10 May 2021 give 1 February 2020 to 31 May 2021.
  const TDateTime outerBegin = FirstDateOfPeriod(psTime->InnerBeginDate(), period->PeriodScale, psTime->BeginMonth(),
                                                 psTime->BeginOfWeek());
  const TDateTime outerEnd =
      LastDateOfPeriod(psTime->InnerEndDate(), period->PeriodScale, psTime->BeginMonth(), psTime->BeginOfWeek());
  if (outerBegin != psTime->OuterBeginDate() || outerEnd != psTime->OuterEndDate()) {
    psTime->SetOuterBeginDate(outerBegin);
    psTime->SetOuterEndDate(outerEnd);
  }
  psTime->SetItemFormat(period->GetItemFormat());
  psTime->SetScale(period->PeriodScale);
  psTime->EndUpdate();
}

void TSRequestFrame::UpdatePeriodSlideReadOnly() {
  if (!Request || !Request->GetKernel() || !Request->GetKernel()->IsHistorical()) return;
  const TSHook* hook = Request->Hook(Ord(FCurrentSceneryKind));
  // The slider is locked by a protected request time or by the scenery's hook: any kind but manual
  // sets the time itself, and a manual one locks it only with hoProtectSelection. Without a hook
  // only the protection counts.
  bool readOnly = Request->IsProtected(TSProtectionKind::prkRequestTime) ||
                  (hook && (hook->Kind != TSHookKind::hkManual || hook->Options.Contains(TSHookOption::hoProtectSelection)));
  // In these modes the secondary time derives from the primary, and SetCurrentSceneryKind leaves
  // the slider on set 0. If it stayed movable, the user would change the primary time while
  // editing the secondary scenery.
  if (FCurrentSceneryKind == TSSceneryKind::scSecondary)
    switch (Request->PeriodMode) {
      case TSPeriodMode::pmPrevious:
      case TSPeriodMode::pmLastYear:
      case TSPeriodMode::pmToDate: readOnly = true; break;
      default: break;
    }
  if (psTime->ReadOnly() != readOnly) psTime->SetReadOnly(readOnly);
}

// Maps a slider set to its time set: 1 is the secondary scenery, any other id the primary. The
// scenery keeps ownership, and callers must expect nullptr.
TSTimeSet* TSRequestFrame::SlideTimeSet(int ASetId) const {
  const TSScenery* scenery = Request ? Request->Scenery(ASetId == 1 ? TSSceneryKind::scSecondary
                                                                    : TSSceneryKind::scPrimary)
                                     : nullptr;
  return scenery ? scenery->TimeSet.get() : nullptr;
}

void TSRequestFrame::UpdatePeriodSlideSelections() {
  psTime->BeginUpdate();
  // Both sets are written each time, so a selection that the request no longer has disappears from
  // the slider. The flag tsfSelected decides, not the dates.
  for (int setId : {0, 1}) {
    const TSTimeSet* timeSet = SlideTimeSet(setId);
    if (timeSet && timeSet->Flags.Contains(TSTimeSetFlag::tsfSelected))
      psTime->Select(timeSet->SelectionBeginDate(), timeSet->SelectionEndDate(), false, setId);
    else
      psTime->Unselect(false, setId);
  }
  psTime->EndUpdate();
}

void TSRequestFrame::UpdatePeriodSlideImage() {
  // The hook is looked up only when there is a current scenery, so an empty frame takes the branch
  // without an icon.
  const TSHook* hook = GetCurrentScenery() ? Request->Hook(Ord(FCurrentSceneryKind)) : nullptr;
  const bool hooked = hook && Request->GetKernel()->IsHistorical() && hook->Kind != TSHookKind::hkManual;
  if (!hooked) {
    imgPeriodSlide->hide();
    lblPeriodSlide->move(FMargin, lblPeriodSlide->y());
    return;
  }
  // The icon fills the strip above the slider less a margin on both sides, but is at least 16:
  // with a margin of 8, a slider at y 40 gives 24, and one at y 20 gives 16 rather than 4.
  const int size = std::max(psTime->y() - 2 * FMargin, 16);
  const TSVirtualImageList& images = AcquireVirtualImageList(size);
  imgPeriodSlide->setPixmap(images.Pixmap(HookedSelectionImageIndex));
  imgPeriodSlide->setGeometry(FMargin, std::max(FMargin, (psTime->y() - images.Height()) / 2), images.Width(),
                              images.Height());
  imgPeriodSlide->show();
  // The label moves right of the icon: an icon at x 8 and 24 wide, with a margin of 8, puts it at
  // x 40. The branch above moves it back to the margin.
  lblPeriodSlide->move(imgPeriodSlide->geometry().right() + 1 + FMargin, lblPeriodSlide->y());
}

void TSRequestFrame::SetScalePeriod(TSPeriod* APeriod) {
  // Choosing the scale already in force does nothing, so it does not mark the frame as changed.
  if (!Request || APeriod == Request->GetScalePeriod()) return;
  // The request takes the period first, because UpdatePeriodSlideScale reads it from there.
  Request->SetScalePeriod(APeriod);
  psTime->BeginUpdate();
  UpdatePeriodSlideScale();
  UpdatePeriodSlideSelections();
  psTime->ShowFocused();
  psTime->EndUpdate();
  // The sceneries' captions name their time in the new scale, the label the compared period.
  UpdateSceneryRadioButtons();
  UpdateSceneryLabel();
  UpdateTreeViews();
  FrameChanged();
}

void TSRequestFrame::StepScalePeriod(bool ADown) {
  // A protected time ignores the step silently, without the message that OnNotifyReadonly gives.
  if (!Request || Request->IsProtected(TSProtectionKind::prkRequestTime)) return;
  const int index = Request->ScalePeriods.IndexOf(Request->GetScalePeriod());
  // The period in force may not be in the list, and then there is no neighbour to step to.
  if (index < 0) return;
  const int next = ADown ? index + 1 : index - 1;
  // The steps stop at both ends instead of wrapping round: of four periods, Down from index 3
  // gives 4 and changes nothing. The cast below is unchecked, so the list must hold TSPeriod
  // objects only.
  if (next < 0 || next >= Request->ScalePeriods.Count()) return;
  SetScalePeriod(static_cast<TSPeriod*>(Request->ScalePeriods[next]));
}

// Writes a selection to the time set, lets the secondary time follow the primary and tells whether
// a finished selection changed. While tsfSelecting is set the result is always false, though the
// dragged dates are written.
bool TSRequestFrame::SetTimeSetSelection(TSTimeSet* ATimeSet, bool ASelected, TDateTime ABeginDate,
                                         TDateTime AEndDate, bool AHasTimePart) {
  if (!ATimeSet) return false;
  const bool selecting = ATimeSet->Flags.Contains(TSTimeSetFlag::tsfSelecting);
  bool changed = false;
  if (!selecting) {
    const bool wasSelected = ATimeSet->Flags.Contains(TSTimeSetFlag::tsfSelected);
    // Gaining or losing the selection is a change by itself; otherwise the dates decide. Without a
    // time part only days are compared, so 1 March 10:30 equals a stored 1 March.
    if (wasSelected != ASelected)
      changed = true;
    else if (AHasTimePart)
      changed = ATimeSet->SelectionBeginDateTime() != ABeginDate || ATimeSet->SelectionEndDateTime() != AEndDate;
    else
      changed = ATimeSet->SelectionBeginDate() != DateOf(ABeginDate) || ATimeSet->SelectionEndDate() != DateOf(AEndDate);
  }
  if (!changed && !selecting) return false;
  if (ASelected) {
    ATimeSet->SetSelection(ABeginDate, AEndDate, AHasTimePart);
  } else if (selecting) {
    // Clear would drop the flags and with them the scenery's own selection; a live
    // unselect only empties the selection being dragged.
    ATimeSet->SetSelectionBeginDate(NullDateTime);
    ATimeSet->SetSelectionEndDate(NullDateTime);
  } else {
    ATimeSet->Clear();
  }
  // Only the primary time can carry the secondary along, also during a drag. When
  // UpdateSecondaryTime reports that it did, set 1 on the slider is redrawn from the new dates.
  if (ATimeSet->Scenery && ATimeSet->Scenery->Kind == TSSceneryKind::scPrimary && Request->UpdateSecondaryTime()) {
    const TSTimeSet* secondary = SlideTimeSet(1);
    if (secondary && secondary->Flags.Contains(TSTimeSetFlag::tsfSelected))
      psTime->Select(secondary->SelectionBeginDate(), secondary->SelectionEndDate(), false, 1);
    else
      psTime->Unselect(false, 1);
  }
  // Only a finished change asks the response to clear its temporal shelves; the steps of a drag do
  // not.
  if (changed && Request->GetResponse())
    Request->GetResponse()->ResponseStates.Include(TSResponseState::rsClearTemporalShelves);
  return changed;
}

void TSRequestFrame::PeriodSlideSelectionChanging(int ASetId, bool ASelected, TDateTime ABeginDate,
                                                  TDateTime AEndDate) {
  TSTimeSet* timeSet = SlideTimeSet(ASetId);
  if (!timeSet) return;
  timeSet->Flags.Include(TSTimeSetFlag::tsfSelecting);
  // Takes the flag off on every way out. Left set, it would make the finished selection look like
  // another drag step, and PeriodSlideSelectionChange would never report a change.
  struct TSSelectingEnd {
    TSTimeSet* Set;
    ~TSSelectingEnd() { Set->Flags.Exclude(TSTimeSetFlag::tsfSelecting); }
  } selectingEnd{timeSet};
  SetTimeSetSelection(timeSet, ASelected, ABeginDate, AEndDate, false);
  // Runs while the flag is still set, so the buttons are laid out from the time set as it is
  // during the drag.
  UpdateSceneryRadioButtons();
}

void TSRequestFrame::PeriodSlideSelectionChange(int ASetId, bool ASelected, TDateTime ABeginDate, TDateTime AEndDate) {
  // A missing time set or an unchanged selection ends here, so releasing the slider where it was
  // does not mark the frame as changed.
  if (!SetTimeSetSelection(SlideTimeSet(ASetId), ASelected, ABeginDate, AEndDate, false)) return;
  UpdateSceneryRadioButtons();
  FrameChanged();
}

void TSRequestFrame::ClearTimeSelections() {
  if (!Request) return;
  psTime->BeginUpdate();
  // Clears the time sets directly, past SetTimeSetSelection, and therefore has to refresh the
  // slider and flag the response itself. The time sets come first, as the slider is filled from
  // them.
  if (TSTimeSet* primary = SlideTimeSet(0)) primary->Clear();
  if (TSTimeSet* secondary = SlideTimeSet(1); secondary && Request->HasSecondaryScenery()) secondary->Clear();
  UpdatePeriodSlideSelections();
  UpdateSceneryRadioButtons();
  if (Request->GetResponse()) Request->GetResponse()->ResponseStates.Include(TSResponseState::rsClearTemporalShelves);
  psTime->EndUpdate();
  // Reported even when nothing was selected before, unlike a change made on the slider.
  FrameChanged();
}

void TSRequestFrame::OpenHookForm() {
  const TSWaitScope wait(true);
  TfrmHook dialog;
  // Open returns only when the modal dialog closes. Any result other than mrOk leaves the frame
  // unreported as changed.
  if (dialog.Open(this) == TSModalResult::mrOk) FrameChanged();
}

void TSRequestFrame::OpenSceneryForm() {
  const TSWaitScope wait(true);
  TfrmScenery dialog;
  // The title has to be set before Open, which does not return until the dialog is closed.
  dialog.setWindowTitle(QStringLiteral("Scenario"));
  if (dialog.Open(this) == TSModalResult::mrOk) FrameChanged();
}
