/*
 * Checks the small helpers that the rest of the program builds on: paper sizes, colours, text
 * widths, lengths, paths, files, passwords, formats and encodings. The tests share no state, so
 * they can run in any order. Text shortening is checked with a measurer of fixed character width,
 * which makes the expected strings follow from plain arithmetic instead of an installed font. The
 * file test works inside a temporary folder, and there the order of steps matters, because each
 * check builds on the files and permissions left by the one before.
 */
#include "foundation/color.h"
#include "foundation/formatsettings.h"
#include "foundation/helpers.h"
#include "foundation/papers.h"
#include "foundation/paths.h"
#include "foundation/textmeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

namespace {

TEST(Papers, EveryEntryWithItsSizes) {
  const TSStringList& papers = AcquirePapers();
  ASSERT_EQ(papers.Count(), 106);
  // The same list object comes back at each call, so a reference to it can be kept.
  EXPECT_EQ(&AcquirePapers(), &papers);
  EXPECT_EQ(papers[0], u"Lettera");
  // The list pairs each name with a number, and that number is what the size functions take: "A4"
  // gives 9, which is 210 by 297.
  EXPECT_EQ(papers.Values(papers.IndexOf("A4")), 9);
  // Upright and turned sheets are mixed so that swapped sides would show: 8 is 297 by 420, while
  // 76 is 420 by 297.
  const struct {
    int Id;
    float Width, Height;
  } cases[] = {{1, 215.9f, 279.4f}, {9, 210, 297}, {8, 297, 420}, {35, 176, 125},
               {76, 420, 297},      {90, 304.9f, 279.5f}, {98, 125, 176}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(PaperWidth(c.Id), c.Width) << c.Id;
    EXPECT_FLOAT_EQ(PaperHeight(c.Id), c.Height) << c.Id;
  }
  // Numbers without a sheet give a width of 0 instead of raising an error.
  for (int id : {0, 48, 49, 52, 93, 97, 106, 110, 118}) EXPECT_EQ(PaperWidth(id), 0.0f) << id;
  // Identifiers increase through the list, and every size agrees with Qt's own table
  // of the same identifiers (portrait, so turned papers compare turned back).
  int previous = 0;
  for (int i = 0; i < papers.Count(); ++i) {
    const int id = static_cast<int>(papers.Values(i));
    // Strictly greater also rules out a number that appears twice.
    EXPECT_GT(id, previous);
    previous = id;
    const QPageSize qt(QPageSize::id(id));
    // Qt takes the C, D and E sheets (24-26) for architectural sizes; they are ANSI sheets.
    if (!qt.isValid() || qt.id() == QPageSize::Custom || (id >= 24 && id <= 26)) continue;
    const QSizeF mm = qt.definitionSize().width() > 0 ? qt.size(QPageSize::Millimeter) : QSizeF();
    const float small = std::min(PaperWidth(id), PaperHeight(id));
    const float large = std::max(PaperWidth(id), PaperHeight(id));
    // The margin of 1 mm absorbs the rounding between sizes defined in inches and in millimetres.
    EXPECT_NEAR(small, std::min(mm.width(), mm.height()), 1.0) << id << " " << papers[i].toStdString();
    EXPECT_NEAR(large, std::max(mm.width(), mm.height()), 1.0) << id << " " << papers[i].toStdString();
  }
}

TEST(Colors, BrightnessDistanceAndConversion) {
  // Darkening scales the channels instead of subtracting: with -128, 128 becomes 128 * 127 / 255 =
  // 63.75, rounded to 64, where a subtraction would give 0.
  EXPECT_EQ(AdjustColorBrightness(RGBToColor(255, 128, 0), -255), RGBToColor(0, 0, 0));
  EXPECT_EQ(AdjustColorBrightness(RGBToColor(255, 128, 0), -128), RGBToColor(127, 64, 0));
  EXPECT_EQ(AdjustColorBrightness(RGBToColor(0, 0, 0), 127), RGBToColor(127, 127, 127));
  const TColor windowColor = clSystemColor | 5;
  // An adjustment of zero hands back the system colour itself, not the RGB value it stands for.
  EXPECT_EQ(AdjustColorBrightness(windowColor, 0), windowColor);
  EXPECT_EQ(AdjustColorBrightness(RGBToColor(255, 255, 255), 10), RGBToColor(255, 255, 255));
  // The distance is the straight line between the two colours: the root of 3 * 3 + 4 * 4 is 5.
  EXPECT_EQ(ColorDistance(RGBToColor(0, 0, 0), RGBToColor(3, 4, 0)), 5);
  // A system colour is resolved to its RGB value before measuring; here that value is white.
  EXPECT_EQ(ColorDistance(windowColor, RGBToColor(255, 255, 255)), 0);
  EXPECT_EQ(ColorToQColor(RGBToColor(1, 2, 3)), QColor(1, 2, 3));
  EXPECT_EQ(ColorToQColor(windowColor), QColor(255, 255, 255));
  // The two special colours stay distinguishable after conversion: clNone is a transparent colour,
  // clDefault an invalid one.
  EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
  EXPECT_FALSE(ColorToQColor(clDefault).isValid());
  // Red sits in the lowest byte of a TColor, so the bytes appear in reverse order compared with
  // the usual RRGGBB notation.
  EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x00563412);
}

