/*
 * Builds the controls the screens share: buttons, a clickable label, browse grids, date boxes and
 * button rows. It also checks fields before a save. The cancel button and the field-length limit
 * are stored as dynamic properties on the widgets, so TowardCancel, FieldLength and
 * FieldRefusalText read back what SetCancelButton and SetFieldLength set. CheckFields resolves the
 * code boxes first, then reads any typed dates, then asks RefusedField for the first field that
 * refuses its text and shows that field's message.
 */
#include "widgets/Controls.h"

#include "widgets/EntryDateBox.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QLabel>
#include <QDateEdit>
#include <QFormLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::widgets {

namespace {

// A QLabel that runs a callback on a left click; the callback goes through Guarded.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setContentsMargins(0, 2, 0, 1);  // room for the accents of capitals
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release must fall inside the label, so pressing and then dragging off the label
        // cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            Guarded(this, m_onClick);
        QLabel::mouseReleaseEvent(e);
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

QLabel* ClickLabel(QWidget* parent, const char* name, const QString& text, std::function<void()> onClick)
{
    auto* l = new ClickableLabel(text, parent, std::move(onClick));
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Without this, a focused button would become the default and take Enter from the entry order.
    b->setAutoDefault(false);
    return b;
}

namespace {
const char* const kCancelButton = "gabrolixCancelButton";
}

void SetCancelButton(QDialog* dialog, QAbstractButton* button)
{
    // Tab focus only: a mouse click leaves the focus in the field the user was in, so that field
    // is not checked on the way out.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty(kCancelButton, true);
    QObject::connect(button, &QAbstractButton::clicked, dialog, &QDialog::reject);
}

bool TowardCancel(const QFocusEvent* event)
{
    const QWidget* to = QApplication::focusWidget();
    // TowardCancel is true only when the new focus widget carries the cancel property and it got
    // the focus by a way other than Tab or Backtab.
    return to && to->property(kCancelButton).toBool() && event->reason() != Qt::TabFocusReason
           && event->reason() != Qt::BacktabFocusReason;
}

QTableView* BrowseGrid(QWidget* parent, const char* name, bool stretchLastColumn)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each row is one font line tall plus 6 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->verticalHeader()->hide();
    if (stretchLastColumn)
        g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QDateEdit* DateBox(QWidget* parent, const char* name)
{
    return new DateEdit(parent, name);
}

QStringList SelectedCodes(const QListWidget* list)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            codes << list->item(i)->text().left(2);
    return codes;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : left)
        row->addWidget(b);
    row->addStretch(1);
    for (QPushButton* b : right)
        row->addWidget(b);
    return row;
}

QLayout* FormRows(std::initializer_list<std::pair<QString, QWidget*>> rows)
{
    auto* form = new QFormLayout;
    for (const auto& [caption, field] : rows)
        form->addRow(caption, field);
    return form;
}

