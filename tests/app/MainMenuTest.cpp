// The main menu of the whole program, with every subsystem's screens registered
// as main() registers them: each item listed here opens its screen and is
// enabled, and no other item of the menu has a screen behind it.
#include "ShellFixture.h"
#include "ScreenChecks.h"
#include "ShortcutClicks.h"

#include "EveryScreen.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QDate>
#include <QDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace gabrolix;
using shell::TFormMain;

namespace {

// The menu items served by a screen; a new screen adds its handler here.
const char* const kServed[] = {
    // shell
    "Szvegszerkeszt1Click", "Nyomtatsfjlbl1Click", "Futsiparamterek1Click", "Nevjegy1Click",
    // master data
    "Fknyviszmok1Click", "Mozgsnemek1Click", "FAkdtr1Click", "Mrtkegysgkdtr1Click", "Allergnanyagok1Click",
    "Vesztesgikdok1Click", "kovra1Click", "Partnerek1Click", "zemekkarbantartsa1Click", "tkezsinormk1Click",
    "tkezstipusok1Click", "tkezsek1Click",
    // stock keeping
    "Bevtelibizonylat1Click", "Anyagkiads1Click", "Bevtelibizonylatoklistja1Click", "Kiadsibizonylatoklistja1Click",
    "Leltr1Click", "resleltrvnyomtatsa1Click", "Anyagkarton1Click", "Napizrs1Click",
    "Bevtelibizonylatmdosts1Click", "Bevtelibizonylattrls1Click", "Kiadsibizonylatmdosts1Click",
    "Kiadsibizonylattrls1Click", "Kiadsibizonylattrls2Click", "Leltrklmbzet1Click", "Mozgssszest1Click",
    // recipes and menus
    "Receptek1Click", "tlapkszts1Click", "Ltszmfelvitele1Click", "tlaphetinyomtatsa1Click", "Hetilistatlapnyomtats1Click",
    "Vltozatossgimutat1Click",
    // ration
    "Kiszabat1Click", "Anyagfelhasznlstervezs1Click", "Napikiszabattrls1Click",
    // analyses
    "Ltszmsszest1Click", "Haviltszm1Click", "Havianyagfelhasznls1Click", "Napirtkeklistja1Click", "Bellslista1Click",
    "Bellslistatkezses1Click", "tkezsreanyaglista1Click",
    // à la carte
    "telcsoportok1Click", "telberazs1Click", "Napitlapmegadsa1Click", "Kiszabat2Click", "Hetitlapnyomtats1Click",
    // nutrients
    "nylegestpanyagrszletes1Click", "nylegestpanyag1Click", "nylegesanyagfelhasznls1Click", "Anyagfelhasznls1Click",
    // administration
    "Biztonsgimentsadotthelyre1Click", "Visszatltsadotthelyrl1Click", "Raktrmentstetszlegeshelyre1Click",
    "Raktrvisszatltstetszlegeshelyrl1Click", "Indexjavt1Click", "Fizikaizrs1Click",
    "Programhibavarzsl1Click", "Frisstsellenrzseazinterneten1Click", "blaszerkeszt1Click", "Adatbziskonverter2Click",
    "ZAQadatexportls1Click",
};

bool Served(const QString& handler)
{
    return std::any_of(std::begin(kServed), std::end(kServed), [&](const char* h) { return handler == QLatin1String(h); });
}

class MainMenuTest : public ShellTest {
protected:
    static void RegisterAll() { RegisterEveryScreen(); }
    void LogIn() { LogInToEveryScreen(ctx()); }
    // Every item's screen opened from the menu, as the modal hook set takes it; no file is
    // chosen and every question is answered "Nem": nothing is changed.
    void OpenEveryScreen(TFormMain& main, const std::function<void()>& afterEach = {})
    {
        widgets::SetFileHook([](const widgets::FileRequest&) { return QString(); });
        for (const char* h : kServed) {
            // The update check has no window of its own and would go to the network.
            if (QLatin1String(h) == QLatin1String("Frisstsellenrzseazinterneten1Click"))
                continue;
            SCOPED_TRACE(h);
            answers.assign(20, 7);
            main.action(QLatin1String(h))->trigger();
            if (afterEach)
                afterEach();
        }
    }
    void TearDown() override
    {
        widgets::SetModalHook({});
        widgets::SetFileHook({});
        ShellTest::TearDown();
    }
};

TEST_F(MainMenuTest, EveryBuiltScreenHasItsEnabledMenuItem)
{
    RegisterAll();
    TFormMain main(ctx());
    for (const char* h : kServed) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(TFormMain::HasScreen(QLatin1String(h)));
        QAction* item = main.action(QLatin1String(h));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
    }
    for (const shell::MenuItemDef& item : shell::MainMenuItems()) {
        if (item.handler.isEmpty())
            continue;
        EXPECT_EQ(TFormMain::HasScreen(item.handler), Served(item.handler)) << item.handler.toStdString();
    }
}

