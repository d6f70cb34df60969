#pragma once
// The classes the store screens' headers only point at, declared once.

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace gabrolix::db {
class PagedQuery;
class Query;
class Table;
}  // namespace gabrolix::db
namespace gabrolix::widgets {
class DataSetModel;
}
namespace gabrolix::shell {
class WorkContext;
}
