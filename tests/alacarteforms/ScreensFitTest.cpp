/*
 * Opens each à la carte browse window and its entry dialog once and checks them with expectFits.
 * Before that, a priced dish and today's menu line are added so the windows hold data. The issue
 * form needs its parameters answered and FormShow to succeed, and its computation is run before it
 * is measured. Each window's objectName names its trace and, when asked for, its saved image.
 */
#include "CartFormsFixture.h"
#include "ScreenChecks.h"

#include "alacarte/forms/CartAr.h"
#include "alacarte/forms/CartCsop.h"
#include "alacarte/forms/CartEtlap.h"
#include "alacarte/forms/CartEtlapHeti.h"
#include "alacarte/forms/CartKiszabat.h"

#include <QDir>
#include <QPushButton>
#include <QPixmap>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

class ScreensFitTest : public CartFormTest {
protected:
    // The window at the size it opens with, and at the least its layout needs, fits a
    // 1024 x 768 screen and shows its texts whole; with
    // GABROLIX_SCREEN_PNG set, it is also saved there to be looked at.
    void expectFits(QDialog& w)
    {
        SCOPED_TRACE(w.objectName().toStdString());
        w.show();
        // expandedTo takes the larger of each side, so a frame smaller than the widget still
        // counts at the widget's full size.
        const QSize size = w.frameGeometry().size().expandedTo(w.size());
        EXPECT_LE(size.width(), 1024);
        EXPECT_LE(size.height(), 768);
        EXPECT_LE(w.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.minimumSizeHint().height(), 768);
        gabrolix::testing::ExpectTextsWhole(&w);
        const QString dir = qEnvironmentVariable("GABROLIX_SCREEN_PNG");
        // When the variable is unset or empty, nothing is saved. Windows sharing an objectName
        // overwrite one another's image.
        if (!dir.isEmpty())
            w.grab().save(QDir(dir).filePath(w.objectName() + ".png"));
        w.hide();
    }
};

TEST_F(ScreensFitTest, EveryAlaCarteWindowFitsTheScreen)
{
    price("1000", "0001", 50, 19.05);
    cartLine(QDate::currentDate(), "01", "1000", "0001", 1, 10);
    {
        TfrmTallozasCartCsop w(ctx());
        expectFits(w);
        TfrmUjCartCsop d(ctx(), w.Torzs());
        expectFits(d);
    }
    {
        TfrmTallozasCartAr w(ctx());
        expectFits(w);
        TfrmUjCartAr d(ctx());
        // The recipe choice handler runs first, so the dialog is measured in that state.
        d.rbReceptClick();
        expectFits(d);
    }
    {
        TfrmTallozasCartEtlap w(ctx());
        expectFits(w);
        TfrmUjCartEtlap d(ctx());
        d.rbReceptClick();
        expectFits(d);
    }
    {
        answerParams(QDate::currentDate(), {"01"});
        TfrmTallozasCartKiszabat w(ctx());
        ASSERT_TRUE(w.FormShow());
        // The computation is run first, so the issue form is measured with its grid filled.
        w.btnTorol->click();
        expectFits(w);
        TfrmUjCartKiszabat d(ctx());
        expectFits(d);
    }
    {
        TfrmCartEtlapHeti w(ctx());
        expectFits(w);
    }
}

}  // namespace
