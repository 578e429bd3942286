// Helpers of the formats tests: readers over written images and round trips.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "foundation/tagfile.h"
#include "foundation/tagfileobject.h"

namespace ulmaro::test {

// A reader over what AWriter wrote, positioned on its first record, as a file of
// AVersion (0: the version detection gives).
inline std::unique_ptr<TSTagFile> ReaderOf(const TSTagFile& AWriter, int AVersion = 0) {
  auto reader = TSTagFile::CreateTagFileFromStream(AWriter.Image(), false);
  if (reader && AVersion != 0) reader->SetFileFormatVersion(AVersion);
  return reader;
}

// AObject written to an in-memory image (as copies and comparisons are) and read back
// into a new object of its class.
template <class T>
std::unique_ptr<T> RoundTrip(const T& AObject) {
  auto reader = AObject.CopyToClipboardFile();
  reader->BeginOfFile();
  auto result = std::make_unique<T>();
  EXPECT_TRUE(result->ReadFromTagFile(*reader)) << AObject.ClassName().toStdString();
  EXPECT_FALSE(reader->HasErrors());
  return result;
}

// The same object's image before and after a round trip are equal.
template <class T>
void ExpectRoundTrip(const T& AObject) {
  const auto read = RoundTrip(AObject);
  EXPECT_TRUE(read->IsEqual(&AObject)) << AObject.ClassName().toStdString();
}

}  // namespace ulmaro::test
