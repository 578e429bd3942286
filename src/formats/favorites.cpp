// Favourites items: their path, kind and caption, and their records.
#include "formats/favorites.h"

#include <QFileInfo>

#include "foundation/product.h"

TS_REGISTER_TAGFILE_CLASS(TSFavoritesTreeItem);

void TSFavoritesTreeItem::SetFilePath(const QString& AFilePath) {
  FFilePath = AFilePath;
  TSCustomFileKind kind;
  if (TSProduct::FileNameToCustomFileKind(AFilePath, kind)) FCustomFileKind = kind;
  FFileCaption = QFileInfo(AFilePath).completeBaseName();
}

void TSFavoritesTreeItem::InstallFactory() {
  TSCustomTreeFolder::FavoritesItemFactory = [](TSCustomTreeFolder* AParent) -> TSCustomTreeNode* {
    return new TSFavoritesTreeItem(AParent);
  };
}

void TSFavoritesTreeItem::WriteTags(TSTagFile& ATagFile) const {
  // The item writes its description under a tag of its own, not the node's.
  ATagFile.AppendString(324, GetDescription());
  ATagFile.AppendString(325, FFilePath);
}

bool TSFavoritesTreeItem::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 324: SetDescription(ATagFile.NextString()); return true;
    case 325: SetFilePath(ATagFile.NextString()); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
