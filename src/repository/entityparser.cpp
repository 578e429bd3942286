// Formula tags, binding a formula's tags to numeric variables, evaluation with fetch flags,
// and the expanded parser in which nested formulas are written out.
#include "repository/entityparser.h"

#include <QHash>

#include <cmath>

#include "repository/entity.h"

// Turns formula texts into numeric expressions and evaluates them. BindFormula replaces tags with
// generated variable names, and the record behind each name tells which number belongs there. The
// expression parser reads that number from the record's Buffer, so the buffers must be filled
// before Evaluate is called. Evaluate combines the result with the fetch flags of the inputs.
// TSValueParser can also build a second parser in which formulas that read other formulas are
// written out as one expression over shared variables.
bool GetDisplayKindTag(TSDisplayKind AKind, QString& ATag) {
  using D = TSDisplayKind;
  const char16_t* tag = nullptr;
  switch (AKind) {
    // An empty tag is a valid result here, standing for the plain value. The default case clears
    // the tag as well but returns false, so callers must test the result and not the text.
    case D::dkNone: ATag.clear(); return true;
    case D::dkAvg: tag = u"@Avg"; break;
    case D::dkAvgDetail: tag = u"@AvgDetail"; break;
    case D::dkAvgLower: tag = u"@AvgLower"; break;
    case D::dkCount: tag = u"@Count"; break;
    case D::dkCountDetail: tag = u"@CountDetail"; break;
    case D::dkCountLower: tag = u"@CountLower"; break;
    case D::dkCum: tag = u"@Cum"; break;
    case D::dkCumPerc: tag = u"@CumPerc"; break;
    case D::dkDev: tag = u"@Dev"; break;
    case D::dkDevPerc: tag = u"@DevPerc"; break;
    case D::dkIncNext: tag = u"@IncNext"; break;
    case D::dkIncNextPerc: tag = u"@IncNextPerc"; break;
    case D::dkIncPrev: tag = u"@IncPrev"; break;
    case D::dkIncPrevPerc: tag = u"@IncPrevPerc"; break;
    case D::dkMax: tag = u"@Max"; break;
    case D::dkMaxDetail: tag = u"@MaxDetail"; break;
    case D::dkMaxLower: tag = u"@MaxLower"; break;
    case D::dkMin: tag = u"@Min"; break;
    case D::dkMinDetail: tag = u"@MinDetail"; break;
    case D::dkMinLower: tag = u"@MinLower"; break;
    case D::dkPerc: tag = u"@Perc"; break;
    case D::dkPercPivot: tag = u"@PercPivot"; break;
    case D::dkPercTotal: tag = u"@PercTotal"; break;
    default: ATag.clear(); return false;
  }
  ATag = QString::fromUtf16(tag);
  return true;
}

// Drops the first three characters of the enumerator's name, so renaming an enumerator changes the
// tag that formulas have to use.
QString GetPeriodDisplayKindTag(TSPeriodDisplayKind AKind) { return u'@' + EnumName(AKind).mid(3); }

QString GetSystemDisplayKindTag(TSSystemDisplayKind AKind) { return u'@' + EnumName(AKind).mid(3); }

QString GetVariableLevelKindPrefix(TSVariableLevelKind AKind) {
  switch (AKind) {
    case TSVariableLevelKind::vlkUp: return QStringLiteral("#");
    case TSVariableLevelKind::vlkTotal: return QStringLiteral("##");
    // Covers vlkCurrent, whose tags have no prefix, and vlkLevelEntity, whose prefix comes from
    // the entity's ExpressionTag.
    default: return {};
  }
}

QString RenameLegacySystemTags(const QString& AExpression) {
  // In this order, so that the second rule's results are not renamed by the first.
  QString result = AExpression;
  // With the first two rules swapped, "@DetailRecordCount" would end as "@DownRecordCount" instead
  // of "@LowerRecordCount". A second run over the result would do the same, so apply the renaming
  // only once to a text.
  result.replace(QStringLiteral("@LowerRecordCount"), QStringLiteral("@DownRecordCount"));
  result.replace(QStringLiteral("@DetailRecordCount"), QStringLiteral("@LowerRecordCount"));
  result.replace(QStringLiteral("@TotalRecordCount"), QStringLiteral("@PeerRecordCount"));
  return result;
}

static bool IsNameChar(QChar AChar) { return AChar.isLetterOrNumber() || AChar == u'_'; }

