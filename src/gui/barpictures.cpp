// The named pictures of the toolbar commands.
#include "gui/barpictures.h"

#include <QPixmap>
#include <QToolBar>

#include "gui/barmanager.h"
#include "gui/controlhelpers.h"
#include "gui/resources.h"

namespace {

// A command that the main window shows too takes its picture of the numbered set; every
// other name is a picture of the bars' own under icons/bar. The numbered set keeps its 93
// pictures, whose indexes other code relies on.
struct TSBarPictureRow {
  // Matched exactly, case included. For a row without an index it is also the file name, so
  // renaming the entry means renaming the svg under icons/bar with it.
  QStringView Name;
  int ImageIndex;  // -1: icons/bar/<Name>.svg
};
// The order of rows carries no meaning; with a name entered twice, the first row would win.
constexpr TSBarPictureRow BarPictureRows[] = {
    {u"open", 38},
    {u"save", 23},
    {u"browse-mode", 25},
    {u"edit-mode", 31},
    {u"filters-delete", 15},
    {u"filters-copy", 6},
    {u"filters-paste", 43},
    {u"printout-properties", 2},
    {u"printout-preview", 62},
    {u"printout-print", 22},
    {u"chart-printout-properties", 76},
    {u"chart-printout-print", 59},
    {u"export", 19},
    {u"to-excel", 56},
    {u"scan", -1},
    {u"post", -1},
    {u"cancel", -1},
    {u"pivot-mode", -1},
    {u"collapse-all", -1},
    {u"expand-second-level", -1},
    {u"expand-all", -1},
    {u"show-checked-only", -1},
    {u"orientation-auto", -1},
    {u"orientation-landscape", -1},
    {u"orientation-portrait", -1},
    {u"cover-page", -1},
    {u"banner-page", -1},
    {u"header-footer", -1},
    {u"fit-page", -1},
    {u"fit-width", -1},
    {u"fit-height", -1},
    {u"first-page", -1},
    {u"fast-back", -1},
    {u"previous-page", -1},
    {u"next-page", -1},
    {u"fast-forward", -1},
    {u"last-page", -1},
    {u"zoom-out", -1},
    {u"zoom-in", -1},
    {u"exit", -1},
    {u"tile-horizontal", -1},
    {u"tile-vertical", -1},
    {u"edit-cut", -1},
    {u"edit-copy", -1},
    {u"edit-paste", -1},
    {u"edit-undo", -1},
    {u"edit-redo", -1},
    {u"insert-table", -1},
    {u"insert-picture", -1},
    {u"insert-line", -1},
    {u"text-bold", -1},
    {u"text-italic", -1},
    {u"text-underline", -1},
    {u"text-color", -1},
    {u"text-background", -1},
    {u"align-left", -1},
    {u"align-center", -1},
    {u"align-right", -1},
    {u"align-justify", -1},
    {u"list-bullets", -1},
    {u"list-numbers", -1},
    {u"field-date", -1},
    {u"field-file-name", -1},
    {u"field-file-path", -1},
    {u"field-page-count", -1},
    {u"field-page-number", -1},
    {u"field-script", -1},
    {u"field-time", -1},
    {u"field-title", -1},
    {u"field-user", -1},
};

// Walks the table from the top. The pointer returned leads into the constant table, so it stays
// valid for the whole run and is not to be freed; an unknown name gives nullptr, which callers
// must test.
const TSBarPictureRow* FindBarPicture(QStringView AName) {
  for (const TSBarPictureRow& row : BarPictureRows)
    if (row.Name == AName) return &row;
  return nullptr;
}

}  // namespace

// The row decides the source: "open" has index 38 and goes through ResourceImagePath, while
// "zoom-in" has -1 and becomes :/icons/bar/zoom-in.svg. Index 0 counts as a numbered picture, as
// only negative values select the bars' own set.
QImage BarPictureImage(QStringView AName, int ASize) {
  const TSBarPictureRow* row = FindBarPicture(AName);
  if (!row) return {};
  return RenderSvg(row->ImageIndex >= 0 ? ResourceImagePath(row->ImageIndex)
                                        : QStringLiteral(":/icons/bar/") + AName.toString() + QStringLiteral(".svg"),
                   ASize);
}

QIcon BarPicture(QStringView AName) {
  QIcon icon;
  // The counter is cast to TSIconKind, so this relies on the kinds having the values 0 to 2.
  for (int kind = 0; kind < 3; ++kind) {
    QImage image = BarPictureImage(AName, IconKindSize(static_cast<TSIconKind>(kind)));
    // One size that fails gives up the whole icon, so the caller gets either all three sizes or an
    // empty icon.
    if (image.isNull()) return {};
    // Faded as the image lists fade the set for the main window's bars.
    SetPngOpacity(image, 200);
    // Copied after the first fade, so the disabled picture starts from pixels that are already
    // faded. QImage separates the copies when one is written, so the normal picture keeps its
    // look.
    QImage disabled = image;
    SetPngOpacity(disabled, 150);
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
  }
  return icon;
}

// Unlike in BarPicture, the pictures go in unfaded, encoded as PNG; the button builds its icons
// from them itself.
void SetBarPicture(TSBarButton& AButton, QStringView AName) {
  const auto png = [AName](TSIconKind AKind) { return PngBytes(BarPictureImage(AName, IconKindSize(AKind))); };
  AButton.SetImages(png(TSIconKind::ikSmall), png(TSIconKind::ikMedium), png(TSIconKind::ikLarge));
}

void ShowBarPictures(QToolBar& ABar) {
  const int size = IconKindSize(BarSettings().IconKind);
  ABar.setIconSize(QSize(size, size));
  ABar.setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Separators and plain actions fail the cast and keep the icon they have; only bar buttons
  // choose a picture for the new size.
  for (QAction* action : ABar.actions())
    if (auto* button = qobject_cast<TSBarButton*>(action)) button->PrepareGlyph(size);
}
