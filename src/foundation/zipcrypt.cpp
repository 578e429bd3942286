// Packing with libzip and the byte scrambler.
#include "foundation/zipcrypt.h"
#include "platform/atomicfile.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <zip.h>

namespace {

// One cap for the whole process; atomic, so that it can be set while another thread unpacks.
std::atomic<qint64> GMaxUnpackedSize{DefaultMaxUnpackedSize};

// Members carry a fixed date (1 January 1980, 00:00), unless given one, so that packing
// the same image twice gives the same bytes.
constexpr zip_uint16_t FixedDosTime = 0;
// DOS date layout: years since 1980 from bit 9, the month from bit 5, the day in the low five
// bits.
constexpr zip_uint16_t FixedDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t DosArchiveAttribute = 0x20;
// ZipForge's compression mode 6 is deflate at level 6.
constexpr zip_uint32_t DeflateLevel = 6;

// Both directions share this loop and must step through the same states, or the text is lost from
// the second byte on. ASource must not view ADest, since the resize may move its bytes.
template <bool AScramble>
void Scramble(QByteArrayView ASource, QByteArray& ADest, quint16 AKey) {
  ADest.resize(ASource.size());
  if (AKey == 0) {
    // Key 0 means a plain copy; the test keeps an empty view, whose pointer may be null, away from
    // memcpy.
    if (!ASource.isEmpty()) std::memcpy(ADest.data(), ASource.data(), size_t(ASource.size()));
    return;
  }
  quint16 state = AKey;
  const auto* in = reinterpret_cast<const unsigned char*>(ASource.data());
  auto* out = reinterpret_cast<unsigned char*>(ADest.data());
  for (qsizetype i = 0; i < ASource.size(); ++i) {
    const unsigned char b = in[i];
    // Only the high byte of the state masks the data: with state 0x1234, 0x41 becomes 0x41 ^ 0x12
    // = 0x53, and 0x53 turns back into 0x41.
    const unsigned char o = b ^ static_cast<unsigned char>(state >> 8);
    out[i] = o;
    // The scrambled byte feeds the state either way: it is the output when scrambling and the
    // input when unscrambling, 0x53 in both cases above.
    const unsigned char c = AScramble ? o : b;
    state = static_cast<quint16>((state + c) * ScrambleMultiplier + ScrambleAddend);
  }
}

// An archive being written into memory; Finish() answers its bytes.
class TSArchiveWriter {
 public:
  TSArchiveWriter() {
    zip_error_init(&FError);
    FSource = zip_source_buffer_create(nullptr, 0, 0, &FError);
    if (!FSource) return;
    // The archive takes over one reference and releases it when closed; this second one lets
    // Finish read the bytes afterwards.
    zip_source_keep(FSource);
    FArchive = zip_open_from_source(FSource, ZIP_TRUNCATE, &FError);
  }
  ~TSArchiveWriter() {
    // Reached with an archive only when Finish was not called or failed; discarding drops it
    // without writing.
    if (FArchive) zip_discard(FArchive);
    if (FSource) zip_source_free(FSource);
    zip_error_fini(&FError);
  }
  bool IsOpen() const { return FArchive != nullptr; }

  // Adds a member from a source (taken over by the archive, also on failure), dated ATime
  // when it is valid.
  bool Add(const QString& AName, zip_source_t* AData, const QString& APassword, const QDateTime& ATime) {
    if (!AData) return false;
    const zip_int64_t index = zip_file_add(FArchive, AName.toUtf8().constData(), AData, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // libzip owns the source only once zip_file_add succeeds, so it is freed here and must not
      // be freed on the later failures.
      zip_source_free(AData);
      return false;
    }
    const auto i = zip_uint64_t(index);
    if (zip_set_file_compression(FArchive, i, ZIP_CM_DEFLATE, DeflateLevel) < 0) return false;
    if (ATime.isValid() ? zip_file_set_mtime(FArchive, i, time_t(ATime.toSecsSinceEpoch()), 0) < 0
                        : zip_file_set_dostime(FArchive, i, FixedDosTime, FixedDosDate, 0) < 0)
      return false;
    if (zip_file_set_external_attributes(FArchive, i, 0, ZIP_OPSYS_DOS, DosArchiveAttribute) < 0) return false;
    if (!APassword.isEmpty() &&
        zip_file_set_encryption(FArchive, i, ZIP_EM_AES_256, APassword.toUtf8().constData()) < 0)
      return false;
    return true;
  }
  // The bytes are not copied: ABytes must stay alive and unchanged until Finish, because libzip
  // reads them only when the archive is closed.
  bool AddBuffer(const QString& AName, QByteArrayView ABytes, const QString& APassword, const QDateTime& ATime) {
    return Add(AName, zip_source_buffer(FArchive, ABytes.data(), zip_uint64_t(ABytes.size()), 0), APassword, ATime);
  }