// Every screen of the menu opens over the main window (its owner, which it stays
// above) at a size a 1024 x 768 screen holds; the size is checked for every window
// of every test, here each screen is opened once from an empty store room.
TEST_F(MainMenuTest, EveryScreenOpensOverTheMainWindowOnASmallScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));
    LogIn();
    TFormMain main(ctx());
    main.ApplyRights();
    main.resize(main.minimumSize());
    EXPECT_LE(main.minimumSize().width(), 1024);
    EXPECT_LE(main.minimumSize().height(), 768 - 40);
    gabrolix::testing::ExpectTextsWhole(&main);  // its menus among them
    QSet<QString> opened;
    widgets::SetModalHook([&](QDialog* d) {
        opened.insert(d->objectName());
        EXPECT_TRUE(d->isWindow());
        EXPECT_NE(d->parentWidget(), nullptr) << d->objectName().toStdString() << " has no owner";
        return int(QDialog::Rejected);
    });
    OpenEveryScreen(main, [&main] { EXPECT_EQ(main.statusText(4).trimmed(), "Főmenü"); });
    EXPECT_GE(opened.size(), 35);  // the walk went through the screens themselves
}

namespace {

// The box a user types into: the date box of its line edit, else the edit itself.
QWidget* BoxOf(QLineEdit* e)
{
    return dynamic_cast<widgets::DateEdit*>(e->parentWidget()) ? e->parentWidget() : e;
}

// The date and number boxes of a screen the user types into; with `everyBox`, its code
// and text boxes too.
std::vector<QLineEdit*> TypedBoxes(QDialog* d, bool everyBox = false)
{
    std::vector<QLineEdit*> boxes;
    for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
        QWidget* box = BoxOf(e);
        if ((everyBox || box != e || dynamic_cast<widgets::FlEdit*>(e)) && box->isVisibleTo(d) && box->isEnabled()
            && !e->isReadOnly() && (box->focusPolicy() & Qt::TabFocus) && box->window() == d)
            boxes.push_back(e);
    }
    return boxes;
}

// The modal hook for the screens the menu opens: what a screen opens in turn is rejected.
void SetScreenHook(const std::function<int(QDialog*)>& screen)
{
    auto depth = std::make_shared<int>(0);
    widgets::SetModalHook([screen, depth](QDialog* d) {
        if (*depth > 0)
            return int(QDialog::Rejected);
        ++*depth;
        const auto back = qScopeGuard([&] { --*depth; });
        return screen(d);
    });
}

QAbstractButton* CloseButton(QDialog* d)
{
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        const QString caption = QString(b->text()).remove(u'&');
        if ((caption == QStringLiteral("Bezár") || caption == QStringLiteral("Mégse")) && b->isVisibleTo(d))
            return b;
    }
    return nullptr;
}

}  // namespace

