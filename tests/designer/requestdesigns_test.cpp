// Requests designed through the request frame as a user makes them (keys, double clicks,
// drags, the filter and scenery dialogs, the mouse on the period slider) against the same
// requests written by hand: equal levels and quantities in order, filters per scenery and
// time selections, and shots that write the same SQL.
#include <QMouseEvent>
#include <QRadioButton>

#include "data/dataplan.h"
#include "foundation/datetime.h"
#include "formats/userprefs.h"
#include "gui/dragobject.h"
#include "gui/periodslide.h"
#include "query/response.h"
#include "query/shot.h"
#include "repository/dimension.h"
#include "repository/period.h"
#include "repository/value.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

constexpr TSVirtualTreeKind DesignEntities = TSVirtualTreeKind::vtkEntities;
constexpr TSVirtualTreeKind DesignLevels = TSVirtualTreeKind::vtkLevels;
constexpr TSVirtualTreeKind DesignQuantities = TSVirtualTreeKind::vtkQuantities;

struct TSDesignFilter {
  TSSceneryKind Scenery;
  QString Code;
  QStringList Items;
};

// Whole months, from the first day of Begin's month to the last of End's.
struct TSDesignSelection {
  TSSceneryKind Scenery;
  QDate Begin;
  QDate End;
};

struct TSDesign {
  const char* Name;
  bool Extended;
  // Two filter sets and a secondary period chosen freely, set in the scenery dialog.
  bool Compare;
  QStringList Added;   // levels in the order the user adds them
  QStringList Levels;  // the request's levels as written by hand
  QStringList Quantities;
  // Quantities that are dimensions (distinct counts) come by a drag; measures by keys.
  QList<TSDesignFilter> Filters;
  QList<TSDesignSelection> Selections;
};

const TSDesign Designs[] = {
    {"levels and measures", false, false, {u"CATEGORIA"_s, u"REGIONE"_s}, {u"CATEGORIA"_s, u"REGIONE"_s},
     {u"IMPORTO"_s, u"QUANTITA"_s}, {}, {{TSSceneryKind::scPrimary, QDate(2011, 1, 1), QDate(2011, 6, 30)}}},
    {"a hierarchy, distinct counts and a filter", true, false, {u"CLIENTE"_s, u"REGIONE"_s},
     {u"REGIONE"_s, u"CLIENTE"_s}, {u"IMPORTO"_s, u"NUM_DOCUMENTI"_s, u"PROVINCIA"_s},
     {{TSSceneryKind::scPrimary, u"REGIONE"_s, {u"Lazio"_s, u"Valle d'Aosta"_s}}},
     {{TSSceneryKind::scPrimary, QDate(2011, 9, 1), QDate(2011, 12, 31)}}},
    {"two sceneries compared", false, true, {u"CATEGORIA"_s}, {u"CATEGORIA"_s}, {u"IMPORTO"_s},
     {{TSSceneryKind::scPrimary, u"REGIONE"_s, {u"Lombardia"_s}},
      {TSSceneryKind::scSecondary, u"REGIONE"_s, {u"Toscana"_s, u"Lazio"_s}}},
     {{TSSceneryKind::scPrimary, QDate(2011, 1, 1), QDate(2011, 3, 31)},
      {TSSceneryKind::scSecondary, QDate(2010, 1, 1), QDate(2010, 3, 31)}}},
};

TSPeriod* MonthPeriod(const TSRequest& ARequest) {
  for (TSObject* item : ARequest.ScalePeriods)
    if (static_cast<TSPeriod*>(item)->PeriodScale == TSPeriodScale::psMonth) return static_cast<TSPeriod*>(item);
  return nullptr;
}

// ---- the user's side ----

// Levels alternately by Insert in the entities tree and by a double click; measures by a
// double click, dimensions counted by a drag into the quantities.
void AddEntities(TSRequestDesigner& ADesigner, const TSDesign& ADesign) {
  TSVirtualTree& entities = ADesigner.Tree(DesignEntities);
  for (int i = 0; i < ADesign.Added.size(); ++i) {
    const QString& code = ADesign.Added[i];
    if (i % 2 == 0) {
      entities.setFocus();
      ADesigner.Select(DesignEntities, {code});
      QTest::keyClick(&entities, Qt::Key_Insert);
    } else {
      ADesigner.DoubleClick(DesignEntities, code);
    }
  }
  for (const QString& code : ADesign.Quantities) {
    if (ADesigner.Datamart->Library->Dimensions.FindByCode(code))
      EXPECT_TRUE(ADesigner.Drag(DesignEntities, {code}, DesignQuantities)) << code.toStdString();
    else
      ADesigner.DoubleClick(DesignEntities, code);
  }
}

