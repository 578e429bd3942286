// Data sources: value texts per column format, the total order of values, linking a tree
// and rebuilding its rows.
#include "designer/datasource.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>
#include <iterator>

#include "repository/warning.h"
#include "foundation/floatformat.h"
#include "foundation/list.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/guihelpers.h"
#include "gui/statusbar.h"
#include "gui/virtualtree.h"

namespace {

// Kinds of values in the order in which they sort after null.
enum class TSDataSourceValueKind { Null, Boolean, Number, DateTime, Text, Other };

// Integers and floating-point values share one kind, so 3 and 3.0 compare as equal. An empty
// string is Text, not Null. Types not named here, such as QTime, become Other and are compared by
// their text.
TSDataSourceValueKind DataSourceValueKind(const QVariant& AValue) {
  using enum TSDataSourceValueKind;
  if (!AValue.isValid() || AValue.isNull()) return Null;
  switch (AValue.metaType().id()) {
    case QMetaType::Bool:
      return Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return DateTime;
    case QMetaType::QString:
      return Text;
    default:
      return Other;
  }
}

// A date-time value as the model keeps it: a QDate or QDateTime, or days as a number.
bool DataSourceDateTime(const QVariant& AValue, TDateTime& AResult) {
  switch (AValue.metaType().id()) {
    case QMetaType::QDate:
      if (!AValue.toDate().isValid()) return false;
      AResult = FromQDate(AValue.toDate());
      return true;
    case QMetaType::QDateTime:
      if (!AValue.toDateTime().isValid()) return false;
      AResult = FromQDateTime(AValue.toDateTime());
      return true;
    default: {
      // Other types are read as a count of days, including text that holds a number. AResult is
      // written before the test, so callers may use it only when the result is true; infinity and
      // NaN are refused.
      bool ok = false;
      AResult = AValue.toDouble(&ok);
      return ok && std::isfinite(AResult);
    }
  }
}

// Per column: right alignment of numbers, and the light panel colour of a main column.
class TSDataSourceColumnDelegate : public QStyledItemDelegate {
 public:
  TSDataSourceColumnDelegate(QObject* AParent, bool ARightAligned, bool AMainColumnColor)
      : QStyledItemDelegate(AParent), FRightAligned(ARightAligned), FMainColumnColor(AMainColumnColor) {}

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    // The colour is filled before the base class paints, so that the text lies over it. Selected
    // cells are skipped to keep the usual selection background.
    if (FMainColumnColor && !(AOption.state & QStyle::State_Selected))
      APainter->fillRect(AOption.rect, LightPanelColor());
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    // Set after the base call, which would otherwise overwrite it with the alignment from the
    // model.
    AOption->displayAlignment = (FRightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }

 private:
  bool FRightAligned;
  bool FMainColumnColor;
};

}  // namespace

// ---- column texts ----

QString TSDataSourceColumn::GetText(const QVariant& AVariant) const {
  using enum TSDataSourceColumnFormat;
  if (DataSourceValueKind(AVariant) == TSDataSourceValueKind::Null) return {};
  const TFormatSettings& settings = UserFormatSettings();
  bool ok = false;
  switch (DataSourceColumnFormat) {
    case dscfDayDescription: {
      const int day = AVariant.toInt(&ok);
      // Only 1 to 7 has a name; 0, 8 or a value that is no number gives an empty text instead of
      // reaching the name lookup.
      return ok && day >= 1 && day <= 7 ? GetLongDayName(day) : QString();
    }
    case dscfMonthDescription: {
      const int month = AVariant.toInt(&ok);
      return ok && month >= 1 && month <= 12 ? GetLongMonthName(month) : QString();
    }
    case dscfDateTime: {
      TDateTime date = 0;
      if (!DataSourceDateTime(AVariant, date)) return {};
      return FormatPeriodDate(u"c", date, TSPeriodScale::psDay, 1, 1, settings);
    }
    case dscfInteger: {
      const double value = AVariant.toDouble(&ok);
      return ok && std::isfinite(value) ? FormatFloat(u"#,##0", value, settings) : QString();
    }
    case dscfString: {
      if (!AVariant.canConvert<QString>()) return {};
      QString text = AVariant.toString().trimmed();
      // Trimming comes first, so line breaks at the ends disappear instead of becoming spaces:
      // "\r\nA\r\nB" gives "A B". Only the pair \r\n is replaced; a lone \n inside the text stays.
      text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      return text;
    }
    case dscfFloat:
      break;
  }
  // The other formats have returned by now, so dscfFloat arrives here and the kind of the value
  // decides. A Boolean in such a column shows the user's word for true or false, and a date is
  // written as a date.
  switch (DataSourceValueKind(AVariant)) {
    case TSDataSourceValueKind::Number: {
      const double value = AVariant.toDouble(&ok);
      return ok && std::isfinite(value) ? FloatToStr(value, settings) : QString();
    }
    case TSDataSourceValueKind::Boolean:
      return AVariant.toBool() ? settings.TrueBoolStrs.value(0) : settings.FalseBoolStrs.value(0);
    case TSDataSourceValueKind::DateTime: {
      TDateTime date = 0;
      return DataSourceDateTime(AVariant, date) ? FormatPeriodDate(u"c", date, TSPeriodScale::psDay, 1, 1, settings)
                                                : QString();
    }
    default:
      // Unlike dscfString, this neither trims the text nor replaces its line breaks.
      return AVariant.canConvert<QString>() ? AVariant.toString() : QString();
  }
}

