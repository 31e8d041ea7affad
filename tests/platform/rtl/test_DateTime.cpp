#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Spanish settings and a clock stopped at 15/02/2024 14:05:09.007, both
// restored afterwards.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings::Spanish();
        SetClock([] { return kNow; });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        FormatSettings() = m_saved;
    }

    static TDateTime date(int y, int m, int d) { return EncodeDate(y, m, d); }
    static TDateTime at(int y, int m, int d, int h, int n, int s = 0, int ms = 0)
    {
        const TDateTime day = EncodeDate(y, m, d);
        const TDateTime time = EncodeTime(h, n, s, ms);
        return day >= 0 ? day + time : day - time;
    }
    static QString text(TDateTime dt)
    {
        return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), dt);
    }

    static inline const TDateTime kNow = 45337 + (14 * 3600000 + 5 * 60000 + 9 * 1000 + 7) / 86400000.0;

private:
    TFormatSettings m_saved;
};

template <typename F>
QString convertErrorOf(F&& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EConvertError>");
}

} // namespace

TEST_F(DateTimeTest, EncodeDateCountsDaysFrom30December1899)
{
    EXPECT_EQ(date(1899, 12, 30), 0);
    EXPECT_EQ(date(1900, 3, 1), 61);
    EXPECT_EQ(date(2024, 2, 29), 45351);
    EXPECT_EQ(date(1, 1, 1), -693593);
    EXPECT_EQ(date(9999, 12, 31), 2958465);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), (86400000.0 - 1) / 86400000.0);
}

TEST_F(DateTimeTest, EncodeRejectsInvalidParts)
{
    const struct { int y, m, d; } dates[] = {
        {2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
        {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1},
    };
    for (const auto& c : dates) {
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, 123) << "output left alone on failure";
        EXPECT_EQ(convertErrorOf([&] { EncodeDate(c.y, c.m, c.d); }),
                  "Invalid argument to date encode");
    }
    const struct { int h, n, s, ms; } times[] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0},
    };
    for (const auto& c : times)
        EXPECT_EQ(convertErrorOf([&] { EncodeTime(c.h, c.n, c.s, c.ms); }),
                  "Invalid argument to time encode");
}

TEST_F(DateTimeTest, DecodeHandlesNegativeValuesAndRounding)
{
    const struct {
        TDateTime value;
        const char* expected;
    } cases[] = {
        {0, "30/12/1899 00:00:00.000"},
        {-1.25, "29/12/1899 06:00:00.000"}, // time is the absolute fraction
        {-0.5, "30/12/1899 12:00:00.000"},
        {-2, "28/12/1899 00:00:00.000"},
        {date(1, 1, 1), "01/01/0001 00:00:00.000"},
        {45337.999999999, "16/02/2024 00:00:00.000"}, // rounds to the millisecond first
        {45337 + 0.5 + 1.0 / 86400000, "15/02/2024 12:00:00.001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.value), c.expected) << c.value;

    int y, m, d, h, n, s, ms;
    DecodeDateTime(at(2024, 2, 29, 23, 59, 58, 999), y, m, d, h, n, s, ms);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, ms}), QList<int>({2024, 2, 29, 23, 59, 58, 999}));
}

TEST_F(DateTimeTest, DateOfTimeOfAndDayOfWeek)
{
    EXPECT_EQ(DateOf(at(2024, 2, 15, 14, 5)), 45337);
    EXPECT_DOUBLE_EQ(TimeOf(at(2024, 2, 15, 18, 0)), 0.75);
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);

    EXPECT_EQ(DayOfWeek(0), 7);                      // Saturday
    EXPECT_EQ(DayOfWeek(-1.25), 6);                  // Friday
    EXPECT_EQ(DayOfWeek(date(2024, 2, 18)), 1);      // Sunday
    EXPECT_EQ(DayOfWeek(at(2024, 2, 15, 23, 0)), 5); // Thursday
    EXPECT_EQ(DayOfWeek(date(1, 1, 1)), 2);          // Monday

    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
}