// A box holding a text it refuses never keeps a screen open: its close button and the
// window's own close button close it without a refusal, whichever box holds the text
// (the way out of the window is no leave). The work year's prompt, which only its "OK"
// ends, is left out.
TEST_F(MainMenuTest, EveryScreenClosesOverATextItsBoxesRefuse)
{
    LogIn();
    TFormMain main(ctx());
    main.ApplyRights();
    int tried = 0;
    widgets::SetModalHook([&](QDialog* d) {
        if (d->objectName() == QStringLiteral("frmMunkaEv"))
            return int(QDialog::Rejected);
        const std::vector<QLineEdit*> boxes = TypedBoxes(d, true);
        QAbstractButton* close = CloseButton(d);
        for (QLineEdit* e : boxes) {
            QWidget* box = BoxOf(e);
            const QString before = e->text();
            for (const bool byButton : {true, false}) {
                if (byButton && !close)
                    continue;
                SCOPED_TRACE(d->objectName().toStdString() + "." + box->objectName().toStdString()
                             + (byButton ? ", its close button" : ", the window's close button"));
                d->show();
                QApplication::setActiveWindow(d);
                EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs)) << d->objectName().toStdString();
                box->setFocus(Qt::TabFocusReason);
                e->selectAll();
                QTest::keyClicks(box, box != e ? "2026.13" : "1e3");
                messages.clear();
                answers.assign(5, 6);  // "Igen": an item typed is let go
                if (byButton)
                    QTest::mouseClick(close, Qt::LeftButton);
                else
                    d->close();
                for (const auto& m : messages)
                    EXPECT_NE(m.buttons.join(QString()), QStringLiteral("OK")) << m.text.toStdString();
                EXPECT_FALSE(d->isVisible());
                d->hide();
                e->setText(before);  // read without a word as the next box takes the focus
                ++tried;
            }
        }
        return int(QDialog::Rejected);
    });
    OpenEveryScreen(main);
    EXPECT_GE(tried, 30);
}

}  // namespace

namespace {

// The buttons of a screen that act on an Alt shortcut and take the focus on a click
// (a cancel button takes none), with their keys.
std::vector<std::pair<QAbstractButton*, Qt::Key>> ShortcutButtons(QDialog* d)
{
    std::vector<std::pair<QAbstractButton*, Qt::Key>> out;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        const QString text = b->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size() || !b->isVisibleTo(d) || !b->isEnabled() || b->isCheckable()
            || !(b->focusPolicy() & Qt::ClickFocus) || b->window() != d)
            continue;
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            out.emplace_back(b, Qt::Key(key[0].key()));
    }
    return out;
}

}  // namespace

