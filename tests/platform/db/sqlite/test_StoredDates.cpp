// Dates read back from a catalog: the direct reading of the stored text
// gives what the general parser gives, and refuses what it does not read.
#include "SqliteTestSupport.h"

#include <QDate>

namespace {

bool ReadStored(const QByteArray& text, TDateTime& out)
{
    return StoredTextToDateTime(text.constData(), text.size(), out);
}

} // namespace

TEST(StoredDates, DirectReadingMatchesTheParser)
{
    // every day of some years around the edges, with times that make fractions
    const QDate starts[] = {QDate(1, 1, 1), QDate(1599, 12, 1), QDate(1899, 12, 1), QDate(1900, 1, 1),
                            QDate(1999, 12, 1), QDate(2024, 1, 1), QDate(9999, 11, 1)};
    const char* const times[] = {"00:00:00.000", "12:00:00.000", "23:59:59.999", "06:15:30.125"};
    int checked = 0;
    for (const QDate& start : starts) {
        for (QDate d = start; d.isValid() && d < start.addDays(400) && d.year() <= 9999; d = d.addDays(1)) {
            for (const char* time : times) {
                const QString text = d.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
                SqlStamp stamp;
                ASSERT_TRUE(ParseIsoStamp(text, stamp)) << text.toStdString();
                TDateTime direct = -1e9;
                ASSERT_TRUE(ReadStored(text.toUtf8(), direct)) << text.toStdString();
                // the same double, bit for bit
                ASSERT_EQ(direct, StampToDateTime(stamp)) << text.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 9000);
}

TEST(StoredDates, OtherTextsAreLeftToTheParser)
{
    const char* const texts[] = {
        "2023-02-29 00:00:00.000", "2024-13-01 00:00:00.000", "2024-00-10 00:00:00.000", "2024-01-00 00:00:00.000",
        "2024-04-31 00:00:00.000", "1900-02-29 00:00:00.000", "0000-01-01 00:00:00.000", "2024-01-01 24:00:00.000",
        "2024-01-01 10:60:00.000", "2024-01-01 10:00:60.000", "2024-01-01T10:00:00.000", "2024-01-01 10:00:00",
        "2024-01-01", "2024-1-01 10:00:00.0000", "2024-01-01 10:00:00.00a", "+024-01-01 10:00:00.000",
        "2024/01/01 10:00:00.000", "",
    };
    for (const char* t : texts) {
        TDateTime out = 0;
        EXPECT_FALSE(ReadStored(QByteArray(t), out)) << t;
    }
    TDateTime leap = 0;
    EXPECT_TRUE(ReadStored("2000-02-29 00:00:00.000", leap));
    EXPECT_EQ(leap, 36585.0);
}
