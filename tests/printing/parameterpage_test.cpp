// The parameter page: the general lines, the scenery's filters with their values spilling
// onto further banner pages, and a cell taller than a page continued between its lines,
// read back from a PDF with pdftotext.
#include <QPdfWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "displayfixture.h"
#include "formats/sheetstyle.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "printingfixture.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/filter.h"

namespace ulmaro::test {
namespace {

class TSParameterPagePrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  bool Paginate() override { return true; }
  void DrawPageSet() override {}
  void DrawBannerPages() override {}
};

class ParameterPage : public testing::Test {
 protected:
  void SetUp() override {
    Printout.PrintoutDevice = &Device;
    Printout.PrintArea.Width = 700;
    Printout.PrintArea.Height = 1000;
    Printout.SheetPrintoutStyleProvider->AcquireSheetPrintoutStyle(TSBandKind::bkItem);
    Printout.PrepareSheetPrintoutStyles();
    ASSERT_NE(Request.PrimaryScenery(), nullptr);
  }
  // A filter of the primary scenery on a value of its own, with AValues value descriptions.
  TSFilter& AddFilter(const QStringList& AValues, bool AActive = true) {
    Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{}));
    auto* filter = new TSFilter();
    filter->SetValue(Values.back().get());
    for (const QString& value : AValues) filter->Descriptions.Add(value);
    filter->SetDescription(AValues.size() == 1 ? AValues.front() : QStringLiteral("più valori"));
    filter->Active = AActive;
    Request.AddFilter(nullptr, filter);
    return *filter;
  }
  // The banner pages drawn into a PDF at the device's resolution, in Folder.
  QString BannerPdf() {
    const QString path = Folder.filePath(QStringLiteral("banner.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(Device.GetPixelsPerInchX());
    const double points = 72.0 / Device.GetPixelsPerInchX();
    writer.setPageSize(
        QPageSize(QSizeF(Printout.PrintArea.Width * points, Printout.PrintArea.Height * points), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (std::size_t i = 0; i < Printout.BannerMetafiles.size(); ++i) {
      if (i > 0) writer.newPage();
      Printout.BannerMetafiles[i]->Play(painter);
    }
    return path;
  }
  static QString PdfToText(const QStringList& AArguments) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), AArguments);
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
  }
  // The text of every banner page.
  QStringList BannerTexts() {
    const QString path = BannerPdf();
    QStringList pages;
    for (std::size_t i = 1; i <= Printout.BannerMetafiles.size(); ++i)
      pages << PdfToText({QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"), QString::number(i), path,
                          QStringLiteral("-")})
                   .simplified();
    return pages;
  }
  struct TSWordBox {
    QString Text;
    double Left, Top, Right;
  };
  // The words of the first banner page with their boxes, in points.
  QList<TSWordBox> FirstPageWords() {
    const QString html = PdfToText({QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), BannerPdf(), QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral(R"x(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)x"));
    QList<TSWordBox> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html))
      words.append({match.captured(4), match.captured(1).toDouble(), match.captured(2).toDouble(),
                    match.captured(3).toDouble()});
    return words;
  }

  QTemporaryDir Folder;
  TestDevice Device{96};
  TestReport Report;
  TSParameterPagePrintout Printout{&Report, nullptr};
  TSRequest Request;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
};

TEST_F(ParameterPage, OneValuesLineWithoutSecondaryQuantitiesAndNoFilters) {
  Printout.DrawParameterPage(&Request);
  ASSERT_EQ(Printout.BannerMetafiles.size(), 1u);
  const QString page = BannerTexts().join(u' ');
  EXPECT_TRUE(page.startsWith(QStringLiteral("Vendite per regione"))) << page.toStdString();
  for (const char* caption : {"Data aggiornamento", "Data creazione", "Livelli", "Valori", "Intervallo", "Nessuno"})
    EXPECT_TRUE(page.contains(QLatin1String(caption))) << caption;
  EXPECT_FALSE(page.contains(QStringLiteral("Valori principali")));
}