void ReplaceTag(QString& AText, const QString& ATag, const QString& AName, bool AIgnoreCase, bool AWholeWord) {
  // An empty tag is found at every position, so the loop below would go on inserting without end.
  // CreateParserVariable also relies on this return when it is called with no tag.
  if (ATag.isEmpty()) return;
  const Qt::CaseSensitivity cs = AIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = AText.indexOf(ATag, from, cs);
    if (at < 0) return;
    const qsizetype end = at + ATag.size();
    // With the tag V1 in "V1+V10", the first match is followed by "+" and is replaced, while the
    // second is followed by "0" and is skipped.
    if (AWholeWord && ((at > 0 && IsNameChar(AText[at - 1])) || (end < AText.size() && IsNameChar(AText[end])))) {
      from = end;
      continue;
    }
    AText.replace(at, ATag.size(), AName);
    // Continues behind the inserted name, so a name that contains the tag is not replaced again.
    from = at + AName.size();
  }
}

// ---- TSParserVariable ------------------------------------------------------------------

bool TSParserVariable::IsSameVariable(const TSParserVariable& AVariable) const {
  // Compares what determines the number a variable stands for. VarName and Buffer are left out,
  // since variables of different parsers may differ in these and still mean the same. A new
  // distinguishing field must be added here and to the copying in ExpandedText.
  return DisplayKind == AVariable.DisplayKind && IntervalId == AVariable.IntervalId &&
         IntervalKind == AVariable.IntervalKind && Kind == AVariable.Kind && LevelEntity == AVariable.LevelEntity &&
         PeriodDisplayKind == AVariable.PeriodDisplayKind && SeasonId == AVariable.SeasonId &&
         SectionKind == AVariable.SectionKind && SystemDisplayKind == AVariable.SystemDisplayKind &&
         Value == AVariable.Value && VariableLevelKind == AVariable.VariableLevelKind;
}

// ---- TSParser --------------------------------------------------------------------------

TSParser::TSParser() : ExpressionParser(std::make_unique<TSExpressionParser>()), ParserVariables() {}

TSParser::~TSParser() = default;

TSParserVariable* TSParser::CreateParserVariable(QString& AExpression, const QString& ATag, bool AIgnoreCase) {
  auto* variable = ParserVariables.AddOwned(std::make_unique<TSParserVariable>());
  // The variable is already in the list, so the first one is called V0. Names are unique as long
  // as variables are not removed.
  variable->VarName = u'V' + QString::number(ParserVariables.Count() - 1);
  // The expression parser gets the address of Buffer, so the variable must stay alive and in place
  // while expressions use it. The list owns it as a separate object, so adding more variables does
  // not move it.
  ExpressionParser->DefineVariable(variable->VarName, &variable->Buffer);
  ReplaceTag(AExpression, ATag, variable->VarName, AIgnoreCase, false);
  return variable;
}

bool TSParser::CheckPeriodTags(QString& AExpression) {
  bool found = false;
  for (const TSPeriodDisplayKind kind : EnumValues<TSPeriodDisplayKind>()) {
    const QString tag = GetPeriodDisplayKindTag(kind);
    if (!AExpression.contains(tag, Qt::CaseInsensitive)) continue;
    // One variable serves all occurrences of the tag, since ReplaceTag replaces every match in the
    // text.
    TSParserVariable* variable = CreateParserVariable(AExpression, tag, true);
    variable->Kind = TSParserVariableKind::pvkPeriodDisplay;
    variable->PeriodDisplayKind = kind;
    found = true;
  }
  return found;
}

bool TSParser::CheckSystemTags(QString& AExpression) {
  bool found = false;
  for (const TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>()) {
    const QString tag = GetSystemDisplayKindTag(kind);
    if (!AExpression.contains(tag, Qt::CaseInsensitive)) continue;
    TSParserVariable* variable = CreateParserVariable(AExpression, tag, true);
    variable->Kind = TSParserVariableKind::pvkSystemDisplay;
    variable->SystemDisplayKind = kind;
    found = true;
  }
  return found;
}

