// The export formats: the options of writing a sheet, a chart or a report to a file of one
// family of kinds (CSV text, HTML, images, PDF, spreadsheets), kept by the export preferences.
#pragma once

#include <QChar>
#include <QSize>

#include "formats/formatobject.h"
#include "formats/formattypes.h"

// The size of the primary screen; a fixed 1024 by 768 where there is no screen (tools,
// tests without a GUI application).
QSize PrimaryScreenSize();

class TSExportFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSExportFormat, TSFormatObject)

 public:
  TSExportFormatOptions Options;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSCSVExportFormat : public TSExportFormat {
  TS_TAGFILE_CLASS(TSCSVExportFormat, TSExportFormat)

 public:
  TSCSVExportFormat();

  // The false text, ";" and the true text.
  QString BooleanFormat = QStringLiteral("0;1");
  QString DateTimeFormat = QStringLiteral("yyyymmdd");
  bool UnicodeText = false;

  // The separators and the qualifier are single characters of the Windows-1252 set, which
  // is what the files store; a character outside it is refused (false, nothing changes)
  // instead of being cut to a byte that means something else.
  QChar GetDateSeparator() const { return FDateSeparator; }
  bool SetDateSeparator(QChar AValue) { return SetAnsiChar(FDateSeparator, AValue); }
  QChar GetDecimalSeparator() const { return FDecimalSeparator; }
  bool SetDecimalSeparator(QChar AValue) { return SetAnsiChar(FDecimalSeparator, AValue); }
  QChar GetListSeparator() const { return FListSeparator; }
  bool SetListSeparator(QChar AValue) { return SetAnsiChar(FListSeparator, AValue); }
  QChar GetTextQualifier() const { return FTextQualifier; }
  // The null character means no qualifier.
  bool SetTextQualifier(QChar AValue) {
    if (!AValue.isNull()) return SetAnsiChar(FTextQualifier, AValue);
    FTextQualifier = QChar();
    return true;
  }
  QChar GetTimeSeparator() const { return FTimeSeparator; }
  bool SetTimeSeparator(QChar AValue) { return SetAnsiChar(FTimeSeparator, AValue); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  static bool SetAnsiChar(QChar& AField, QChar AValue);
  QChar FDateSeparator;
  QChar FDecimalSeparator;
  QChar FListSeparator;
  QChar FTextQualifier = u'"';
  QChar FTimeSeparator;
};

class TSHTMExportFormat : public TSExportFormat {
  TS_TAGFILE_CLASS(TSHTMExportFormat, TSExportFormat)

 public:
  TSHTMExportFormat();

  QString EntryPageName = QStringLiteral("index");

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The format of every image kind (PNG, JPG, EMF, BMP).
class TSIMGExportFormat : public TSExportFormat {
  TS_TAGFILE_CLASS(TSIMGExportFormat, TSExportFormat)

 public:
  qint32 CompressionFactor = 80;
  QSize ImageSize = PrimaryScreenSize();  // pixels

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSPDFExportFormat : public TSExportFormat {
  TS_TAGFILE_CLASS(TSPDFExportFormat, TSExportFormat)

 public:
  QString Author;
  QString Keywords;
  TSPDFFontMode PDFFontMode = TSPDFFontMode::pfmEmbedUsedFonts;
  TSPDFFormat PDFFormat = TSPDFFormat::pfPDF;
  QString Subject;
  QString Title;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSXLSExportFormat : public TSExportFormat {
  TS_TAGFILE_CLASS(TSXLSExportFormat, TSExportFormat)

 public:
  TSXLSExportFormat();

  TSXLSVersion XLSVersion = TSXLSVersion::xls2007;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
