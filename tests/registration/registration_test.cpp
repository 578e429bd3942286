// Classes register themselves by name from their own files. This program includes no
// header of them and calls nothing of their files: a class is known here only when
// the link took every object file of its library.
#include <gtest/gtest.h>

#include "foundation/tagfileobject.h"

using namespace Qt::StringLiterals;

TEST(Registration, ClassesOfUnreferencedFilesAreKnownByName) {
  // One class per library, from a file nothing else in this program needs.
  for (const QString& name : {u"TSDataTable"_s, u"TSHookDay"_s, u"TSCustomTreeRoot"_s}) {
    SCOPED_TRACE(name.toStdString());
    const std::unique_ptr<TSTagFileObject> object = CreateTagFileObject(name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ClassName(), name);
  }
}
