// The pictures of the windows' toolbar commands, by name: the main window's picture of the
// same command from the numbered icon set, else one of the bars' own pictures, so that a
// bar shows pictures only and keeps to the width of its window.
#pragma once

#include <QIcon>
#include <QImage>
#include <QStringView>

class QToolBar;
class TSBarButton;

// The picture of a name at ASize pixels, unfaded; a null image for a name without one.
QImage BarPictureImage(QStringView AName, int ASize);
// The picture of a name in the sizes of the three icon kinds, greyed when disabled.
QIcon BarPicture(QStringView AName);
// The picture of a name in the three sizes a bar button keeps, so that it follows the
// icon size of the toolbar preferences as the buttons of the main window do.
void SetBarPicture(TSBarButton& AButton, QStringView AName);
// The bar shows its buttons' pictures alone (the caption stays their tip) at the icon size
// of the toolbar preferences; a window without a bar manager calls it again as it opens,
// so that its bar follows a size chosen since.
void ShowBarPictures(QToolBar& ABar);
