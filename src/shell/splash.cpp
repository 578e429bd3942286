// The splash window: texts, font choice, cross-shaped layout and centring.
#include "shell/splash.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>

#include <memory>

#include "foundation/guiservices.h"
#include "foundation/helpers.h"
#include "foundation/product.h"
#include "gui/controlhelpers.h"
#include "gui/gradientpaintbox.h"

namespace {

// Owns the window; null before ShowSplash and again after FreeSplash.
std::unique_ptr<TfrmSplash> TheSplash;

// The major version the product texts carry.
constexpr int MajorVersion = 7;

// The same colour at both ends makes the strip fade evenly away from its middle.
TSGradientPaintBox* MakeStrip(QWidget* AParent, bool AHorizontal) {
  auto* strip = new TSGradientPaintBox(AParent);
  strip->SetHorizontal(AHorizontal);
  strip->SetStartColor(0xF0E0D0);
  strip->SetMiddleColor(0xB0967B);
  strip->SetEndColor(0xF0E0D0);
  return strip;
}

}  // namespace

TfrmSplash::TfrmSplash(QWidget* AParent) : TfrmForm(AParent) {
  // Not kept on top: a login asked during the start-up must not hide behind it.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  SetBorderStyle(TSBorderStyle::bsNone);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
  setPalette(palette);

  const QString fontName = ChooseFontName([](const QString& AName) { return QFontDatabase::hasFamily(AName); },
                                          QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  lblProduct = new QLabel(this);
  lblRelease = new QLabel(this);
  lblPlatform = new QLabel(this);
  QFont productFont(fontName, 20);
  productFont.setBold(true);
  lblProduct->setFont(productFont);
  lblRelease->setFont(QFont(fontName, 9));
  lblPlatform->setFont(QFont(fontName, 9));

  const TSProduct& product = Product();
  QString name = product.ProductName;
  // The company already has a line of its own, so its prefix is dropped from the name: company "A"
  // with product "A B" gives "A" above "B 7". A name without that prefix stays whole.
  if (name.startsWith(product.CompanyName + u' ')) name = name.mid(product.CompanyName.size() + 1);
  lblProduct->setText(product.CompanyName + u'\n' + name + u' ' + QString::number(MajorVersion));
  lblRelease->setText(QStringLiteral("release ") + FormatRelease(product.Release));
  lblPlatform->setText(QStringLiteral("versione ") + TSProduct::PlatformDescription());

  gpbLeft = MakeStrip(this, true);
  gpbRight = MakeStrip(this, true);
  gpbTop = MakeStrip(this, false);
  gpbBottom = MakeStrip(this, false);
  // Comes last, because it measures the labels with their final fonts and texts and places strips
  // that must already exist.
  Arrange();
}

QString TfrmSplash::ChooseFontName(const std::function<bool(const QString&)>& AHasFamily, const QString& AFallback) {
  // The order is the preference: the first family found wins, even when later ones exist too.
  for (const char16_t* name : {u"Calibri", u"Segoe UI", u"Tahoma", u"Arial"})
    if (AHasFamily(QString::fromUtf16(name))) return QString::fromUtf16(name);
  return AFallback;
}

QString TfrmSplash::ReferenceCaption() { return QStringLiteral("Tolvar Ulmaro Business Intelligence"); }

void TfrmSplash::Arrange() {
  const auto s = [this](int APixels) { return ScaledPixels(APixels); };
  // The positions below build on the label heights, so the labels take their text's size first.
  for (QLabel* label : {lblProduct, lblRelease, lblPlatform}) label->adjustSize();
  const int left = s(16);
  lblProduct->move(left, s(8));
  lblRelease->move(left, lblProduct->y() + lblProduct->height() + s(8));
  lblPlatform->move(left, lblRelease->y() + lblRelease->height() + s(4));
  const int height = lblPlatform->y() + lblPlatform->height() + s(8);
  // The cross's horizontal line lies just above the release label; h is what remains from there to
  // the bottom edge.
  const int g = lblRelease->y() - s(4);
  const int h = height - g;
  // Twice h is added to the caption's width, and the cross's centre sits h from the right edge.
  // Unscaled, with a caption of 400, height 120 and g 50: h is 70, width 540 and x 470.
  const int width = QFontMetrics(lblProduct->font()).horizontalAdvance(ReferenceCaption()) + 2 * h;
  const int x = width - h;
  setFixedSize(width, height);
  const int thick = s(2);
  // The four strips meet at (x, g). In that example the right one ends at 532 and the bottom one
  // at 112, each 8 short of the window's edge.
  gpbLeft->setGeometry(s(16), g, x - s(16), thick);
  gpbRight->setGeometry(x, g, h - s(8), thick);
  gpbTop->setGeometry(x, s(8), thick, g - s(8));
  gpbBottom->setGeometry(x, g, thick, h - s(8));
}

QRect TfrmSplash::GetDefaultBounds() const {
  const QList<QScreen*> screens = QGuiApplication::screens();
  const int monitor = RememberedMainFormPosition().Monitor;
  // The remembered index may be negative or point past the screens now connected; the primary
  // screen then stands in.
  QScreen* screen = monitor >= 0 && monitor < screens.size() ? screens[monitor] : QGuiApplication::primaryScreen();
  const QRect work = screen->availableGeometry();
  // Centring uses the size the window would have at the target screen's density, while the
  // returned rectangle keeps the current size. At 144 dpi against 96 the ratio is 1.5: a width of
  // 400 counts as 600, so a work area 1920 wide starting at 0 gives left 660. The lower bound of 1
  // avoids a division by zero.
  const double ratio = screen->logicalDotsPerInchY() / std::max(1, PixelsPerInch());
  const int w = qRound(width() * ratio), h = qRound(height() * ratio);
  return QRect(work.left() + (work.width() - w) / 2, work.top() + (work.height() - h) / 2, width(), height());
}

void TfrmSplash::Open() {
  setGeometry(GetDefaultBounds());
  show();
  repaint();
  // Lets the window system's pending events through so the window appears; clicks and keys stay
  // queued until later event processing.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowSplash() {
  // A repeated call keeps the window already showing.
  if (TheSplash) return;
  TheSplash = std::make_unique<TfrmSplash>();
  TheSplash->Open();
}

void FreeSplash() { TheSplash.reset(); }

// Still owned here: the pointer is null without a splash and dangles after FreeSplash, so callers
// should not keep it.
TfrmSplash* Splash() { return TheSplash.get(); }
