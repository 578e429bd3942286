// TSTagFileRecords, the records of a nested object kept as they were read, for an object
// whose class this build cannot read yet, so that writing the owner back loses nothing.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

#include "foundation/object.h"

class TSTagFile;

// A record that holds nothing but its tag opens a nested object, unless it is a list that
// may be empty; and a record may open one after fields of its own (a kind, a flag). The
// classes that write such records register their tags.
bool RegisterNestingFileTag(int AFileTag, bool AOpensObject);

class TSTagFileRecords : public TSObject {
 public:
  // Reads the records that follow the current one (the record that opened the object) up
  // to the object's closing tag 9. A record that holds nothing but its tag opens a nested
  // object, which a tag 9 closes. Only the current format can be written back field by field;
  // from an older format the records are read past and dropped (answering false), and so is
  // an object that the file ends inside.
  bool ReadFromTagFile(TSTagFile& ATagFile);
  // Writes the opening record with AFileTag, the records as read and the closing tag.
  void WriteToTagFile(TSTagFile& ATagFile, int AFileTag) const;
  bool IsEmpty() const { return FRecords.empty(); }

 private:
  // One record: its fields' bytes, nothing for a null field.
  using TSRecord = std::vector<std::optional<QByteArray>>;
  std::vector<TSRecord> FRecords;
};
