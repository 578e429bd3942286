// The records of a tag file image as lists of fields, so that a fuzz target can put its
// values into the stored form of any object and read them back through the object's own
// reader: extreme integers and doubles into the fields a number is stored in.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

class TSFuzzDataProvider;

class TSStoredRecords {
 public:
  // The records of a format-701 image (its signature kept); empty when it has none.
  explicit TSStoredRecords(const QByteArray& AImage);

  QByteArray Image() const;
  int RecordCount() const { return int(FRecords.size()); }

  // Decodes edits from the provider until it ends (at most AMaxEdits): each puts one value
  // (an extreme integer or double, or any integer) into one field after a record's tag, into
  // every number field of a record, or into every number field of the image.
  void ApplyEdits(TSFuzzDataProvider& AProvider, int AMaxEdits);

 private:
  using TSField = std::optional<QByteArray>;  // the field's bytes with their size prefix; none for null
  QByteArray FSignature;
  std::vector<std::vector<TSField>> FRecords;
};