TEST_F(DateTimeTest, IncMonthClipsTheDayAndKeepsTheTime)
{
    const struct {
        TDateTime from;
        int months;
        const char* expected;
    } cases[] = {
        {date(2024, 1, 31), 1, "29/02/2024 00:00:00.000"},
        {date(2023, 1, 31), 1, "28/02/2023 00:00:00.000"},
        {date(2024, 3, 31), -1, "29/02/2024 00:00:00.000"},
        {date(2024, 11, 15), 3, "15/02/2025 00:00:00.000"},
        {date(2024, 2, 29), -12, "28/02/2023 00:00:00.000"},
        {at(2024, 1, 31, 10, 30), 1, "29/02/2024 10:30:00.000"},
        {-1.25, 1, "29/01/1900 06:00:00.000"}, // crosses day 0: time stays 06:00
        {at(1900, 1, 29, 6, 0), -1, "29/12/1899 06:00:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(IncMonth(c.from, c.months)), c.expected) << c.from << " " << c.months;
    EXPECT_DOUBLE_EQ(IncMonth(at(1900, 1, 29, 6, 0), -1), -1.25);
}

TEST_F(DateTimeTest, FormatDateTimePatternLetters)
{
    const TDateTime dt = kNow; // Thursday 15/02/2024 14:05:09.007
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "15/02/2024"},
        {"d/m/yy", "15/2/24"},
        {"y yyy", "24 2024"},
        {"yyyymmdd", "20240215"},
        {"yyyy-mm-dd", "2024-02-15"},
        {"hh:nn", "14:05"},
        {"hh:mm", "14:05"},
        {"HH:MM:SS", "14:05:09"},
        {"dd/mm/yyyy hh:mm:ss", "15/02/2024 14:05:09"},
        {"h'h 'mm", "14h 05"},     // quoted text keeps the hour-minute link
        {"hh mmm", "14 feb"},      // a month name is never minutes
        {"hh x mm", "14 x 02"},    // another letter breaks the link
        {"mm hh", "02 14"},
        {"mmm mmmm", "feb febrero"},
        {"ddd dddd", "jue jueves"},
        {"ddddd", "15/02/2024"},
        {"dddddd", "jueves, 15 de febrero de 2024"},
        {"dddd, d 'de' mmmm", "jueves, 15 de febrero"},
        {"\"Día\" dd", "Día 15"},
        {"'dd/mm' dd", "dd/mm 15"},
        {"s.z ss.zzz", "9.7 09.007"},
        {"t | tt", "14:05 | 14:05:09"},
        {"c", "15/02/2024 14:05:09"},
        {"", "15/02/2024 14:05:09"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"hh:nn a/p", "02:05 p"},
        {"h:nn ampm", "2:05 p. m."},
        {"b#q", "b#q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), dt), QString::fromUtf8(c.expected))
            << c.format;
}

TEST_F(DateTimeTest, FormatDateTimeTwelveHourClockEdges)
{
    const struct {
        TDateTime dt;
        const char* format;
        const char* expected;
    } cases[] = {
        {at(2024, 1, 1, 0, 30), "h:nn am/pm", "12:30 am"},
        {at(2024, 1, 1, 12, 0), "h:nn am/pm", "12:00 pm"},
        {at(2024, 1, 1, 9, 15), "hh:nn ampm", "09:15 a. m."},
        {at(2024, 1, 1, 21, 15), "h 'am/pm' hh", "21 am/pm 21"}, // quoted: not a marker
        {at(2024, 1, 1, 21, 15), "hh hh am/pm", "21 09 pm"},      // marker belongs to the later hour
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.dt), QString::fromUtf8(c.expected))
            << c.format;
}

TEST_F(DateTimeTest, FormatDateTimeUsesTheSettings)
{
    EXPECT_EQ(DateTimeToStr(date(2024, 2, 15)), "15/02/2024"); // no time when it is 0
    EXPECT_EQ(DateTimeToStr(-1.25), "29/12/1899 6:00:00");
    EXPECT_EQ(DateToStr(at(2024, 3, 5, 10, 0)), "05/03/2024");
    EXPECT_EQ(TimeToStr(at(2024, 3, 5, 7, 8, 9)), "7:08:09");

    TFormatSettings fs = TFormatSettings::Spanish();
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kNow, fs), "15-02-2024 14.05");
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), kNow, TFormatSettings::Invariant()),
              "02/15/2024 14:05:09");
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd mmmm"), kNow, TFormatSettings::Invariant()),
              "Thursday February");

    // A settings format naming itself must not recurse forever.
    fs.ShortDateFormat = QStringLiteral("ddddd");
    EXPECT_EQ(FormatDateTime(QStringLiteral("[ddddd]"), kNow, fs), "[]");
}

