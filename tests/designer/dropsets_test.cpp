// The moves between the request trees, as one table over the demo and over a variant of it
// whose keys have parts: what is accepted, which entities come along or leave, the order
// of the levels, and that every resulting order keeps the hierarchy.
#include <QFile>
#include <QTextStream>

#include "repository/catalog.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/library.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Turns each line of a text table into a drag or toggle between the request designer's trees,
// replays it and compares what results. ReadDropCases builds the cases, with DropCaseList
// splitting cells into codes and DropCaseTree turning a tree's letter into its kind. The main test
// fills the request, opens the frame, checks the starting lists, makes the move, then checks trees
// and request against the expected columns. A separate test counts the lines by itself, so that a
// line the reader drops cannot go unnoticed.
struct TSDropCase {
  QString Name;
  QString User;
  QString Variant;
  QStringList Options;
  bool Toggle = false;
  QStringList Levels;
  QStringList Quantities;
  QString Source;
  QString Dest;
  QStringList Dragged;
  QString Target;
  TSDropMode Mode = TSDropMode::dmNowhere;
  bool Accepted = false;
  QStringList LevelsAfter;
  QStringList QuantitiesAfter;
};

// A lone dash and a blank cell both give an empty list. Runs of spaces yield no empty codes, so
// "REGIONE  PROVINCIA" gives two entries.
QStringList DropCaseList(const QString& AText) {
  const QString text = AText.trimmed();
  return text == u"-"_s ? QStringList() : text.split(u' ', Qt::SkipEmptyParts);
}

// A file that cannot be opened gives an empty list, which the table test refuses before its loop.
// A comment line needs its # in the first column.
QList<TSDropCase> ReadDropCases() {
  QList<TSDropCase> result;
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR) + u"/tests/data/designer/dropsets.txt"_s);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return result;
  QTextStream stream(&file);
  while (!stream.atEnd()) {
    const QString line = stream.readLine();
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u'|');
    // A malformed line is left out, and the count below notices it.
    if (cells.size() != 12) continue;
    TSDropCase c;
    c.Name = cells[0].trimmed();
    const QString users = cells[1].trimmed();
    // "both" yields two cases that differ only in User; anything else is taken as the user's name
    // itself.
    const QStringList userList = users == u"both"_s ? QStringList{u"Admin"_s, u"Commerciale"_s} : QStringList{users};
    c.Variant = cells[2].trimmed();
    c.Options = DropCaseList(cells[3]);
    c.Levels = DropCaseList(cells[4]);
    c.Quantities = DropCaseList(cells[5]);
    // "L>Q" is a drag and "L>>Q" a toggle. Skipping empty parts makes both split into L and Q.
    // Only the outer spaces are trimmed, so the cell must have none around the arrow: "L > Q"
    // would give "L ", which DropCaseTree does not take for the levels.
    c.Toggle = cells[6].contains(u">>"_s);
    const QStringList move = cells[6].trimmed().split(u'>', Qt::SkipEmptyParts);
    c.Source = move.value(0);
    c.Dest = move.value(1);
    c.Dragged = DropCaseList(cells[7]);
    const QStringList target = DropCaseList(cells[8]);
    // A target is a code and a place, such as "REGIONE above". Any other number of words keeps the
    // empty target and dmNowhere; a second word other than "above" or "on" means below.
    if (target.size() == 2) {
      c.Target = target[0];
      c.Mode = target[1] == u"above"_s ? TSDropMode::dmAbove
               : target[1] == u"on"_s  ? TSDropMode::dmOnNode
                                       : TSDropMode::dmBelow;
    }
    c.Accepted = cells[9].trimmed() == u"accepted"_s;
    c.LevelsAfter = DropCaseList(cells[10]);
    c.QuantitiesAfter = DropCaseList(cells[11]);
    for (const QString& user : userList) {
      c.User = user;
      result << c;
    }
  }
  return result;
}

