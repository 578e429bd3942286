// TSPlayGround, the working area of an opened datamart: opening derives what the stored
// model leaves implicit (a family and facts for each dimension table that carries
// measures, family numbers, the order of measures); preparing reads what the data say
// about themselves (hook-day dates, load times, date ranges, spanning tables).
#pragma once

#include "foundation/list.h"
#include "repository/playgroundobject.h"

class TSDatabaseEngine;

// True only while a query file is being saved: opening and executing a query then build
// structures without status texts, notices, connection tests, data-range updates or SQL,
// preparing a play ground does nothing, and a clipboard copy of a sheet's customization is
// a save. One flag for the whole program.
bool StructuralOpen();
void SetStructuralOpen(bool AValue);

// Sets StructuralOpen for its lifetime: a failed save resets it too.
class TSStructuralOpenScope {
 public:
  TSStructuralOpenScope() { SetStructuralOpen(true); }
  ~TSStructuralOpenScope() { SetStructuralOpen(false); }
  TSStructuralOpenScope(const TSStructuralOpenScope&) = delete;
  TSStructuralOpenScope& operator=(const TSStructuralOpenScope&) = delete;
};

class TSPlayGround : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSPlayGround, TSPlayGroundObject)

 public:
  explicit TSPlayGround(TSObject* AOwner = nullptr);
  ~TSPlayGround() override;

  // Reads the data state from the database once per open.
  bool Prepare();
  // Closes the system tables and forgets the preparation.
  void Unprepare();

  // The four steps of the preparation; the request designer and scans refresh the load
  // times and the spannings before they run.
  bool UpdateHookDays();
  // AFamilyList: the families whose load time is read again; true when one changed.
  bool UpdateDataUpdates(const TSList& AFamilyList);
  void UpdatePeriodTableDataRanges();
  bool UpdateSpannings();
  // Frees the spanning parameters of every dimension and measure table.
  void ReleaseSpanningParams();

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // The engine of the datamart's open database; nullptr when it is not open.
  TSDatabaseEngine* Engine() const;
  // Removes the families and facts the open made, and the measures' derived links.
  void RemoveGeneratedObjects();
  // Families, facts and links for the dimension tables that carry measures.
  void GenerateFamiliesAndFacts();
  void SortMeasures();
  // Stores a family's load time; true when it changed (its facts' ranges are read again).
  bool StoreDataUpdate(TSObject* AFamily, TDateTime ADateTime);
};
