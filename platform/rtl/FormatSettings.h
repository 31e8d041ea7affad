#pragma once
// Regional settings that drive the date, time and number conversions.
#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QChar DecimalSeparator{u','};
    QChar ThousandSeparator{u'.'};
    QChar DateSeparator{u'/'};
    QChar TimeSeparator{u':'};
    QChar ListSeparator{u';'};
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString;
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    QStringList ShortMonthNames; // 12, January first
    QStringList LongMonthNames;  // 12
    QStringList ShortDayNames;   // 7, Sunday first
    QStringList LongDayNames;    // 7

    // es-ES, as a Windows desktop configures it.
    static TFormatSettings Spanish();
    // Culture-neutral settings (English names, "." decimal).
    static TFormatSettings Invariant();
};

// The process-wide settings: Spanish until assigned. The program reads them
// once at start; tests may assign other values.
TFormatSettings& FormatSettings();
