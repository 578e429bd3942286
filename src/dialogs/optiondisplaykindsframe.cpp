// The displayed columns frame.
#include "dialogs/optiondisplaykindsframe.h"

#include <QCheckBox>

#include <algorithm>

#include "dialogs/chartelementframe.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "shell/application.h"

namespace {

// The boxes in tab order, which is also the order of their places: twelve per column.
constexpr TSDisplayKind DisplayKindBoxOrder[] = {
    TSDisplayKind::dkNone,      TSDisplayKind::dkPerc,          TSDisplayKind::dkPercPivot,
    TSDisplayKind::dkPercTotal, TSDisplayKind::dkCum,           TSDisplayKind::dkCumPerc,
    TSDisplayKind::dkIncPrev,   TSDisplayKind::dkIncPrevPerc,   TSDisplayKind::dkIncNext,
    TSDisplayKind::dkIncNextPerc, TSDisplayKind::dkDev,         TSDisplayKind::dkDevPerc,
    TSDisplayKind::dkCount,     TSDisplayKind::dkCountLower,    TSDisplayKind::dkCountDetail,
    TSDisplayKind::dkAvg,       TSDisplayKind::dkAvgLower,      TSDisplayKind::dkAvgDetail,
    TSDisplayKind::dkMax,       TSDisplayKind::dkMaxLower,      TSDisplayKind::dkMaxDetail,
    TSDisplayKind::dkMin,       TSDisplayKind::dkMinLower,      TSDisplayKind::dkMinDetail};

// Sizes in pixels: the starting column width, the row height and the gap kept around the boxes.
// Link widens the columns when a caption needs more room.
constexpr int PlaceWidth = 230, PlaceHeight = 22, PlaceMargin = 8;

}  // namespace

TSSystemStringArray ActiveSystemStrings(const TSDatawarehouse* ADatawarehouse) {
  TSSystemStringArray strings;
  // A null data warehouse and one without an active language both end in the else branch.
  if (const TSLanguage* language = ADatawarehouse ? ADatawarehouse->GetActiveLanguage() : nullptr)
    strings = language->SystemStrings;
  else
    GetDefaultSystemStrings(strings, int(Product().LocaleID()));
  return strings;
}

// Shown {true, false, true} gives {0, -1, 1}: the counter moves on only for a shown box, so hidden
// ones leave no gap.
std::vector<int> DisplayKindPlaces(const std::vector<bool>& AShown) {
  std::vector<int> places;
  int next = 0;
  for (bool shown : AShown) places.push_back(shown ? next++ : -1);
  return places;
}

TSOptionDisplayKindsFrame::TSOptionDisplayKindsFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  for (TSDisplayKind kind : DisplayKindBoxOrder) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("cb") + EnumName(kind));
    // The box names its kind; the ordinal goes into its Tag.
    const auto named = EnumFromName<TSDisplayKind>(box->objectName().mid(2));
    // Link, Apply and CheckBox know a box by this Tag, not by its position in the list.
    SetControlTag(box, named ? Ord(*named) : -1);
    // setChecked does not emit clicked, so checks set from code do not run CheckBoxClick.
    connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
    FCheckBoxList.push_back(box);
  }
  ArrangePlaces(PlaceWidth);
}

void TSOptionDisplayKindsFrame::ArrangePlaces(int AWidth) {
  FCheckBoxBoundsRects.clear();
  for (int place = 0; place < int(FCheckBoxList.size()); ++place) {
    // Places run down the first column, then down the second. With AWidth 230, place 13 is column
    // 1, row 1: left 8 + 230 = 238, top 8 + 22 = 30, width 222.
    const QRect bounds(PlaceMargin + (place / RowCount) * AWidth, PlaceMargin + (place % RowCount) * PlaceHeight,
                       AWidth - PlaceMargin, PlaceHeight);
    FCheckBoxBoundsRects.push_back(bounds);
    FCheckBoxList[std::size_t(place)]->setGeometry(bounds);
  }
  setMinimumSize(PlaceMargin + 2 * AWidth, 2 * PlaceMargin + RowCount * PlaceHeight);
}