TEST_F(DateTimeTest, StrToDateReadsTheShortDateOrder)
{
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"15/02/2024", date(2024, 2, 15)},
        {" 5 / 3 / 2024 ", date(2024, 3, 5)},
        {"5/3/2024/", date(2024, 3, 5)},
        {"15/02", date(2024, 2, 15)}, // current year, from the clock
        {"05/03/24", date(2024, 3, 5)},
        {"05/03/74", date(1974, 3, 5)}, // window 50 from 2024: 1974..2073
        {"05/03/73", date(2073, 3, 5)},
        {"05/03/0", date(2000, 3, 5)},
        {"05/03/024", date(24, 3, 5)}, // three digits are not windowed
        {"29/02/2024", date(2024, 2, 29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), c.expected) << c.text;

    TFormatSettings ymd = TFormatSettings::Spanish();
    ymd.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(StrToDate(QStringLiteral("2024/02/15"), ymd), date(2024, 2, 15));
    const TFormatSettings mdy = TFormatSettings::Invariant();
    EXPECT_EQ(StrToDate(QStringLiteral("02/15/2024"), mdy), date(2024, 2, 15));
    EXPECT_EQ(StrToDate(QStringLiteral("02/15"), mdy), date(2024, 2, 15));

    TFormatSettings noWindow = TFormatSettings::Spanish();
    noWindow.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(StrToDate(QStringLiteral("05/03/99"), noWindow), date(2099, 3, 5));
}

TEST_F(DateTimeTest, StrToDateFailures)
{
    for (const char* bad : {"31/02/2024", "29/02/2023", "", "  ", "15", "15/02/2024x", "15-02-2024",
                            "abc", "15/02/2024 10:00", "15//2024", "15/13/2024", "15/02/12345"}) {
        const QString s = QString::fromUtf8(bad);
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDate(s, v)) << bad;
        EXPECT_EQ(v, 7);
        EXPECT_EQ(StrToDateDef(s, -3), -3);
        EXPECT_EQ(convertErrorOf([&] { StrToDate(s); }), QStringLiteral("'%1' is not a valid date").arg(s));
    }
}

TEST_F(DateTimeTest, StrToTimeForms)
{
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"14:05", EncodeTime(14, 5, 0, 0)},
        {"14", EncodeTime(14, 0, 0, 0)},
        {" 14 : 05 : 09 ", EncodeTime(14, 5, 9, 0)},
        {"14:05:09,7", EncodeTime(14, 5, 9, 7)},
        {"14:05:09.250", EncodeTime(14, 5, 9, 250)},
        {"2:05 pm", EncodeTime(14, 5, 0, 0)},
        {"2:05 p. m.", EncodeTime(14, 5, 0, 0)},
        {"PM 2:05", EncodeTime(14, 5, 0, 0)},
        {"12:30 AM", EncodeTime(0, 30, 0, 0)},
        {"12:30 pm", EncodeTime(12, 30, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToTime(QString::fromUtf8(c.text)), c.expected) << c.text;

    for (const char* bad : {"", "24:00", "13:00 pm", "0:30 am", "14:", "14:60", "14:05x", "x"}) {
        const QString s = QString::fromUtf8(bad);
        EXPECT_EQ(convertErrorOf([&] { StrToTime(s); }), QStringLiteral("'%1' is not a valid time").arg(s));
    }
}

TEST_F(DateTimeTest, StrToDateTimeForms)
{
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("15/02/2024 14:05:09")), at(2024, 2, 15, 14, 5, 9));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("15/02/2024")), date(2024, 2, 15));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("15/02/24 2:05 pm")), at(2024, 2, 15, 14, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("14:05")), EncodeTime(14, 5, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("29/12/1899 06:00")), -1.25);
    // What DateTimeToStr writes reads back.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(at(1850, 7, 4, 18, 30, 15))), at(1850, 7, 4, 18, 30, 15));

    for (const char* bad : {"31/02/2024 10:00", "15/02/2024 25:00", "15/02/2024 10:00 x", "x"}) {
        const QString s = QString::fromUtf8(bad);
        EXPECT_EQ(convertErrorOf([&] { StrToDateTime(s); }),
                  QStringLiteral("'%1' is not a valid date and time").arg(s));
        EXPECT_EQ(StrToDateTimeDef(s, 1), 1);
    }
}

TEST_F(DateTimeTest, ClockCanBeReplacedAndRestored)
{
    EXPECT_DOUBLE_EQ(Now(), kNow);
    EXPECT_EQ(Date(), 45337);
    EXPECT_EQ(TimeToStr(Time()), "14:05:09");

    SetClock(nullptr);
    const QDateTime real = QDateTime::currentDateTime();
    EXPECT_LT(std::abs(Now() - QDateTimeToDateTime(real)), 60.0 / 86400);
}

TEST_F(DateTimeTest, QtConversions)
{
    const QDateTime qdt(QDate(2024, 2, 15), QTime(14, 5, 9, 7));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(qdt), kNow);
    EXPECT_EQ(DateTimeToQDateTime(kNow), qdt);
    EXPECT_EQ(DateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DateTimeToQDate(kNow), QDate(2024, 2, 15));
    EXPECT_EQ(QDateToDateTime(QDate(2024, 2, 15)), 45337);
    EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0);
    EXPECT_EQ(QDateToDateTime(QDate()), 0);
}
