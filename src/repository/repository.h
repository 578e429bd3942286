// TSRepository, the root of the model: the data warehouses the user can reach, listed from
// the connection files of the program's, the user's and all users' folders, with the
// default data warehouse of the program's home folder and the demo data warehouse.
#pragma once

#include <functional>

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSRepository : public TSRepositoryObject {
  TS_TAGFILE_CLASS(TSRepository, TSRepositoryObject)

 public:
  explicit TSRepository(TSObject* AOwner = nullptr);
  ~TSRepository() override;

  // Owned, each made without owner when the repository opens.
  TSRepositoryList Datawarehouses{true, TSRepositoryObjectKind::rokDatawarehouse, nullptr, nullptr,
                                  TSListStates{TSListState::lsReserved}};

  // Whether the user wants the demo data warehouse listed: the general user preferences
  // install the question; without one the demo is not listed.
  static void SetDemoActivation(std::function<bool()> AActivation);
  static bool DemoActivated();

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatawarehouse; }
  // Frees the data warehouses.
  void Clear() override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
};

// Whether connection files may be taken from a folder shared by all users: the folder and
// the file must not be writable by anyone but their owner, and that owner must be the
// administrator or the user who runs the program, so that nobody else can plant one.
bool IsTrustedSharedFile(const QString& AFilePath);