int CompareDataSourceValues(const QVariant& A, const QVariant& B) {
  using enum TSDataSourceValueKind;
  const TSDataSourceValueKind kindA = DataSourceValueKind(A);
  const TSDataSourceValueKind kindB = DataSourceValueKind(B);
  // Values of different kinds are never converted to each other; the order of the enum decides.
  // Null comes before everything, and false sorts before -5 because Boolean precedes Number.
  if (kindA != kindB) return kindA < kindB ? -1 : 1;
  const auto sign = [](auto AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; };
  switch (kindA) {
    case Null:
      return 0;
    case Boolean:
      return sign(int(A.toBool()) - int(B.toBool()));
    case Number: {
      // NaN sorts after every number, so that the order stays total.
      const double a = A.toDouble();
      const double b = B.toDouble();
      // Comparisons with NaN are all false, so the line below would call NaN equal to every
      // number. Here NaN against 5 gives 1 - 0 = 1, and two NaN give 0.
      if (std::isnan(a) || std::isnan(b)) return sign(int(std::isnan(a)) - int(std::isnan(b)));
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case DateTime: {
      TDateTime a = 0, b = 0;
      const bool validA = DataSourceDateTime(A, a);
      const bool validB = DataSourceDateTime(B, b);
      // An invalid date sorts before a valid one (0 - 1 = -1), and two invalid dates are equal.
      if (!validA || !validB) return sign(int(validA) - int(validB));
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case Text:
      // Case is ignored, so "anna" and "Anna" are equal. The order follows character codes and not
      // the language, which puts "è" after "z".
      return sign(A.toString().compare(B.toString(), Qt::CaseInsensitive));
    case Other:
      return sign(A.toString().compare(B.toString(), Qt::CaseInsensitive));
  }
  return 0;
}

// ---- data source ----

TSDataSource::TSDataSource() = default;

// The callbacks set by Link capture this object, so a tree that outlives it must not keep them.
// The rows go too, as they hold pointers to the records.
TSDataSource::~TSDataSource() {
  if (!FVirtualTree) return;
  FVirtualTree->Clear();
  FVirtualTree->Model().SetColumns({});
  FVirtualTree->OnGetText = nullptr;
  FVirtualTree->OnCompareNodes = nullptr;
}

TSDataSourceColumn* TSDataSource::CreateDataSourceColumn(const QString& AText, TSDataSourceColumnFormat AFormat,
                                                         int AWidth) {
  auto column = std::make_unique<TSDataSourceColumn>();
  column->Text = AText;
  column->DataSourceColumnFormat = AFormat;
  column->Width = AWidth;
  // The size before the insertion is the new column's index: the first gets 0, the second 1.
  // Columns therefore start in creation order until a caller changes Position.
  column->Position = static_cast<int>(FDataSourceColumns.size());
  FDataSourceColumns.push_back(std::move(column));
  // The vector holds pointers, so the returned column stays valid when later columns make the
  // vector grow.
  return FDataSourceColumns.back().get();
}

int TSDataSource::RecordCount() const { return FObjectList ? FObjectList->Count() : 0; }

void TSDataSource::SetObjectList(TSList* AObjectList) {
  // A different list lets the next EndUpdate fit the columns again; setting the same list keeps
  // the widths as they are.
  if (AObjectList != FObjectList) FFlags.Exclude(TSDataSourceFlag::dsfBestFitApplied);
  FObjectList = AObjectList;
}

TSObject* TSDataSource::GetObject(const TSVirtualNode* ANode) const {
  if (!ANode) return nullptr;
  // InitNode stores the record as a TSObject* turned into void*, and the cast back is right only
  // for that type. A node without a record gives null.
  return static_cast<TSObject*>(ANode->Data.value<void*>());
}

void TSDataSource::InitNode(TSVirtualNode* ANode) {
  // The node's index is taken as the record number, so nodes must be initialized in list order,
  // before any sorting. EndUpdate does this as it adds each one.
  const int index = ANode->Index();
  TSObject* object = FObjectList && index < FObjectList->Count() ? FObjectList->GetObject(index) : nullptr;
  ANode->Data = QVariant::fromValue(static_cast<void*>(object));
  // Comes after Data is set, because an override may look up the record through GetObject, as
  // TSWarningDataSource does.
  ANode->ImageIndex = GetImageIndex(ANode);
}

QVariant TSDataSource::GetValue(const TSVirtualNode* ANode, int AColumn) {
  Q_UNUSED(ANode);
  Q_UNUSED(AColumn);
  // The base has no values: its cells are empty and all its rows compare as equal until a derived
  // class supplies them.
  return {};
}

QString TSDataSource::GetNodeText(const TSVirtualNode* ANode, int AColumn) {
  if (AColumn < 0 || AColumn >= static_cast<int>(FDataSourceColumns.size())) return {};
  // AColumn is the index in creation order, not the place on screen, so moving columns does not
  // change which value is read.
  return FDataSourceColumns[AColumn]->GetText(GetValue(ANode, AColumn));
}

int TSDataSource::CompareNodes(const TSVirtualNode* ANode1, const TSVirtualNode* ANode2, int AColumn) {
  if (!ANode1 || !ANode2 || !ANode1->Visible || !ANode2->Visible) return 0;
  return CompareDataSourceValues(GetValue(ANode1, AColumn), GetValue(ANode2, AColumn));
}

void TSDataSource::BeginUpdate() {
  // Calls may be nested: only the outermost one freezes and empties the tree, and only its
  // matching EndUpdate fills it again. Without a tree, the calls are just counted.
  if (FUpdateCount++ > 0 || !FVirtualTree) return;
  FVirtualTree->setUpdatesEnabled(false);
  FVirtualTree->Clear();
}

void TSDataSource::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, so the count never goes below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0 || !FVirtualTree) return;
  TSVirtualTree& tree = *FVirtualTree;
  const int count = RecordCount();
  for (int i = 0; i < count; ++i) {
    TSVirtualNode* node = tree.AddChild(tree.RootNode());
    InitNode(node);
    // A null record still gets a row, but a hidden one. Skipping it would shift the index of each
    // later node away from its record number.
    if (!GetObject(node)) tree.SetVisible(node, false);
  }
  if (!FFlags.Contains(TSDataSourceFlag::dsfBestFitApplied)) {
    tree.ApplyBestFit();
    // An empty list is fitted to little more than its captions, so it does not count as done and
    // the next filling fits again. Once records have been fitted, later refills leave the widths
    // alone.
    if (count > 0) FFlags.Include(TSDataSourceFlag::dsfBestFitApplied);
  }
  const int sorted = tree.header()->sortIndicatorSection();
  if (sorted >= 0 && sorted < tree.Model().columnCount()) tree.UpdateSort();
  tree.setUpdatesEnabled(true);
}