QHBoxLayout* CenteredButtons(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

void ClickOnActivate(QTableView* grid, QPushButton* button)
{
    // The enabled check keeps Enter and double click from acting while the button is disabled.
    const auto press = [button] {
        if (button->isEnabled())
            button->click();
    };
    OnEnter(grid, press);
    QObject::connect(grid, &QTableView::doubleClicked, button, press);
}

EntryButtons EntryDialogFrame(QDialog* dialog, QLayout* body, const QString& helpTopic, std::function<void()> onSave,
                              const std::vector<QWidget*>& below)
{
    EntryButtons b;
    b.save = Button(dialog, "btnRogzit", QStringLiteral("&Rögzít"));
    b.cancel = Button(dialog, "btnMegse", QStringLiteral("&Mégse"));
    b.help = Button(dialog, "btnSugo", QStringLiteral("&Súgó"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(body);
    for (QWidget* w : below)
        layout->addWidget(w);
    layout->addSpacing(6);
    layout->addLayout(ButtonRow({b.save, b.cancel}, {b.help}));
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog frame
    QObject::connect(b.save, &QPushButton::clicked, dialog,
                     [dialog, onSave = std::move(onSave)] { Guarded(dialog, onSave); });
    SetCancelButton(dialog, b.cancel);
    ConnectHelpButton(b.help, helpTopic);
    return b;
}

namespace {
const char* const kFieldLength = "gabrolixFieldLength";
const char* const kFieldRefusal = "gabrolixFieldRefusal";
}

void SetFieldLength(QLineEdit* edit, int length, const QString& refusal)
{
    // Both values are stored as properties; a later call overwrites them.
    edit->setProperty(kFieldLength, length);
    edit->setProperty(kFieldRefusal, refusal);
}

int FieldLength(const QLineEdit* edit)
{
    return edit->property(kFieldLength).toInt();
}

QLineEdit* RefusedField(QWidget* form)
{
    const auto refuses = [form](QLineEdit* e) {
        // Disabled, hidden or read-only fields never refuse.
        if (!e->isEnabled() || !e->isVisibleTo(form) || e->isReadOnly())
            return false;
        // The line edit inside a DateEdit has the box as its parent; the box's own verdict on the
        // typed text decides.
        if (const auto* box = dynamic_cast<const DateEdit*>(e->parentWidget()))
            return box->typedRefused();
        // The length is checked only when it is above 0; for example, a length of 10 with 11
        // characters refuses.
        if (const int n = FieldLength(e); n > 0 && e->text().size() > n)
            return true;
        const auto* number = dynamic_cast<const FlEdit*>(e);
        return number && !number->Checked();
    };
    // The focus order first, so that the message stands on the first field the user meets.
    QList<QLineEdit*> seen;
    // The walk follows the focus chain from the form until it comes back to the form.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        auto* e = qobject_cast<QLineEdit*>(w);
        // The chain can pass widgets outside the form, and the seen list stops a field from being
        // judged twice.
        if (!e || !form->isAncestorOf(e) || seen.contains(e))
            continue;
        seen << e;
        if (refuses(e))
            return e;
    }
    // Fields outside the focus chain are checked afterwards, in child order.
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!seen.contains(e) && refuses(e))
            return e;
    return nullptr;
}

QString FieldRefusalText(const QLineEdit* edit)
{
    // A numeric edit's own text (its range and decimals) comes before any stored refusal.
    if (const auto* number = dynamic_cast<const FlEdit*>(edit))
        return number->RefusalText();
    if (const QString own = edit->property(kFieldRefusal).toString(); !own.isEmpty())
        return own;
    // Fallback: with a length of 30 the message ends "legfeljebb 30 karakter írható."
    return FlEdit::ErrorText + QStringLiteral("\rA mezőbe legfeljebb %1 karakter írható.").arg(FieldLength(edit));
}

bool CheckFields(QWidget* form)
{
    // A code typed and not looked up names the row first: the other fields are judged by
    // what it names (a material's decimals).
    if (!ResolveCodeBoxes(form))
        return false;
    // A date typed and not read yet (the box still has the focus, or lost it to another
    // window) is read now: the save stores what the box shows, or refuses it.
    for (DateEdit* box : form->findChildren<DateEdit*>())
        if (box->typing() && !box->typedRefused() && box->isEnabled() && box->isVisibleTo(form))
            box->takeTyped();
    // By this point the code boxes are resolved and the typed dates are read.
    QLineEdit* field = RefusedField(form);
    if (!field)
        return true;
    // A date box shows its own message and takes the focus back, so no message is given here.
    if (auto* box = dynamic_cast<DateEdit*>(field->parentWidget()))
        return box->takeTyped();  // its own message, the focus back on it
    ErrorMessage(FieldRefusalText(field));
    // OtherFocusReason is used, so TowardCancel never treats this move as a Tab move.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return false;
}

}  // namespace gabrolix::widgets
