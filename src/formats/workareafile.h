// TSWorkAreaFile, the document that remembers a set of document windows, and
// TSWorkAreaItem, one window: its document's file, bounds, state and page.
#pragma once

#include <QRect>

#include <memory>

#include "formats/customfile.h"
#include "foundation/codeobject.h"

TS_ENUM(TSWindowState, wsNormal, wsMinimized, wsMaximized)

inline constexpr int WorkAreaItemFileTag = 990;
inline constexpr int WorkAreaBoundsRectFileTag = 991;
inline constexpr int WorkAreaFilePathFileTag = 992;
inline constexpr int WorkAreaPageModeFileTag = 993;
inline constexpr int WorkAreaWindowStateFileTag = 994;
inline constexpr int LegacyWorkAreaBooleanFileTag = 20750100;

// Window systems place and size windows in 16 bits (X11 among them): a window's bounds read
// from a file are kept to that range, with no negative sides.
inline constexpr int MaxWindowCoordinate = 32767;
QRect WindowBoundsOf(const QRect& ARect);

class TSWorkAreaItem : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSWorkAreaItem, TSTagFileObject)

 public:
  TSWorkAreaItem();
  ~TSWorkAreaItem() override;

  QRect BoundsRect;
  // In memory only: a copy of a document that has no file yet.
  std::unique_ptr<TSClipboardFile> ClipboardFile;
  QString FilePath;
  TSPageMode PageMode = TSPageMode::pmDesign;
  TSWindowState WindowState = TSWindowState::wsNormal;

  // The order key: the window's tab index, seven digits with leading zeros; not stored.
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  void SetDescription(const QString&) override {}
  // Reads to the end tag; the end of the file also ends an item that was cut short.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  QString FCode;
};

class TSWorkAreaFile : public TSCustomFile {
  TS_TAGFILE_CLASS(TSWorkAreaFile, TSCustomFile)

 public:
  explicit TSWorkAreaFile(TSObject* AOwner = nullptr);
  ~TSWorkAreaFile() override;

  TSCodeObjectList WorkAreaItems{true};

  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkWorkArea; }
  TSWorkAreaItem* Item(int AIndex) const { return static_cast<TSWorkAreaItem*>(WorkAreaItems.GetObject(AIndex)); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
