// The six pictures of an exported HTML site: the previous and next page buttons (enabled,
// as strips of the normal and the highlighted look, and disabled), the external link icon
// and a transparent filler.
#pragma once

#include <QByteArray>
#include <QString>

// The names in the order their style rules are written.
inline constexpr const char16_t* HtmlPictureNames[] = {u"bdd", u"bdn", u"bud", u"bun", u"extlnk", u"empty"};

// The PNG file of a picture by its name; empty for an unknown name.
QByteArray HtmlPicturePng(const QString& AName);