void ChooseScenery(TSRequestFrame& AFrame, TSSceneryKind AKind) {
  (AKind == TSSceneryKind::scPrimary ? AFrame.rbPrimaryScenery : AFrame.rbSecondaryScenery)->click();
  ASSERT_EQ(AFrame.CurrentSceneryKind(), AKind);
}

// A click on the node's picture opens the filter dialog, where the items are chosen.
void EditFilterOnFrame(TSRequestDesigner& ADesigner, TSScriptedFilterForms& AForms, const TSDesignFilter& AFilter) {
  TSRequestFrame& frame = *ADesigner.Frame;
  ChooseScenery(frame, AFilter.Scenery);
  const TSVirtualTreeKind tree = ADesigner.TreeNode(DesignLevels, AFilter.Code) ? DesignLevels : DesignEntities;
  TSVirtualNode* node = ADesigner.TreeNode(tree, AFilter.Code);
  ASSERT_NE(node, nullptr) << AFilter.Code.toStdString();
  ADesigner.NodeCentre(tree, AFilter.Code);  // scrolled into view
  AForms.Opened.clear();
  AForms.Step = [&](TSFilter& AEdited) {
    SetFilterItems(AEdited, AFilter.Items);
    return 1;
  };
  QTest::mouseClick(ADesigner.Tree(tree).viewport(), Qt::LeftButton, {}, ADesigner.Tree(tree).NodeImageRect(node).center());
  EXPECT_EQ(AForms.Opened.size(), 1) << AFilter.Code.toStdString();
}

// The mouse held down from the first month to the last on the slider, in months.
void SelectOnSlider(TSRequestDesigner& ADesigner, const TSDesignSelection& ASelection) {
  TSRequestFrame& frame = *ADesigner.Frame;
  ChooseScenery(frame, ASelection.Scenery);
  TSPeriodSlide& slide = *frame.psTime;
  slide.setFocus();
  // Down the request's scale periods to the last, then up to the first, until months show.
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up})
    for (int step = 0; step < 10 && slide.Scale() != TSPeriodScale::psMonth; ++step) QTest::keyClick(&slide, key);
  ASSERT_EQ(slide.Scale(), TSPeriodScale::psMonth);
  const auto itemOf = [&](QDate ADate) {
    for (int id = 0; id < slide.ItemCount(); ++id)
      if (slide.ItemDate(id) == EncodeDate(ADate.year(), ADate.month(), 1)) return id;
    return -1;
  };
  const int first = itemOf(ASelection.Begin);
  const int last = itemOf(ASelection.End);
  ASSERT_GE(first, 0);
  ASSERT_GE(last, first);
  // Both ends in view: the last scrolled in first, then the first.
  for (const int id : {last, first}) {
    slide.SetFocusedItemId(id);
    slide.ShowFocused();
  }
  ASSERT_GE(first, slide.LeftItemId());
  ASSERT_LE(last, slide.RightItemId());
  const auto send = [&](QEvent::Type AType, int AItemId, Qt::MouseButtons AButtons) {
    const QPoint point(slide.ItemRect(AItemId).center().x(), slide.ItemsRect().center().y());
    QMouseEvent event(AType, point, slide.mapToGlobal(point), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, Qt::NoModifier);
    QApplication::sendEvent(&slide, &event);
  };
  send(QEvent::MouseButtonPress, first, Qt::LeftButton);
  send(QEvent::MouseMove, last, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, last, Qt::NoButton);
}

void DesignOnFrame(TSRequestDesigner& ADesigner, const TSDesign& ADesign) {
  TSRequestFrame& frame = *ADesigner.Frame;
  if (ADesign.Extended) ADesigner.Request().Options.Include(TSRequestOption::roExtendedMode);
  ASSERT_TRUE(frame.Open());
  ADesigner.CustomFrame->show();
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ADesigner.CustomFrame.get()));
  if (ADesign.Compare) {
    TfrmScriptedScenery dialog;
    dialog.Steps = [](TfrmScriptedScenery& d) {
      d.rbDoubleFilter->click();
      d.rbCustomPeriod->click();
    };
    ASSERT_EQ(dialog.Open(&frame), TSModalResult::mrOk);
  }
  AddEntities(ADesigner, ADesign);
  TSScriptedFilterForms forms;
  for (const TSDesignFilter& filter : ADesign.Filters) EditFilterOnFrame(ADesigner, forms, filter);
  for (const TSDesignSelection& selection : ADesign.Selections) SelectOnSlider(ADesigner, selection);
}

