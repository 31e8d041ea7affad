#pragma once
// Dates as the embedded engine keeps them: ISO text "yyyy-mm-dd hh:nn:ss.zzz",
// which sorts and compares as text. Literals written for a DATETIME column
// are read in the session's date order (SET DATEFORMAT), by default the
// process's (month, day, year as on an English-language server).
#include "platform/rtl/DateTime.h"

#include <QString>

struct SqlStamp {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, msec = 0;

    bool IsValid() const;
    qint64 DayNumber() const; // Julian day
    qint64 MSecOfDay() const { return ((hour * 60LL + minute) * 60 + second) * 1000 + msec; }
    static SqlStamp FromDayNumber(qint64 julianDay, qint64 msecOfDay);
};

// The order of day, month and year in a date text.
enum class DateOrder { MDY, DMY, YMD };

// The process's default date format, for sessions that sent no SET
// DATEFORMAT; an empty text restores "mm/dd/yyyy".
void SetSqlDateFormat(const QString& format);
QString SqlDateFormat();
DateOrder SqlDateOrder();

QString StampToIso(const SqlStamp& s);
// ISO forms: "yyyy-mm-dd", with " " or "T" and "hh:nn[:ss[.zzz]]".
bool ParseIsoStamp(const QString& text, SqlStamp& out);
// A literal in the given order, in ISO form or as "yyyymmdd"; an optional
// time follows. A time alone gives 1 January 1900, as the server does.
bool ParseDateLiteral(const QString& text, DateOrder order, SqlStamp& out);

TDateTime StampToDateTime(const SqlStamp& s);
// The stored form "yyyy-mm-dd hh:nn:ss.zzz" in UTF-8, straight to a date and
// time (as ParseIsoStamp and StampToDateTime give it); false for any other text.
bool StoredTextToDateTime(const char* text, qsizetype size, TDateTime& out);
SqlStamp DateTimeToStamp(TDateTime dt);
// A DATETIME value as the server keeps it: in ticks of 1/300 s (.000, .003,
// .007), rounded to the nearest; 999 ms rounds to the next second.
SqlStamp RoundToDatetime(const SqlStamp& s);
// Stored form of a date and time, rounded to DATETIME's precision.
QString DateTimeToIso(TDateTime dt);

// The server's text of a failed date conversion.
QString DateConversionError();