// Every letter but L and Q, and an empty string too, stands for the entities tree.
TSVirtualTreeKind DropCaseTree(const QString& ALetter) {
  if (ALetter == u"L"_s) return TSVirtualTreeKind::vtkLevels;
  if (ALetter == u"Q"_s) return TSVirtualTreeKind::vtkQuantities;
  return TSVirtualTreeKind::vtkEntities;
}

// Key parts for the customers' hierarchy: a province is keyed within its region, a customer
// within its region, province and agent.
void MakeCompositeKeys(TSDatamart& ADatamart) {
  TSLibrary& library = *ADatamart.Library;
  const auto dimension = [&](const QString& ACode) { return static_cast<TSDimension*>(library.Dimensions.FindByCode(ACode)); };
  const auto keyParts = [&](const QString& AOwner, const QStringList& AParts) {
    TSDimensionTable* table = dimension(AOwner)->DimensionTable;
    // A failed assertion returns from this lambda only, so the steps after the call still run.
    ASSERT_NE(table, nullptr) << AOwner.toStdString();
    for (const QString& part : AParts) {
      TSDimensionTableField* found = nullptr;
      for (int i = 0; i < table->Fields.Count(); ++i) {
        auto* field = static_cast<TSDimensionTableField*>(table->Field(i));
        // A field that already points at the part's dimension is reused; only without one is a
        // field added, such as COD_REGIONE for REGIONE. Either way it ends up as a primary key.
        if (field->GetDimension() == dimension(part)) found = field;
      }
      if (!found) {
        found = static_cast<TSDimensionTableField*>(table->AddField());
        found->SetCode(u"COD_"_s + part);
        found->SetEntity(dimension(part));
      }
      found->KeyKind = TSKeyKind::kkPrimary;
    }
  };
  keyParts(u"PROVINCIA"_s, {u"REGIONE"_s});
  keyParts(u"CLIENTE"_s, {u"REGIONE"_s, u"PROVINCIA"_s, u"AGENTE"_s});
  // Comes last so that it works on the key parts of both tables.
  library.UpdateDimensionParentAndHigherEntities(true);
}

const QStringList ConfidentialCodes = {u"AGENTE"_s, u"COSTO"_s, u"MARGINE"_s, u"MARGINE_PERC"_s};

}  // namespace

// Every line of the table is a case (two for both users).
TEST(DropSetsTable, EveryLineIsRead) {
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR) + u"/tests/data/designer/dropsets.txt"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int expected = 0;
  // Repeats the reader's rules for blank and comment lines but not its check of twelve cells. A
  // line with eleven cells therefore counts here and is absent from the cases, and the sizes
  // differ. The search for "both" needs exactly one space on each side.
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    if (!line.trimmed().isEmpty() && !line.startsWith(u'#')) expected += line.contains(u"| both "_s) ? 2 : 1;
  EXPECT_EQ(ReadDropCases().size(), expected);
}

