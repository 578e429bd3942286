// The objects scripts see: one per global name in each scripter, standing for the model
// object of the context that Link binds it to; the locale objects with their locale, and
// the time-range object that TimeRange() fills.
#pragma once

#include <QString>

#include "foundation/types.h"
#include "repository/script.h"

class TSCaptionObject;
class TSScriptClass;

class TSScriptObject : public TSCustomScriptObject {
 public:
  TSScriptObject(const TSScriptClass* AClass, QString AName) : Class(AClass), Name(std::move(AName)) {}

  const TSScriptClass* Class;
  // Not owned: the model object it stands for, nullptr when the context has none.
  TSCaptionObject* CaptionObject = nullptr;
  QString Name;
};

class TSScriptLocaleObject : public TSScriptObject {
 public:
  using TSScriptObject::TSScriptObject;
  // The locale of the bound object's active language or localization, 0 for none.
  quint32 LocaleId = 0;
};

class TSScriptTimeRange : public TSScriptObject {
 public:
  using TSScriptObject::TSScriptObject;
  quint8 IntervalKind = 0;
  quint8 IntervalId = 0;
  quint8 SceneryKind = 0;
  quint8 SeasonId = 0;
  TSTimeRange TimeRange;
};
