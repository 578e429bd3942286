// The documents that hold a query: TSResponseFile (their common part), TSQueryFile (a
// query with the codes of its data warehouse and datamart and the settings of packages
// made from it) and TSPackageFile (a package: a query with its stored data, which opens
// without a database).
#pragma once

#include <QByteArray>

#include <memory>

#include "formats/customformfile.h"
#include "query/package.h"

class TSFileLocation;
class TSPackagePrefs;
class TSQuery;
class TSResponse;
class TSResponseSheet;

// The name of the connection the query was saved through, written before the code (745)
// that it helps resolve.
inline constexpr int QueryFileConnectionFileTag = 740;
inline constexpr int QueryFileDatawarehouseFileTag = 745;
inline constexpr int QueryFileDatamartFileTag = 744;
inline constexpr int QueryFilePackageFileLocationFileTag = 1114;
inline constexpr int QueryFilePackagePrefsFileTag = 748;
inline constexpr int QueryFileQueryFileTag = 749;
inline constexpr int LegacyPackageFileNameScriptFileTag = 746;
inline constexpr int LegacyPackageFolderPathFileTag = 747;
inline constexpr int LegacyPackageFilePathFileTag = 18000300;
inline constexpr int PackageFilePackageFileTag = 651;

// The file a package made from a query is written to: AFileName (what the package
// location's file-name script gives) reduced to a bare file name, with the package
// extension, in AFolder, the folder the user chose. A name or folder that a document
// carries never leads elsewhere: separators, "." and "..", control and forbidden
// characters are taken out. Empty when no name is left or the folder is not absolute.
QString PackageFilePath(const QString& AFolder, const QString& AFileName);
// Whether the package file may be written: yes when it does not exist, otherwise only
// once the user answers yes to question 7115.
bool ConfirmPackageFileOverwrite(const QString& AFilePath);

// Set by the shell for one open command: the user chooses the data warehouse and datamart.
bool ForceObjectInput();
void SetForceObjectInput(bool AValue);

class TSResponseFile : public TSCustomFormFile {
  TS_TAGFILE_ABSTRACT_CLASS(TSResponseFile, TSCustomFormFile)

 public:
  using TSCustomFormFile::TSCustomFormFile;

  virtual TSQuery* GetQuery() const = 0;
  TSResponse* GetResponse() const;
  TSKernelObject* GetKernelObject() const override;
  // Runs the query when its request passes its check.
  bool Execute() override;
  // Response sheets and their charts.
  bool HasReportKind(TSReportKind AKind) const override { return AKind != TSReportKind::rkListSheet; }
  // The sheet report, or the chart report, of the current response sheet; none for list sheets.
  TSReport* GetCurrentReport(TSReportKind AKind) override;
  // The current response sheet's report, or every sheet's when the print preferences of
  // the kind print the whole folder, stopping at the first that fails; a sheet without an
  // opened chart has no chart to print and counts as printed. List sheets print nothing.
  bool Print(TSReportKind AKind, TSOpenMode AOpenMode) override;
  // Also: every response sheet keeps its current marks and names this document to its scripts.
  void UpdateEditStamps() override;

 protected:
  // Names this document to the scripts of every response sheet (File.FileName and
  // File.FilePath in titles and tab captions) once they are read from the file.
  void BindSheetScripts();

 private:
  bool PrintSheet(TSResponseSheet& ASheet, TSReportKind AKind);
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
  // A datamart gives the document a new query on it, under the datamart's playground
  // grant (the user's rights); without one the query cannot open.
  void SetDatamart(TSDatamart* ADatamart) override;
  bool HasPermission(TSPermission APermission) const override;
  // Without peShelfMode no response sheet may be in shelf mode.
  bool CheckPermissions() override;
  // A template's or theme's batch update time; for live data, the execution time.
  TDateTime GetDataUpdateDateTime() const override;
  // When the response's shot last ran, and how long its opening took.
  TDateTime GetExecutionDateTime() const override;
  quint32 GetExecutionTicks() const override;
  bool IsAdministrator() const override;
  bool IsCreator() const override;
  // Opens the template or theme and sets it as the query's; a template's stored query
  // becomes the document's, read under the user's grant, and is opened.
  bool OpenKernelObject(TSKernelObject* AKernelObject) override;
  // Opens the query, reads the request's parameters against its kernel (each failure with
  // its message) and sets them on the request: scale period and times, levels, values,
  // filters, then the request's check, then the sheets' titles. A title that begins with "="
  // would run as a script: the request is refused with message 9199 before anything changes.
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
  // What the file being read records of its connection, when it does.
  std::optional<QString> FSavedConnectionName;
  std::unique_ptr<TSQuery> FQuery;
};

class TSPackageFile : public TSResponseFile {
  TS_TAGFILE_CLASS(TSPackageFile, TSResponseFile)

 public:
  explicit TSPackageFile(TSObject* AOwner = nullptr);
  ~TSPackageFile() override;

  std::unique_ptr<TSPackage> Package;
  // Not owned: the package's preferences (password, permissions, localisation).
  TSPackagePrefs* const PackagePrefs;

  QString ClassCaption() const override { return QStringLiteral("Package"); }
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkPackage; }
  bool CanDesign() const override { return false; }
  TSQuery* GetQuery() const override { return Package->Query.get(); }
  TDateTime GetDataUpdateDateTime() const override { return Package->DataUpdateDateTime; }
  TDateTime GetExecutionDateTime() const override { return Package->ExecutionDateTime; }
  quint32 GetExecutionTicks() const override { return Package->ExecutionTicks; }
  // The codes of the data warehouse and datamart the package was made from.
  QString PackageDatawarehouseCode() const;
  QString PackageDatamartCode() const;

  // Without ppoPassword true; otherwise the password dialog, which closes with OK only for
  // the package's password.
  bool CheckPassword() override;
  // A load that fails closes the datamart the package had opened.
  bool LoadFromFile(const QString& AFilePath) override;
  // An opened package gets its data from its engines again, through the package services:
  // without them (or when they fail) message 9976, and nothing is written.
  bool SaveToFile(const QString& AFilePath) override;
  // Not owned: the live datamart the package was made from, nullptr until found.
  TSDatamart* GetSourceDatamart() const { return FSourceDatamart; }
  // Looks the package's data warehouse and datamart up among the repository's, opening them
  // with the user's own login (never as the package's author); true when found.
  bool UpdateSourceDatamart();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  // The package's author becomes the user of the package's own data warehouse (never of a
  // real one), so that the package shows what its author saw; then the package opens.
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  TSDatamart* FSourceDatamart = nullptr;
};