// One program run for the whole table: each case opens the demo afresh, and the demo's
// database is written once per program.
TEST(DropSets, TheTableOfMovesHolds) {
  const QList<TSDropCase> cases = ReadDropCases();
  // Without this an unreadable table would run no case and pass.
  ASSERT_FALSE(cases.isEmpty());
  for (const TSDropCase& c : cases) {
    const QString& user = c.User;
    SCOPED_TRACE((c.Name + u" as "_s + user).toStdString());
    {
      TSRequestDesigner designer(user, c.Variant == u"composite"_s ? MakeCompositeKeys : nullptr);
      ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
      TSRequest& request = designer.Request();
      if (c.Options.contains(u"free"_s)) request.Options.Include(TSRequestOption::roFreeMode);
      if (c.Options.contains(u"ext"_s)) request.Options.Include(TSRequestOption::roExtendedMode);
      TSLibrary& library = *designer.Datamart->Library;
      // The request is filled before the frame opens, and the start checks below confirm that the
      // trees took these entities over.
      for (const QString& code : c.Levels) request.LevelEntities.Add(library.Dimensions.FindByCode(code));
      for (const QString& code : c.Quantities) {
        // Measures are searched first, then dimensions, so a dimension can also stand among the
        // quantities.
        TSObject* object = library.Measures.FindByCode(code);
        request.QuantityEntities.Add(object ? object : library.Dimensions.FindByCode(code));
      }
      ASSERT_TRUE(designer.Frame->Open());
      // Joining the codes makes their order count too. A wrong start ends the test here instead of
      // showing up as a wrong result of the move.
      ASSERT_EQ(designer.Codes(TSVirtualTreeKind::vtkLevels).join(u' ').toStdString(), c.Levels.join(u' ').toStdString()) << "start";
      ASSERT_EQ(designer.Codes(TSVirtualTreeKind::vtkQuantities).join(u' ').toStdString(), c.Quantities.join(u' ').toStdString()) << "start";

      // A toggle works on the selection of the source tree. The destination, target and accepted
      // cells play no part in it, and only the resulting lists judge it.
      if (c.Toggle) {
        designer.Select(DropCaseTree(c.Source), c.Dragged);
        designer.Frame->ToggleVirtualTreeSelection(&designer.Tree(DropCaseTree(c.Source)));
      } else {
        const bool accepted =
            designer.Drag(DropCaseTree(c.Source), c.Dragged, DropCaseTree(c.Dest), c.Target, c.Mode);
        // The comparison of the lists goes on after a mismatch here. It covers refused moves as
        // well, so their lines must fill the last two columns too.
        EXPECT_EQ(accepted, c.Accepted);
      }
      EXPECT_EQ(designer.Codes(TSVirtualTreeKind::vtkLevels).join(u' ').toStdString(), c.LevelsAfter.join(u' ').toStdString());
      EXPECT_EQ(designer.Codes(TSVirtualTreeKind::vtkQuantities).join(u' ').toStdString(), c.QuantitiesAfter.join(u' ').toStdString());
      // The request follows the trees, and its levels keep the hierarchy.
      EXPECT_EQ(RequestDesignerCodes(request.LevelEntities).join(u' ').toStdString(), c.LevelsAfter.join(u' ').toStdString());
      EXPECT_EQ(RequestDesignerCodes(request.QuantityEntities).join(u' ').toStdString(), c.QuantitiesAfter.join(u' ').toStdString());
      EXPECT_TRUE(request.CheckHierarchy(request.LevelEntities));
      // An entity shows in the entities tree exactly while it is not in the request.
      for (const QString& code : c.LevelsAfter) {
        const TSQueryNode* node = designer.Node(code);
        EXPECT_FALSE(node->VirtualNode(TSVirtualTreeKind::vtkEntities)->Visible) << code.toStdString();
      }
      if (user == u"Commerciale"_s)
        for (const QString& code : ConfidentialCodes) {
          EXPECT_FALSE(request.LevelEntities.Contains(library.Dimensions.FindByCode(code))) << code.toStdString();
          EXPECT_FALSE(request.QuantityEntities.Contains(library.Measures.FindByCode(code))) << code.toStdString();
          // For this user a confidential entity must have no node at all, not merely a hidden one.
          EXPECT_EQ(designer.Node(code), nullptr) << code.toStdString();
        }
      // No feedback is left behind.
      for (TSObject* item : designer.Frame->QueryNodes()) {
        const auto* node = static_cast<TSQueryNode*>(item);
        EXPECT_FALSE(node->States.Contains(TSQueryNodeState::qnsIsTarget));
        // Compares one flag per tree with an array of all false. The outer parentheses keep the
        // macro from splitting its argument at the comma in the template.
        EXPECT_EQ(node->IsDragged, (std::array<bool, QueryTreeKindCount>{}));
      }
      // This flag belongs to the tree itself, so the loop over the nodes would not see it.
      EXPECT_FALSE(designer.Tree(TSVirtualTreeKind::vtkLevels).Flags.Contains(TSVirtualTreeFlag::vtfDrawBackgroundTarget));
    }
}
}
