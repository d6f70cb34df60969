/*
 * Tests the Cp1250 and Cp852 converters. Hungarian accented letters must survive a round trip
 * through each page, and the bytes of ő and ű are fixed. A character a page cannot hold becomes
 * '?' and sets the lossy flag. All 256 bytes must survive decode then encode. Each test starts
 * lossy at the opposite of what it expects, so the converter has to write it.
 */
#include "base/CodePage.h"

#include <gtest/gtest.h>

using namespace gabrolix;

namespace {
const QString kPangram = QString::fromUtf8("árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP");
}

TEST(CodePage, HungarianRoundTrips)
{
    for (CodePage cp : {CodePage::Cp1250, CodePage::Cp852}) {
        bool lossy = true;
        const QByteArray bytes = EncodeCodePage(kPangram, cp, &lossy);
        EXPECT_FALSE(lossy);
        // Each character of the pangram is one byte in both pages, so the byte count equals the
        // character count.
        EXPECT_EQ(bytes.size(), kPangram.size());
        EXPECT_EQ(DecodeCodePage(bytes, cp), kPangram);
    }
}

TEST(CodePage, KnownBytes)
{
    // ő and ű are where the two code pages differ from Latin-1.
    EXPECT_EQ(ToCp1250(QString::fromUtf8("őű")), QByteArray("\xF5\xFB"));
    EXPECT_EQ(ToCp852(QString::fromUtf8("őű")), QByteArray("\x8B\xFB"));
    EXPECT_EQ(FromCp852(QByteArray("\xA0\x82")), QString::fromUtf8("áé"));
}

TEST(CodePage, UnmappableBecomesQuestionMark)
{
    bool lossy = false;
    EXPECT_EQ(ToCp1250(QString::fromUtf8("a€ñ日b"), &lossy), QByteArray("a\x80??b"));
    EXPECT_TRUE(lossy);
    lossy = false;
    // The emoji is two UTF-16 units, yet it becomes a single '?'.
    EXPECT_EQ(ToCp852(QString::fromUtf8("x😀"), &lossy), QByteArray("x?"));
    EXPECT_TRUE(lossy);
}

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (CodePage cp : {CodePage::Cp1250, CodePage::Cp852}) {
        bool lossy = true;
        EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, cp), cp, &lossy), all);
        EXPECT_FALSE(lossy);
    }
}
