#pragma once
// A line edit of a field: under its object name, refusing more than the field holds.

class QLineEdit;
class QString;
class QWidget;

namespace gabrolix::widgets {

// `length` 0: no limit.
QLineEdit* FieldEdit(QWidget* parent, const QString& name, int length);

}  // namespace gabrolix::widgets
