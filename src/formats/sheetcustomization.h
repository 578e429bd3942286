// The sheet customization: everything the user changed about how the objects of one sheet
// are shown (per-object options, the sheet's calculated fields, the pivot level entities)
// and the sheet styles its options share; with the option bases TSSheetObjectOption and
// TSSheetStyleObjectOption, and the item options that attach styles to single items.
#pragma once

#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/datatable.h"
#include "formats/formatobject.h"
#include "formats/formattypes.h"
#include "formats/sheetstyle.h"
#include "repository/customvalue.h"
#include "repository/playgroundobject.h"

class TSSheetCustomization;
class TSValue;

// What value references need of the datamart and of the sheet's custom values; the sheet
// installs it on its customization.
class TSSheetValueReferences {
 public:
  virtual ~TSSheetValueReferences() = default;
  // True for one of the sheet's custom values.
  virtual bool IsCustom(const TSValue* AValue) const = 0;
  virtual QString CustomValueCode(const TSValue* AValue) const = 0;
  // Case-insensitive; nullptr when the sheet has no such custom value.
  virtual TSValue* FindCustomValue(const QString& ACode) const = 0;
  virtual void WriteDatamartValue(TSTagFile& ATagFile, const TSValue* AValue) const = 0;
  virtual TSValue* ReadDatamartValue(TSTagFile& ATagFile, TSTagFileObject* AObject) = 0;
  // Every dimension and then every period of the kernel of the sheet's query.
  virtual void GetKernelLevelEntities(TSList& AList) const { Q_UNUSED(AList); }
};

class TSSheetObjectOption : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSSheetObjectOption, TSPlayGroundObject)

 public:
  explicit TSSheetObjectOption(TSObject* AOwner) : TSPlayGroundObject(AOwner) {}

  // Which trees of the option's editor were expanded; never stored.
  TSVirtualTreeKinds ExpandedVirtualTreeKinds;
  TSOptionFlags OptionFlags{TSOptionFlag::ofAutoWidth, TSOptionFlag::ofHeaderVisible};

  virtual TSSheetCustomization* GetSheetCustomization() const;
  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool AValue) { FVisible = AValue; }
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  // What the customization's writing asks of the sheet model's options: the value the
  // option refers to, and whether it is shown (by itself or by default).
  virtual const TSValue* OptionValue() const { return nullptr; }
  virtual bool IsShown() const { return FVisible; }

 protected:
  void InternalClose() override { OptionFlags.Exclude(TSOptionFlag::ofNew); }
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  bool FVisible = false;
};

// An option that may attach one of its customization's shared sheet styles.
class TSSheetStyleObjectOption : public TSSheetObjectOption {
  TS_TAGFILE_ABSTRACT_CLASS(TSSheetStyleObjectOption, TSSheetObjectOption)

 public:
  using TSSheetObjectOption::TSSheetObjectOption;
  ~TSSheetStyleObjectOption() override;

  TSSheetStyle* GetSheetStyle() const { return FSheetStyle; }
  // Shares an equal style of the customization (or adds a copy) and releases the old one.
  void SetSheetStyle(const TSSheetStyle* ASheetStyle);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSSheetStyle* FSheetStyle = nullptr;  // one of the customization's SheetStyles
};

class TSItemOption;

// The style of one kind of value shown for an item.
class TSItemSheetStyleOption : public TSSheetStyleObjectOption {
  TS_TAGFILE_CLASS(TSItemSheetStyleOption, TSSheetStyleObjectOption)

 public:
  // The owner's list of item sheet-style options takes the new option.
  explicit TSItemSheetStyleOption(TSItemOption* AOwner = nullptr);

  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  TSDisplayType DisplayType = TSDisplayType::dtNone;
  qint32 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint32 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  TSSheetObjectKind SheetObjectKind = TSSheetObjectKind::sokBand;
  TSValue* Value = nullptr;

  TSItemOption* ItemOption() const;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  int FLegacyDisplayType = -1;  // the display type of older files, for its conversion
};

// The options of one item (its key values) of a band.
class TSItemOption : public TSSheetStyleObjectOption {
  TS_TAGFILE_CLASS(TSItemOption, TSSheetStyleObjectOption)

 public:
  // The customization's item options take the new option.
  explicit TSItemOption(TSSheetCustomization* AOwner = nullptr);

