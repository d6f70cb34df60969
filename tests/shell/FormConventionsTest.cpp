#include "db/DbError.h"
#include "widgets/FormConventions.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace gabrolix;

TEST(FormConventions, EnterMovesAlongTheEntryOrderAndIsSwallowed)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* a = new QLineEdit;
    auto* b = new QLineEdit;
    auto* ok = new QPushButton("OK");
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(ok)})
        layout->addWidget(w);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    bool accepted = false;
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    widgets::SetEntryOrder({b, a, ok});  // not the layout's order
    form.show();
    QApplication::setActiveWindow(&form);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), a);
    QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_FALSE(accepted);  // no default button took the key
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST(FormConventions, WheelMovesOneRowPerEvent)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QString::number(i));
    layout->addWidget(list);
    widgets::ApplyFormConventions(&form);
    form.show();
    list->setFocus();
    list->setCurrentRow(5);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &e);
    };
    wheel(-360);  // a big turn is still one row
    EXPECT_EQ(list->currentRow(), 6);
    wheel(120);
    wheel(120);
    EXPECT_EQ(list->currentRow(), 4);
}

// A sideways or empty turn is no row move; a list the form creates after its
// conventions were applied (the material dialog's allergen list) converts as well.
TEST(FormConventions, OnlyTheVerticalWheelMovesAlsoInListsCreatedLater)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    widgets::ApplyFormConventions(&form);
    auto* list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QString::number(i));
    layout->addWidget(list);
    form.show();
    list->setCurrentRow(5);
    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &e);
    };
    wheel({120, 0});
    wheel({0, 0});
    EXPECT_EQ(list->currentRow(), 5);
    wheel({0, -120});
    EXPECT_EQ(list->currentRow(), 6);

    // A window without the convention keeps Qt's own wheel.
    QListWidget plain;
    for (int i = 0; i < 20; ++i)
        plain.addItem(QString::number(i));
    plain.show();
    plain.setCurrentRow(5);
    QWheelEvent e(QPointF(5, 5), plain.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plain.viewport(), &e);
    EXPECT_EQ(plain.currentRow(), 5);
}

TEST(FormConventions, GuardedReportsAndStops)
{
    QStringList reported;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { reported << m; });
    EXPECT_TRUE(widgets::Guarded(nullptr, [] {}));
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw db::KeyViolation("Kulcsütközés"); }));
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw std::runtime_error("baj"); }));
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw 42; }));
    EXPECT_EQ(reported, QStringList({"Kulcsütközés", "baj", "Ismeretlen hiba történt."}));
    widgets::SetErrorHandler({});
}

TEST(FormConventions, HelpButtonShowsItsTopic)
{
    QString shown;
    widgets::SetHelpHandler([&](QWidget*, const QString& topic) { shown = topic; });
    QPushButton help("&Súgó");
    widgets::ConnectHelpButton(&help, "tallozasfokszam.htm");
    help.click();
    EXPECT_EQ(shown, "tallozasfokszam.htm");
    widgets::SetHelpHandler({});
}
