#pragma once
// Date and time as the platform keeps them: a double counting days since
// 30 December 1899, whose fraction is the time of day. For negative values
// the time is the absolute fraction (-1.25 is 29/12/1899 06:00).
#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;

// Encoding and decoding. Years run from 1 to 9999.
TDateTime EncodeDate(int year, int month, int day); // EConvertError when invalid
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
TDateTime EncodeTime(int hour, int min, int sec, int msec); // EConvertError when invalid
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt); // always the positive time of day
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DayOfWeek(TDateTime dt); // 1 = Sunday ... 7 = Saturday
// Adds months; the day is clipped to the last day of the target month.
TDateTime IncMonth(TDateTime dt, int months = 1);

// The clock. Tests replace it; nullptr restores the local-time clock.
using TClock = std::function<TDateTime()>;
void SetClock(TClock clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The wait of polling loops, beside the clock: a plain sleep of the calling
// thread (no events). Tests replace it with an instant one; nullptr restores it.
using TSleep = std::function<void(int milliseconds)>;
void SetSleep(TSleep sleep);
void SleepMs(int milliseconds);

// Local date and time without time-zone conversion.
QDateTime DateTimeToQDateTime(TDateTime dt);
TDateTime QDateTimeToDateTime(const QDateTime& value); // 0 for an invalid value
QDate DateTimeToQDate(TDateTime dt);
TDateTime QDateToDateTime(const QDate& value); // 0 for an invalid value

// Formatting with the platform's pattern letters ("nn" minutes, "mm" month
// or minutes after "h", "ampm", quoted literals...). An empty format is "c".
QString FormatDateTime(const QString& format, TDateTime dt,
                       const TFormatSettings& fs = FormatSettings());
QString DateToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());

// Parsing. The order of day, month and year comes from ShortDateFormat;
// errors raise EConvertError.
TDateTime StrToDate(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateDef(const QString& s, TDateTime defaultValue,
                       const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs = FormatSettings());
TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue,
                       const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(const QString& s, TDateTime& value,
                      const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue,
                           const TFormatSettings& fs = FormatSettings());
