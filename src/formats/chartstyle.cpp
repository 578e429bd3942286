// Chart styles and colour palettes: legend item rules and records.
#include "formats/chartstyle.h"

#include "repository/tagfilerecords.h"

// Stores a whole chart look as records: parts keyed by axis, title, legend, series or wall, single
// parts, colours, a palette, and the styles of legend items. Legend item styles share one flat
// array that LegendItemSlot indexes and AcquireLegendItemStyle fills on demand, so an empty slot
// means no style was asked for. WriteTags stores a slot only if it is filled, allowed by
// HasLegendItemStyle and not automatic. ReadTag takes the keys in the order they were written and
// then lets the part read its own records.
TS_REGISTER_TAGFILE_CLASS(TSColorPalette);
TS_REGISTER_TAGFILE_CLASS(TSChartStyle);

// A palette without colours is a record of its tag alone that opens nothing.
[[maybe_unused]] static const bool ColorPaletteTagRegistered =
    RegisterNestingFileTag(281, false);

// Keyed part records and legend item style records hold their keys before the part's own
// records: copies kept as read must know that they open the part.
[[maybe_unused]] static const bool ChartStyleNestingTagsRegistered =
    RegisterNestingFileTag(260, true) && RegisterNestingFileTag(261, true) && RegisterNestingFileTag(263, true) &&
    RegisterNestingFileTag(267, true) && RegisterNestingFileTag(268, true) && RegisterNestingFileTag(269, true) &&
    RegisterNestingFileTag(270, true) && RegisterNestingFileTag(271, true);

// ---- TSColorPalette

void TSColorPalette::WriteTags(TSTagFile& ATagFile) const {
  // The tag is written on its own first, so an empty palette still leaves a record, and reading it
  // empties the palette.
  ATagFile.AppendFileTag(281);
  for (TColor color : Colors) ATagFile.AddColor(color);
}

bool TSColorPalette::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 281) return inherited::ReadTag(ATagFile, AFileTag);
  // The record replaces the palette: with three colours stored, three remain, whatever was there
  // before. The loop runs to the last field because no count is stored.
  Colors.clear();
  while (ATagFile.NextIndex() < ATagFile.FieldCount()) Colors.append(ATagFile.NextInteger());
  return true;
}

// ---- TSChartStyle

bool TSChartStyle::HasLegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind,
                                      TSLegendItemKind AItemKind) {
  // In a chart's legend, data items belong to the item section and all other items to the other
  // sections, so the two flags must be equal. In other legends the item section again takes only
  // data, but the remaining sections take only likSection and likSeries.
  const bool itemSection = ASectionKind == TSSectionKind::sckItem;
  const bool data = AItemKind == TSLegendItemKind::likData;
  if (ALegendKind == TSLegendKind::lkChart) return itemSection == data;
  if (itemSection) return data;
  return AItemKind == TSLegendItemKind::likSection || AItemKind == TSLegendItemKind::likSeries;
}

// Gives each combination its own index as long as item ordinals stay below 4 and section ordinals
// below 5. Ordinals 1, 2 and 3 give 20 + 8 + 3 = 31. An enumerator beyond those bounds would share
// a slot with another combination.
int TSChartStyle::LegendItemSlot(TSLegendKind ALegendKind, TSSectionKind ASectionKind, TSLegendItemKind AItemKind) {
  return Ord(ALegendKind) * 20 + Ord(ASectionKind) * 4 + Ord(AItemKind);
}

// A new style starts out automatic, so acquiring one does not by itself cause it to be stored.
TSLegendItemStyle& TSChartStyle::AcquireLegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind,
                                                        TSLegendItemKind AItemKind) {
  auto& slot = FLegendItemStyles[LegendItemSlot(ALegendKind, ASectionKind, AItemKind)];
  if (!slot) slot = std::make_unique<TSLegendItemStyle>();
  return *slot;
}

// Null when the style was never acquired; the chart style keeps ownership.
TSLegendItemStyle* TSChartStyle::LegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind,
                                                 TSLegendItemKind AItemKind) const {
  return FLegendItemStyles[LegendItemSlot(ALegendKind, ASectionKind, AItemKind)].get();
}