  TSBandKind BandKind = TSBandKind::bkItem;
  TSDataArray DataArray;
  TSListOf<TSItemSheetStyleOption> ItemSheetStyleOptions;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSheetCustomization : public TSPlayGroundObject, public TSCustomValueOwner {
  TS_TAGFILE_CLASS(TSSheetCustomization, TSPlayGroundObject)

 public:
  // Files up to this version referred to sheet styles by position, one copy per option.
  static constexpr int SharedStylesVersion = 7001000;
  // The records of the options of the sheet model, by tag.
  static constexpr int BandOptionFileTag = 855, ColumnOptionFileTag = 856, CustomValueFileTag = 857,
                       ItemOptionFileTag = 858, LevelOptionFileTag = 859, PivotLevelEntitiesFileTag = 860,
                       SectionOptionFileTag = 861, SeriesOptionFileTag = 862, SheetStyleFileTag = 863,
                       SliceOptionFileTag = 864, ValueOptionFileTag = 865;
  // Another library makes its option classes for their records, in place of the stored
  // forms built here (band, column, level, section, series, slice and value options).
  using TSOptionFactory = std::function<TSSheetObjectOption*(TSSheetCustomization* AOwner)>;
  static void RegisterOptionClass(int AFileTag, TSOptionFactory AFactory);

  explicit TSSheetCustomization(TSObject* AOwner = nullptr);
  ~TSSheetCustomization() override;

  // Owning lists of the sheet model's options; each option's constructor appends itself.
  TSListOf<TSSheetObjectOption> BandOptions, ColumnOptions, LevelOptions, SectionOptions, SeriesOptions,
      SliceOptions, ValueOptions;
  // The sheet's calculated fields, looked up by code; each appends itself.
  TSCodeObjectList CustomValues;
  TSListOf<TSItemOption> ItemOptions;
  TSListOf<TSSheetPrintoutStyle> SheetPrintoutStyles;
  TSListOf<TSSheetStyle> SheetStyles;
  std::vector<int> SheetStylesIndexArray;
  // Whether the sheet is a response sheet (which stores custom values and styles and only
  // the options it used); set by the sheet.
  bool IsResponseSheet = false;
  // Not owning: the level entities on the pivot, in order.
  TSCodeObjectList PivotLevelEntities{false};
  // What the sheet installs in place of the datamart's references and the customization's
  // custom values (not owned); without it those serve.
  TSSheetValueReferences* ValueReferences = nullptr;
  // Appends the kernel's level entities when no ValueReferences answers; the sheet sets
  // it, since only the sheet knows the kernel of its query.
  std::function<void(TSList& AList)> KernelLevelEntities;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  // The list whose options are stored under AFileTag; nullptr for another tag.
  TSList* OptionList(int AFileTag);
  // "@FIELD_" and the smallest number from 1 that no custom value has (ignoring case).
  QString AcquireCustomValueCode() const;
  // The sheet measures the texts of slices and columns again.
  void InvalidateScreenTextExtents();

  // With AGetExisting, the first equal style is shared; otherwise (or without one) a copy
  // is appended. Its client counter goes up. nullptr for nullptr.
  TSSheetStyle* AcquireSheetStyle(const TSSheetStyle* ASheetStyle, bool AGetExisting);
  void ReleaseSheetStyle(TSSheetStyle* ASheetStyle);
  // One printout style per sheet style, in order, brought into line with it.
  void UpdateSheetPrintoutStyles();
  // The style a sheet-style option of this file refers to by position (older files map
  // equal copies to the first one); nullptr for a position outside the list.
  TSSheetStyle* SheetStyleAt(int AIndex, int AFileFormatVersion);

  bool ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* AObject, TSValue*& AValue);
  void WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const;

  // ---- what custom values need of their owner
  TSCodeObjectList& GetCustomValues() override { return CustomValues; }
  void GetKernelLevelEntities(TSList& AList) const override;
  void ReadSheetValueVariableFromFile(TSTagFile& ATagFile, TSSheetValueVariable& AVariable,
                                      TSTagFileObject* AObject) override;
  void WriteSheetValueVariableToFile(TSTagFile& ATagFile, const TSSheetValueVariable& AVariable) const override;

  // Deletes the slice, column, series and value options of the custom value, then the value.
  void DeleteCustomValue(TSCustomValue* ACustomValue);
  // Deletes the custom values of AList (and those the user adds when another one uses
  // them, message 7920); false, deleting nothing, when the user cancels.
  bool DeleteCustomValues(const TSList& AList);
  // Deletes the options that depend on a datamart object being removed.
  void RemoveDatamartObject(const TSRepositoryObject* ADatamartObject);
  // A new pivot (not empty, and not the same entities in the same order) drops the item
  // options keyed by items of the old one.
  void UpdatePivotLevelEntities(const TSList& ALevelEntities);

  // Empties the option lists and the custom values; item options, pivot entities and styles stay.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  // The lists that Clear empties and InternalClose closes (all but the item options).
  std::array<TSList*, 8> ClearedLists();
};
