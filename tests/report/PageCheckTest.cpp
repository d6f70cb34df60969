// The legibility check every print goes through in the tests, and the fits that
// keep run-time texts inside their room.
#include "report/PageCheck.h"
#include "report/Report.h"

#include <gtest/gtest.h>

using namespace gabrolix::report;

namespace {

// One text to place, with position and size in millimetres; a zero width or height is measured
// from the text itself.
struct Text {
    const char* text;
    RectMm at;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

// A page as the engine lays it out (built here: every prepared print is checked).
PageModel Print(const std::vector<Text>& texts)
{
    PageModel model;
    // A single page, so every text lands on page 0.
    model.pages.resize(1);
    for (const Text& t : texts) {
        PageItem item;
        item.text = QString::fromUtf8(t.text);
        item.align = int(t.align);
        // Units turns millimetres into the layout units the page items use.
        item.rect = QRect(Units(t.at.x), Units(t.at.y), Units(t.at.w), Units(t.at.h));
        if (t.at.w == 0)
            item.rect.setWidth(TextInkRect(item).width());  // measured from the text, as the engine does
        if (t.at.h == 0)
            item.rect.setHeight(TextInkRect(item).height());
        model.pages[0].items.push_back(item);
    }
    return model;
}

}  // namespace

TEST(PageCheck, FindsTextsOverEachOtherAndPastThePaper)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // Each case names a layout, its texts and the clashes expected; in the right-aligned case the
    // amount's 10 mm box at 60 mm grows leftwards over Anyag's 40 to 60 mm box.
    const struct {
        const char* what;
        std::vector<Text> texts;
        int clashes;
    } cases[] = {
        {"side by side", {{"Megnevezés", {0, 0, 0, 0}}, {"Mennyiség", {40, 0, 0, 0}}}, 0},
        {"lines 5 mm apart", {{"Tulajdonos", {0, 0, 0, 0}}, {"Felhasználó", {0, 5, 0, 0}}}, 0},
        {"one over the other", {{"Tulajdonos: [ Konyha ]", {0, 0, 0, 0}}, {"2024. 01. 05.", {20, 1, 0, 0}}}, 1},
        {"right-aligned text wider than its box, over its left neighbour",
         {{"Anyag", {40, 0, 20, 5}}, {"12 345 678,90 Ft", {60, 0, 10, 5}, right}}, 1},
        {"past the right edge", {{"Napsugár Óvoda és Bölcsőde Központi Konyhája", {150, 0, 0, 0}}}, 1},
    };
    for (const auto& c : cases) {
        const PageModel model = Print(c.texts);
        const std::vector<TextClash> found = FindTextClashes(model);
        EXPECT_EQ(int(found.size()), c.clashes) << c.what;
        // Every clash found must come with a non-empty description.
        for (const TextClash& clash : found)
            EXPECT_FALSE(clash.describe().isEmpty());
    }
}

TEST(PageCheck, TextsKeepToTheirRoomBySizeThenByCutting)
{
    Report r("qrpProba");
    Band* band = r.addDetail("QRBand1", 20);
    const QString name = QString::fromUtf8("Napsugár Óvoda és Bölcsőde Központi Konyhája");
    auto* fits = band->addLabel("qrlFits", "Tej", {0, 0, 30, 5});
    auto* smaller = band->addLabel("qrlSmaller", "Búzafinomliszt BL55", {0, 5, 30, 5});
    auto* cut = band->addLabel("qrlCut", name, {0, 10, 30, 5});
    auto* number = band->addLabel("qrlNumber", "123 456 789,00", {40, 10, 15, 5});
    // setFit(7) lets a label shrink from its size down to 7 points and then cut with an ellipsis;
    // the number's false second argument forbids the cut.
    for (Label* t : {fits, smaller, cut})
        t->setFit(7);
    number->setFit(7, false);
    const PageModel m = r.prepare();

    const PageItem* f = m.findSource(0, "qrlFits");
    // Tej fits its 30 mm at the default size 10.
    EXPECT_EQ(f->font.size, 10);
    const PageItem* s = m.findSource(0, "qrlSmaller");
    EXPECT_EQ(s->text, "Búzafinomliszt BL55");
    EXPECT_LT(s->font.size, 10);
    EXPECT_GE(s->font.size, 7);
    const PageItem* c = m.findSource(0, "qrlCut");
    // The name is too long even at 7, so it stays at 7 and is cut; the text without its ellipsis
    // must still be a prefix of the full name.
    EXPECT_EQ(c->font.size, 7);
    EXPECT_TRUE(c->text.endsWith(u'…')) << c->text.toStdString();
    EXPECT_TRUE(name.startsWith(c->text.chopped(1)));
    // A number is never cut: it prints whole at the smallest size.
    const PageItem* n = m.findSource(0, "qrlNumber");
    EXPECT_EQ(n->text, "123 456 789,00");
    // The number is left out because, printed whole, it may overflow its 15 mm box.
    for (const PageItem* item : {f, s, c})
        EXPECT_LE(TextInkRect(*item).width(), item->rect.width()) << item->text.toStdString();
}

TEST(PageCheck, RoomReachesTheNextTextOnItsLineOnly)
{
    Report r("qrpProba");
    Band* head = r.addPageHeader("QRBand1", 30);
    // An empty text with no size: FitToRoom gives it the room up to the next text on its line.
    auto* owner = head->addLabel("qrlTulajdonos", "", {45, 10, 0, 0});
    head->addLabel("QRLabel2", "Oldal:", {150, 1, 27, 5});          // above its line
    head->addLabel("qrlDatum", "2024. 01. 05.", {130, 9, 60, 5});   // on its line
    auto* user = head->addLabel("qrlFelhasznalo", "", {45, 20, 0, 0});
    FitToRoom(*owner, 7);
    FitToRoom(*user, 7);
    // Oldal at y 1 lies above the owner's line at y 10 and is ignored; qrlDatum at 130 mm, y 9
    // shares the line, and the room ends at 129 mm, 1 mm before it.
    EXPECT_EQ(owner->geometry().right() + 1, Units(129));
    // Nothing shares the user's line at y 20, so its room runs to the right edge of the content
    // rect.
    EXPECT_EQ(user->geometry().width(), r.contentRect().width() - Units(45));
    // FitToRoom also records 7 as the label's smallest fit size.
    EXPECT_EQ(owner->fitMin(), 7);
}
