#pragma once
// Number to text and back, with the platform's rules and messages.
#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QtGlobal>

QString IntToStr(int value);
QString IntToStr(long value); // qsizetype and friends
QString IntToStr(qint64 value);

// Leading blanks, a sign and a "$" or "0x" hexadecimal prefix are accepted;
// anything after the digits fails with EConvertError.
int StrToInt(const QString& s);
qint64 StrToInt64(const QString& s);
int StrToIntDef(const QString& s, int defaultValue);
qint64 StrToInt64Def(const QString& s, qint64 defaultValue);
bool TryStrToInt(const QString& s, int& value);
bool TryStrToInt64(const QString& s, qint64& value);

// General format with 15 significant digits: "1234,5", "1E20", "1,5E-7".
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());

// Blanks around the number and an exponent are accepted; only the decimal
// separator of the settings, never a thousands separator.
double StrToFloat(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(const QString& s, double defaultValue,
                     const TFormatSettings& fs = FormatSettings());

// Format patterns: "#,##0.00", "0.###", "000000", "0.00E+00", with up to
// three sections (positive; negative; zero) and quoted literal text.
QString FormatFloat(const QString& format, double value,
                    const TFormatSettings& fs = FormatSettings());
