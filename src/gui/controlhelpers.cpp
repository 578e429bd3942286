// Default font, control helpers, picture operations and file dialogs.
#include "gui/controlhelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <cstdlib>

#include "foundation/product.h"
#include "repository/localization.h"

// Gives the program's widgets one default font and one way to scale pixels, and adds helpers for
// enabling controls, fading or greying pictures and asking for file names. Sizes are held for 96
// pixels per inch and pass through MulDiv, which rounds, on their way to a control's own density.
// DefaultFont is settled once and then shared by ApplyDefaultFont. The two file dialogs have in
// common a proxy model that rewrites their detail columns.
int MulDiv(int AValue, int ANumerator, int ADenominator) {
  if (ADenominator == 0) return -1;
  const long long product = static_cast<long long>(AValue) * ANumerator;
  // Half the divisor is added to the magnitude and the sign put back last, so halves round away
  // from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
  const long long half = std::llabs(ADenominator) / 2;
  const bool negative = (product < 0) != (ADenominator < 0);
  const long long quotient = (std::llabs(product) + half) / std::llabs(ADenominator);
  return static_cast<int>(negative ? -quotient : quotient);
}

void TSDefaultFont::ApplyTo(QFont* AFont, int APixelsPerInch) const {
  if (!AFont) return;
  AFont->setFamily(Name);
  // Height may be negative, as in the default font, so its magnitude counts: -12 at 144 pixels per
  // inch gives 18. The floor of 1 is there because Qt refuses a pixel size of zero.
  AFont->setPixelSize(std::max(1, std::abs(MulDiv(Height, APixelsPerInch, 96))));
  AFont->setBold(Style.Contains(TFontStyle::fsBold));
  AFont->setItalic(Style.Contains(TFontStyle::fsItalic));
  AFont->setUnderline(Style.Contains(TFontStyle::fsUnderline));
  AFont->setStrikeOut(Style.Contains(TFontStyle::fsStrikeOut));
}

void TSDefaultFont::Assign(const QFont& AFont) {
  Name = AFont.family();
  // QFontInfo tells the size of the font really used; QFont::pixelSize would be -1 for a font set
  // in points. Color is left alone, as a QFont carries none.
  Height = -QFontInfo(AFont).pixelSize();
  Style = {};
  if (AFont.bold()) Style.Include(TFontStyle::fsBold);
  if (AFont.italic()) Style.Include(TFontStyle::fsItalic);
  if (AFont.underline()) Style.Include(TFontStyle::fsUnderline);
  if (AFont.strikeOut()) Style.Include(TFontStyle::fsStrikeOut);
}

namespace {

TSDefaultFont InitDefaultFont() {
  TSDefaultFont font;
  // Set before the search, so that both ways out of the function carry it.
  font.Color = QApplication::palette().color(QPalette::WindowText);
  struct Choice {
    const char* Name;
    int Height;
  };
  static constexpr Choice Choices[] = {{"Segoe UI", -12}, {"Tahoma", -11}, {"Ms Sans Serif", -11}};
  const QStringList families = QFontDatabase::families();
  // The first installed family in the order of the table wins, whatever the case of its name; with
  // none of them the application's font is taken over.
  for (const Choice& choice : Choices) {
    if (families.contains(QString::fromLatin1(choice.Name), Qt::CaseInsensitive)) {
      font.Name = QString::fromLatin1(choice.Name);
      font.Height = choice.Height;
      return font;
    }
  }
  font.Assign(QApplication::font());
  return font;
}

}  // namespace

const TSDefaultFont& DefaultFont() {
  // Worked out at the first call, which therefore needs a running QApplication; later changes of
  // the application's font or palette don't reach it.
  static const TSDefaultFont font = InitDefaultFont();
  return font;
}

void ApplyDefaultFont(QWidget* AWidget) {
  if (!AWidget) return;
  // Starting from the widget's own font keeps the attributes that ApplyTo doesn't set.
  QFont font = AWidget->font();
  DefaultFont().ApplyTo(&font, ControlPixelsPerInch(AWidget));
  AWidget->setFont(font);
}

int ControlPixelsPerInch(const QWidget* AControl) {
  return AControl ? AControl->logicalDpiY() : 96;
}

int ScaleControlPixels(const QWidget* AControl, int APixels) {
  // 10 pixels at 120 per inch are 12.5 and become 13; without a control the number stays as it is.
  return MulDiv(APixels, ControlPixelsPerInch(AControl), 96);
}

bool EnableControl(QWidget* AControl, bool AEnabled, bool ASetEnabled, bool ASetColor) {
  if (!AControl) return AEnabled;
  if (ASetEnabled) AControl->setEnabled(AEnabled);
  if (ASetColor && !qobject_cast<QLabel*>(AControl) && !qobject_cast<QAbstractButton*>(AControl)) {
    QPalette palette = AControl->palette();
    // The colour comes from the application's palette, because the control's own may still hold
    // what an earlier call put there. Labels and buttons keep their palette.
    const QColor colour = QApplication::palette().color(AEnabled ? QPalette::Base : QPalette::Button);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    AControl->setPalette(palette);
  }
  // The state is handed back even for a null control, so a caller can use the call as a value.
  return AEnabled;
}

void EnableControls(std::initializer_list<QWidget*> AControls, bool AEnabled) {
  for (QWidget* control : AControls) EnableControl(control, AEnabled, true, true);
}

