// The XML open request: a small element tree read from the request's text (no DTD, bounded
// size and depth), the root-name check of the shell, and the access functions that read
// children and attributes with their numbered messages.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/datetime.h"

// Requests longer than this, or nested deeper, are refused as malformed.
inline constexpr qsizetype MaxXMLRequestLength = 1 << 20;
inline constexpr int MaxXMLRequestDepth = 64;

// One node: an element with its attributes and children, or a CDATA section, or other text.
struct TSXMLNode {
  enum class TSKind { xnElement, xnCData, xnText };
  TSKind Kind = TSKind::xnElement;
  QString Name;  // elements
  QString Text;  // CDATA sections and texts
  std::vector<std::pair<QString, QString>> Attributes;
  std::vector<std::unique_ptr<TSXMLNode>> Children;

  bool IsElement() const { return Kind == TSKind::xnElement; }
  // Nothing for a missing attribute, which is not an empty one.
  std::optional<QString> Attribute(const QString& AName) const;
  QList<const TSXMLNode*> ChildElements() const;
};

// The root element of a well-formed request; nullptr for malformed text, a DTD, an
// over-long or over-deep document.
std::unique_ptr<TSXMLNode> ParseXMLRequest(const QString& AXML);
// The shell's check before it makes a document: the root's "name" is exactly
// "tolvar.query"; otherwise message 9180.
bool CheckXMLRequestRoot(const QString& AXML);

// The first child element named AName; missing: message 9181 when notifying.
bool FindXMLChild(const TSXMLNode& AElement, const QString& AName, bool ANotify, const TSXMLNode*& AChild);
// A missing attribute: message 9182 (the attribute, the element) when notifying.
bool ReadXMLString(const TSXMLNode& AElement, const QString& AName, bool ANotify, QString& AValue);
// Also message 9183 for a text that is not an integer.
bool ReadXMLInteger(const TSXMLNode& AElement, const QString& AName, bool ANotify, int& AValue);
// The date form of requests, "yyyymmdd" or "yyyymmddhhnnss" (AHasTime); false for any
// other text.
bool ParseXMLDateTime(const QString& AText, TDateTime& ADateTime, bool& AHasTime);
// "yyyymmdd" or "yyyymmddhhnnss"; AHasTime for the second form; 9183 when invalid.
bool ReadXMLDateTime(const TSXMLNode& AElement, const QString& AName, bool ANotify, TDateTime& ADateTime,
                     bool& AHasTime);
// Message 9183 for a value out of its range.
void NotifyXMLValueInvalid(const QString& AElementName, const QString& AAttributeName, const QString& AValue);
