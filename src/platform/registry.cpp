// The settings store: an INI file per top key, read for every question and rewritten
// atomically for every change. A file that cannot be read as a store is moved aside and
// told of once; the store goes on without it. One that cannot be opened is told of once
// and left alone.
//
// File layout: a section per key, "[SOFTWARE\Tolvar\Velkor7]", then one line per value,
// "name=str:text", "name=int:123" or "name=bin:0a1b". In names "\", "=", ";", "#", "["
// and control characters are written as "\xHH"; in texts "\" and control characters are.
#include "platform/registry.h"
#include "platform/account.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>

namespace {

// Files larger than this are not settings written by us.
constexpr qint64 MaxStoreFileSize = 64 * 1024 * 1024;
// Beyond this many files kept aside under one name, a new unreadable file stays where it is.
constexpr int MaxKeptAsideFiles = 100;

QMutex GUnreadableMutex;
TSUnreadableStoreHook GUnreadableHook;
TSUnwritableStoreHook GUnwritableHook;
// Whether a failed write was told of in this run: once is enough, the next fail alike.
bool GToldUnwritable = false;
// The unreadable files that could not be moved aside, told of already.
QSet<QString> GToldInPlace;

// Moves the unreadable file aside under a name of its own beside it, never over another
// file; the name it now has, or empty when it could not be moved.
QString KeepAside(const QString& AFileName) {
  for (int i = 1; i <= MaxKeptAsideFiles; ++i) {
    const QString kept = AFileName + QStringLiteral(".unreadable") + (i > 1 ? u'.' + QString::number(i) : QString());
    if (QFile::exists(kept)) continue;
    return QFile::rename(AFileName, kept) ? kept : QString();
  }
  return {};
}

// Whether the bytes can be a store file we wrote: UTF-8 text without control characters
// other than line breaks and tabs (every other is written escaped), ending with a line break,
// with nothing but comments before its first key. A file cut short, or bytes of anything
// else, are not.
bool IsStoreText(const QByteArray& ABytes, QString& AText) {
  if (ABytes.isEmpty()) return true;
  if (!ABytes.endsWith('\n')) return false;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  AText = decoder.decode(ABytes);
  if (decoder.hasError()) return false;
  for (QChar c : AText)
    if (c.unicode() < 32 && c != u'\n' && c != u'\r' && c != u'\t') return false;
  // The first line that is no comment must open a key, as the reader below takes lines.
  for (QStringView line : QStringView(AText).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    return line.startsWith(u'[') && line.endsWith(u']');
  }
  return true;
}

struct TSRegEntry {
  QString Name;
  TSRegDataType Type = TSRegDataType::rdUnknown;
  QString Text;
  int Integer = 0;
  QByteArray Bytes;
};

struct TSRegSection {
  QString Path;
  QList<TSRegEntry> Values;
};

bool SamePath(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// True when APath is AParent or lies below it.
bool IsWithin(const QString& APath, const QString& AParent) {
  if (AParent.isEmpty()) return true;
  return SamePath(APath, AParent) ||
         (APath.size() > AParent.size() && APath[AParent.size()] == u'\\' &&
          SamePath(APath.left(AParent.size()), AParent));
}

// Splits on "\", dropping empty parts; nothing for a path with a line break or other
// control character, which no key name holds.
std::optional<QString> CleanPath(const QString& APath) {
  for (QChar c : APath)
    if (c.unicode() < 32) return std::nullopt;
  return APath.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString Escape(const QString& AText, bool AName) {
  QString out;
  out.reserve(AText.size());
  for (QChar c : AText) {
    const char16_t u = c.unicode();
    const bool special = u < 32 || u == u'\\' || (AName && (u == u'=' || u == u';' || u == u'#' || u == u'['));
    if (special) out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

// The value of a hexadecimal digit, or -1. A sign or a space is no digit, though a number
// parser would take it.
int HexDigit(QChar AChar) {
  const char16_t u = AChar.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// "\xHH" with exactly two hexadecimal digits is the escaped character; anything else is
// kept as the text it is.
QString Unescape(QStringView AText) {
  QString out;
  out.reserve(AText.size());
  for (qsizetype i = 0; i < AText.size(); ++i) {
    if (AText[i] == u'\\' && i + 3 < AText.size() && AText[i + 1] == u'x') {
      const int high = HexDigit(AText[i + 2]), low = HexDigit(AText[i + 3]);
      if (high >= 0 && low >= 0) {
        out += QChar(char16_t(high * 16 + low));
        i += 3;
        continue;
      }
    }
    out += AText[i];
  }
  return out;
}

class TSRegFile {
 public:
  explicit TSRegFile(QString AFileName) : FFileName(std::move(AFileName)) {}

  // False when the file exists but cannot be read, nor moved aside: then it must not be
  // rewritten. One that is no store file is moved aside, and the store goes on without it.
  bool Load() {
    FSections.clear();
    QFile file(FFileName);
    if (!file.exists()) return true;
    // A folder, a pipe or a device where the file belongs is no store file either (and a
    // pipe would hold the read up for ever).
    if (!QFileInfo(FFileName).isFile() || file.size() > MaxStoreFileSize) return SetAside(true);
    // A file that cannot be opened may hold the user's settings: it stays as it is, never
    // written over, and they come back once it can be read again.
    if (!file.open(QIODevice::ReadOnly)) return SetAside(false);
    QString text;
    if (!IsStoreText(file.readAll(), text)) {
      file.close();
      return SetAside(true);
    }
    TSRegSection* section = nullptr;
    for (QStringView raw : QStringView(text).split(u'\n')) {
      const QString line = raw.toString().remove(u'\r');
      if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
      if (line.startsWith(u'[') && line.endsWith(u']')) {
        FSections.append({line.mid(1, line.size() - 2), {}});
        section = &FSections.last();
        continue;
      }
      const qsizetype eq = line.indexOf(u'=');
      if (!section || eq < 0) continue;
      TSRegEntry entry;
      entry.Name = Unescape(QStringView(line).left(eq));
      const QStringView data = QStringView(line).mid(eq + 1);
      if (data.startsWith(u"str:")) {
        entry.Type = TSRegDataType::rdString;
        entry.Text = Unescape(data.mid(4));
      } else if (data.startsWith(u"int:")) {
        bool ok = false;
        entry.Integer = data.mid(4).toInt(&ok);
        if (!ok) continue;
        entry.Type = TSRegDataType::rdInteger;
      } else if (data.startsWith(u"bin:")) {
        entry.Type = TSRegDataType::rdBinary;
        entry.Bytes = QByteArray::fromHex(data.mid(4).toLatin1());
      } else {
        continue;
      }
      section->Values.append(entry);
    }
    return true;
  }

  bool Save() const {
    if (FFileName.isEmpty()) return false;
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QByteArray text;
    for (const TSRegSection& s : FSections) {
      text += '[' + s.Path.toUtf8() + "]\n";
      for (const TSRegEntry& e : s.Values) {
        QString line = Escape(e.Name, true) + u'=';
        switch (e.Type) {
          case TSRegDataType::rdString: line += QStringLiteral("str:") + Escape(e.Text, false); break;
          case TSRegDataType::rdInteger: line += QStringLiteral("int:") + QString::number(e.Integer); break;
          case TSRegDataType::rdBinary: line += QStringLiteral("bin:") + QString::fromLatin1(e.Bytes.toHex()); break;
          case TSRegDataType::rdUnknown: continue;
        }
        text += line.toUtf8() + '\n';
      }
      text += '\n';
    }
    if (SaveFileAtomically(FFileName, text)) return true;
    TellUnwritable();
    return false;
  }

  TSRegSection* Section(const QString& APath) {
    for (TSRegSection& s : FSections)
      if (SamePath(s.Path, APath)) return &s;
    return nullptr;
  }

  TSRegSection& AcquireSection(const QString& APath) {
    if (TSRegSection* s = Section(APath)) return *s;
    FSections.append({APath, {}});
    return FSections.last();
  }

  bool KeyExists(const QString& APath) const {
    for (const TSRegSection& s : FSections)
      if (IsWithin(s.Path, APath)) return true;
    return false;
  }

  QList<TSRegSection>& Sections() { return FSections; }

 private:
  // Keeps the unreadable file beside the new one (when AMove) and tells of it once; false
  // when it stays where it is, so that nothing is written over it.
  bool SetAside(bool AMove) {
    TSUnreadableStoreHook hook;
    QString kept;
    {
      const QMutexLocker lock(&GUnreadableMutex);
      // Another reader may have moved it meanwhile.
      if (!QFile::exists(FFileName)) return true;
      kept = AMove ? KeepAside(FFileName) : QString();
      if (kept.isEmpty() && GToldInPlace.contains(FFileName)) return false;
      if (kept.isEmpty()) GToldInPlace.insert(FFileName);
      hook = GUnreadableHook;
    }
    if (hook) hook(FFileName, kept.isEmpty() ? FFileName : kept);
    return !kept.isEmpty();
  }

  void TellUnwritable() const {
    TSUnwritableStoreHook hook;
    {
      const QMutexLocker lock(&GUnreadableMutex);
      if (GToldUnwritable || !GUnwritableHook) return;
      GToldUnwritable = true;
      hook = GUnwritableHook;
    }
    hook(FFileName);
  }

  QString FFileName;
  QList<TSRegSection> FSections;
};

// The file that holds a key: one per first part of the path.
QString FileOf(const QString& APath) {
  const QString folder = TSRegistry::StoreFolder();
  if (folder.isEmpty()) return {};
  const QString top = APath.section(u'\\', 0, 0).toLower();
  return folder + u'/' + top + QStringLiteral(".ini");
}

const TSRegEntry* FindEntry(const TSRegSection* ASection, const QString& AName) {
  if (!ASection) return nullptr;
  for (const TSRegEntry& e : ASection->Values)
    if (SamePath(e.Name, AName)) return &e;
  return nullptr;
}

// The open key's section as the file now holds it, read afresh.
std::optional<TSRegSection> ReadSection(const QString& APath) {
  if (APath.isEmpty()) return std::nullopt;
  TSRegFile file(FileOf(APath));
  if (!file.Load()) return std::nullopt;
  TSRegSection* s = file.Section(APath);
  if (!s) return std::nullopt;
  return *s;
}

bool PutEntry(TSRegSection& ASection, TSRegEntry AEntry) {
  for (TSRegEntry& e : ASection.Values) {
    if (SamePath(e.Name, AEntry.Name)) {
      AEntry.Name = e.Name;  // keeps the case the value was first written with
      e = std::move(AEntry);
      return true;
    }
  }
  ASection.Values.append(std::move(AEntry));
  return true;
}

}  // namespace

void SetUnreadableStoreHook(TSUnreadableStoreHook AHook) {
  const QMutexLocker lock(&GUnreadableMutex);
  GUnreadableHook = std::move(AHook);
}

void SetUnwritableStoreHook(TSUnwritableStoreHook AHook) {
  const QMutexLocker lock(&GUnreadableMutex);
  GUnwritableHook = std::move(AHook);
  GToldUnwritable = false;
}

QString TSRegistry::StoreFolder() {
  // Without a configuration folder or a home of its own the store keeps nothing, rather
  // than write below "/".
  if (!QDir::isAbsolutePath(qEnvironmentVariable("XDG_CONFIG_HOME")) &&
      !ulmaro::platform::IsUsableHomeFolder(qEnvironmentVariable("HOME")))
    return {};
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tolvar");
}

QString TSRegistry::Resolve(const QString& AKey) const {
  const std::optional<QString> key = CleanPath(AKey);
  if (!key) return {};
  if (AKey.startsWith(u'\\') || FCurrentPath.isEmpty()) return *key;
  return key->isEmpty() ? FCurrentPath : FCurrentPath + u'\\' + *key;
}

bool TSRegistry::OpenKey(const QString& AKey, bool ACanCreate) {
  const QString path = Resolve(AKey);
  if (path.isEmpty()) return false;
  TSRegFile file(FileOf(path));
  if (!file.Load()) return false;
  if (!file.Section(path)) {
    if (!ACanCreate && !file.KeyExists(path)) return false;
    // An existing key without values of its own, or a new one: its section is written
    // so that it exists from now on.
    file.AcquireSection(path);
    if (!file.Save()) return false;
  }
  FCurrentPath = file.Section(path)->Path;
  FReadOnly = false;
  return true;
}

bool TSRegistry::OpenKeyReadOnly(const QString& AKey) {
  const QString path = Resolve(AKey);
  if (path.isEmpty()) return false;
  TSRegFile file(FileOf(path));
  if (!file.Load() || !file.KeyExists(path)) return false;
  FCurrentPath = path;
  FReadOnly = true;
  return true;
}

void TSRegistry::CloseKey() {
  FCurrentPath.clear();
  FReadOnly = false;
}

bool TSRegistry::KeyExists(const QString& AKey) const {
  const QString path = Resolve(AKey);
  if (path.isEmpty()) return false;
  TSRegFile file(FileOf(path));
  return file.Load() && file.KeyExists(path);
}

QStringList TSRegistry::GetKeyNames() const {
  QStringList names;
  if (FCurrentPath.isEmpty()) return names;
  TSRegFile file(FileOf(FCurrentPath));
  if (!file.Load()) return names;
  for (const TSRegSection& s : file.Sections()) {
    if (!IsWithin(s.Path, FCurrentPath) || SamePath(s.Path, FCurrentPath)) continue;
    const QString child = s.Path.mid(FCurrentPath.size() + 1).section(u'\\', 0, 0);
    if (!names.contains(child, Qt::CaseInsensitive)) names.append(child);
  }
  return names;
}

QStringList TSRegistry::GetValueNames() const {
  QStringList names;
  if (const std::optional<TSRegSection> s = ReadSection(FCurrentPath))
    for (const TSRegEntry& e : s->Values) names.append(e.Name);
  return names;
}

bool TSRegistry::ValueExists(const QString& AName) const {
  return GetDataType(AName) != TSRegDataType::rdUnknown;
}

TSRegDataType TSRegistry::GetDataType(const QString& AName) const {
  const std::optional<TSRegSection> s = ReadSection(FCurrentPath);
  const TSRegEntry* e = s ? FindEntry(&*s, AName) : nullptr;
  return e ? e->Type : TSRegDataType::rdUnknown;
}

QString TSRegistry::ReadString(const QString& AName, const QString& ADefault) const {
  const std::optional<TSRegSection> s = ReadSection(FCurrentPath);
  const TSRegEntry* e = s ? FindEntry(&*s, AName) : nullptr;
  return e && e->Type == TSRegDataType::rdString ? e->Text : ADefault;
}

int TSRegistry::ReadInteger(const QString& AName, int ADefault) const {
  const std::optional<TSRegSection> s = ReadSection(FCurrentPath);
  const TSRegEntry* e = s ? FindEntry(&*s, AName) : nullptr;
  return e && e->Type == TSRegDataType::rdInteger ? e->Integer : ADefault;
}

QByteArray TSRegistry::ReadBinaryData(const QString& AName) const {
  const std::optional<TSRegSection> s = ReadSection(FCurrentPath);
  const TSRegEntry* e = s ? FindEntry(&*s, AName) : nullptr;
  return e && e->Type == TSRegDataType::rdBinary ? e->Bytes : QByteArray();
}

// Reads the open key's file afresh, applies AChange to the key's section and writes the
// file back; nothing is written when the change answers false.
template <typename F>
bool TSRegistry::Change(F&& AChange) {
  if (FCurrentPath.isEmpty() || FReadOnly) return false;
  TSRegFile file(FileOf(FCurrentPath));
  if (!file.Load()) return false;
  if (!AChange(file.AcquireSection(FCurrentPath))) return false;
  return file.Save();
}

bool TSRegistry::WriteString(const QString& AName, const QString& AValue) {
  return Change([&](TSRegSection& s) { return PutEntry(s, {AName, TSRegDataType::rdString, AValue, 0, {}}); });
}

bool TSRegistry::WriteInteger(const QString& AName, int AValue) {
  return Change([&](TSRegSection& s) { return PutEntry(s, {AName, TSRegDataType::rdInteger, {}, AValue, {}}); });
}

bool TSRegistry::WriteBinaryData(const QString& AName, const QByteArray& AValue) {
  return Change([&](TSRegSection& s) { return PutEntry(s, {AName, TSRegDataType::rdBinary, {}, 0, AValue}); });
}

bool TSRegistry::DeleteValue(const QString& AName) {
  return Change([&](TSRegSection& s) {
    for (qsizetype i = 0; i < s.Values.size(); ++i) {
      if (SamePath(s.Values[i].Name, AName)) {
        s.Values.removeAt(i);
        return true;
      }
    }
    return false;
  });
}

bool TSRegistry::RenameValue(const QString& AOldName, const QString& ANewName) {
  return Change([&](TSRegSection& s) {
    if (FindEntry(&s, ANewName) && !SamePath(AOldName, ANewName)) return false;
    for (TSRegEntry& e : s.Values) {
      if (SamePath(e.Name, AOldName)) {
        e.Name = ANewName;
        return true;
      }
    }
    return false;
  });
}

bool TSRegistry::DeleteKey(const QString& AKey) {
  const QString path = Resolve(AKey);
  if (path.isEmpty()) return false;
  TSRegFile file(FileOf(path));
  if (!file.Load() || !file.KeyExists(path)) return false;
  file.Sections().removeIf([&](const TSRegSection& s) { return IsWithin(s.Path, path); });
  if (!file.Save()) return false;
  if (IsWithin(FCurrentPath, path)) CloseKey();
  return true;
}

bool TSRegistry::CopyKey(const QString& ASource, const QString& ATarget) {
  const QString source = Resolve(ASource);
  const QString target = Resolve(ATarget);
  if (source.isEmpty() || target.isEmpty() || IsWithin(target, source)) return false;
  TSRegFile from(FileOf(source));
  if (!from.Load() || !from.KeyExists(source)) return false;
  QList<TSRegSection> copies;
  for (const TSRegSection& s : from.Sections())
    if (IsWithin(s.Path, source)) copies.append({target + s.Path.mid(source.size()), s.Values});
  const bool sameFile = FileOf(source) == FileOf(target);
  TSRegFile to(FileOf(target));
  if (!sameFile && !to.Load()) return false;
  TSRegFile& into = sameFile ? from : to;
  into.AcquireSection(target);
  for (const TSRegSection& copy : copies) {
    TSRegSection& s = into.AcquireSection(copy.Path);
    for (const TSRegEntry& e : copy.Values) PutEntry(s, e);
  }
  return into.Save();
}
