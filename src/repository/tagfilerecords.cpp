// Records of a nested object kept as read.
#include "repository/tagfilerecords.h"

#include <utility>

#include "foundation/tagfile.h"

namespace {
// A static inside the function is made on first use, so registrations that run during static
// initialisation of other source files find it ready.
std::vector<std::pair<int, bool>>& NestingFileTags() {
  static std::vector<std::pair<int, bool>> tags;
  return tags;
}

bool OpensObject(const TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag == EndFileTag) return false;
  // A registered tag overrides the field count, and the first registration of a tag wins.
  for (const auto& [tag, opens] : NestingFileTags())
    if (tag == AFileTag) return opens;
  return ATagFile.FieldCount() == 1;
}
}  // namespace

bool RegisterNestingFileTag(int AFileTag, bool AOpensObject) {
  NestingFileTags().emplace_back(AFileTag, AOpensObject);
  return true;
}

bool TSTagFileRecords::ReadFromTagFile(TSTagFile& ATagFile) {
  FRecords.clear();
  // Fields of older formats encode numbers otherwise: they cannot be copied into a new file.
  const bool keep = ATagFile.FileFormatVersion() > 7001000;
  int depth = 0;
  while (true) {
    ATagFile.Next();
    if (ATagFile.IsEOF()) {
      FRecords.clear();
      return false;
    }
    const int fileTag = ATagFile.GetFileTag(0);
    // The closing tag at depth 0 ends the object itself and is not stored, which is why
    // WriteToTagFile appends one. A nested object raises depth to 1; its closing tag brings it
    // back to 0 and is kept as a record.
    if (fileTag == EndFileTag && depth-- == 0) break;
    if (OpensObject(ATagFile, fileTag)) ++depth;
    // Records that cannot be kept are still counted, so the reader ends just past the object.
    if (!keep) continue;
    TSRecord record;
    record.reserve(std::size_t(ATagFile.FieldCount()));
    for (int i = 0; i < ATagFile.FieldCount(); ++i)
      record.push_back(ATagFile.IsNull(i) ? std::nullopt : std::optional<QByteArray>(ATagFile.GetStream(i)));
    FRecords.push_back(std::move(record));
  }
  return keep;
}

void TSTagFileRecords::WriteToTagFile(TSTagFile& ATagFile, int AFileTag) const {
  ATagFile.AppendFileTag(AFileTag);
  for (const TSRecord& record : FRecords) {
    ATagFile.Append();
    for (const std::optional<QByteArray>& field : record) {
      if (field) ATagFile.AddStream(*field);
      else ATagFile.AddNull();
    }
  }
  ATagFile.AppendFileTag(EndFileTag);
}
