// The period slider on a day scale over 30 years (about 11,000 items) at 1920 pixels:
// a full repaint against a plain QPainter loop drawing the same visible items and header
// texts, and one scroll step (the press on the scroll button that moves the view by one
// item, with the repaint of what comes into view) against the full repaint.
// Goals: a repaint under 8 ms and at most 3 times the loop; a step under a quarter of it.
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "foundation/formatsettings.h"
#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "gui/periodslide.h"
#include "support/compare.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_periodslide";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics may already be gone at the program's end.
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    return a;
  }();
  return *app;
}

std::unique_ptr<TSPeriodSlide> NewSlide(QWidget& AHost) {
  auto slide = std::make_unique<TSPeriodSlide>(&AHost);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  slide->resize(1920, 40);
  slide->BeginUpdate();
  slide->SetHeaderFont(font);
  slide->SetItemFont(font);
  slide->SetFormatSettings(GetLocaleFormatSettings(LocaleItalian));
  slide->SetOuterBeginDate(EncodeDate(1990, 1, 1));
  slide->SetOuterEndDate(EncodeDate(2019, 12, 31));
  slide->SetInnerBeginDate(EncodeDate(1995, 1, 1));
  slide->SetInnerEndDate(EncodeDate(2015, 12, 31));
  slide->SetScale(TSPeriodScale::psDay);
  slide->SetActive(true);
  slide->EndUpdate();
  slide->Select(EncodeDate(1990, 1, 10), EncodeDate(1990, 2, 20), false, 0);
  return slide;
}

// The same items by the plainest means: a fill and a centred text each, the header's
// month texts, on an image of the control's size.
void PaintPlain(QPainter& APainter, const TSPeriodSlide& ASlide, int ALeftItem) {
  const QRect items = ASlide.ItemsRect();
  const int width = ASlide.ItemWidth();
  const TFormatSettings& settings = ASlide.FormatSettings();
  QFont bold = ASlide.ItemFont();
  bold.setBold(true);
  APainter.fillRect(0, 0, ASlide.width(), ASlide.height(), QColor(240, 240, 240));
  APainter.setFont(ASlide.HeaderFont());
  const TDateTime first = FirstDateOfPeriod(ASlide.OuterBeginDate(), TSPeriodScale::psDay, 1, 1);
  for (int i = 0; i <= ASlide.PageSize(); ++i) {
    const TDateTime date = IncPeriod(first, ALeftItem + i, TSPeriodScale::psDay);
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    if (d == 1)
      APainter.drawText(items.left() + i * width, 12,
                        FormatPeriodDate(u"mmmm yyyy", date, TSPeriodScale::psDay, 1, 1, settings));
  }
  for (int i = 0; i <= ASlide.PageSize(); ++i) {
    const TDateTime date = IncPeriod(first, ALeftItem + i, TSPeriodScale::psDay);
    const QRect r(items.left() + i * width, items.top(), width, items.height());
    APainter.fillRect(r, i < 40 ? QColor(0, 255, 0) : QColor(255, 255, 255));
    APainter.setFont(i < 40 ? bold : ASlide.ItemFont());
    APainter.drawText(r, Qt::AlignHCenter | Qt::AlignTop,
                      FormatPeriodDate(u"d", date, TSPeriodScale::psDay, 1, 1, settings));
  }
}

void BM_FullRepaint(benchmark::State& AState) {
  App();
  QWidget host;
  host.resize(1920, 60);
  auto slide = NewSlide(host);
  QImage image(slide->size(), QImage::Format_ARGB32_Premultiplied);
  const TSBestTimes best = CompareBest(
      AState, slide->PageSize(),
      [&] {
        const auto start = Clock::now();
        QPainter painter(&image);
        PaintPlain(painter, *slide, slide->LeftItemId());
        painter.end();
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        QPainter painter(&image);
        slide->PaintTo(painter);
        painter.end();
        return Seconds(start);
      });
  AState.counters["items"] = slide->ItemCount();
  AState.counters["repaint_ms"] = best.Ours * 1000;
}

void BM_ScrollStep(benchmark::State& AState) {
  App();
  QWidget host;
  host.resize(1920, 60);
  auto slide = NewSlide(host);
  host.show();
  // The window must be exposed, or painting would be skipped.
  for (const auto shown = Clock::now(); Seconds(shown) < 0.2;) QApplication::processEvents();
  const QPoint button = slide->RightButtonRect().center();
  const auto step = [&] {
    if (slide->RightItemId() >= slide->ItemCount() - 2) slide->ShowFocused();
    const auto start = Clock::now();
    QMouseEvent press(QEvent::MouseButtonPress, button, slide->mapToGlobal(button), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(slide.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, button, slide->mapToGlobal(button), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slide.get(), &release);
    QApplication::processEvents();
    return Seconds(start);
  };
  const TSBestTimes best = CompareBest(
      AState, 1,
      [&] {
        const auto start = Clock::now();
        slide->repaint();
        return Seconds(start);
      },
      step);
  AState.counters["step_ms"] = best.Ours * 1000;
}

BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
