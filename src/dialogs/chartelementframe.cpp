// The chart element frame base: the enable pass and the option check boxes.
#include "dialogs/chartelementframe.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QVBoxLayout>

#include "gui/controlhelpers.h"
#include "gui/dialogform.h"

namespace {
const char* const TagProperty = "Tag";

// The frame's own Enabled, which Qt keeps apart from what its parents impose.
bool OwnEnabled(const QWidget* AWidget) { return !AWidget->testAttribute(Qt::WA_ForceDisabled); }

// Group boxes, pages and panels: walked through. Combo and spin boxes also have child
// widgets, but those are parts of one control.
bool IsControlContainer(const QWidget* AWidget) {
  const QMetaObject* meta = AWidget->metaObject();
  return qobject_cast<const QGroupBox*>(AWidget) || qobject_cast<const QTabWidget*>(AWidget) ||
         qobject_cast<const QStackedWidget*>(AWidget) || meta == &QWidget::staticMetaObject ||
         meta == &QFrame::staticMetaObject;
}

bool HasChildWidgets(const QWidget* AWidget) {
  return !AWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

TSChartElementFrame* ParentElementFrame(const QWidget* AWidget) {
  for (QWidget* parent = AWidget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* frame = qobject_cast<TSChartElementFrame*>(parent)) return frame;
  return nullptr;
}
}  // namespace

QGroupBox* NewFrameGroup(QWidget* AParent, const char* AName, const QString& ACaption, QWidget* AContent) {
  auto* group = new QGroupBox(ACaption, AParent);
  group->setObjectName(QLatin1String(AName));
  if (AContent) {
    AContent->setParent(group);
    (new QVBoxLayout(group))->addWidget(AContent);
  }
  return group;
}

void FillClientArea(TfrmInputForm& AForm, QWidget* AContent) {
  auto* layout = new QVBoxLayout(AForm.ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(AContent);
}

int ControlTag(const QWidget* AControl) { return AControl->property(TagProperty).toInt(); }

void SetControlTag(QWidget* AControl, int ATag) { AControl->setProperty(TagProperty, ATag); }

QList<QCheckBox*> OptionCheckBoxes(QWidget* AContainer) {
  QList<QCheckBox*> boxes;
  for (QCheckBox* box : AContainer->findChildren<QCheckBox*>())
    if (box->objectName().startsWith(QLatin1String("cb"))) boxes << box;
  return boxes;
}

TSChartElementFrame::TSChartElementFrame(QWidget* AParent) : TSPrefsFrame(AParent) {}

QCheckBox* TSChartElementFrame::GetVisibleCheckBox() const {
  auto* box = findChild<QCheckBox*>(QStringLiteral("cbVisible"), Qt::FindDirectChildrenOnly);
  if (!box) {
    // Frames lay their controls out in group boxes; the box is still the frame's own when
    // no embedded frame lies between.
    box = findChild<QCheckBox*>(QStringLiteral("cbVisible"));
    if (box && ParentElementFrame(box) != this) box = nullptr;
  }
  return box && !box->isHidden() ? box : nullptr;
}

void TSChartElementFrame::UpdateControls() {
  TSPrefsFrame::UpdateControls();
  UpdateEnabledState(OwnEnabled(this));
}

void TSChartElementFrame::SetEnabled(bool AEnabled) {
  setEnabled(AEnabled);
  UpdateEnabledState(AEnabled);
}

void TSChartElementFrame::VisibleChanged() {
  if (UpdatingControls()) return;
  UpdateEnabledState(OwnEnabled(this));
  DoChange();
}

// The check box governs the frame's content; an embedded frame whose check box is also
// its parent's leaves the box as the parent set it.
void TSChartElementFrame::UpdateEnabledState(bool ARequested) {
  QCheckBox* box = GetVisibleCheckBox();
  const bool contentFlag = !box || box->isChecked();
  const bool frameFlag = ARequested && OwnEnabled(this);
  bool checkFlag = frameFlag;
  if (box) {
    TSChartElementFrame* parent = ParentElementFrame(this);
    if (parent && parent->GetVisibleCheckBox() == box) checkFlag = OwnEnabled(box);
    EnableControl(box, checkFlag);
  }
  WalkControls(this, box, frameFlag, contentFlag);
  UpdateControlsState();
}

void TSChartElementFrame::WalkControls(QWidget* AContainer, QCheckBox* ACheckBox, bool AFrameFlag,
                                       bool AContentFlag) {
  const bool containerTagged = ControlTag(AContainer) == 1;
  for (QWidget* child : AContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == ACheckBox) continue;
    if (auto* frame = qobject_cast<TSChartElementFrame*>(child)) {
      frame->UpdateEnabledState(AFrameFlag && AContentFlag);
      continue;
    }
    const bool enabled = containerTagged || ControlTag(child) == 1 || (AFrameFlag && AContentFlag);
    const bool container = IsControlContainer(child);
    EnableControl(child, enabled, true, !(container && HasChildWidgets(child)));
    if (container) WalkControls(child, ACheckBox, AFrameFlag, AContentFlag);
  }
}
