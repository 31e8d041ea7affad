/*
 * Builds two complete sets of regional settings, one Spanish and one culture-neutral, and holds
 * the set that the whole process shares. Both factories start from a default object, overwrite its
 * fields and split their month and day names out of a single text. The shared set starts as the
 * Spanish one and is handed out by reference, so an assignment through that reference changes what
 * later callers read.
 */
#include "platform/rtl/FormatSettings.h"

namespace {

// The position in the text becomes the index in the list, so months must start at January and days
// at Sunday. Decoding as UTF-8 keeps accented names such as "mié" whole.
QStringList names(const char* list)
{
    return QString::fromUtf8(list).split(u'|');
}

} // namespace

TFormatSettings TFormatSettings::Spanish()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u';';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    fs.ShortTimeFormat = QStringLiteral("h:nn");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss");
    fs.TimeAMString = QStringLiteral("a. m.");
    fs.TimePMString = QStringLiteral("p. m.");
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    fs.ShortMonthNames = names("ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic");
    fs.LongMonthNames = names("enero|febrero|marzo|abril|mayo|junio|julio|agosto|"
                              "septiembre|octubre|noviembre|diciembre");
    fs.ShortDayNames = names("dom|lun|mar|mié|jue|vie|sáb");
    fs.LongDayNames = names("domingo|lunes|martes|miércoles|jueves|viernes|sábado");
    return fs;
}

TFormatSettings TFormatSettings::Invariant()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u',';
    fs.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, dd MMMM yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QStringLiteral("¤");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    fs.ShortMonthNames = names("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec");
    fs.LongMonthNames = names("January|February|March|April|May|June|July|August|"
                              "September|October|November|December");
    fs.ShortDayNames = names("Sun|Mon|Tue|Wed|Thu|Fri|Sat");
    fs.LongDayNames = names("Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday");
    return fs;
}

TFormatSettings& FormatSettings()
{
    // Being local to the function, the object is built on the first call, so static initialisers
    // elsewhere can already use it.
    static TFormatSettings settings = TFormatSettings::Spanish();
    return settings;
}
