// TSPlayGround, the working area of an opened datamart: opening derives what the stored
// model leaves implicit (a family and facts for each dimension table that carries
// measures, family numbers, the order of measures); preparing reads what the data say
// about themselves (hook-day dates, load times, date ranges, spanning tables).
#pragma once

#include "foundation/list.h"
#include "repository/playgroundobject.h"

class TSDatabaseEngine;

// Set by a query file for the duration of its save: preparing then does nothing.
bool QueryFileSaving();
void SetQueryFileSaving(bool AValue);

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