  bool Finish(QByteArray& ABytes) {
    // Compression and writing into FSource happen here, so errors in reading a member's data
    // surface now rather than in Add.
    const int rc = zip_close(FArchive);
    if (rc < 0) return false;
    // A successful zip_close has freed the handle; clearing it keeps the destructor from
    // discarding it again. No member can be added after this.
    FArchive = nullptr;
    if (zip_source_open(FSource) < 0) return false;
    // The buffer's size is learned by seeking to its end, then the position returns to the start
    // for the read.
    bool ok = zip_source_seek(FSource, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(FSource) : -1;
    ok = ok && size >= 0 && zip_source_seek(FSource, 0, SEEK_SET) == 0;
    if (ok) {
      ABytes.resize(qsizetype(size));
      ok = zip_source_read(FSource, ABytes.data(), zip_uint64_t(size)) == size;
    }
    zip_source_close(FSource);
    return ok;
  }
  zip_t* Archive() const { return FArchive; }

 private:
  zip_error_t FError;
  zip_source_t* FSource = nullptr;
  zip_t* FArchive = nullptr;
};

}  // namespace

bool ScrambleStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey) {
  Scramble<true>(ASource, ADest, AKey);
  return true;
}

bool UnscrambleStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey) {
  Scramble<false>(ASource, ADest, AKey);
  return true;
}

qint64 MaxUnpackedSize() { return GMaxUnpackedSize.load(); }
void SetMaxUnpackedSize(qint64 ABytes) { GMaxUnpackedSize.store(ABytes); }

// Packs first and scrambles the finished archive as a whole, headers included, so with a key the
// result cannot be opened as a zip until it is unscrambled. ADest stays empty when packing fails.
bool TSZipCrypt::ZipStreamToStream(QByteArrayView ASource, QByteArray& ADest, const QString& AArchiveFileName,
                                   quint16 AKey) const {
  ADest.clear();
  TSArchiveWriter writer;
  QByteArray archive;
  if (!writer.IsOpen() ||
      !writer.AddBuffer(AArchiveFileName.isEmpty() ? QString::fromLatin1(DefaultArchiveFileName) : AArchiveFileName,
                        ASource, FPassword, FMemberTime) ||
      !writer.Finish(archive))
    return false;
  if (AKey == 0) {
    ADest = std::move(archive);
    return true;
  }
  return ScrambleStream(archive, ADest, AKey);
}

bool TSZipCrypt::ZipStreamToFile(QByteArrayView ASource, const QString& ADestFilePath,
                                 const QString& AArchiveFileName, quint16 AKey) const {
  QByteArray packed;
  // The file is not touched unless packing succeeded.
  return ZipStreamToStream(ASource, packed, AArchiveFileName, AKey) && SaveFileAtomically(ADestFilePath, packed);
}

bool TSZipCrypt::UnzipStreamToStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey) const {
  ADest.clear();
  // Declared at function level because ASource may become a view of it, and libzip reads through
  // that view until the archive is discarded.
  QByteArray plain;
  if (AKey != 0) {
    UnscrambleStream(ASource, plain, AKey);
    ASource = plain;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(ASource.data(), zip_uint64_t(ASource.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it,
    // and zip_discard releases both.
    if (source) zip_source_free(source);
    return false;
  }
  bool ok = false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // One member only, and its declared size within the cap before anything is inflated.
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) && stat.size <= zip_uint64_t(MaxUnpackedSize())) {
    if (zip_file_t* member = zip_fopen_index(archive, 0, 0)) {
      QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
      const zip_int64_t read = zip_fread(member, content.data(), stat.size);
      // One byte more must give nothing: the member is not larger than it declared.
      char extra;
      // A member declared as 100 bytes must deliver exactly 100 and then end; a short read, a read
      // error or a 101st byte all fail, and ADest stays empty.
      ok = read == zip_int64_t(stat.size) && zip_fread(member, &extra, 1) == 0;
      zip_fclose(member);
      if (ok) ADest = std::move(content);
    }
  }
  zip_discard(archive);
  return ok;
}

bool TSZipCrypt::UnzipFileToStream(const QString& ASourceFilePath, QByteArray& ADest, quint16 AKey,
                                   bool ADeleteSource) const {
  ADest.clear();
  QFile file(ASourceFilePath);
  // The cap is applied to the packed file as well, before it is read into memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxUnpackedSize()) return false;
  const QByteArray packed = file.readAll();
  file.close();
  if (!UnzipStreamToStream(packed, ADest, AKey)) return false;
  // Runs only after the content was unpacked, so a failed attempt keeps its source; a failed
  // removal is not reported.
  if (ADeleteSource) QFile::remove(ASourceFilePath);
  return true;
}

bool TSZipCrypt::ZipFilesToFile(const QStringList& ASourcePathList, const QString& ASourceFilePath,
                                const QString& ADestFilePath, int* AErrno) const {
  if (AErrno) *AErrno = 0;
  const QStringList masks = ASourcePathList.isEmpty() ? QStringList{ASourceFilePath} : ASourcePathList;
  TSArchiveWriter writer;
  if (!writer.IsOpen()) return false;
  for (const QString& mask : masks) {
    const QFileInfo info(mask);
    const QDir folder = info.dir();
    // Sorting by name keeps the member order independent of the file system's; a mask without
    // matches adds nothing and is no error.
    for (const QFileInfo& found : folder.entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden, QDir::Name)) {
      zip_source_t* data = zip_source_file(writer.Archive(), QFile::encodeName(found.filePath()).constData(), 0, -1);
      // Members carry the bare file name, so files of the same name from two folders, or one file
      // matched by two masks, collide, and the whole call fails.
      if (!writer.Add(found.fileName(), data, FPassword, FMemberTime)) return false;
    }
  }
  QByteArray archive;
  return writer.Finish(archive) && SaveFileAtomically(ADestFilePath, archive, AErrno);
}
