// TSFileLocation: where a file the program produces is written, a folder and a file name
// given as a script, so that the name can follow the document, the sheet or the date.
#pragma once

#include <memory>

#include "repository/playgroundobject.h"
#include "repository/script.h"

inline constexpr int FileNameScriptFileTag = 1112;
inline constexpr int FolderPathFileTag = 1113;

class TSFileLocation : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSFileLocation, TSPlayGroundObject)

 public:
  using TSPlayGroundObject::TSPlayGroundObject;
  ~TSFileLocation() override;

  QString FolderPath;
  // Owned, made on first use: the script whose result is the file name.
  std::unique_ptr<TSScript> FileNameScript;

  QString GetCode() const override { return {}; }
  void SetCode(const QString& ACode) override { Q_UNUSED(ACode); }
  void SetDescription(const QString& ADescription) override { Q_UNUSED(ADescription); }
  // Releases the script.
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
