// Gives the first datamart of a written data warehouse a presentation to choose from: a
// default cover "COPERTINA" and the papers "CARTA" and "INTESTATA", saved in its dictionary.
#pragma once

#include <gtest/gtest.h>

#include "formats/paper.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/presentation.h"

namespace ulmaro::test {

inline ::testing::AssertionResult AddCoverAndPapers(const QString& AHome) {
  TSDatawarehouse writer;
  writer.Connection->HomePath = AHome;
  int version = 0;
  if (!writer.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version,
                                  writer.GetProductFilePath(TSProductFileKind::pfkConfiguration)))
    return ::testing::AssertionFailure() << "configuration unreadable";
  auto* datamart = static_cast<TSDatamart*>(writer.Datamarts.Item(0));
  if (!datamart->LoadDictionaryFromFile(datamart->GetProductFilePath(TSProductFileKind::pfkDictionary), version))
    return ::testing::AssertionFailure() << "dictionary unreadable";
  auto* cover = new TSCover(datamart->Presentation.get());
  cover->SetCode(QStringLiteral("COPERTINA"));
  cover->SetIsDefault(true);
  for (const char* code : {"CARTA", "INTESTATA"}) (new TSPaper(datamart->Presentation.get()))->SetCode(QString::fromLatin1(code));
  if (!datamart->SaveToProductFile(TSProductFileKind::pfkDictionary))
    return ::testing::AssertionFailure() << "dictionary not saved";
  return ::testing::AssertionSuccess();
}

}  // namespace ulmaro::test
