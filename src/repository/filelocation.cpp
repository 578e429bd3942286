// The file location setting and its three records.
#include "repository/filelocation.h"

#include "foundation/tagfile.h"
#include "repository/tagfilerecords.h"

// An empty file-name script is a record without fields.
[[maybe_unused]] static const bool FileLocationNestingTagsRegistered = RegisterNestingFileTag(FileNameScriptFileTag, false);

// Destruction goes through Clear so that the script leaves by ReleaseScript, as it does at any
// other clearing.
TSFileLocation::~TSFileLocation() { Clear(); }

void TSFileLocation::Clear() {
  inherited::Clear();
  ReleaseScript(FileNameScript, false);
}

bool TSFileLocation::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case FileNameScriptFileTag:
      AcquireScript(FileNameScript)->ReadFromTagFile(ATagFile);
      // Text just loaded must not stay marked as updated. The line uses the script, so it has to
      // come before ReleaseScript.
      FileNameScript->Flags.Exclude(TSScriptFlag::sfActiveSourceCodeUpdated);
      ReleaseScript(FileNameScript, true);
      return true;
    case FolderPathFileTag:
      FolderPath = ATagFile.NextString();
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSFileLocation::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  // The tag is written whether or not a script exists, the case the registration above provides
  // for.
  ATagFile.AppendFileTag(FileNameScriptFileTag);
  ATagFile.AddLocaleString(FileNameScript.get());
  ATagFile.AppendString(FolderPathFileTag, FolderPath);
}