// ---- by hand ----

void WriteByHand(TSRequestDesigner& ADesigner, const TSDesign& ADesign) {
  TSRequest& request = ADesigner.Request();
  TSLibrary& library = *ADesigner.Datamart->Library;
  if (ADesign.Extended) request.Options.Include(TSRequestOption::roExtendedMode);
  if (ADesign.Compare) ASSERT_TRUE(request.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmCustom, nullptr));
  request.UpdateScalePeriods();
  ASSERT_NE(MonthPeriod(request), nullptr);
  request.SetScalePeriod(MonthPeriod(request));
  for (const QString& code : ADesign.Levels) request.LevelEntities.Add(library.Dimensions.FindByCode(code));
  for (const QString& code : ADesign.Quantities) {
    TSObject* measure = library.Measures.FindByCode(code);
    request.QuantityEntities.Add(measure ? measure : library.Dimensions.FindByCode(code));
  }
  for (const TSDesignFilter& f : ADesign.Filters) {
    auto* filter = new TSFilter(ADesigner.Datamart);
    filter->SetValue(static_cast<TSDimension*>(library.Dimensions.FindByCode(f.Code))->GetValue());
    SetFilterItems(*filter, f.Items);
    request.AddFilter(request.Scenery(f.Scenery), filter);
  }
  for (const TSDesignSelection& s : ADesign.Selections)
    request.Scenery(s.Scenery)->TimeSet->SetSelection(EncodeDate(s.Begin.year(), s.Begin.month(), s.Begin.day()),
                                                      EncodeDate(s.End.year(), s.End.month(), s.End.day()), false);
}

// ---- what is compared ----

QString FilterImage(const TSFilter& AFilter) {
  const TSEntity* entity = AFilter.GetValue() ? AFilter.GetValue()->GetEntity() : nullptr;
  return (entity ? entity->GetCode() : u"?"_s) + u' ' + EnumName(AFilter.FilterOperator) + u" ["_s +
         FilterItems(AFilter).join(u", "_s) + u']' + (AFilter.ExcludeItems ? u" excluded"_s : QString()) +
         (AFilter.Active ? QString() : u" inactive"_s);
}

// Levels, quantities, the modes, and each scenery's time selection and filters.
QString RequestImage(const TSRequest& ARequest) {
  QStringList lines;
  lines << u"levels: "_s + RequestDesignerCodes(ARequest.LevelEntities).join(u' ');
  lines << u"quantities: "_s + RequestDesignerCodes(ARequest.QuantityEntities).join(u' ');
  lines << u"slave quantities: "_s + RequestDesignerCodes(ARequest.SlaveQuantityEntities).join(u' ');
  lines << u"modes: "_s + EnumName(ARequest.FilterMode) + u' ' + EnumName(ARequest.PeriodMode);
  for (const auto& scenery : ARequest.Sceneries) {
    if (!scenery) continue;
    QString line = EnumName(scenery->Kind) + u':';
    if (const TSTimeSet* time = scenery->TimeSet.get(); time && time->Flags.Contains(TSTimeSetFlag::tsfSelected))
      line += u' ' + ToQDate(time->SelectionBeginDate()).toString(Qt::ISODate) + u".."_s +
              ToQDate(time->SelectionEndDate()).toString(Qt::ISODate);
    QStringList filters;
    for (TSObject* item : scenery->Filters) filters << FilterImage(*static_cast<TSFilter*>(item));
    filters.sort();
    lines << line << filters;
  }
  return lines.join(u'\n');
}

// The statements the query's shot writes, the work table's random name aside.
QString ShotSQL(TSRequestDesigner& ADesigner) {
  if (!ADesigner.Request().Check(false)) return u"-- the request check failed"_s;
  TSShot shot(ADesigner.Query->Response.get());
  if (!shot.Prepare()) return u"-- refused: "_s + shot.LastError();
  QStringList statements;
  for (const auto& command : shot.PreCommands) statements << command->GetSQLCommand();
  statements << shot.SelectCommand.GetSQLCommand();
  for (const auto& command : shot.PostCommands) statements << command->GetSQLCommand();
  QString text = statements.join(u'\n');
  if (!shot.TempTableName.isEmpty()) text.replace(shot.TempTableName, u"#WORK"_s);
  return text;
}

}  // namespace