void MeasureItemHeight(const QWidget* AControl, int AIndex, int& AHeight, double AFactor) {
  // A negative index leaves AHeight untouched. By default nearbyint takes halves to the even
  // number: a height of 15 with factor 1.5 gives 22.
  if (AIndex >= 0 && AControl) AHeight = static_cast<int>(std::nearbyint(AControl->height() * AFactor));
}

void SetPngOpacity(QImage& APng, int AOpacity) {
  if (APng.isNull()) return;
  // Must be asked before the conversion, after which every picture has an alpha channel.
  const bool hadAlpha = APng.hasAlphaChannel();
  APng = APng.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < APng.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(APng.scanLine(y));
    for (int x = 0; x < APng.width(); ++x) {
      const QRgb pixel = line[x];
      // A picture without alpha takes the opacity itself; transparent pixels stay so.
      const int alpha = hadAlpha ? static_cast<int>(std::nearbyint(qAlpha(pixel) / 256.0 * (AOpacity + 1)))
                                 : AOpacity;
      line[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), std::clamp(alpha, 0, 255));
    }
  }
}

void SetPngGreyscale(QImage& APng, int AAmount) {
  if (APng.isNull() || APng.isGrayscale()) return;
  const auto blend = [AAmount](QRgb APixel) {
    // The weights add up to 256, so the shift brings the brightness back to 0..255: pure red gives
    // 19635 >> 8 = 76, and AAmount 255 then sets all three channels to 76. AAmount is a share of
    // 255; alpha passes through.
    const int l = (77 * qRed(APixel) + 150 * qGreen(APixel) + 29 * qBlue(APixel)) >> 8;
    const auto channel = [&](int c) { return (l * AAmount + c * (255 - AAmount) + 128) >> 8; };
    return qRgba(channel(qRed(APixel)), channel(qGreen(APixel)), channel(qBlue(APixel)), qAlpha(APixel));
  };
  // Pixels of an indexed picture are only numbers into its colour table, so changing the table
  // recolours them all.
  if (APng.format() == QImage::Format_Indexed8) {
    QList<QRgb> table = APng.colorTable();
    for (QRgb& entry : table) entry = blend(entry);
    APng.setColorTable(table);
    return;
  }
  // The loop reads each line as QRgb, which needs one of the 32-bit formats.
  APng = APng.convertToFormat(APng.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < APng.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(APng.scanLine(y));
    for (int x = 0; x < APng.width(); ++x) line[x] = blend(line[x]);
  }
}

namespace {

// The detail columns of a file dialog in the program's language. Qt's file system model
// writes dates and sizes in the system's locale (a process started under C shows "16 Dec")
// and types in words its translations no longer cover ("unknown", "Folder"), beside labels
// in the program's language. Setting the program's locale as Qt's default would change
// every spin box and date edit of the program: only these columns are written again, with
// the program's locale and the file dialog's own translated words.
class TSFileDialogTexts : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Only the displayed text of size, type and date is replaced; names, icons and other roles
    // pass through, as does everything when the source is another kind of model.
    if (ARole != Qt::DisplayRole || !model || AIndex.column() < 1 || AIndex.column() > 3)
      return QIdentityProxyModel::data(AIndex, ARole);
    // The file system model understands only its own indexes, not those of the proxy.
    const QModelIndex source = mapToSource(AIndex);
    const QLocale locale = LocaleOfId(quint32(Product().LocaleID()));
    const QFileInfo info = model->fileInfo(source);
    switch (AIndex.column()) {
      case 1: return info.isDir() ? QString() : locale.formattedDataSize(model->size(source));
      case 2: return TypeText(info);
      default: {
        const QDateTime modified = model->lastModified(source);
        return modified.isValid() ? locale.toString(modified, QStringLiteral("d MMM yyyy HH:mm")) : QString();
      }
    }
  }

 private:
  // The words are looked up under Qt's own context, so AText has to match Qt's source text
  // exactly.
  static QString Translated(const char* AText) { return QCoreApplication::translate("QFileDialog", AText); }
  static QString TypeText(const QFileInfo& AInfo) {
    // A root is a directory too, so it is tested first.
    if (AInfo.isRoot()) return Translated("Drive");
    if (AInfo.isDir()) return Translated("Folder");
    // A link whose target is gone does not exist for QFileInfo; it is still named by its suffix.
    // "a.tar.gz" counts as a GZ file.
    if (!AInfo.exists() && !AInfo.isSymLink()) return Translated("Unknown");
    const QString suffix = AInfo.suffix();
    return suffix.isEmpty() ? Translated("File") : Translated("%1 File").arg(suffix.toUpper());
  }
};

void UseProgramLanguage(QFileDialog& ADialog) {
  // The dialog is the model's parent and deletes it.
  ADialog.setProxyModel(new TSFileDialogTexts(&ADialog));
}

}  // namespace

TSOpenDialog::TSOpenDialog(QWidget* AParent) : QFileDialog(AParent) {
  UseProgramLanguage(*this);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Several files may be chosen, so a caller has to read the whole list of selected files.
  setFileMode(QFileDialog::ExistingFiles);
}

bool TSOpenDialog::Execute() {
  return WithHourGlassReleased([this] { return exec() == QDialog::Accepted; });
}

TSSaveDialog::TSSaveDialog(QWidget* AParent) : QFileDialog(AParent) {
  UseProgramLanguage(*this);
  setAcceptMode(QFileDialog::AcceptSave);
  // Accepts a name that does not exist yet; for one that does, the option below keeps Qt's
  // question before overwriting.
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, false);
}

bool TSSaveDialog::Execute() {
  // True only when the user accepted.
  return WithHourGlassReleased([this] { return exec() == QDialog::Accepted; });
}