TEST(Colors, GradientRunsFromTheFirstColourToTheSecond) {
  QImage image(100, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  FillGradient(painter, image.rect(), RGBToColor(0, 0, 0), RGBToColor(255, 0, 0), true);
  // Drawing has to be finished before the pixels are read back.
  painter.end();
  EXPECT_LT(qRed(image.pixel(0, 5)), 10);
  EXPECT_GT(qRed(image.pixel(99, 5)), 245);
  // Column 50 of 100 lies halfway, so red should be near half of 255.
  EXPECT_NEAR(qRed(image.pixel(50, 5)), 128, 8);
  // One shared pixel is enough: the region covers 0 to 9, so a rectangle at (9, 9) touches it and
  // one starting at x = 10 does not.
  EXPECT_TRUE(IsRectInRegion(QRegion(0, 0, 10, 10), QRect(9, 9, 5, 5)));
  EXPECT_FALSE(IsRectInRegion(QRegion(0, 0, 10, 10), QRect(10, 0, 5, 5)));
}

// Every character is 10 pixels wide: widths are easy to reason about.
class TFixedMeasurer : public TSTextMeasurer {
 public:
  // The count is in UTF-16 units, so a character made of a surrogate pair would measure 20.
  int TextWidth(const QString& AText) const override { return 10 * static_cast<int>(AText.size()); }
  int FontHeight() const override { return 12; }
};

TEST(TextMeasure, EllipsisAndWidestWord) {
  const TFixedMeasurer m;
  EXPECT_EQ(AddEndEllipsis(m, "abcdef", 60), u"abc...");  // fits, yet still shortened by one
  // The dots take 30 of the 55 pixels, which leaves room for two characters; a third would need
  // 60.
  EXPECT_EQ(AddEndEllipsis(m, "abcdefghij", 55), u"ab...");
  // Dots on their own need more than their own width: 31 pixels give "...", while 30 give an empty
  // text.
  EXPECT_EQ(AddEndEllipsis(m, "abcdefghij", 31), u"...");
  EXPECT_EQ(AddEndEllipsis(m, "abcdefghij", 30), u"");
  // The last argument widens the limit: 40 + 15 = 55 gives the same result as a limit of 55 above.
  EXPECT_EQ(AddEndEllipsis(m, "abcdefghij", 40, 15), u"ab...");
  EXPECT_EQ(AddEndEllipsis(m, "", 100), u"");
  EXPECT_EQ(AddEndEllipsis(m, "abc", 0), u"");
  // With true the widest single word counts ("abcd", 40), with false the whole text of nine
  // characters (90).
  EXPECT_EQ(GetTextWidth("ab abcd a", true, m), 40);
  EXPECT_EQ(GetTextWidth("ab abcd a", false, m), 90);
  EXPECT_EQ(GetTextWidth("", false, m), 0);
  EXPECT_EQ(GetTextSize("abc", m), QSize(30, 12));
}

// The font is sized in points, so its pixel size grows with the resolution of the device. Scaling
// the 300 dpi width by 96 / 300 brings it back to the width measured without a device, within 3
// pixels of rounding. The comparison relies on that measurer working at 96 dpi.
TEST(TextMeasure, FontMeasurerUsesTheDeviceResolution) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  const TSFontMeasurer screen(font);
  QImage printer(1, 1, QImage::Format_RGB32);
  printer.setDotsPerMeterX(11811);  // 300 dpi
  printer.setDotsPerMeterY(11811);
  const TSFontMeasurer fine(font, &printer);
  EXPECT_GT(screen.TextWidth("Totale generale"), 0);
  EXPECT_NEAR(fine.TextWidth("Totale generale") * 96.0 / 300.0, screen.TextWidth("Totale generale"), 3.0);
  EXPECT_GT(fine.FontHeight(), 2 * screen.FontHeight());
}