namespace {

// The program's query preferences (a click on a node's picture opens its filter), installed
// while alive.
struct TSDesignPrefs {
  TSDesignPrefs() {
    Prefs.QueryPrefs.SetProgramDefaults();
    InstallUserPrefs(&Prefs);
  }
  ~TSDesignPrefs() { InstallUserPrefs(nullptr); }
  TSUserPrefs Prefs;
};

}  // namespace

TEST(RequestDesigns, DesignedOnTheFrameEqualsWrittenByHand) {
  TSDesignPrefs prefs;
  for (const TSDesign& design : Designs) {
    SCOPED_TRACE(design.Name);
    TSRequestDesigner designed(u"Admin"_s);
    ASSERT_TRUE(designed.Ready()) << designed.Failure.toStdString();
    DesignOnFrame(designed, design);
    TSRequestDesigner hand(designed);
    ASSERT_TRUE(hand.Ready()) << hand.Failure.toStdString();
    WriteByHand(hand, design);

    const QString image = RequestImage(designed.Request());
    EXPECT_EQ(image.toStdString(), RequestImage(hand.Request()).toStdString());
    EXPECT_EQ(designed.Request().GetScalePeriod(), hand.Request().GetScalePeriod());
    EXPECT_TRUE(designed.Ui.Dialogs.isEmpty()) << designed.Ui.DialogTexts().join(u" | "_s).toStdString();

    const QString sql = ShotSQL(designed);
    ASSERT_FALSE(sql.startsWith(u"--"_s)) << sql.toStdString();
    EXPECT_EQ(sql.toStdString(), ShotSQL(hand).toStdString());
    // The values typed in the dialog reach the SQL as values, quotes doubled.
    for (const TSDesignFilter& filter : design.Filters)
      for (const QString& item : filter.Items) {
        QString literal = item;
        literal.replace(u'\'', u"''"_s);
        EXPECT_TRUE(sql.contains(u'\'' + literal + u'\'')) << item.toStdString();
      }
  }
}

// Drops the frame's rules refuse, made with the mouse: the trees, the request and the
// drag state stay as they were.
TEST(RequestDesigns, RefusedDropChangesNothing) {
  struct TSRefusedDrop {
    const char* Name;
    TSVirtualTreeKind Source;
    QStringList Dragged;
    TSVirtualTreeKind Dest;
    QString Target;
    TSDropMode Mode;
  };
  const TSRefusedDrop drops[] = {
      {"a measure to the levels", DesignEntities, {u"IMPORTO"_s}, DesignLevels, {}, TSDropMode::dmNowhere},
      {"entities back onto their own tree", DesignEntities, {u"PROVINCIA"_s}, DesignEntities, {},
       TSDropMode::dmNowhere},
      {"a level below a lower one", DesignEntities, {u"PROVINCIA"_s}, DesignLevels, u"CLIENTE"_s,
       TSDropMode::dmBelow},
  };
  for (const TSRefusedDrop& d : drops) {
    SCOPED_TRACE(d.Name);
    TSRequestDesigner designer(u"Admin"_s);
    ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
    TSRequest& request = designer.Request();
    request.Options.Include(TSRequestOption::roExtendedMode);
    TSLibrary& library = *designer.Datamart->Library;
    for (const QString& code : {u"REGIONE"_s, u"CLIENTE"_s}) request.LevelEntities.Add(library.Dimensions.FindByCode(code));
    request.QuantityEntities.Add(library.Measures.FindByCode(u"QUANTITA"_s));
    ASSERT_TRUE(designer.Frame->Open());
    const QString before = RequestImage(request);
    QStringList outlines;
    for (const TSVirtualTreeKind kind : {DesignEntities, DesignLevels, DesignQuantities}) outlines << designer.Outline(kind);

    EXPECT_FALSE(designer.Drag(d.Source, d.Dragged, d.Dest, d.Target, d.Mode));
    EXPECT_EQ(RequestImage(request).toStdString(), before.toStdString());
    QStringList after;
    for (const TSVirtualTreeKind kind : {DesignEntities, DesignLevels, DesignQuantities}) after << designer.Outline(kind);
    EXPECT_EQ(after, outlines);
    EXPECT_EQ(TSDragObjectEx::Current(), nullptr);
    EXPECT_TRUE(designer.Ui.Dialogs.isEmpty()) << designer.Ui.DialogTexts().join(u" | "_s).toStdString();
  }
}
