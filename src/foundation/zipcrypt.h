// Packing: a single-member zip archive (libzip, deflate) whose bytes are then passed
// through a keyed byte scrambler; with key 0 the result is an ordinary zip archive.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The scrambler's constants. The key and both constants are ours and must never change:
// a file packed with other values cannot be read back. The scrambler only keeps the
// files from looking like zip archives; it protects nothing and nothing relies on it.
inline constexpr quint16 TagFileKey = 0xB7E1;
inline constexpr quint16 ScrambleMultiplier = 0x6F4D;
inline constexpr quint16 ScrambleAddend = 0x3A29;

// The member name of packed tag files.
inline constexpr char DefaultArchiveFileName[] = "F";

// Ciphertext-feedback autokey over bytes: out = b XOR high byte of the state, then
// state = (state + scrambled byte) * M + A (mod 65536). A key of 0 copies the bytes.
bool ScrambleStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey);
bool UnscrambleStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey);

// Unpacking refuses an archive whose member would be larger than this (a zip bomb).
qint64 MaxUnpackedSize();
void SetMaxUnpackedSize(qint64 ABytes);
inline constexpr qint64 DefaultMaxUnpackedSize = qint64(2) * 1024 * 1024 * 1024;

class TSZipCrypt {
 public:
  TSZipCrypt() = default;

  // Members are encrypted with AES-256 (the password as UTF-8) when a password is set.
  // The password lives only in this object.
  void SetPassword(const QString& APassword) { FPassword = APassword; }
  // The date members are given; without one they carry a fixed date, so that packing the
  // same bytes twice gives the same archive.
  void SetMemberTime(const QDateTime& ATime) { FMemberTime = ATime; }

  // Packs ASource as one deflated member (AArchiveFileName, "F" when empty) into ADest,
  // replacing its content, and scrambles it with AKey. False when libzip fails.
  bool ZipStreamToStream(QByteArrayView ASource, QByteArray& ADest, const QString& AArchiveFileName,
                         quint16 AKey) const;
  // The same into a file, replaced atomically: an existing file stays as it was unless
  // the new one is complete.
  bool ZipStreamToFile(QByteArrayView ASource, const QString& ADestFilePath, const QString& AArchiveFileName,
                       quint16 AKey) const;
  // Unscrambles and unpacks ASource into ADest. Only archives of exactly one member whose
  // size is within MaxUnpackedSize() are accepted; anything else gives false and leaves
  // ADest empty.
  bool UnzipStreamToStream(QByteArrayView ASource, QByteArray& ADest, quint16 AKey) const;
  bool UnzipFileToStream(const QString& ASourceFilePath, QByteArray& ADest, quint16 AKey, bool ADeleteSource) const;
  // Packs the files that the masks of ASourcePathList (or the single mask
  // ASourceFilePath when the list is empty) find, without folders and unscrambled,
  // into ADestFilePath, replaced atomically. When writing the file fails, AErrno (when
  // given) tells why; it is 0 when the packing itself failed.
  bool ZipFilesToFile(const QStringList& ASourcePathList, const QString& ASourceFilePath,
                      const QString& ADestFilePath, int* AErrno = nullptr) const;

 private:
  QString FPassword;
  QDateTime FMemberTime;
};