TEST(Lengths, MillimetresPixelsAndScaling) {
  EXPECT_EQ(MillimetersToPixels(25.4, 96), 96);
  EXPECT_EQ(MillimetersToPixels(10, 96), 38);
  // 0.5 pixel rounds to even.
  EXPECT_EQ(MillimetersToPixels(25.4 * 2.5 / 96, 96), 2);
  // 3.5 goes up to 4 and 2.5 goes down to 2, both to the even neighbour; rounding halves up would
  // have given 3 for the latter.
  EXPECT_EQ(MillimetersToPixels(25.4 * 3.5 / 96, 96), 4);
  EXPECT_DOUBLE_EQ(PixelsToMillimeters(300, 300), 25.4);
  // A QRect built from two corners includes both, so this one is 100 wide and 200 high. The size
  // is scaled as such: 100 * 1.5 = 150 and 200 * 0.5 = 100.
  const QRect scaled = ScaleRect(QRect(QPoint(10, 20), QPoint(109, 219)), 1.5, 0.5);
  EXPECT_EQ(scaled.left(), 15);
  EXPECT_EQ(scaled.top(), 10);
  EXPECT_EQ(scaled.width(), 150);
  EXPECT_EQ(scaled.height(), 100);
}

TEST(Paths, NormaliseAndCombine) {
  EXPECT_EQ(NormalizePath("a\\b\\"), u"a/b");
  // The root is the one path whose trailing slash must stay, or nothing would be left of it.
  EXPECT_EQ(NormalizePath("/"), u"/");
  EXPECT_EQ(CombinePath("/home/x/", "f.conn"), u"/home/x/f.conn");
  EXPECT_EQ(CombinePath("/", "etc"), u"/etc");
  EXPECT_EQ(CombinePath("/home/x/"), u"/home/x");
  // An empty folder adds no slash, which would turn a relative name into an absolute one.
  EXPECT_EQ(CombinePath("", "f"), u"f");
}

