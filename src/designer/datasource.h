// TSDataSource: a list of objects shown as the rows of a list-view tree, one column per
// data-source column with its value format, sortable by a clicked column. Descendants say
// what value an object gives for a column and which image its row shows.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

#include "gui/virtualtree.h"

class TSList;

TS_ENUM(TSDataSourceColumnFormat, dscfDayDescription, dscfDateTime, dscfFloat, dscfMonthDescription, dscfInteger,
        dscfString)
// dsfBestFitApplied: the column widths were fitted to a non-empty list once;
// dsfUnsynchronized: kept for the stored form, nothing sets it.
TS_ENUM(TSDataSourceFlag, dsfBestFitApplied, dsfUnsynchronized)
using TSDataSourceFlags = TSSet<TSDataSourceFlag>;
TS_ENUM(TSSortDirection, sdAscending, sdDescending)

class TSDataSourceColumn : public TSObject {
 public:
  // The text of a value: a null value (an invalid QVariant) and a value that cannot be
  // converted give the empty text.
  QString GetText(const QVariant& AVariant) const;

  TSDataSourceColumnFormat DataSourceColumnFormat = TSDataSourceColumnFormat::dscfString;
  bool Enabled = true;
  int Position = 0;
  QString Text;
  bool Visible = true;
  int Width = 0;
};

// The order in which the rows sort by a column: null first, then by kind of value
// (Booleans, numbers, date-times, texts), then by value, texts without regard to case.
// A total order, so that any sort over it is well defined.
int CompareDataSourceValues(const QVariant& A, const QVariant& B);

class TSDataSource {
 public:
  TSDataSource();
  virtual ~TSDataSource();
  TSDataSource(const TSDataSource&) = delete;
  TSDataSource& operator=(const TSDataSource&) = delete;

  // Appends a visible, enabled column whose position is its index.
  TSDataSourceColumn* CreateDataSourceColumn(const QString& AText, TSDataSourceColumnFormat AFormat, int AWidth);

  virtual int CompareNodes(const TSVirtualNode* ANode1, const TSVirtualNode* ANode2, int AColumn);
  virtual bool MultiSelect() const { return true; }
  virtual int RecordCount() const;
  virtual QString GetNodeText(const TSVirtualNode* ANode, int AColumn);
  // The value of the node's object for a column; null here.
  virtual QVariant GetValue(const TSVirtualNode* ANode, int AColumn);
  virtual void InitNode(TSVirtualNode* ANode);
  virtual int GetImageIndex(const TSVirtualNode* ANode) { Q_UNUSED(ANode); return -1; }
  // The first level empties the tree; the last one builds its rows again.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  // Descendants create their columns here.
  virtual void Init() {}
  // Binds the list and the tree and rebuilds the tree's columns and rows.
  virtual void Link(TSList* AObjectList, TSVirtualTree* AVirtualTree, bool AShowAllColumns = false,
                    bool ASetFixedColumn = false, bool ASetMainColumnColor = false);

  TSObject* GetObject(const TSVirtualNode* ANode) const;
  TSList* ObjectList() const { return FObjectList; }
  // Another list makes the next non-empty fill fit the columns again.
  void SetObjectList(TSList* AObjectList);
  TSVirtualTree* VirtualTree() const { return FVirtualTree; }
  TSDataSourceFlags Flags() const { return FFlags; }
  const std::vector<std::unique_ptr<TSDataSourceColumn>>& DataSourceColumns() const { return FDataSourceColumns; }
  TSDataSourceColumn* DataSourceColumn(int AIndex) const { return FDataSourceColumns[AIndex].get(); }

  int SortColumn = -1;
  TSSortDirection SortDirection = TSSortDirection::sdAscending;

 private:
  void ApplySortToTree();

  TSDataSourceFlags FFlags;
  TSList* FObjectList = nullptr;
  int FUpdateCount = 0;
  QPointer<TSVirtualTree> FVirtualTree;
  std::vector<std::unique_ptr<TSDataSourceColumn>> FDataSourceColumns;
};

// The same with single selection (the base of the warnings list).
class TSSingleSelectDataSource : public TSDataSource {
 public:
  bool MultiSelect() const override { return false; }
};

// The warnings of a request (TSWarning objects) as a list: one text column, and each row's
// picture chosen by the warning's kind. The list shows copies of the warnings it was
// linked to: a request frees its warnings whenever it checks itself again, and the tree
// may paint before it is linked anew.
class TSWarningDataSource final : public TSSingleSelectDataSource {
 public:
  TSWarningDataSource();
  ~TSWarningDataSource() override;
  void Init() override;
  void Link(TSList* AObjectList, TSVirtualTree* AVirtualTree, bool AShowAllColumns = false,
            bool ASetFixedColumn = false, bool ASetMainColumnColor = false) override;
  QVariant GetValue(const TSVirtualNode* ANode, int AColumn) override;
  int GetImageIndex(const TSVirtualNode* ANode) override;

 private:
  std::unique_ptr<TSList> FShown;
};
