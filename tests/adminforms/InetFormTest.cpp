// The update check through its window and the menu / start-up hooks.
#include "ServiceFormsFixture.h"
#include "WaitFor.h"

#include "admin/forms/Inet.h"
#include "admin/forms/Screens.h"
#include "shell/MainWindow.h"
#include "shell/core/WorkContext.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace gabrolix;
using adminforms::TfrmInet;
using gabrolix::testing::Eventually;

namespace {

// No update check's window is left: each has had its answer.
bool NoCheckLeft()
{
    const auto widgets = QApplication::allWidgets();
    return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return dynamic_cast<TfrmInet*>(w) != nullptr; });
}

// The main window shown, its start-up (the login, run by its timer from the first event
// loop that lasts long enough, a request's) left out: these tests start nothing.
void ShowWithoutStartUp(shell::TFormMain& main)
{
    main.show();
    auto* startUp = main.findChild<QTimer*>(QStringLiteral("tmrInit"));
    ASSERT_NE(startUp, nullptr);
    startUp->stop();
}

}  // namespace

TEST_F(ServiceFormsTest, UpdateOfferedDeclinedAndAccepted)
{
    server->reply(200, "OK", "1.3.0.0\r\n");  // newer part by part, though 12100 > 1300
    shell::TFormMain main(ctx());
    ShowWithoutStartUp(main);
    answers = {7};  // Nem
    TfrmInet(ctx(), &main).CheckUpdate(false);  // the question comes in silent mode too
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Információ");
    EXPECT_EQ(messages[0].text, "Új frissítés letölthető az internetről!\rTelepített verzió: 1.2.10.0  Frissítés: "
                                "1.3.0.0\rLetöltse és indítsa a telepítést a program?");
    EXPECT_EQ(messages[0].buttons.mid(0, 2), QStringList({"Igen", "Nem"}));
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_TRUE(main.isVisible());

    answers = {6};  // Igen: the page opens and the program ends without its exit question
    TfrmInet(ctx(), &main).CheckUpdate(true);
    EXPECT_EQ(openedUrls, QStringList(server->base() + "/upglogin.php"));
    EXPECT_FALSE(main.AskExit);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(messages.size(), 2u);  // "Valóban ki akar lépni" was not asked

    // A browser that cannot be opened: said so, and the program goes on.
    shell::TFormMain again(ctx());
    ShowWithoutStartUp(again);
    TfrmInet::OpenUrl = [](const QUrl&) { return false; };
    answers = {6};
    TfrmInet(ctx(), &again).CheckUpdate(true);
    EXPECT_EQ(messages.back().caption, "HIBA!");
    EXPECT_TRUE(messages.back().text.contains("/upglogin.php"));
    EXPECT_TRUE(again.isVisible());
}

TEST_F(ServiceFormsTest, VerboseSaysWhatSilentKeepsQuiet)
{
    const struct {
        int status;
        QByteArray body;
        const char* verbose;  // "caption|start of text"
    } cases[] = {
        {200, "1.2.10.0", "Információ|Frissebb verzió nem érhető el.\rTelepített verzió: 1.2.10.0\rInternetes verzió: 1.2.10.0"},
        {200, "1.2.9.99", "Információ|Frissebb verzió nem érhető el."},
        {404, "nincs", "HIBA!|Kapcsolódási hiba: a szolgáltatás hibával válaszolt: 404"},
        {200, "<html>Wifi bejelentkezés</html>", "HIBA!|Kapcsolódási hiba: a szolgáltatás válasza nem verziószám."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.constData());
        server->reply(c.status, "X", c.body);
        messages.clear();
        TfrmInet(ctx(), nullptr).CheckUpdate(false);
        EXPECT_TRUE(messages.empty());
        TfrmInet(ctx(), nullptr).CheckUpdate(true);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(shown()[0].startsWith(QString::fromUtf8(c.verbose))) << shown()[0].toStdString();
        EXPECT_EQ(messages[0].buttons[0], "OK");
    }
}