// A button's Alt shortcut reads the box the user is in first, as a click on the button
// does, on every screen: a date typed whole and not yet left is read before the button
// acts; a text a box refuses as it is left keeps the button from acting, the text kept
// for mending. (The buttons' own handlers are taken off: only whether and when they act
// is looked at.)
TEST_F(MainMenuTest, EveryScreensShortcutsReadTheBoxesAsAClickDoes)
{
    LogIn();
    TFormMain main(ctx());
    main.ApplyRights();
    int tried = 0, refused = 0, read = 0;
    SetScreenHook([&](QDialog* d) {
        const std::vector<QLineEdit*> boxes = TypedBoxes(d);
        const auto buttons = ShortcutButtons(d);
        if (boxes.empty() || buttons.empty())
            return int(QDialog::Rejected);
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs)) << d->objectName().toStdString();
        for (const auto& [button, key] : buttons) {
            // When the button acts, and how many messages were up by then.
            int acted = 0;
            size_t saidBy = 0;
            bool typingThen = false;
            widgets::DateEdit* typedIn = nullptr;
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::disconnect(button, &QAbstractButton::pressed, nullptr, nullptr);
            QObject::connect(button, &QAbstractButton::pressed, button, [&] {
                ++acted;
                saidBy = messages.size();
                typingThen = typedIn && typedIn->typing();
            });
            for (QLineEdit* e : boxes) {
                QWidget* box = BoxOf(e);
                auto* date = dynamic_cast<widgets::DateEdit*>(box);
                const QString before = e->text();
                // A text the box refuses; a date box's own date typed whole too.
                QStringList texts{date ? QStringLiteral("2026.13") : QStringLiteral("1e3")};
                if (date)
                    texts << date->date().toString(QStringLiteral("yyyy.MM.dd"));
                for (const QString& typed : texts) {
                    SCOPED_TRACE(d->objectName().toStdString() + "." + box->objectName().toStdString() + " \""
                                 + typed.toStdString() + "\", " + button->text().toStdString());
                    if (!box->isVisible() || !box->isEnabled() || !button->isVisible() || !button->isEnabled())
                        continue;
                    box->setFocus(Qt::TabFocusReason);
                    e->selectAll();
                    QTest::keyClicks(box, typed);
                    typedIn = date;
                    messages.clear();
                    answers.assign(5, 7);
                    acted = 0;
                    QTest::keyClick(box, key, Qt::AltModifier);
                    // The button shown down until its click: no shortcut presses it meanwhile.
                    EXPECT_TRUE(gabrolix::testing::ShortcutClicksDone(button));
                    ++tried;
                    if (acted == 0) {
                        // Refused as the box was left: said so, the text kept for mending.
                        EXPECT_FALSE(messages.empty());
                        EXPECT_EQ(e->text(), typed);
                        ++refused;
                    } else {
                        EXPECT_EQ(acted, 1);
                        EXPECT_EQ(saidBy, 0u) << messages.front().text.toStdString();
                        EXPECT_FALSE(typingThen);
                        read += date && typed != QStringLiteral("2026.13") ? 1 : 0;
                    }
                    typedIn = nullptr;
                    box->setFocus(Qt::TabFocusReason);
                    e->setText(before);  // read without a word as the next box takes the focus
                }
            }
        }
        d->hide();
        return int(QDialog::Rejected);
    });
    OpenEveryScreen(main);
    EXPECT_GE(tried, 60);
    EXPECT_GE(refused, 20);
    EXPECT_GE(read, 10);
}

// A screen that goes away while it is still shown (its opener ends it, the program stops)
// with a text typed in a box and not yet read: as the dialog hides in its destructor the
// box loses the focus, and none of the screen's handlers runs on what is left of it (a
// date's change, a text's leave). Each pass types into the next box of every screen and
// leaves the screen shown for its opener to destroy.
TEST_F(MainMenuTest, EveryScreenGoesAwayShownOverATextTypedInABox)
{
    LogIn();
    TFormMain main(ctx());
    main.ApplyRights();
    int tried = 0;
    for (size_t pass = 0;; ++pass) {
        int typedThisPass = 0;
        SetScreenHook([&](QDialog* d) {
            const std::vector<QLineEdit*> boxes = TypedBoxes(d, true);
            if (pass >= boxes.size())
                return int(QDialog::Rejected);
            QLineEdit* e = boxes[pass];
            QWidget* box = BoxOf(e);
            d->show();
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs)) << d->objectName().toStdString();
            box->setFocus(Qt::TabFocusReason);
            e->selectAll();
            auto* date = dynamic_cast<widgets::DateEdit*>(box);
            // A date the box takes, other than its own; a number or a code.
            const QDate other = date ? date->date().addDays(date->date() > date->minimumDate() ? -1 : 1) : QDate();
            QTest::keyClicks(box, date ? other.toString(QStringLiteral("yyyy.MM.dd")) : QStringLiteral("12"));
            ++typedThisPass;
            ++tried;
            return int(QDialog::Rejected);  // still shown, the box holding the text
        });
        OpenEveryScreen(main);
        if (typedThisPass == 0)
            break;
    }
    EXPECT_GE(tried, 60);
}
