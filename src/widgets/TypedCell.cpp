#include "widgets/TypedCell.h"

#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTimer>

namespace gabrolix::widgets {

TypedCellDelegate::TypedCellDelegate(QAbstractItemView* view, const char* editorName, Qt::Alignment alignment, Post post)
    : QStyledItemDelegate(view), m_view(view), m_editorName(editorName), m_alignment(alignment), m_post(std::move(post))
{
}

QWidget* TypedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* e = Named(new QLineEdit(parent), m_editorName);
    const QVariant cells = index.data(Qt::TextAlignmentRole);
    e->setAlignment(m_alignment ? m_alignment : cells.isValid() ? Qt::Alignment(cells.toInt()) : Qt::AlignLeft | Qt::AlignVCenter);
    e->setFrame(false);
    return e;
}

void TypedCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = static_cast<QLineEdit*>(editor);
    e->setText(m_retyped ? *m_retyped : index.data(Qt::EditRole).toString());
    m_retyped.reset();
}

void TypedCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString typed = static_cast<QLineEdit*>(editor)->text();
    const QString why = m_post(model, index, typed);
    if (why.isEmpty())
        return;
    // Told once the editor closing now has gone, and only while the grid stays: its closing,
    // which makes the cell post its text too, checks nothing. Due from now on, as a message
    // shown: a button's shortcut that took the focus from the cell does not act.
    CountInterruption();
    QTimer::singleShot(0, m_view, [this, index = QPersistentModelIndex(index), typed, why] {
        if (!m_view->isVisible() || !index.isValid() || m_view->model() != index.model())
            return;
        ErrorMessage(why);
        m_retyped = typed;
        m_view->setCurrentIndex(index);
        m_view->edit(index);
        m_retyped.reset();
    });
}

}  // namespace gabrolix::widgets
