// TSMarksBuffer: the marked rows of a sheet kept as key values, so that the marks outlive
// a rebuild of the levels and travel with the document; TSMark is one node of its tree.
#pragma once

#include <vector>

#include "foundation/datarecord.h"
#include "foundation/list.h"
#include "foundation/tagfileobject.h"

class TSDatamart;
class TSDataBlock;
class TSLevelTrack;
class TSSheet;

// The keys of the marked rows of one level under one parent row, in record order; one
// child node per key describes the marks one level further down.
class TSMark : public TSLinkedDataRecord {
 public:
  TSMark() : TSLinkedDataRecord(true) {}

  TSMark* Child(int AIndex) const { return static_cast<TSMark*>(Children()[AIndex]); }
  TSMark* AddChild();

  // The pack row under the parent row is marked.
  bool IsPackRowMarked = false;
};

class TSMarksBuffer : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSMarksBuffer, TSTagFileObject)

 public:
  explicit TSMarksBuffer(TSSheet* ASheet = nullptr) : Sheet(ASheet) {}

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  // Empties the buffer (the object's states stay).
  void Clear() override;
  // Takes the marks of the sheet's levels, from the root row level down; only when the
  // buffer is osModified, which it clears.
  void SaveMarks();
  // Marks again the rows whose keys are still in the data; true when at least one row
  // was marked. The levels keep their current rows.
  bool RestoreMarks();
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

  // The key type of each depth, from the root row level down.
  const std::vector<TSDataType>& DataTypes() const { return FDataTypes; }
  // For a tree built from outside the sheet (an imported document's marks).
  void SetDataTypes(std::vector<TSDataType> ATypes) { FDataTypes = std::move(ATypes); }
  TSMark* RootMark() const { return Marks.IsEmpty() ? nullptr : Marks.FirstObject(); }

  bool IsPackRowMarked = false;
  // Not owned: the level entities of the row levels at the time of saving.
  TSList LevelEntities{false};
  // The saved tree: one node for the root row level.
  TSListOf<TSMark> Marks{true};
  TSSheet* Sheet;
  // Not owned: the datamart that resolves the stored level entities (the sheet's).
  TSDatamart* Datamart = nullptr;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

 private:
  void SaveNode(TSMark& ANode, TSLevelTrack& ATrack, std::size_t ADepth);
  bool RestoreNode(const TSMark& ANode, TSLevelTrack& ATrack, std::size_t ADepth);
  void WriteNode(TSTagFile& ATagFile, const TSMark& ANode, std::size_t ADepth) const;
  // Reads the node of the current record and its children from the records after it.
  void ReadNode(TSTagFile& ATagFile, TSMark& ANode, std::size_t ADepth);
  // Leaves a damaged tree out: the failure is kept in the tag file for the one message
  // of the document's reading, and the records up to the buffer's next tag are skipped.
  void DropDamagedMarks(TSTagFile& ATagFile, const QString& AMessage);
  TSDatamart* GetDatamart() const;

  std::vector<TSDataType> FDataTypes;
  bool FStandsOnNextRecord = false;
};
