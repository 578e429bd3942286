// The plain image of a package file as packages are written: the code of its data
// warehouse, a small datamart (the query model's test datamart, coded "DM"), its
// preferences with the password as the file holds it, its update time, then the header of
// its author.
#pragma once

#include <memory>

#include "formats/packageprefs.h"
#include "foundation/tagfile.h"
#include "query/queryfile.h"
#include "query/queryfixture.h"
#include "repository/repositoryobject.h"

namespace ulmaro::test {

inline std::unique_ptr<TSTagFile701> PackageImage(bool AProtected, const QString& APasswordText) {
  auto file = std::make_unique<TSTagFile701>();
  file->Append();
  file->AddInteger(2000);
  file->AppendInteger(303, CurrentFileFormatVersion);
  file->AppendFileTag(PackageFilePackageFileTag);
  file->AppendInteger(640, CurrentFileFormatVersion);
  file->AppendString(PackageDatawarehouseCodeFileTag, QStringLiteral("DW"));
  {
    TSQueryFixture model;
    model.Datamart.SetCode(QStringLiteral("DM"));
    file->AppendTagFileObject(PackageDatamartFileTag, &model.Datamart);
  }
  file->AppendFileTag(PackagePackagePrefsFileTag);
  file->AppendInteger(1105, 0);
  TSPackagePrefsOptions options;
  if (AProtected) options.Include(TSPackagePrefsOption::ppoPassword);
  file->AppendSet(653, options);
  file->AppendString(654, APasswordText);
  file->AppendSet(655, TSPermissions{TSPermission::peLoad});
  file->AppendFileTag(EndFileTag);
  file->AppendDateTime(PackageDataUpdateDateTimeFileTag, 40000.5);
  file->AppendFileTag(EndFileTag);
  TSPackageFile author;
  author.CustomFormFilePrefs->Permissions = {TSPermission::peLoad, TSPermission::peSave};
  const auto header = author.CopyToClipboardFile();
  header->BeginOfFile();
  header->Next();
  file->DataStream().AppendBytes(header->Image().mid(header->DataStream().EndOfLineAddress()));
  return file;
}

}  // namespace ulmaro::test
