// TSLocalizedObject, the base of datamart objects whose description is kept in every
// language of the datamart, and TSGuideObject, which adds a help text in every language.
#pragma once

#include "repository/localization.h"
#include "repository/repositoryobject.h"

inline constexpr int DescriptionFileTag = 608;
inline constexpr int LegacyDescriptionFileTag6 = 61;
inline constexpr int GuideFileTag = 508;
inline constexpr int LegacyGuideFileTag = 60;

class TSLocalizedObject : public TSDatamartObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSLocalizedObject, TSDatamartObject)

 public:
  using TSDatamartObject::TSDatamartObject;

  // Owned, made on first use: the description in the languages of the datamart.
  std::unique_ptr<TSPlayGroundString> DescriptionPlayGroundString;

  // The description in the current language; the code when there is none.
  QString GetDescription() const override;
  // The description without the fallback to the code.
  QString GetTreeDescription() const override;
  void SetDescription(const QString& ADescription) override;
  // The description for one locale (0: the active one).
  void SetDescriptionText(const QString& ADescription, quint32 ALocaleId);
  // Takes the texts a localization gives the system object this is, for its locale: the
  // description here; units of measurement also take their display format and symbol.
  virtual void UpdateSystemTexts(const TSSystemObjectTexts& ATexts, quint32 ALocaleId) {
    SetDescriptionText(ATexts.Description, ALocaleId);
  }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

class TSGuideObject : public TSLocalizedObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSGuideObject, TSLocalizedObject)

 public:
  using TSLocalizedObject::TSLocalizedObject;

  // Owned, made on first use: the help text in the languages of the datamart.
  std::unique_ptr<TSPlayGroundString> GuidePlayGroundString;

  // The guide in the current language, with the fallbacks of locale strings; empty for none.
  virtual QString GetGuide() const;
  // Sets the guide for the active locale; an empty guide frees the string.
  void SetGuide(const QString& AText);
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// Reads a localized text of the layout older files used: from version 6000000 one pair per
// record; before, pairs of locale id and 8-bit text up to the record's end, after emptying
// the text (empty texts skipped).
void ReadLegacyLocaleString(TSTagFile& ATagFile, TSLocaleString& AString);
