// Reading the request with QXmlStreamReader into a tree; the stream reader never loads
// external entities, and a document type declaration is refused outright.
#include "formats/xmlrequest.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include "foundation/messages.h"

// Turns the text of a request into a tree of nodes and gives typed access to it. ParseXMLRequest
// builds the tree, and the caller owns it through the root. The Find and Read functions then look
// at one element at a time, return false on failure and report through numbered messages. Integers
// and dates both start from ReadXMLString, so a missing attribute is handled in one place.
std::optional<QString> TSXMLNode::Attribute(const QString& AName) const {
  for (const auto& [name, value] : Attributes)
    if (name == AName) return value;
  return std::nullopt;
}

// The pointers are borrowed from this node and last only as long as the tree does.
QList<const TSXMLNode*> TSXMLNode::ChildElements() const {
  QList<const TSXMLNode*> result;
  for (const auto& child : Children)
    if (child->IsElement()) result << child.get();
  return result;
}

std::unique_ptr<TSXMLNode> ParseXMLRequest(const QString& AXML) {
  if (AXML.size() > MaxXMLRequestLength) return nullptr;
  QXmlStreamReader reader(AXML);
  std::unique_ptr<TSXMLNode> root;
  // The path from the root to the current element; its size is the depth, and the tree owns the
  // nodes.
  std::vector<TSXMLNode*> open;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return nullptr;
      case QXmlStreamReader::StartElement: {
        // With 64 elements open, a further start tag is refused.
        if (int(open.size()) >= MaxXMLRequestDepth) return nullptr;
        auto node = std::make_unique<TSXMLNode>();
        // Elements keep the local name but attributes the qualified one: <a:b x:c="1"> gives b and
        // x:c.
        node->Name = reader.name().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes())
          node->Attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        // Taken before the move empties node; the object itself stays where it is.
        TSXMLNode* raw = node.get();
        if (open.empty()) {
          if (root) return nullptr;
          root = std::move(node);
        } else {
          open.back()->Children.push_back(std::move(node));
        }
        open.push_back(raw);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case QXmlStreamReader::Characters: {
        if (open.empty()) break;
        const bool cdata = reader.isCDATA();
        // Blank CDATA is kept, since only plain text can be layout.
        if (!cdata && reader.isWhitespace()) break;  // layout between elements
        auto node = std::make_unique<TSXMLNode>();
        node->Kind = cdata ? TSXMLNode::TSKind::xnCData : TSXMLNode::TSKind::xnText;
        node->Text = reader.text().toString();
        open.back()->Children.push_back(std::move(node));
        break;
      }
      default:
        break;
    }
  }
  // An error also ends the loop, so a partly built tree must be dropped here.
  if (reader.hasError() || !root) return nullptr;
  return root;
}

bool CheckXMLRequestRoot(const QString& AXML) {
  const auto root = ParseXMLRequest(AXML);
  // A missing attribute compares unequal; the element's own name is not checked.
  if (root && root->Attribute(QStringLiteral("name")) == QStringLiteral("tolvar.query")) return true;
  NotifyEvent(9180);
  return false;
}

// Searches direct children only, and sets AChild to nullptr when none matches.
bool FindXMLChild(const TSXMLNode& AElement, const QString& AName, bool ANotify, const TSXMLNode*& AChild) {
  for (const auto& child : AElement.Children)
    if (child->IsElement() && child->Name == AName) {
      AChild = child.get();
      return true;
    }
  AChild = nullptr;
  if (ANotify) NotifyEvent(9181, {AName});
  return false;
}

bool ReadXMLString(const TSXMLNode& AElement, const QString& AName, bool ANotify, QString& AValue) {
  const std::optional<QString> value = AElement.Attribute(AName);
  if (!value) {
    if (ANotify) NotifyEvent(9182, {AName, AElement.Name});
    return false;
  }
  AValue = *value;
  return true;
}

// ANotify silences only a missing attribute; bad text is always reported. " 42 " gives 42, while
// "4.5" and an empty value fail, leaving AValue unchanged.
bool ReadXMLInteger(const TSXMLNode& AElement, const QString& AName, bool ANotify, int& AValue) {
  QString text;
  if (!ReadXMLString(AElement, AName, ANotify, text)) return false;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    NotifyEvent(9183, {text, AName, AElement.Name});
    return false;
  }
  AValue = value;
  return true;
}

// Both outputs are set only on success. "20240230" passes the length and digit tests but fails as
// a date.
bool ParseXMLDateTime(const QString& AText, TDateTime& ADateTime, bool& AHasTime) {
  if (AText.size() != 8 && AText.size() != 14) return false;
  for (QChar c : AText)
    if (c < u'0' || c > u'9') return false;
  // Calendar values, taken apart from any time zone.
  const QDate date = QDate::fromString(AText.left(8), QStringLiteral("yyyyMMdd"));
  // "20240315093000" leaves "093000", half past nine; the short form means midnight.
  const QTime time = AText.size() == 14 ? QTime::fromString(AText.mid(8), QStringLiteral("HHmmss")) : QTime(0, 0);
  if (!date.isValid() || !time.isValid()) return false;
  AHasTime = AText.size() == 14;
  ADateTime = FromQDateTime(QDateTime(date, time, Qt::UTC));
  return true;
}

bool ReadXMLDateTime(const TSXMLNode& AElement, const QString& AName, bool ANotify, TDateTime& ADateTime,
                     bool& AHasTime) {
  QString text;
  if (!ReadXMLString(AElement, AName, ANotify, text)) return false;
  if (!ParseXMLDateTime(text, ADateTime, AHasTime)) {
    NotifyEvent(9183, {text, AName, AElement.Name});
    return false;
  }
  return true;
}

void NotifyXMLValueInvalid(const QString& AElementName, const QString& AAttributeName, const QString& AValue) {
  NotifyEvent(9183, {AValue, AAttributeName, AElementName});
}