QCheckBox* TSOptionDisplayKindsFrame::CheckBox(TSDisplayKind AKind) const {
  for (QCheckBox* box : FCheckBoxList)
    if (ControlTag(box) == Ord(AKind)) return box;
  return nullptr;
}

void TSOptionDisplayKindsFrame::UpdateCaptions() {
  const TSSystemStringArray strings = ActiveSystemStrings(MainForm() ? MainForm()->CurrentDatawarehouse() : nullptr);
  for (QCheckBox* box : FCheckBoxList) {
    const auto kind = static_cast<TSDisplayKind>(ControlTag(box));
    // A kind the strings leave unnamed shows its value name, so that no box is blank.
    QString caption = GetDisplayKindCaption(strings, kind, true).trimmed();
    box->setText(caption.isEmpty() ? EnumName(kind).mid(2) : caption);
  }
}

void TSOptionDisplayKindsFrame::Link(const TSDisplayKinds& AChecked, const TSDisplayKinds& AEnabled) {
  // Link can run again on the same frame, so the count starts over; the loop below likewise resets
  // the enabled states that the last-box rule may have changed.
  FCheckedCount = 0;
  FEnabledDisplayKinds = AEnabled;
  // Captions come first, because the size hints measured next depend on them.
  UpdateCaptions();
  // The places widen to the longest caption, which the strings of the language decide.
  int width = PlaceWidth;
  for (const QCheckBox* box : FCheckBoxList) width = std::max(width, box->sizeHint().width() + PlaceMargin);
  // This spreads the boxes over the full order; the loop below then moves the shown ones up into
  // the packed places.
  ArrangePlaces(width);
  // The rule counts as on until the loop meets a checked kind that is not offered.
  FProcessDisable = true;
  std::vector<bool> shown;
  for (const QCheckBox* box : FCheckBoxList) shown.push_back(AEnabled.Contains(static_cast<TSDisplayKind>(ControlTag(box))));
  const std::vector<int> places = DisplayKindPlaces(shown);
  for (std::size_t i = 0; i < FCheckBoxList.size(); ++i) {
    QCheckBox* box = FCheckBoxList[i];
    const auto kind = static_cast<TSDisplayKind>(ControlTag(box));
    const bool checked = AChecked.Contains(kind);
    box->setEnabled(shown[i]);
    SetCheckedSilent(box, checked);
    box->setVisible(shown[i]);
    if (places[i] >= 0) box->setGeometry(FCheckBoxBoundsRects[std::size_t(places[i])]);
    if (checked) ++FCheckedCount;
    if (checked && !shown[i]) FProcessDisable = false;
  }
  // A single checked box must be locked here already, as CheckBoxClick reacts only to a change of
  // the count.
  if (FProcessDisable && FCheckedCount == 1) ApplyLastBoxRule();
}

void TSOptionDisplayKindsFrame::ApplyLastBoxRule() {
  // isHidden is true for a box that was hidden explicitly; isVisible would also be false for a box
  // whose window is not open yet.
  for (QCheckBox* box : FCheckBoxList) {
    if (FCheckedCount == 1) {
      if (box->isChecked()) box->setEnabled(false);
    } else if (!box->isHidden() && !box->isEnabled()) {
      box->setEnabled(true);
    }
  }
}

void TSOptionDisplayKindsFrame::CheckBoxClick(QCheckBox* ABox) {
  if (FProcessDisable) {
    const int before = FCheckedCount;
    // The box already has its new state when clicked arrives. Going from 1 to 2 frees the locked
    // box, from 2 to 1 locks the remaining one; 3 to 4 leaves the enabled states alone.
    FCheckedCount += ABox->isChecked() ? 1 : -1;
    if ((before == 1 && FCheckedCount == 2) || (before == 2 && FCheckedCount == 1)) ApplyLastBoxRule();
  }
  NotifyChange();
}

// Check state counts here, not visibility: a checked kind that was not offered is returned too.
TSDisplayKinds TSOptionDisplayKindsFrame::Apply() const {
  TSDisplayKinds result;
  for (const QCheckBox* box : FCheckBoxList)
    if (box->isChecked()) result.Include(static_cast<TSDisplayKind>(ControlTag(box)));
  return result;
}
