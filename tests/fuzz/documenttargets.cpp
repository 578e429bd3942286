// Fuzz targets of the document readers: the bytes are written to a temporary file and
// loaded as each kind of document, so the kind check, the lock and the reading all run.
#include "fuzz/documenttargets.h"

#include <QFile>
#include <QTemporaryDir>

#include "formats/customformfile.h"
#include "formats/workareafile.h"
#include "formats/xmlrequest.h"
#include "foundation/messages.h"

namespace {

// A window document with nothing of its own, so that the header records are what is read.
class TSFuzzFormFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSFuzzFormFile, TSCustomFormFile)

 public:
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }
};

}  // namespace

int FuzzDocumentFile(const uint8_t* AData, size_t ASize) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("fuzz.sqry"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(reinterpret_cast<const char*>(AData), qint64(ASize));
  file.close();
  {
    TSFuzzFormFile document;
    document.LoadFromFile(path);
  }
  {
    TSWorkAreaFile workArea;
    workArea.LoadFromFile(path);
  }
  DrainDeferredMessages();
  return 0;
}

int FuzzXMLRequest(const uint8_t* AData, size_t ASize) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  if (const auto root = ParseXMLRequest(text)) {
    TDateTime date = 0;
    bool hasTime = false;
    QString value;
    int number = 0;
    for (const TSXMLNode* child : root->ChildElements()) {
      ReadXMLDateTime(*child, QStringLiteral("begin"), false, date, hasTime);
      ReadXMLInteger(*child, QStringLiteral("objectkind"), false, number);
      ReadXMLString(*child, QStringLiteral("objectcode"), false, value);
    }
  }
  CheckXMLRequestRoot(text);
  DrainDeferredMessages();
  return 0;
}
