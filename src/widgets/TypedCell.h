#pragma once
// A grid cell typed into through a line edit. What the cell cannot take is told once the
// editor closing now has gone, and only while the grid stays shown; the cell then opens again
// over the whole text typed, so nothing typed is dropped. Esc lets the text go.

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QAbstractItemView;

namespace gabrolix::widgets {

class TypedCellDelegate : public QStyledItemDelegate {
public:
    // Posts the typed text into the model; what the refusal says, or empty when the cell took it.
    // `alignment` none: the editor aligns its text as the cell does.
    using Post = std::function<QString(QAbstractItemModel* model, const QModelIndex& index, const QString& typed)>;
    TypedCellDelegate(QAbstractItemView* view, const char* editorName, Qt::Alignment alignment, Post post);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QAbstractItemView* m_view;
    const char* m_editorName;
    Qt::Alignment m_alignment;
    Post m_post;
    mutable std::optional<QString> m_retyped;  // the refused text, for the editor opened again
};

}  // namespace gabrolix::widgets
