// The rows a grid of raw rows shows, and the text that stands for a null value there: an
// interface without widgets, so that models such as the value table's rows sit below the GUI.
#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

// The null text, shown and typed for a field without a value.
inline const QString DBGridNullText = QStringLiteral("#NULL#");

// The rows a database grid shows; a null value is a null QVariant.
class TSDBRowSource {
 public:
  virtual ~TSDBRowSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnTitle(int AColumn) const = 0;
  virtual QVariant Value(int ARow, int AColumn) const = 0;
  // The text of a non-null value.
  virtual QString DisplayText(int ARow, int AColumn) const { return Value(ARow, AColumn).toString(); }
  virtual Qt::Alignment ColumnAlignment(int AColumn) const {
    Q_UNUSED(AColumn);
    return Qt::AlignLeft;
  }
  virtual bool ReadOnly() const { return true; }
  // Stores a value (null for none); false when the source refuses it.
  virtual bool SetValue(int ARow, int AColumn, const QVariant& AValue) {
    Q_UNUSED(ARow);
    Q_UNUSED(AColumn);
    Q_UNUSED(AValue);
    return false;
  }
  // Whether a typed character can belong to a value of the column.
  virtual bool IsValidChar(int AColumn, QChar AChar) const {
    Q_UNUSED(AColumn);
    return AChar.isPrint();
  }
};