TEST(Paths, FileAndFolderNameChecks) {
  const struct {
    const char* Path;
    bool Mend;
    bool Valid;
    const char* After;
  } folders[] = {
      {"/Data/x?y", true, true, "/Data/x_y"},
      {"/Data/x?y", false, false, "/Data/x?y"},
      {"\\Data\\Sub", true, true, "/Data/Sub"},
      {"\\Data\\Sub", false, false, "\\Data\\Sub"},
      {"/Data/a:b|c*", true, true, "/Data/a_b_c_"},
      {"/Data/a<b", false, false, "/Data/a<b"},
      {"/Data/Sales 2024", false, true, "/Data/Sales 2024"},
  };
  for (const auto& c : folders) {
    QString path = QString::fromUtf8(c.Path);
    // The path is passed by reference and may be rewritten. With Mend, forbidden characters become
    // "_" and backslashes become slashes; without it the same path is refused and keeps its text.
    EXPECT_EQ(IsValidFolderPath(path, true, false, c.Mend), c.Valid) << c.Path;
    EXPECT_EQ(path, QString::fromUtf8(c.After)) << c.Path;
  }
  QString empty;
  // The third argument decides whether an empty path is accepted.
  EXPECT_TRUE(IsValidFolderPath(empty, true, true, false));
  EXPECT_FALSE(IsValidFolderPath(empty, true, false, false));
  // With the slash this makes 260 characters. Mending replaces characters but does not shorten a
  // path, so it is still refused.
  QString longPath = u'/' + QString(259, u'a');
  EXPECT_FALSE(IsValidFolderPath(longPath, true, false, true));

  // In a file name the slash is forbidden too, so it is replaced along with ":" and "?".
  QString name = "a/b:c?.sqry";
  EXPECT_FALSE(IsValidFileName(name, false, false));
  EXPECT_TRUE(IsValidFileName(name, false, true));
  EXPECT_EQ(name, u"a_b_c_.sqry");
  QString longName(300, u'x');
  EXPECT_FALSE(IsValidFileName(longName, false, false));
  // Unlike a folder path, a file name that is too long is cut when mended, here from 300 to 255
  // characters.
  EXPECT_TRUE(IsValidFileName(longName, false, true));
  EXPECT_EQ(longName.size(), 255);
}

TEST(Files, ReadOnlyDeleteAndFind) {
  QTemporaryDir dir;
  const auto make = [&](const QString& AName) {
    QFile f(dir.filePath(AName));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  };
  make("a.conn");
  make("B.CONN");
  make(".hidden.conn");
  make("c.conf");
  // A folder whose name fits the pattern shows that finding and deleting deal with files alone.
  QDir(dir.path()).mkdir("d.conn");
  const QString a = dir.filePath("a.conn");
  EXPECT_FALSE(IsFileReadOnly(a, false));
  QFile::setPermissions(a, QFileDevice::ReadOwner);
  EXPECT_TRUE(IsFileReadOnly(a, false));
  // With true the write protection is removed and the answer describes the state afterwards.
  EXPECT_FALSE(IsFileReadOnly(a, true));  // cleared
  EXPECT_FALSE(IsFileReadOnly(a, false));
  EXPECT_FALSE(IsFileReadOnly(dir.filePath("missing"), false));

  QStringList found;
  FindFiles(found, dir.path() + "/*.conn", false);
  // The order in which a folder lists its files is not fixed, so the names are sorted before
  // comparing.
  found.sort(Qt::CaseInsensitive);
  EXPECT_EQ(found, (QStringList{".hidden.conn", "a.conn", "B.CONN"}));
  QStringList withPath;
  FindFiles(withPath, dir.path() + "/*.*", true);
  EXPECT_EQ(withPath.size(), 4);
  EXPECT_TRUE(withPath.contains(dir.path() + "/c.conf"));

  // Write protection on a file must not keep DeleteFiles from removing it.
  QFile::setPermissions(dir.filePath("B.CONN"), QFileDevice::ReadOwner);
  DeleteFiles(dir.path() + "/*.conn");
  QStringList left;
  FindFiles(left, dir.path() + "/*", false);
  EXPECT_EQ(left, QStringList{"c.conf"});
  EXPECT_TRUE(QDir(dir.filePath("d.conn")).exists());
  ForceDeleteFile(dir.filePath("c.conf"));
  ForceDeleteFile(dir.filePath("d.conn"));
  EXPECT_FALSE(QFile::exists(dir.filePath("c.conf")));
  EXPECT_TRUE(QDir(dir.filePath("d.conn")).exists());
}

// Eight characters are needed in both modes ("Abc1!xy" has seven). The strict mode also wants a
// capital, a small letter and some other character: each of the three refused examples lacks one
// of these.
TEST(Helpers, PasswordRule) {
  EXPECT_FALSE(IsValidPassword("Abc1!xy", false));
  EXPECT_TRUE(IsValidPassword("abcdefgh", false));
  EXPECT_TRUE(IsValidPassword("Abcdef1!", true));
  EXPECT_FALSE(IsValidPassword("Abcdefg1", true));
  EXPECT_FALSE(IsValidPassword("abcdef1!", true));
  EXPECT_FALSE(IsValidPassword("ABCDEF1!", true));
  EXPECT_TRUE(IsValidPassword("Àbcdef1X", true));  // a non-ASCII letter counts as "other"
}

