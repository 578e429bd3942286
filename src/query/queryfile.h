// The documents that hold a query: TSResponseFile (their common part), TSQueryFile (a
// query with the codes of its data warehouse and datamart and the settings of packages
// made from it) and TSPackageFile (a query with its stored data; the package records are
// kept as read and written back unchanged until packages are read).
#pragma once

#include <QByteArray>

#include <memory>

#include "formats/customformfile.h"

class TSFileLocation;
class TSPackagePrefs;
class TSQuery;
class TSResponse;

inline constexpr int QueryFileDatawarehouseFileTag = 745;
inline constexpr int QueryFileDatamartFileTag = 744;
inline constexpr int QueryFilePackageFileLocationFileTag = 1114;
inline constexpr int QueryFilePackagePrefsFileTag = 748;
inline constexpr int QueryFileQueryFileTag = 749;
inline constexpr int LegacyPackageFileNameScriptFileTag = 746;
inline constexpr int LegacyPackageFolderPathFileTag = 747;
inline constexpr int LegacyPackageFilePathFileTag = 18000300;
inline constexpr int PackageFilePackageFileTag = 651;

// Set by the shell for one open command: the user chooses the data warehouse and datamart.
bool ForceObjectInput();
void SetForceObjectInput(bool AValue);

class TSResponseFile : public TSCustomFormFile {
  TS_TAGFILE_ABSTRACT_CLASS(TSResponseFile, TSCustomFormFile)

 public:
  using TSCustomFormFile::TSCustomFormFile;

  virtual TSQuery* GetQuery() const = 0;
  TSResponse* GetResponse() const;
  // Runs the query when its request passes its check.
  bool Execute();
};

class TSQueryFile : public TSResponseFile {
  TS_TAGFILE_CLASS(TSQueryFile, TSResponseFile)

 public:
  explicit TSQueryFile(TSObject* AOwner = nullptr);
  ~TSQueryFile() override;

  std::unique_ptr<TSFileLocation> PackageFileLocation;
  std::unique_ptr<TSPackagePrefs> PackagePrefs;

  QString ClassCaption() const override { return QStringLiteral("Query"); }
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }
  TSQuery* GetQuery() const override { return FQuery.get(); }
  // A datamart gives the document a new query on it.
  void SetDatamart(TSDatamart* ADatamart) override;
  bool HasPermission(TSPermission APermission) const override;
  bool IsAdministrator() const override;
  bool IsCreator() const override;
  // Opens the template or theme and sets it as the query's.
  bool OpenKernelObject(TSKernelObject* AKernelObject) override;
  // Opens the query. Parameters are not applied yet: a request that carries any is
  // refused with message 9199 rather than run other than asked.
  bool ApplyXMLParams(const TSXMLNode& ASource) override;
  // Saves with the query's structural mode on.
  bool SaveToFile(const QString& AFilePath) override;
  void Clear() override;

 protected:
  bool ReadContent(TSTagFile& ATagFile) override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // Not owned: the data warehouse found for tag 745, for the datamart of tag 744.
  TSDatawarehouse* FFoundDatawarehouse = nullptr;
  std::unique_ptr<TSQuery> FQuery;
};

class TSPackageFile : public TSResponseFile {
  TS_TAGFILE_CLASS(TSPackageFile, TSResponseFile)

 public:
  explicit TSPackageFile(TSObject* AOwner = nullptr);

  QString ClassCaption() const override { return QStringLiteral("Package"); }
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkPackage; }
  bool CanDesign() const override { return false; }
  // No query until packages are read.
  TSQuery* GetQuery() const override { return nullptr; }
  // The records of the package (after its tag), exactly as read.
  const QByteArray& PackageRecords() const { return FPackageRecords; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  // A package's data cannot be shown yet: opening says so.
  bool InternalOpen() override;

 private:
  QByteArray FPackageRecords;
};
