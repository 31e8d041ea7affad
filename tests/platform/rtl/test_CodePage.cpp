#include "platform/rtl/CodePage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252Mapping)
{
    EXPECT_EQ(FromWindows1252(QByteArray("\x80\xF1\xD1\x9C", 4)), QString::fromUtf8("€ñÑœ"));
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("€ñ·")), QByteArray("\x80\xF1\xB7", 3));
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("Ω")), QByteArray("?"));
    EXPECT_FALSE(IsWindows1252(QString::fromUtf8("Ω")));
}

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromWindows1252(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x81].unicode(), 0x81); // undefined bytes map to C1 controls
    EXPECT_EQ(ToWindows1252(text), all);
}

TEST(CodePage, DecodeTextChoosesEncoding)
{
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF" "a\xC3\xB1", 6)), QString::fromUtf8("añ"));
    EXPECT_EQ(DecodeText(QByteArray("a\xC3\xB1", 3)), QString::fromUtf8("añ"));
    EXPECT_EQ(DecodeText(QByteArray("a\xF1", 2)), QString::fromUtf8("añ"));
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE" "a\0\xF1\0", 6)), QString::fromUtf8("añ"));
}