// A format holds the text for false, a semicolon, then the text for true. A part that is absent or
// empty falls back to the word of the locale, quotes protect a semicolon inside a part, and a
// third part is ignored.
TEST(Helpers, BooleanFormats) {
  const struct {
    const char16_t* Format;
    const char16_t* False;
    const char16_t* True;
  } cases[] = {
      {u"Falso;Vero", u"Falso", u"Vero"},
      {u"", u"No", u"Sì"},
      {u"Spento", u"Spento", u"Sì"},
      {u";Acceso", u"No", u"Acceso"},
      {u"\"a;b\";'c;d'", u"a;b", u"c;d"},
      {u"x;y;z", u"x", u"y"},
      {u"'';Vero;", u"No", u"Vero"},
  };
  const TFormatSettings& italian = GetLocaleFormatSettings(LocaleItalian);
  for (const auto& c : cases) {
    QString f, t;
    ParseBooleanFormat(QString::fromUtf16(c.Format), f, t, &italian);
    EXPECT_EQ(f, QString::fromUtf16(c.False)) << QString::fromUtf16(c.Format).toStdString();
    EXPECT_EQ(t, QString::fromUtf16(c.True)) << QString::fromUtf16(c.Format).toStdString();
  }
  EXPECT_EQ(FormatBoolean("", true, &GetLocaleFormatSettings(LocaleEnglishUK)), u"Yes");
  EXPECT_EQ(FormatBoolean("Off;On", false), u"Off");
}

TEST(Helpers, UrlEncodingIsUtf8) {
  EXPECT_EQ(URLEncode("a b/c"), u"a%20b%2Fc");
  EXPECT_EQ(URLEncode("A-z_0.9'()*~+,;=&"), u"A-z_0.9'()*%7E%2B%2C%3B%3D%26");
  // Each byte of the UTF-8 form gets its own escape: two for this letter, three for the euro sign.
  EXPECT_EQ(URLEncode("è"), u"%C3%A8");
  EXPECT_EQ(URLEncode("€"), u"%E2%82%AC");
  // A QString holds this character as two surrogates; they must be joined into one sequence of
  // four bytes, not encoded one by one.
  EXPECT_EQ(URLEncode(QString::fromUtf8("\xF0\x9F\x98\x80")), u"%F0%9F%98%80");
}

TEST(Helpers, Base36ReleasesAndLineBreaks) {
  EXPECT_EQ(IntToBase36(0), u"0");
  EXPECT_EQ(IntToBase36(35), u"z");
  EXPECT_EQ(IntToBase36(36), u"10");
  // The largest number of two digits: 35 * 36 + 35 = 1295.
  EXPECT_EQ(IntToBase36(1295), u"zz");
  // The number packs three parts: 7 * 1000000 + 1 * 1000 + 4.
  EXPECT_EQ(FormatRelease(7001004), u"7.1.4");
  EXPECT_EQ(FormatRelease(0), u"Non disponibile");
  EXPECT_EQ(FormatRelease(ProgramRelease()), QStringLiteral("7.1.4"));
  // Starting from -1 shows that the call really wrote the value.
  int release = -1, build = -1;
  GetFileRelease(QCoreApplication::applicationFilePath(), release, build);
  EXPECT_EQ(release, ProgramRelease());
  GetFileRelease("/bin/sh", release, build);
  EXPECT_EQ(release, 0);
  // A carriage return with its line feed becomes one space; a line feed alone stays.
  EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc"), u"a b\nc");
  QStringList parts{"x"};
  // The parts are added after what the list already holds, and empty parts are kept, the one
  // before a leading separator included.
  SplitText(";a;;b", parts, u';');
  EXPECT_EQ(parts, (QStringList{"x", "", "a", "", "b"}));
  TrimWorkingSet();
}

}  // namespace
