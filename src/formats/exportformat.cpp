// Export formats: their defaults and records, and the options older files implied.
#include "formats/exportformat.h"

#include <QGuiApplication>
#include <QScreen>

#include "foundation/ansi.h"
#include "foundation/product.h"
#include "formats/formats.h"
#include "foundation/storednumber.h"
#include "formats/storedranges.h"

// Stores each export format as numbered records and reads them back. Every class handles its own
// tags and hands the others to its base, so the option set under tag 443 is shared by all the
// formats. The constructors supply defaults, which the records then replace one at a time. CSV
// separators pass through two helpers that turn a character into one Windows-1252 byte and back.
TS_REGISTER_TAGFILE_CLASS(TSExportFormat);
TS_REGISTER_TAGFILE_CLASS(TSCSVExportFormat);
TS_REGISTER_TAGFILE_CLASS(TSHTMExportFormat);
TS_REGISTER_TAGFILE_CLASS(TSIMGExportFormat);
TS_REGISTER_TAGFILE_CLASS(TSPDFExportFormat);
TS_REGISTER_TAGFILE_CLASS(TSXLSExportFormat);

namespace {

// One Windows-1252 character of a record, as the files store it.
void AppendCharRecord(TSTagFile& ATagFile, int AFileTag, QChar AValue) {
  // The cast keeps bytes above 127 positive where char is signed: the euro sign, byte 0x80, goes
  // out as 128 and not as -128.
  ATagFile.AppendAnsiChar(AFileTag, static_cast<unsigned char>(EncodeAnsi(QString(AValue)).at(0)));
}

QChar NextAnsiCharAsQChar(TSTagFile& ATagFile) {
  // The view needs an address, hence the local; its explicit length of 1 keeps a zero byte as data
  // instead of ending the text there.
  const char byte = static_cast<char>(ATagFile.NextAnsiChar());
  return DecodeAnsi(QByteArrayView(&byte, 1)).at(0);
}

// A default taken from the format settings; a separator without a Windows-1252 byte
// (no locale of our table has one) falls back to AFallback.
QChar AnsiDefault(QChar AValue, QChar AFallback) {
  return IsAnsiText(QString(AValue)) && !AValue.isNull() ? AValue : AFallback;
}

}  // namespace

QSize PrimaryScreenSize() {
  // The cast gives null both without an application object and with a console-only one, so the
  // screen is asked for only when a GUI application exists.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
  return {1024, 768};
}

// ---- base

void TSExportFormat::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendSet(443, Options); }

bool TSExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 443) return inherited::ReadTag(ATagFile, AFileTag);
  // Older versions always fitted the columns; their files did not say so.
  Options = ATagFile.FileFormatVersion() < Version7000000 ? TSExportFormatOptions{TSExportFormatOption::efoAutoFitColumns}
                                                           : TSExportFormatOptions{};
  // Merged into the base chosen above, which has already discarded the constructor's options. An
  // empty stored set therefore ends as efoAutoFitColumns alone from a file before Version7000000,
  // and as no options from a later one.
  Options |= ATagFile.NextSet<TSExportFormatOption>();
  return true;
}

// ---- CSV

TSCSVExportFormat::TSCSVExportFormat() {
  // The separators are copied at construction, so a later change of the user's settings does not
  // reach an existing format.
  const TFormatSettings& settings = UserFormatSettings();
  FDateSeparator = AnsiDefault(settings.DateSeparator, u'/');
  FDecimalSeparator = AnsiDefault(settings.DecimalSeparator, u'.');
  FListSeparator = AnsiDefault(settings.ListSeparator, u',');
  FTimeSeparator = AnsiDefault(settings.TimeSeparator, u':');
}

bool TSCSVExportFormat::SetAnsiChar(QChar& AField, QChar AValue) {
  // Null is refused here for every separator; SetTextQualifier handles it before calling, since
  // only the qualifier may be absent.
  if (AValue.isNull() || !IsAnsiText(QString(AValue))) return false;
  AField = AValue;
  return true;
}

void TSCSVExportFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendString(295, BooleanFormat);
  AppendCharRecord(ATagFile, 296, FDateSeparator);
  ATagFile.AppendString(297, DateTimeFormat);
  AppendCharRecord(ATagFile, 298, FDecimalSeparator);
  AppendCharRecord(ATagFile, 299, FListSeparator);
  AppendCharRecord(ATagFile, 300, FTextQualifier);
  AppendCharRecord(ATagFile, 301, FTimeSeparator);
  ATagFile.AppendBoolean(302, UnicodeText);
  inherited::WriteTags(ATagFile);
}

bool TSCSVExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 295: BooleanFormat = ATagFile.NextString(); return true;
    // The character fields are filled directly, not through SetAnsiChar, because each record holds
    // a single byte that decodes to one character.
    case 296: FDateSeparator = NextAnsiCharAsQChar(ATagFile); return true;
    case 297: DateTimeFormat = ATagFile.NextString(); return true;
    case 298: FDecimalSeparator = NextAnsiCharAsQChar(ATagFile); return true;
    case 299: FListSeparator = NextAnsiCharAsQChar(ATagFile); return true;
    case 300: FTextQualifier = NextAnsiCharAsQChar(ATagFile); return true;
    case 301: FTimeSeparator = NextAnsiCharAsQChar(ATagFile); return true;
    case 302: UnicodeText = ATagFile.NextBoolean(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- HTML

TSHTMExportFormat::TSHTMExportFormat() {
  // These hold only until a 443 record is read, which replaces the whole set.
  Options = {TSExportFormatOption::efoMultiLineCells, TSExportFormatOption::efoMultiLineHeaders,
             TSExportFormatOption::efoQuoteHTMLAttributes};
}

void TSHTMExportFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendString(533, EntryPageName);
  inherited::WriteTags(ATagFile);
}

bool TSHTMExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 533) return inherited::ReadTag(ATagFile, AFileTag);
  EntryPageName = ATagFile.NextString();
  return true;
}

// ---- images

void TSIMGExportFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(1117, CompressionFactor);
  ATagFile.AppendSize(1118, ImageSize);
  inherited::WriteTags(ATagFile);
}

bool TSIMGExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // TSExportPrefs reads its tag 449 into this same field with the same bounds, so the two ranges
    // must change together.
    case 1117: CompressionFactor = NextIntegerIn(ATagFile, 1, 100); return true;
    case 1118:
      // Width and height share one pair of limits, also used by TSExportPrefs for its tag 450.
      ImageSize = NextSizeIn(ATagFile, {MinImageSide, MinImageSide}, {MaxImageSide, MaxImageSide});
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- PDF

void TSPDFExportFormat::WriteTags(TSTagFile& ATagFile) const {
  // Reading goes by tag number, so the order of these records is free, but a number must keep its
  // field: 671 stays the subject and 672 the title.
  ATagFile.AppendString(667, Author);
  ATagFile.AppendString(668, Keywords);
  ATagFile.AppendEnum(669, PDFFontMode);
  ATagFile.AppendEnum(670, PDFFormat);
  ATagFile.AppendString(671, Subject);
  ATagFile.AppendString(672, Title);
  inherited::WriteTags(ATagFile);
}

bool TSPDFExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 667: Author = ATagFile.NextString(); return true;
    case 668: Keywords = ATagFile.NextString(); return true;
    case 669: NextEnumInto(ATagFile, PDFFontMode); return true;
    case 670: NextEnumInto(ATagFile, PDFFormat); return true;
    case 671: Subject = ATagFile.NextString(); return true;
    case 672: Title = ATagFile.NextString(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- spreadsheets

TSXLSExportFormat::TSXLSExportFormat() {
  Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoMultiLineText,
             TSExportFormatOption::efoMultiRowHeaders};
}

void TSXLSExportFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(996, XLSVersion);
  inherited::WriteTags(ATagFile);
}

bool TSXLSExportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // Tag 443 takes this path to the base, so a stored set holding just efoMergeCells drops the
  // other two constructor defaults.
  if (AFileTag != 996) return inherited::ReadTag(ATagFile, AFileTag);
  NextEnumInto(ATagFile, XLSVersion);
  return true;
}
