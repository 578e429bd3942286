// The list sheets of the list data engines: the lookup sheet of a level entity's members
// and the scan sheet of a search in the facts' data. Unlike a response sheet a list sheet
// has one item band with one section, no data band, no pivot and no totals: its levels
// stand side by side in one layer and every display of its engine becomes one column.
// The engine makes its sheet through the creator of its class; tests may install another.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "query/sheet.h"

class TSListDataEngine;

// The classes a list engine's sheet can be of.
TS_ENUM(TSListSheetClass,
        lscLookupSheet, lscScanSheet)

class TSListSheet : public TSSheet {
  TS_TAGFILE_ABSTRACT_CLASS(TSListSheet, TSSheet)

 public:
  // AOwner: the engine that owns the sheet.
  explicit TSListSheet(TSListDataEngine* AOwner = nullptr);

  TSListDataEngine* ListDataEngine() const;

  // Its own description, or its engine's when it has none.
  QString GetDescription() const override;
  TSDatamart* GetDatamart() const override;
  TSDatawarehouse* GetDatawarehouse() const override;
  TSSet<TSReportKind> GetReportKinds() const override { return {TSReportKind::rkListSheet}; }

  // One item band and section; a slice per run of the engine's displays of one slice id.
  void CreateSheetObjects() override;
  // The master levels go in side mode: every level shares the detail level's layer.
  void CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList) override;
  void LinkDataBlocks() override;
  // The item section stands first and is shown.
  void AcquireBandObjectOptions() override;

  // The text of the lowest level's item column on the stack's current record; empty while
  // the sheet is closed.
  QString GetItemText();

  // The sheet's report (the printing library's TSListSheetReport), made on first use
  // through the report services, with ASetDefault in its default layout; nullptr without
  // the printing library. It lives until the sheet is freed.
  TSProtectedObject* AcquireSheetReport(bool ASetDefault);
  std::unique_ptr<TSProtectedObject> SheetReport;
};

class TSLookupSheet : public TSListSheet {
  TS_TAGFILE_CLASS(TSLookupSheet, TSListSheet)

 public:
  using TSListSheet::TSListSheet;
  TSSheetKind Kind() const override { return TSSheetKind::shkLookup; }
  void CalcScreenTextExtents() override;
};

class TSScanSheet : public TSListSheet {
  TS_TAGFILE_CLASS(TSScanSheet, TSListSheet)

 public:
  using TSListSheet::TSListSheet;
  TSSheetKind Kind() const override { return TSSheetKind::shkScan; }
  // The stack's texts, then those of the lookups the levels show.
  void CalcScreenTextExtents() override;
};

using TSListSheetCreator = std::function<std::unique_ptr<TSListSheet>(TSListDataEngine* AOwner)>;
// Installs another creator of a class; an empty one gives the class its own sheets again.
void RegisterListSheetClass(TSListSheetClass AClass, TSListSheetCreator ACreator);
// A new sheet of the class, from the creator installed for it.
std::unique_ptr<TSListSheet> CreateListSheet(TSListSheetClass AClass, TSListDataEngine* AOwner);
