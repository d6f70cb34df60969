/*
 * Builds combo boxes whose drop-down is a table without headers, storing each row's key, and an
 * optional extra text, as user data on the shown column, then reads or sets the current row by
 * key. CodeBox is a line edit that checks its text against a list through Names and, when they
 * disagree, runs LookUp inside Guarded. m_resolving is set for the whole look-up, so a message
 * that takes the focus starts no second one. ResolveCodeBoxes runs Resolve on the form's code
 * boxes before a save.
 */
#include "widgets/Lookup.h"

#include "widgets/Controls.h"
#include "widgets/FormConventions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace gabrolix::widgets {

QComboBox* MakeLookup(QWidget* parent, const QString& objectName, int popupWidth)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    // The table is the popup, so the list shows every column of a row while the closed box shows
    // only the model column.
    auto* view = new QTableView(box);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    if (popupWidth > 0)
        view->setMinimumWidth(popupWidth);
    // FillLookup casts box->model() to QStandardItemModel, so it may only be given boxes made
    // here.
    box->setModel(new QStandardItemModel(box));
    box->setView(view);
    return box;
}

void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys, int shown,
                const QStringList& extra)
{
    auto* model = static_cast<QStandardItemModel*>(box->model());
    // The blocker lasts to the end of the function, so clearing, refilling and choosing the first
    // row emit no signal at all.
    const QSignalBlocker block(box);
    model->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& text : rows[i])
            items << new QStandardItem(text);
        // A row shorter than the shown column still carries its key.
        while (items.size() <= shown)
            items << new QStandardItem();
        // keys.value returns an empty string past its end: with 3 rows and 2 keys, the third row's
        // key is "".
        items[shown]->setData(keys.value(qsizetype(i)), Qt::UserRole);
        if (!extra.isEmpty())
            items[shown]->setData(extra.value(qsizetype(i)), Qt::UserRole + 1);
        model->appendRow(items);
    }
    // The shown column is the one currentData reads, which is why the key and extra text sit on
    // items[shown].
    box->setModelColumn(shown);
    box->setCurrentIndex(rows.empty() ? -1 : 0);
}

QString LookupKey(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData(Qt::UserRole).toString();
}

bool SelectLookupKey(QComboBox* box, const QString& key)
{
    const QSignalBlocker block(box);
    // An empty key never matches, even a row stored with "", and leaves no row current.
    const int i = key.isEmpty() ? -1 : box->findData(key, Qt::UserRole);
    box->setCurrentIndex(i);
    return i >= 0;
}

void KeepLookupKey(QComboBox* box, const QString& key)
{
    int i = box->findData(key, Qt::UserRole);
    if (i < 0) {
        // The key is both the text and the user data, so LookupKey returns it and a later call
        // finds this row instead of adding another.
        box->addItem(key, key);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

CodeBox::CodeBox(QWidget* parent, const char* name) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
}

bool CodeBox::Agrees() const
{
    // A text the program set (setText clears the modified mark) shows the row it chose.
    if (!isEnabled() || isReadOnly() || !Names || !LookUp || !isModified())
        return true;
    return Names(text());
}

bool CodeBox::lookUp(bool speak)
{
    m_resolving = true;
    // The guard clears the flag on every way out of the function.
    const auto done = qScopeGuard([this] { m_resolving = false; });
    bool found = false;
    // When the window is going away, or LookUp throws, Guarded leaves found false, which reads as
    // not found.
    Guarded(window(), [&] { found = LookUp(speak); });
    return found;
}

bool CodeBox::Resolve()
{
    if (Agrees())
        return true;
    // A Resolve reached from inside a look-up, for example through its message moving the focus,
    // counts as refused and looks nothing up.
    if (m_resolving)
        return false;
    if (lookUp(true))
        return true;
    // Refused: the focus returns with the text selected, so the user can type over it.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void CodeBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A form going away blocks its signals; a look-up under way shows its own message.
    if (signalsBlocked() || m_resolving || !isVisible() || Agrees())
        return;
    const Qt::FocusReason reason = event->reason();
    // An activating window (such as a message) or a popup menu takes the focus only for a while,
    // so no check is made.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || TowardCancel(event))
        return;
    const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    const QWidget* to = QApplication::focusWidget();
    const bool toList = List && to && (to == List || List->isAncestorOf(to));
    // Tab onto a button is not handled here; it goes on to Resolve, which may refuse and pull the
    // focus back.
    if ((!tab && qobject_cast<const QAbstractButton*>(to)) || toList) {
        // The button acts next and reads the box itself (its refusal told once, by it); the
        // list's choice writes the box anew.
        lookUp(false);
        return;
    }
    // The early return for Agrees means AfterLeave runs only after a successful look-up.
    if (Resolve() && AfterLeave)
        Guarded(window(), AfterLeave);
}

bool ResolveCodeBoxes(QWidget* form)
{
    // No meta-object of its own: found by its C++ type.
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (auto* box = dynamic_cast<CodeBox*>(e); box && box->isVisibleTo(form) && !box->Resolve())
            return false;
    return true;
}

}  // namespace gabrolix::widgets
