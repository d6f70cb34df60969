// The help pages: the table of contents reaches every topic, every page's links to
// other pages land on a page that exists, and what some pages quote.
#include "stock/Messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {
QString Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(HelpTopics, ContentsLinksEveryTopicAndOurPagesLinkExistingOnes)
{
    const QDir dir(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp"));
    const QStringList pages = dir.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+\\.htm)"), QRegularExpression::CaseInsensitiveOption);
    QSet<QString> linked;
    for (auto it = href.globalMatch(Read(dir.filePath("tartalom.htm"))); it.hasNext();)
        linked.insert(it.next().captured(1).toLower());
    for (const QString& page : pages)
        EXPECT_TRUE(page == u"tartalom.htm" || linked.contains(page.toLower())) << page.toStdString();

    QSet<QString> existing;
    for (const QString& page : pages)
        existing.insert(page.toLower());
    for (const char* page : {"Hibariport.htm", "Inet.htm", "Trelvox.htm", "backup.htm", "AdatbJav.htm", "FizikaiZar.htm",
                            "Convert.htm", "TableEdit.htm", "ZAQexport.htm", "RaktarBeMod.htm", "RaktarBeTor.htm",
                            "RaktarKiMod.htm", "RaktarKiTor.htm", "KibizTorles.htm", "LekLeltarHason.htm",
                            "LekMozgOssz.htm"}) {
        const QString text = Read(dir.filePath(QString::fromLatin1(page)));
        ASSERT_FALSE(text.isEmpty()) << page;
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1).toLower();
            EXPECT_TRUE(existing.contains(target)) << page << " -> " << target.toStdString();
        }
    }
}

// No screen deletes an à la carte issue: the deletion pages send its rows to the
// correction browser's modify instead of promising a deletion.
TEST(HelpTopics, DeletionPagesSendAnALaCarteIssueToTheModify)
{
    const QDir dir(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp"));
    for (const char* page : {"KibizTorles.htm", "RaktarKiTor.htm"}) {
        const QString text = Read(dir.filePath(QString::fromLatin1(page))).simplified();
        ASSERT_FALSE(text.isEmpty()) << page;
        EXPECT_FALSE(text.contains(QStringLiteral("saját törlése"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("A la Carte kiszabat ("))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"RaktarKiMod.htm\">Kiadási bizonylat tétel módosítás</a>")))
            << page;
    }
}

// The issue-document deletion's page quotes each reason it gives for a number it does not
// delete, as the screen words it.
TEST(HelpTopics, IssueDocumentDeletionPageQuotesItsReasons)
{
    using namespace gabrolix::stock;
    const QString text = Read(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp/KibizTorles.htm")).simplified();
    ASSERT_FALSE(text.isEmpty());
    for (MessageId id : {MessageId::DocumentNotFound, MessageId::DocumentIsKiszabat, MessageId::DocumentIsCartKiszabat,
                         MessageId::DocumentIsCartKiszabatBeforeWorkYear}) {
        // A day the message names stands as "…" on the page.
        const QString said = MakeMessage(id, QStringLiteral("…")).text.replace(u'\r', u' ');
        EXPECT_TRUE(text.contains(QStringLiteral("„") + said + QStringLiteral("”"))) << said.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("az ablak nyitva marad")));
}