TEST_F(ServiceFormsTest, PlainHttpRefusedUnlessTheInstallationAllowsIt)
{
    ctx().IniFile->WriteString(shell::ini::Internet, QStringLiteral("AllowHttp"), QStringLiteral("0"));
    server->reply(200, "OK", "9.0.0.0");
    TfrmInet(ctx(), nullptr).CheckUpdate(false);
    EXPECT_TRUE(messages.empty());
    TfrmInet(ctx(), nullptr).CheckUpdate(true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Kapcsolódási hiba: ")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("http:"));
    EXPECT_EQ(server->connections, 0);
}

TEST_F(ServiceFormsTest, MenuItemAndStartUpHookRunTheCheck)
{
    adminforms::RegisterScreens();
    ASSERT_TRUE(shell::TFormMain::HasScreen("Frisstsellenrzseazinterneten1Click"));
    ASSERT_TRUE(shell::TFormMain::CheckUpdate);
    server->reply(200, "OK", "1.2.10.0");
    shell::TFormMain::CheckUpdate(ctx(), false);  // runs beside the start-up, which goes on
    ASSERT_TRUE(Eventually(NoCheckLeft));
    EXPECT_EQ(server->requests.size(), 1);
    EXPECT_TRUE(messages.empty());
    shell::TFormMain main(ctx());
    main.ApplyRights();
    main.action("Frisstsellenrzseazinterneten1Click")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Frissebb verzió nem érhető el."));
    EXPECT_EQ(server->requests.size(), 2);
}

TEST_F(ServiceFormsTest, WindowRefusesToCloseWhileBusy)
{
    TfrmInet inet(ctx(), nullptr);
    EXPECT_EQ(inet.windowTitle(), "Internet kapcsolat");
    EXPECT_EQ(inet.Label1->text(), "Adatok letöltése...");
    inet.show();
    inet.Busy = true;
    EXPECT_FALSE(inet.close());
    EXPECT_TRUE(inet.isVisible());
    inet.Busy = false;
    EXPECT_TRUE(inet.close());
}

// The silent check at start-up leaves the main window in use; only an update asks.
TEST_F(ServiceFormsTest, TheStartUpCheckNeverHoldsTheMainWindow)
{
    shell::TFormMain main(ctx());
    ShowWithoutStartUp(main);
    server->silent();
    QPointer<TfrmInet> quiet = TfrmInet::CheckUpdateInBackground(ctx(), &main);
    EXPECT_FALSE(quiet->isVisible());
    ASSERT_TRUE(Eventually([&] { return server->requests.size() == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(messages.empty());
    delete quiet.data();  // the program ending under a check that never answers

    server->reply(200, "OK", "9.0.0.0");
    answers = {7};  // Nem
    QPointer<TfrmInet> offer = TfrmInet::CheckUpdateInBackground(ctx(), &main);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(Eventually([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Új frissítés letölthető az internetről!"));
    EXPECT_TRUE(Eventually([&] { return offer.isNull(); }));  // gone once answered
    EXPECT_TRUE(main.isVisible());
}

// The waiting box is shown with its "Mégse", which ends a request that never answers.
TEST_F(ServiceFormsTest, TheWaitingBoxCancelsARequestThatNeverEnds)
{
    server->silent();
    TfrmInet inet(ctx(), nullptr);
    inet.Settings.timeoutMs = 60000;
    bool shownWhileWaiting = false;
    gabrolix::testing::WhenTrue(
        &inet, [&] { return inet.isVisible() && inet.btnMegse->isVisible() && inet.isModal(); },
        [&] {
            shownWhileWaiting = true;
            inet.btnMegse->click();
        });
    inet.CheckUpdate(true);
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_FALSE(inet.isVisible());
    EXPECT_TRUE(messages.empty());  // cancelled: nothing to report

    gabrolix::testing::WhenTrue(
        &inet, [&] { return inet.Busy && inet.isVisible(); }, [&] { QTest::keyClick(&inet, Qt::Key_Escape); });
    inet.SendMail("szöveg\n", {}, "a@b.hu");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(shown().back(), "Információ|A küldést megszakította; ha a levél már átment, a szolgáltatás megkapta.");
    EXPECT_FALSE(inet.Busy);
}

// Where no browser can be started (as here, offscreen), the address is shown.
TEST_F(ServiceFormsTest, TheWebsiteItemShowsItsAddressWithoutABrowser)
{
    shell::TFormMain main(ctx());
    main.ApplyRights();
    main.action("Gabrolixazinterneten1Click")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Információ");
    EXPECT_TRUE(messages[0].text.endsWith("https://www.gabrolix.hu/")) << messages[0].text.toStdString();
}
