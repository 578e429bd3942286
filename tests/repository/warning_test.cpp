// Warnings of the request check: kind from the number range, text from the catalogue.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/list.h"
#include "foundation/messages.h"
#include "repository/warning.h"

using namespace Qt::StringLiterals;

TEST(Warnings, KindFollowsTheNumberRange) {
  const struct {
    quint16 Id;
    TSEventKind Kind;
  } cases[] = {{6000, TSEventKind::ekInfo},     {6999, TSEventKind::ekInfo},      {7000, TSEventKind::ekQuestion},
               {7999, TSEventKind::ekQuestion}, {8000, TSEventKind::ekWarning},   {8999, TSEventKind::ekWarning},
               {5999, TSEventKind::ekError},    {9000, TSEventKind::ekError},     {9838, TSEventKind::ekError}};
  for (const auto& c : cases) {
    const TSWarning warning(c.Id, {});
    EXPECT_EQ(warning.EventId, c.Id);
    EXPECT_EQ(warning.EventKind, c.Kind) << c.Id;
  }
}

TEST(Warnings, TextIsFormattedWithoutEscapingAndFallsBack) {
  const TSWarning circular(9838, {u"it's\nhere"_s});
  EXPECT_EQ(circular.Text, u"Espressione non valida: riferimento circolare su 'it's\nhere'."_s);
  // A number the catalogue has no text for shows the fallback text.
  const TSWarning missing(8998, {u"x"_s});
  EXPECT_EQ(missing.Text, CatalogueText(FallbackMessageId));
  EXPECT_EQ(missing.EventKind, TSEventKind::ekWarning);
  // The request keeps its findings in an owning list, freed with it.
  TSList warnings;
  warnings.Add(new TSWarning(9838, {u"A"_s}));
  warnings.Add(new TSWarning(8001, {u"B"_s}));
  EXPECT_EQ(static_cast<TSWarning*>(warnings[1])->Text, u"Impossibile creare il file di backup di 'B'."_s);
}
