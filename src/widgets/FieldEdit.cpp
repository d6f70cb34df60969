/*
 * Creates a line edit under the given name, owned by the parent, length-limited only when length
 * is positive.
 */
#include "widgets/FieldEdit.h"

#include "widgets/Controls.h"

#include <QLineEdit>

namespace gabrolix::widgets {

QLineEdit* FieldEdit(QWidget* parent, const QString& name, int length)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Zero or negative lengths leave the edit unlimited.
    if (length > 0)
        SetFieldLength(e, length);
    return e;
}

}  // namespace gabrolix::widgets
