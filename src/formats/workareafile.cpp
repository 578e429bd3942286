// Work areas: the items of the windows in order, each a nested object after tag 990.
#include "formats/workareafile.h"

#include <algorithm>

// Stores a set of document windows as tagged records and reads them back. The file object writes
// tag 990 before each item, and the item then writes its bounds, path, page mode and window state
// under its own tags. On reading, tag 990 creates a fresh item that joins WorkAreaItems only if
// its read succeeded, so one bad window does not cost the others. Tags that neither class handles
// go to the inherited reader.
TS_REGISTER_TAGFILE_CLASS(TSWorkAreaItem);
TS_REGISTER_TAGFILE_CLASS(TSWorkAreaFile);

[[maybe_unused]] static const bool WorkAreaFileRegistered = RegisterCustomFileClass(
    TSCustomFileKind::cfkWorkArea, [] { return std::make_unique<TSWorkAreaFile>(); });

// ---- TSWorkAreaItem -------------------------------------------------------------------

QRect WindowBoundsOf(const QRect& ARect) {
  // Positions may be negative, sizes may not: a left of -40000 becomes -32767, while a width of -5
  // becomes 0.
  const auto coordinate = [](int AValue) { return std::clamp(AValue, -MaxWindowCoordinate, MaxWindowCoordinate); };
  const auto extent = [](int AValue) { return std::clamp(AValue, 0, MaxWindowCoordinate); };
  return QRect(coordinate(ARect.left()), coordinate(ARect.top()), extent(ARect.width()), extent(ARect.height()));
}

TSWorkAreaItem::TSWorkAreaItem() = default;
TSWorkAreaItem::~TSWorkAreaItem() = default;

bool TSWorkAreaItem::ReadFromTagFile(TSTagFile& ATagFile) {
  ReadRecords(ATagFile);
  // An item cut short by the end of the file keeps what it read; a damaged record aborted.
  return true;
}

bool TSWorkAreaItem::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case WorkAreaBoundsRectFileTag: BoundsRect = WindowBoundsOf(ATagFile.NextRect()); return true;
    case WorkAreaFilePathFileTag: FilePath = ATagFile.NextString(); return true;
    case WorkAreaPageModeFileTag:
      // A value that gives no TSPageMode leaves the member as it was, pmDesign in a new item; the
      // tag still counts as handled.
      if (const auto mode = ATagFile.NextEnum<TSPageMode>()) PageMode = *mode;
      return true;
    case WorkAreaWindowStateFileTag:
      if (const auto state = ATagFile.NextEnum<TSWindowState>()) WindowState = *state;
      return true;
    // The value is read only to move past it, and nothing keeps it.
    case LegacyWorkAreaBooleanFileTag: ATagFile.NextBoolean(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSWorkAreaItem::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendRect(WorkAreaBoundsRectFileTag, BoundsRect);
  ATagFile.AppendString(WorkAreaFilePathFileTag, FilePath);
  ATagFile.AppendEnum(WorkAreaPageModeFileTag, PageMode);
  ATagFile.AppendEnum(WorkAreaWindowStateFileTag, WindowState);
  inherited::WriteTags(ATagFile);
}

// ---- TSWorkAreaFile -------------------------------------------------------------------

TSWorkAreaFile::TSWorkAreaFile(TSObject* AOwner) : TSCustomFile(AOwner) {}
TSWorkAreaFile::~TSWorkAreaFile() = default;

bool TSWorkAreaFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != WorkAreaItemFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  auto item = std::make_unique<TSWorkAreaItem>();
  bool read = false;
  try {
    read = ATagFile.NextTagFileObject(*item);
  } catch (const TSTagFileAbort&) {
    // A damaged item is left out; the failure stays with this item only.
    ATagFile.ErrorFileTags.clear();
    ATagFile.ExceptionMessage.clear();
  } catch (const TSReadError&) {
  }
  // After either exception read is still false, so the unique_ptr deletes the half-filled item;
  // otherwise release hands it to the list.
  if (read) WorkAreaItems.Add(item.release());
  // True even for a dropped item, because the tag itself was recognised.
  return true;
}

void TSWorkAreaFile::WriteTags(TSTagFile& ATagFile) const {
  for (int i = 0; i < WorkAreaItems.Count(); ++i) {
    ATagFile.AppendFileTag(WorkAreaItemFileTag);
    ATagFile.AddTagFileObject(Item(i));
  }
  inherited::WriteTags(ATagFile);
}
