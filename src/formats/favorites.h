// TSFavoritesTreeItem: one favourite document in the user's favourites tree, known by its
// file path.
#pragma once

#include "formats/customtree.h"

class TSFavoritesTreeItem : public TSCustomTreeItem {
  TS_TAGFILE_CLASS(TSFavoritesTreeItem, TSCustomTreeItem)

 public:
  explicit TSFavoritesTreeItem(TSCustomTreeFolder* AParent = nullptr) : TSCustomTreeItem(AParent) {}

  // The document kind follows the path's extension when it names one; the GUI shows the
  // kind's image.
  TSCustomFileKind CustomFileKind() const { return FCustomFileKind; }
  const QString& FilePath() const { return FFilePath; }
  // Stores the path, takes the kind from a known extension (else keeps the kind) and the
  // caption from the file name without extension.
  void SetFilePath(const QString& AFilePath);

  QString GetCode() const override { return FFilePath; }
  QString GetCaption() const override { return GetDescription().isEmpty() ? FFileCaption : GetDescription(); }
  TSCustomTreeNodeKind Kind() const override { return TSCustomTreeNodeKind::ctokFavoritesItem; }

  // Makes the favourites items while custom trees are read (installed by the user preferences).
  static void InstallFactory();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSCustomFileKind FCustomFileKind = TSCustomFileKind::cfkQuery;
  QString FFileCaption;
  QString FFilePath;
};