// Rewrites AExpression in place, so the caller's text holds variable names afterwards. A tag that
// matches no operand stays as it is and goes to the expression parser in that form.
bool TSParser::BindFormula(QString& AExpression, const std::vector<TSFormulaOperand>& AOperands,
                           const TSList& ALevelEntities, TSParserError& AError) {
  std::vector<std::pair<QString, TSDisplayKind>> displayTags;
  // Includes dkNone with its empty tag, so that operands without a display kind are bound too.
  for (const TSDisplayKind kind : EnumValues<TSDisplayKind>())
    if (QString tag; GetDisplayKindTag(kind, tag)) displayTags.emplace_back(tag, kind);
  const auto bind = [&](const TSFormulaOperand& AOperand, const QString& ALevelTag, TSLevelEntity* ALevelEntity,
                        TSVariableLevelKind ALevelKind) {
    for (const auto& [displayTag, displayKind] : displayTags) {
      // For operand Sales, level tag "#dCUSTOMER#" and "@Perc" this gives
      // "[#dCUSTOMER#Sales@Perc]". The closing bracket keeps "@Avg" from matching the start of
      // "@AvgDetail".
      const QString tag = u'[' + ALevelTag + AOperand.Name + displayTag + u']';
      if (!AExpression.contains(tag)) continue;
      TSParserVariable* variable = CreateParserVariable(AExpression, tag, false);
      variable->Kind = TSParserVariableKind::pvkValue;
      variable->DisplayKind = displayKind;
      variable->LevelEntity = ALevelEntity;
      variable->VariableLevelKind = ALevelKind;
      variable->Value = AOperand.Value;
      variable->IntervalId = AOperand.IntervalId;
      variable->IntervalKind = AOperand.IntervalKind;
      variable->SeasonId = AOperand.SeasonId;
      variable->SectionKind = AOperand.SectionKind;
    }
  };
  for (const TSFormulaOperand& operand : AOperands) {
    // Level tags contain "#", so without one in the text only the plain form needs searching. The
    // test is repeated for each operand because earlier replacements may have removed the last
    // "#".
    if (AExpression.contains(u'#')) {
      for (TSObject* item : ALevelEntities) {
        // The cast is unchecked: ALevelEntities must contain nothing but level entities.
        auto* levelEntity = static_cast<TSLevelEntity*>(item);
        bind(operand, levelEntity->ExpressionTag(), levelEntity, TSVariableLevelKind::vlkLevelEntity);
      }
      for (const TSVariableLevelKind kind :
           {TSVariableLevelKind::vlkCurrent, TSVariableLevelKind::vlkUp, TSVariableLevelKind::vlkTotal})
        bind(operand, GetVariableLevelKindPrefix(kind), nullptr, kind);
    } else {
      bind(operand, {}, nullptr, TSVariableLevelKind::vlkCurrent);
    }
  }
  // Runs after the bracketed tags have been replaced, so the "@" parts inside those are no longer
  // there to be matched.
  CheckPeriodTags(AExpression);
  CheckSystemTags(AExpression);
  int index = 0;
  return ExpressionParser->TryAddExpression(AExpression, index, AError);
}

double TSParser::Evaluate(TSFetchFlags& AFetchFlags) {
  using F = TSFetchFlag;
  // These flags rule out a usable number, so nothing is evaluated and the result is 0 and null.
  // Null alone is not enough: without ffVirtual the formula is still computed.
  if (AFetchFlags.Contains(F::ffExtendedVirtual) || AFetchFlags.Contains(F::ffUndefined) ||
      (AFetchFlags.Contains(F::ffNull) && AFetchFlags.Contains(F::ffVirtual))) {
    Buffer = 0.0;
    AFetchFlags.Include(F::ffNull);
  } else {
    const bool wasNull = AFetchFlags.Contains(F::ffNull);
    try {
      Buffer = ExpressionParser->EvaluateCurrent();
      // The result decides: a number clears ffNull even when an input was null, and NaN sets it.
      AFetchFlags.Set(F::ffNull, std::isnan(Buffer));
    } catch (const std::exception&) {
      Buffer = 0.0;
      // A failed evaluation with null inputs just stays null. If no input was null, the formula
      // itself could not be computed, so the result is also marked undefined.
      if (!wasNull) {
        AFetchFlags.Include(F::ffNull);
        AFetchFlags.Include(F::ffUndefined);
      }
    }
  }
  FetchFlags = AFetchFlags;
  return Buffer;
}

QString TSParser::GetExpressionText() const {
  return ExpressionParser->ExpressionCount() > 0 ? ExpressionParser->GetExpression(ExpressionParser->GetCurrentIndex())
                                                 : QString();
}

