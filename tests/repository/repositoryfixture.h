// What the repository tests share: a scripted message interface, a temporary folder, a
// scripted object selection, and a look at which numbered messages were shown.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// Answers the object selection from a script: the object to choose (or a cancel).
class TSScriptedObjectRefInput : public TSObjectRefInput {
 public:
  TSScriptedObjectRefInput() { SetObjectRefInput(this); }
  ~TSScriptedObjectRefInput() override { SetObjectRefInput(nullptr); }

  bool SelectObjectRef(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject*& AObject,
                       bool& ARemember) override {
    Requests << ACode;
    Q_UNUSED(AList);
    if (!Choice) return false;
    AObject = Choice;
    ARemember = Remember;
    return true;
  }

  TSRepositoryObject* Choice = nullptr;
  bool Remember = false;
  QStringList Requests;
};

class RepositoryTest : public ::testing::Test {
 protected:
  // Whether message AId (with AArgs) was shown, deferred ones included.
  bool Shown(int AId, const QStringList& AArgs = {}) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs)
      if (dialog.Text == text) return true;
    return false;
  }
  int DialogCount() {
    DrainDeferredMessages();
    return int(ui.Dialogs.size());
  }
  QString Path(const QString& AName) const { return folder.filePath(AName); }
  static QByteArray ReadAll(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TSScriptedMessageUI ui;
  QTemporaryDir folder;
};

// A tag file to read back what was written into it, at a chosen format version.
inline std::unique_ptr<TSClipboardFile> Reread(const TSClipboardFile& AFile, int AVersion = CurrentFileFormatVersion) {
  auto result = std::make_unique<TSClipboardFile>();
  result->DataStream().SetBytes(AFile.Image());
  result->SetFileFormatVersion(AVersion);
  result->BeginOfFile();
  return result;
}

}  // namespace ulmaro::test

#include "repository/localizedobject.h"

namespace ulmaro::test {

// A datamart object of a kind that other objects refer to (query templates).
class TSTestTemplate : public TSGuideObject {
  TS_TAGFILE_CLASS(TSTestTemplate, TSGuideObject)

 public:
  using TSGuideObject::TSGuideObject;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokTemplate; }
};

// The tags of the records of a tag file, from its first record on.
inline QList<int> RecordTags(TSTagFile& AFile) {
  QList<int> tags;
  AFile.BeginOfFile();
  while (!AFile.IsEOF()) {
    tags << AFile.GetFileTag(0);
    AFile.Next();
  }
  return tags;
}

}  // namespace ulmaro::test
