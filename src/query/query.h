// TSQuery, the root of a query document: the theme or template it reads through, its request
// and response, and the shelves its sheets use; TSQueryObject, the base of the request and
// the response; and StructuralOpen, the mode of a query file's save.
#pragma once

#include <memory>

#include "foundation/datetime.h"
#include "query/protectedobject.h"
#include "repository/grant.h"
#include "repository/playground.h"

class TSKernel;
class TSKernelObject;
class TSPackage;
class TSQuery;
class TSRequest;
class TSResponse;
class TSShot;

// What the query model reads of the user's preferences; the preferences install it.
// Without one, both options are off.
class TSQueryModelPrefs {
 public:
  virtual ~TSQueryModelPrefs() = default;
  // qpoResetLevelEntities: sheets take the request's levels again when asked to.
  virtual bool ResetLevelEntities() const = 0;
  // gpoAddDatamartDescription: a query's description begins with its datamart's.
  virtual bool AddDatamartDescription() const = 0;
};
void SetQueryPrefs(const TSQueryModelPrefs* APrefs);
const TSQueryModelPrefs* QueryPrefs();

// The clock's date without time, which tests replace (nullptr: the real clock's).
using TSClockDate = TDateTime (*)();
void SetClockDate(TSClockDate AClockDate);
TDateTime ClockDate();

class TSQueryObject : public TSProtectedObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSQueryObject, TSProtectedObject)

 public:
  using TSProtectedObject::TSProtectedObject;

  // The owner.
  TSQuery* GetQuery() const;
  TSKernel* GetKernel() const;
  TSPackage* GetPackage() const;
  TSRequest* GetRequest() const;
  TSResponse* GetResponse() const;
  TSShot* GetShot() const;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

// The stored query of a kernel object, made on first use under the datamart's grant of full
// rights and bound to the object. A query made this way replaces, when the object is written,
// the records of a stored query kept as read.
TSQuery* AcquireQuery(TSKernelObject& AKernelObject);

inline constexpr int QueryKernelObjectFileTag = 741;
inline constexpr int QueryRequestFileTag = 742;
inline constexpr int QueryResponseFileTag = 743;

class TSQuery : public TSGrantObject {
  TS_TAGFILE_CLASS(TSQuery, TSGrantObject)

 public:
  // AOwner: the grant the query runs under, or an object that leads to it.
  explicit TSQuery(TSObject* AOwner = nullptr);
  ~TSQuery() override;

  // Not owned: the theme or template of the datamart the query reads through.
  TSKernelObject* KernelObject = nullptr;
  // Not owned: the package the query belongs to; nullptr for the query of a query file.
  TSPackage* Package = nullptr;
  std::unique_ptr<TSRequest> Request;
  std::unique_ptr<TSResponse> Response;
  // Not owning: the shelves this query uses, kept in the grant's shared list.
  TSList Shelves{false};
  // The document holds changes its file does not.
  bool Unwritten = false;

  // The date that counts as today: 31 December 2011 on the demo datamart, else the clock's.
  TDateTime GetTodayDate() const;
  // Shows status 6510, tests the connection (9500), reopens the response; false unless it opened.
  bool Execute();
  // Finds among the query's shelves, or makes in the grant's shared list, the open shelf of
  // the levels; a dimension's shelf that another opened shelf already answers with the same
  // select gives way to that one. With ANotify a shelf that cannot be used says why (9537,
  // 9536). False when there is none.
  bool AcquireShelf(const TSList& ALevelEntities, bool ANotify);
  // What a package made from the query must grant: loading, and shelf mode when a sheet in
  // shelf mode has a level in shelf mode.
  TSPermissions GetForcedPackagePermissions() const;

  // The description of the theme (a template's theme), after the datamart's when the
  // user's preferences ask for it.
  QString GetDescription() const override;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
};