void TSChartStyle::Clear() {
  inherited::Clear();
  // Filled slots are made automatic, not emptied, so pointers to the styles stay valid and
  // WriteTags skips them.
  for (auto& style : FLegendItemStyles)
    if (style) style->Clear();
}

void TSChartStyle::WriteTags(TSTagFile& ATagFile) const {
  AppendKeyedObjects<TSAxisKind>(ATagFile, 260, AxisStyles);
  AppendKeyedObjects<TSAxisKind>(ATagFile, 261, AxisHeaderStyles);
  ATagFile.AppendTagFileObject(262, &ChartPanelStyle);
  AppendKeyedObjects<TSChartTitleKind>(ATagFile, 263, ChartTitleStyles);
  for (TSChartStyleColor color : EnumValues<TSChartStyleColor>()) {
    ATagFile.AppendEnum(264, color);
    ATagFile.AddColor(Colors[Ord(color)]);
  }
  ATagFile.AppendTagFileObject(265, &ColorPalette);
  // Styles the chart derived from a sheet look (automatic) are not stored.
  for (TSLegendKind legend : EnumValues<TSLegendKind>())
    for (TSSectionKind section : EnumValues<TSSectionKind>())
      for (TSLegendItemKind item : EnumValues<TSLegendItemKind>()) {
        const TSLegendItemStyle* style = LegendItemStyle(legend, section, item);
        if (!style || !HasLegendItemStyle(legend, section, item) || style->States.Contains(TSObjectState::osAutomatic))
          continue;
        // The three keys share one record ahead of the style's own records; ReadTag must take them
        // in this same order.
        ATagFile.AppendEnum(267, legend);
        ATagFile.AddEnum(section);
        ATagFile.AddEnum(item);
        style->WriteToTagFile(ATagFile);
      }
  AppendKeyedObjects<TSLegendKind>(ATagFile, 268, LegendStyles);
  AppendKeyedObjects<TSChartSeriesFamily>(ATagFile, 269, SeriesMarkStyles);
  AppendKeyedObjects<TSChartSeriesKind>(ATagFile, 270, SeriesStyles);
  AppendKeyedObjects<TSWallKind>(ATagFile, 271, WallStyles);
  inherited::WriteTags(ATagFile);
}

bool TSChartStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 260: NextKeyedObject<TSAxisKind>(ATagFile, AxisStyles); return true;
    case 261: NextKeyedObject<TSAxisKind>(ATagFile, AxisHeaderStyles); return true;
    case 262: NextElement(ATagFile, ChartPanelStyle); return true;
    case 263: NextKeyedObject<TSChartTitleKind>(ATagFile, ChartTitleStyles); return true;
    case 264: {
      const auto color = ATagFile.NextEnum<TSChartStyleColor>();
      // Read even when the colour key is unknown, so the value is consumed along with its key and
      // then dropped.
      const TColor value = ATagFile.NextInteger();
      if (color) Colors[Ord(*color)] = value;
      return true;
    }
    case 265: NextElement(ATagFile, ColorPalette); return true;
    case 267: {
      // All three keys are read before any is tested, which brings the reader past them to the
      // style's records in either case.
      const auto legend = ATagFile.NextEnum<TSLegendKind>();
      const auto section = ATagFile.NextEnum<TSSectionKind>();
      const auto item = ATagFile.NextEnum<TSLegendItemKind>();
      if (legend && section && item) {
        ATagFile.NextTagFileObject(AcquireLegendItemStyle(*legend, *section, *item));
      } else {
        // The records of an unknown combination still have to be read, or they would be taken for
        // the chart style's own. They go into a style that is dropped at the end of the block.
        TSLegendItemStyle scratch;
        ATagFile.NextTagFileObject(scratch);
      }
      return true;
    }
    case 268: NextKeyedObject<TSLegendKind>(ATagFile, LegendStyles); return true;
    case 269: NextKeyedObject<TSChartSeriesFamily>(ATagFile, SeriesMarkStyles); return true;
    case 270: NextKeyedObject<TSChartSeriesKind>(ATagFile, SeriesStyles); return true;
    case 271: NextKeyedObject<TSWallKind>(ATagFile, WallStyles); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