// The tree keeps its own sort column and turns it on header clicks; its clicks are the
// only way to set it, so they are replayed until it shows the data source's.
void TSDataSource::ApplySortToTree() {
  TSVirtualTree& tree = *FVirtualTree;
  if (SortColumn < 0 || SortColumn >= static_cast<int>(FDataSourceColumns.size())) {
    // Removing the indicator also makes EndUpdate skip its sort, as the section it reads there is
    // then -1.
    tree.header()->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  const Qt::SortOrder order =
      SortDirection == TSSortDirection::sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
  // The limit of three clicks ends the loop even if the tree never reports the wanted column and
  // direction.
  for (int i = 0; i < 3 && (tree.SortColumn() != SortColumn || tree.SortDirection() != order); ++i)
    tree.DefaultHeaderClick(SortColumn);
}

void TSDataSource::Link(TSList* AObjectList, TSVirtualTree* AVirtualTree, bool AShowAllColumns, bool ASetFixedColumn,
                        bool ASetMainColumnColor) {
  Q_UNUSED(ASetFixedColumn);  // a QTreeView has no columns fixed against horizontal scrolling
  // Done before the test for a tree, so the list is taken over, and RecordCount follows it, even
  // when there is no tree to show it.
  SetObjectList(AObjectList);
  FVirtualTree = AVirtualTree;
  if (!FVirtualTree) return;
  // The old rows go before the columns and callbacks change. The new ones are built by the
  // EndUpdate at the end, when the text, comparison and sort settings are in place.
  BeginUpdate();
  TSVirtualTree& tree = *FVirtualTree;
  tree.Mode = TSVirtualTreeMode::vtmListView;
  QStringList captions;
  for (const auto& column : FDataSourceColumns) captions << column->Text;
  tree.Model().SetColumns(captions);
  tree.Init();
  QHeaderView& header = *tree.header();
  header.setMinimumSectionSize(16);
  header.setSectionsMovable(true);
  header.setSectionsClickable(true);
  header.setStretchLastSection(true);
  for (int c = 0; c < static_cast<int>(FDataSourceColumns.size()); ++c) {
    const TSDataSourceColumn& column = *FDataSourceColumns[c];
    const bool right = column.DataSourceColumnFormat == TSDataSourceColumnFormat::dscfFloat ||
                       column.DataSourceColumnFormat == TSDataSourceColumnFormat::dscfInteger;
    // The view neither owns nor deletes a column delegate, so the one from an earlier Link would
    // otherwise stay until the tree is destroyed. The cast leaves delegates of other classes
    // alone.
    delete dynamic_cast<TSDataSourceColumnDelegate*>(tree.itemDelegateForColumn(c));
    tree.setItemDelegateForColumn(c, new TSDataSourceColumnDelegate(&tree, right, ASetMainColumnColor && c == 0));
    tree.ShowColumn(c, AShowAllColumns || column.Visible);
    tree.setColumnWidth(c, column.Width);
  }
  // A second loop, because the column's place must be looked up again after each move. Positions
  // 2, 0, 1 turn the order 0 1 2 into 1 2 0 with the first move, and the other two then find their
  // columns in place. A position of 9 among three columns is held to 2.
  for (int c = 0; c < static_cast<int>(FDataSourceColumns.size()); ++c) {
    const int position = std::clamp(FDataSourceColumns[c]->Position, 0, header.count() - 1);
    header.moveSection(header.visualIndex(c), position);
  }
  tree.setSelectionMode(MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  tree.OnGetText = [this](const TSVirtualNode* ANode, int AColumn) { return GetNodeText(ANode, AColumn); };
  tree.OnCompareNodes = [this](const TSVirtualNode* A, const TSVirtualNode* B, int AColumn) {
    return CompareNodes(A, B, AColumn);
  };
  ApplySortToTree();
  EndUpdate();
}

// ---- warnings --------------------------------------------------------------------------------

TSWarningDataSource::TSWarningDataSource() { Init(); }

// FShown is destroyed after this body and before the base destructor runs, so the Clear there
// would come too late for rows that point into the copies.
TSWarningDataSource::~TSWarningDataSource() {
  // The tree lets go of the copies before they are freed.
  if (VirtualTree()) VirtualTree()->Clear();
}

void TSWarningDataSource::Link(TSList* AObjectList, TSVirtualTree* AVirtualTree, bool AShowAllColumns,
                               bool ASetFixedColumn, bool ASetMainColumnColor) {
  std::unique_ptr<TSList> shown;
  if (AObjectList) {
    shown = std::make_unique<TSList>(true);
    for (TSObject* item : *AObjectList) {
      // Each item must be a non-null TSWarning, as the cast is not checked. The copies let the
      // caller free or change its list while the tree still shows the warnings; they carry only
      // the event id, kind and text.
      const auto& warning = *static_cast<const TSWarning*>(item);
      auto copy = std::make_unique<TSWarning>(warning.EventId, QStringList());
      copy->EventKind = warning.EventKind;
      copy->Text = warning.Text;
      shown->AddOwned(std::move(copy));
    }
  }
  // The base class keeps the bare pointer, which stays valid when the ownership moves to FShown
  // below. The former copies are still alive here while the base class clears the rows that refer
  // to them.
  TSDataSource::Link(shown.get(), AVirtualTree, AShowAllColumns, ASetFixedColumn, ASetMainColumnColor);
  // The copies shown before go only now that the tree holds the new ones.
  FShown = std::move(shown);
}

void TSWarningDataSource::Init() {
  // This is column 0, the only one for which GetValue returns a text; another column needs its own
  // case there.
  CreateDataSourceColumn(QStringLiteral("Avviso"), TSDataSourceColumnFormat::dscfString, 400);
}

QVariant TSWarningDataSource::GetValue(const TSVirtualNode* ANode, int AColumn) {
  const auto* warning = static_cast<const TSWarning*>(GetObject(ANode));
  if (!warning || AColumn != 0) return {};
  return warning->Text;
}

int TSWarningDataSource::GetImageIndex(const TSVirtualNode* ANode) {
  const auto* warning = static_cast<const TSWarning*>(GetObject(ANode));
  if (!warning) return -1;
  // The image list has one warning sign; errors and notices share it.
  static constexpr int WarningImages[] = {49, 49, 49, 49};
  // The kind is used as an index into the table, so a new TSEventKind without an entry stops the
  // build instead of reading past the end.
  static_assert(std::size(WarningImages) == EnumCount<TSEventKind>());
  return WarningImages[Ord(warning->EventKind)];
}