// ---- TSValueParser ---------------------------------------------------------------------

TSValueParser::TSValueParser() : Parser(std::make_unique<TSParser>()) {}

TSValueParser::~TSValueParser() = default;

// Nested formulas deeper than this are cyclic: each level is a formula value that reads another.
static constexpr int MaxExpansionDepth = 64;

// Replaces each whole name of ANames in one pass, so that renamings that swap names (V0 to V1
// and V1 to V0) do not undo each other.
static QString ReplaceNames(const QString& AText, const QHash<QString, QString>& ANames) {
  QString result;
  qsizetype i = 0;
  while (i < AText.size()) {
    if (!IsNameChar(AText[i])) {
      result += AText[i++];
      continue;
    }
    qsizetype end = i;
    while (end < AText.size() && IsNameChar(AText[end])) ++end;
    // Takes the longest run of letters, digits and underscores, so V1 is not found inside V10.
    // Numbers such as 100 pass through here too and stay unchanged, having no entry.
    const QString name = AText.mid(i, end - i);
    const auto found = ANames.constFind(name);
    result += found == ANames.constEnd() ? name : *found;
    i = end;
  }
  return result;
}

// Needs ExpandedParser to exist, as variables are added to it along the way. A variable whose
// value has a formula is replaced by that formula's expanded text; the others are mapped to
// variables of the expanded parser.
QString TSValueParser::ExpandedText(const TSParser& AParser, const TSValueParserOf& AValueParserOf, int ADepth) {
  QHash<QString, QString> names;
  for (TSParserVariable* variable : AParser.ParserVariables) {
    const TSValueParser* nested = variable->Value && AValueParserOf ? AValueParserOf(variable->Value) : nullptr;
    // At the depth limit a nested formula is treated as an ordinary variable, which ends the
    // recursion for cyclic formulas.
    if (nested && nested->Parser && ADepth < MaxExpansionDepth) {
      // The parentheses keep the nested formula together: a+b read by V0*2 must become (a+b)*2.
      names.insert(variable->VarName, u'(' + ExpandedText(*nested->Parser, AValueParserOf, ADepth + 1) + u')');
      continue;
    }
    // Formulas at different depths that read the same value share one variable, so its number has
    // to be supplied only once.
    TSParserVariable* same = nullptr;
    for (TSParserVariable* candidate : ExpandedParser->ParserVariables)
      if (candidate->IsSameVariable(*variable)) {
        same = candidate;
        break;
      }
    if (!same) {
      QString unchanged;
      // With an empty tag this only creates and registers the variable; the dummy text is not
      // changed.
      same = ExpandedParser->CreateParserVariable(unchanged, {}, false);
      same->DisplayKind = variable->DisplayKind;
      same->IntervalId = variable->IntervalId;
      same->IntervalKind = variable->IntervalKind;
      same->Kind = variable->Kind;
      same->LevelEntity = variable->LevelEntity;
      same->PeriodDisplayKind = variable->PeriodDisplayKind;
      same->SeasonId = variable->SeasonId;
      same->SectionKind = variable->SectionKind;
      same->SystemDisplayKind = variable->SystemDisplayKind;
      same->Value = variable->Value;
      same->VariableLevelKind = variable->VariableLevelKind;
    }
    if (same->VarName != variable->VarName) names.insert(variable->VarName, same->VarName);
  }
  // Say the outer text is "V0/V1", where V0 reads a formula "V0+V1" over two other values. The
  // nested variables come first and keep their names, the outer V1 becomes V2, and the result is
  // "(V0+V1)/V2". Inserted text is not scanned again, so its names stay right.
  return ReplaceNames(AParser.GetExpressionText(), names);
}

TSParser& TSValueParser::AcquireExpandedParser(const TSValueParserOf& AValueParserOf) {
  // The expansion is built once and kept. Later calls return it without looking at AValueParserOf.
  if (ExpandedParser) return *ExpandedParser;
  // Must be assigned before ExpandedText runs, which looks up and creates variables in it.
  ExpandedParser = std::make_unique<TSParser>();
  if (Parser) {
    const QString text = ExpandedText(*Parser, AValueParserOf, 0);
    int index = 0;
    TSParserError error;
    ExpandedParser->ExpressionParser->TryAddExpression(text, index, error);
  }
  return *ExpandedParser;
}