// A request without sceneries (a damaged file) prints its general lines and no scenery
// section.
// The value column starts right of the widest caption, so that no value's cell covers the
// end of its caption.
TEST_F(ParameterPage, EveryCaptionEndsBeforeTheValueBesideIt) {
  Printout.DrawParameterPage(&Request);
  const QList<TSWordBox> words = FirstPageWords();
  int besides = 0;
  for (const char* caption : {"aggiornamento", "creazione", "Livelli", "Valori", "Intervallo", "Filtri"}) {
    SCOPED_TRACE(caption);
    const auto own = std::find_if(words.begin(), words.end(),
                                  [&](const TSWordBox& AWord) { return AWord.Text == QLatin1String(caption); });
    ASSERT_NE(own, words.end());
    // The first word right of the caption's start on its line, if the line has a value.
    const TSWordBox* value = nullptr;
    for (const TSWordBox& word : words)
      if (std::abs(word.Top - own->Top) < 1 && word.Left > own->Left && (!value || word.Left < value->Left))
        value = &word;
    if (!value) continue;
    ++besides;
    EXPECT_LE(own->Right, value->Left) << value->Text.toStdString();
  }
  EXPECT_GE(besides, 2);  // "Intervallo" and "Filtri" always have a value beside them
}

TEST_F(ParameterPage, ARequestWithoutSceneriesPrintsTheGeneralLinesOnly) {
  for (auto& scenery : Request.Sceneries) scenery.reset();
  Printout.DrawParameterPage(&Request);
  ASSERT_EQ(Printout.BannerMetafiles.size(), 1u);
  const QString page = BannerTexts().join(u' ');
  for (const char* caption : {"Data aggiornamento", "Data creazione", "Livelli", "Valori"})
    EXPECT_TRUE(page.contains(QLatin1String(caption))) << caption;
  EXPECT_FALSE(page.contains(QStringLiteral("Intervallo"))) << page.toStdString();
}

TEST_F(ParameterPage, InactiveFiltersAreListedAndTheirValuesFollowTheirCaption) {
  AddFilter({QStringLiteral("Nord")});
  AddFilter({QStringLiteral("Sud")}, false);
  Printout.DrawParameterPage(&Request);
  const QString page = BannerTexts().join(u' ');
  EXPECT_EQ(page.count(QStringLiteral("Filtro a inclusione")), 2) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("Nord")));
  EXPECT_TRUE(page.contains(QStringLiteral("Sud")));
  EXPECT_FALSE(page.contains(QStringLiteral("Nessuno")));
}

TEST_F(ParameterPage, SixtyValuesOnASmallPageGoOnOverTheNextBannerPagesEachOnce) {
  QStringList values;
  for (int i = 0; i < 60; ++i) values << QStringLiteral("Cliente%1").arg(i, 2, 10, QLatin1Char('0'));
  AddFilter(values);
  Printout.PrintArea.Height = 100;
  Printout.DrawParameterPage(&Request);
  const QStringList pages = BannerTexts();
  ASSERT_GT(pages.size(), 1) << pages.join(u'\n').toStdString();
  const QString all = pages.join(u' ');
  for (const QString& value : values) EXPECT_EQ(all.count(value), 1) << value.toStdString();
  // The values are in order, and the caption is not repeated on the following pages.
  EXPECT_LT(all.indexOf(QStringLiteral("Cliente00")), all.indexOf(QStringLiteral("Cliente59")));
  EXPECT_EQ(all.count(QStringLiteral("Filtro a inclusione")), 1);
}

TEST_F(ParameterPage, ACellTallerThanAPageGoesOnBetweenItsLines) {
  QStringList words;
  for (int i = 0; i < 400; ++i) words << QStringLiteral("parola%1").arg(i);
  AddFilter({words.join(u' ')});
  Printout.PrintArea.Height = 100;
  Printout.DrawParameterPage(&Request);
  const QStringList pages = BannerTexts();
  ASSERT_GT(pages.size(), 2) << pages.join(u'\n').toStdString();
  const QString all = pages.join(u' ');
  for (const QString& word : words) EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))), 1)
      << word.toStdString();
}

}  // namespace
}  // namespace ulmaro::test
