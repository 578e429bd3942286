// The dialogs of a query document that show "Applica", each opened as its command opens it on
// the demo query: a change applied and then cancelled leaves the query (its request, its
// response and its sheets) and what the sheet shows as they were before the dialog opened.
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/topmodeform.h"
#include "foundation/tagfile.h"
#include "gui/designform.h"
#include "gui/smalldialogs.h"
#include "query/column.h"
#include "query/level.h"
#include "query/query.h"
#include "query/responsesheet.h"
#include "querywindowfixture.h"
#include "support/gridreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

struct TSApplyCase {
  const char* Dialog;
  // Opens the dialog as its command does; the dialog's script runs while it shows.
  std::function<void(TSQueryWindowFixture&, TSResponseSheetFrame&)> Open;
  // A change of the user's in the dialog.
  std::function<void(TfrmDesignForm&)> Change;
};

// The dialogs of this library that show "Applica"; the hook, scenery, display format and
// blank levels dialogs hide it.
const TSApplyCase ApplyCases[] = {
    {"TfrmTopMode",
     [](TSQueryWindowFixture&, TSResponseSheetFrame& AFrame) {
       AFrame.OpenTopModeForm(AFrame.ResponseSheet()->Levels.front().get());
     },
     [](TfrmDesignForm& AForm) {
       auto& top = dynamic_cast<TfrmTopMode&>(AForm);
       top.rbCount->click();
       top.txtCount->setValue(3);
     }},
};

class ApplyThenCancel : public ::testing::TestWithParam<TSApplyCase> {};

TEST_P(ApplyThenCancel, GivesBackWhatWasThereBeforeTheDialogOpened) {
  const TSApplyCase& c = GetParam();
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Prefs.CreateObjects();
  f.Frame().SetPageMode(TSPageMode::pmView);
  QCoreApplication::processEvents();
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(f.Frame().ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  frame->resize(1000, 600);
  frame->UpdateView();
  TSQuery& query = *f.Frame().Query();
  const auto before = query.CopyToClipboardFile();
  const QStringList shownBefore = TSGridReader(*frame->grGrid, *frame->ResponseSheet()).AllTexts();

  bool shown = false, applied = false, showsApply = false;
  SetDialogFormScript([&](TfrmDialogForm& ADialog) {
    auto* form = dynamic_cast<TfrmDesignForm*>(&ADialog);
    if (!form || shown || QString::fromUtf8(form->metaObject()->className()) != QString::fromUtf8(c.Dialog)) return;
    shown = true;
    showsApply = form->CanApply();
    c.Change(*form);
    form->pbApply->click();
    applied = !query.CopyToClipboardFile()->IsEqual(*before);
    form->pbCancel->click();
  });
  c.Open(f, *frame);
  SetDialogFormScript(nullptr);
  QCoreApplication::processEvents();
  ASSERT_TRUE(shown) << "the dialog did not open";
  EXPECT_TRUE(showsApply) << "the dialog shows Applica";
  EXPECT_TRUE(applied) << "Applica changed the query";
  EXPECT_TRUE(query.CopyToClipboardFile()->IsEqual(*before)) << "Annulla gives the query back";
  if (f.Frame().PageMode() == TSPageMode::pmView) {
    frame = dynamic_cast<TSResponseSheetFrame*>(f.Frame().ResponseFrame->CurrentResponseSheetFrame());
    ASSERT_NE(frame, nullptr);
    frame->UpdateView();
    EXPECT_EQ(TSGridReader(*frame->grGrid, *frame->ResponseSheet()).AllTexts(), shownBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ApplyThenCancel, ::testing::ValuesIn(ApplyCases),
                         [](const ::testing::TestParamInfo<TSApplyCase>& AInfo) {
                           return std::string(AInfo.param.Dialog).substr(4);
                         });

}  // namespace
}  // namespace ulmaro::test
