/*
 * Works out the type of a T-SQL expression from the types of its parts: literals, operators and
 * function calls. Named types are built through TypeOfDecl, which fills an ExprType from a
 * declaration, and Decl turns one back into a declaration. Knowledge comes in three degrees that
 * callers must tell apart: nothing known, only the class known with an empty name, and a full type
 * with name, size, precision and scale. ArithmeticType settles dates, texts and unknowns first and
 * leaves pairs of numbers to NumberResult.
 */
#include "platform/db/sqlite/SqlTypes.h"

#include "platform/db/sqlite/SqlDecimal.h"

#include <QSet>
#include <algorithm>

namespace {

ExprType Unknown()
{
    return ExprType();
}

// The size is held within 1 to 8000, so an empty text still gets a length of 1.
ExprType Text(int size, bool national)
{
    ExprType t = TypeOfDecl(national ? QStringLiteral("NVARCHAR") : QStringLiteral("VARCHAR"));
    t.size = std::clamp(size, 1, 8000);
    return t;
}

// A number of unknown kind: the name stays empty, so IsInteger, IsDecimal and IsFloat are all
// false and Decl gives an empty text.
ExprType SomeNumber()
{
    ExprType t;
    t.cls = SqlClass::Number;
    return t;
}

int IntRank(const QString& n)
{
    if (n == QLatin1String("bigint"))
        return 4;
    if (n == QLatin1String("int"))
        return 3;
    if (n == QLatin1String("smallint"))
        return 2;
    if (n == QLatin1String("tinyint"))
        return 1;
    return 0; // bit
}

// The order of the tests is the precedence: an unnamed side makes the result unnamed, then float
// wins over everything, then come integers, money and decimals.
ExprType NumberResult(QChar op, const ExprType& a, const ExprType& b)
{
    if (a.name.isEmpty() || b.name.isEmpty())
        return SomeNumber();
    if (a.IsFloat() || b.IsFloat())
        return NamedType("FLOAT");
    if (a.IsInteger() && b.IsInteger()) {
        const ExprType& wider = IntRank(a.name) >= IntRank(b.name) ? a : b;
        // Integers narrower than int are raised to it: smallint with tinyint gives INT, while
        // bigint with int stays bigint.
        return IntRank(wider.name) >= 3 ? wider : NamedType("INT");
    }
    const bool aMoney = a.name.endsWith(QLatin1String("money")), bMoney = b.name.endsWith(QLatin1String("money"));
    // Money holds only against money or an integer; with a decimal on the other side it goes on to
    // the decimal rules. Two smallmoney values also give MONEY.
    if ((aMoney && (bMoney || b.IsInteger())) || (bMoney && a.IsInteger()))
        return NamedType("MONEY");
    // An integer takes part as a decimal with all its digits and scale 0, so an int enters as
    // (10,0).
    const SqlDecimalType r = SqlDecimalResultType(char(op.unicode()), {a.DecPrecision(), a.DecScale()},
                                                  {b.DecPrecision(), b.DecScale()});
    return DecimalType(r.precision, r.scale);
}

} // namespace

bool ExprType::IsInteger() const
{
    return name == QLatin1String("int") || name == QLatin1String("bigint") || name == QLatin1String("smallint") ||
           name == QLatin1String("tinyint") || name == QLatin1String("bit");
}

bool ExprType::IsDecimal() const
{
    return name == QLatin1String("decimal") || name == QLatin1String("numeric") || name == QLatin1String("money") ||
           name == QLatin1String("smallmoney");
}

bool ExprType::IsFloat() const
{
    return name == QLatin1String("float") || name == QLatin1String("real");
}

// For integers this is the digit count of the largest value: 2147483647 has 10 and a tinyint's 255
// has 3. Types not listed use their stored precision.
int ExprType::DecPrecision() const
{
    if (name == QLatin1String("bigint"))
        return 19;
    if (name == QLatin1String("int"))
        return 10;
    if (name == QLatin1String("smallint"))
        return 5;
    if (name == QLatin1String("tinyint"))
        return 3;
    if (name == QLatin1String("bit"))
        return 1;
    if (name == QLatin1String("smallmoney"))
        return 10;
    return precision;
}

int ExprType::DecScale() const
{
    return IsInteger() ? 0 : scale;
}

// Numeric is written as DECIMAL too, and a size of 2147483647 as (MAX). An unnamed type gives an
// empty text, which callers have to expect.
QString ExprType::Decl() const
{
    if (name.isEmpty())
        return QString();
    if (name == QLatin1String("decimal") || name == QLatin1String("numeric"))
        return QStringLiteral("DECIMAL(%1,%2)").arg(precision).arg(scale);
    if (name.contains(QLatin1String("char")) || name.contains(QLatin1String("binary")))
        return name.toUpper() + (size >= 2147483647 ? QStringLiteral("(MAX)") : QStringLiteral("(%1)").arg(size));
    return name.toUpper();
}

ExprType TypeOfDecl(const QString& declaredType)
{
    ExprType t;
    const SqlTypeInfo info = SqlTypeOf(declaredType);
    // An unrecognised declaration gives the default type without even a class.
    if (info.name.isEmpty())
        return t;
    t.cls = SqlClassOfType(declaredType);
    t.name = info.name;
    t.precision = info.precision;
    t.scale = info.scale;
    t.size = info.size;
    return t;
}

ExprType DecimalType(int precision, int scale)
{
    return TypeOfDecl(QStringLiteral("DECIMAL(%1,%2)").arg(precision).arg(scale));
}

ExprType NamedType(const char* declaredType)
{
    return TypeOfDecl(QLatin1String(declaredType));
}

// Takes the unsigned text of a Number token, as a sign is a token of its own. The digits decide:
// 12.50 is DECIMAL(4,2) and 2147483648, too big for INT, is DECIMAL(10,0), not BIGINT.
ExprType NumberLiteralType(const QString& text)
{
    if (text.contains(u'e', Qt::CaseInsensitive))
        return NamedType("FLOAT");
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    // Leading zeros must not add precision: 007.50 counts as 7.50, DECIMAL(3,2).
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
    if (dot < 0) {
        bool ok = false;
        const qint64 v = whole.toLongLong(&ok);
        if (ok && v <= 2147483647)
            return NamedType("INT");
    }
    // A lone zero before the dot is not counted, so 0.05 is DECIMAL(2,2). The minimum of 1 covers
    // "0.", which has no counted digit at all.
    const int intDigits = whole == QLatin1String("0") ? 0 : int(whole.size());
    const int p = std::max(1, intDigits + int(frac.size()));
    // 38 is the greatest decimal precision; longer literals fall back to FLOAT.
    if (p > 38)
        return NamedType("FLOAT");
    return DecimalType(p, int(frac.size()));
}

// The length of two texts joined; a MAX text stays MAX instead of overflowing.
static int JoinedSize(int a, int b)
{
    // Added in 64 bits, since two sizes of 2147483647 would overflow an int.
    return int(std::min<int64_t>(int64_t(a) + b, 2147483647));
}

ExprType ArithmeticType(const QString& op, const ExprType& a, const ExprType& b)
{
    if (op == QLatin1String("||"))
        return Text(JoinedSize(a.size, b.size), a.IsNational() || b.IsNational());
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        // Dates come before texts, so a date plus a text is DATETIME. The difference of two dates
        // is only known to be a number.
        if (a.cls == SqlClass::Date || b.cls == SqlClass::Date) {
            if (op == QLatin1String("-") && a.cls == SqlClass::Date && b.cls == SqlClass::Date)
                return SomeNumber();
            return NamedType("DATETIME");
        }
    }
    if (op == QLatin1String("+")) {
        const bool aText = a.cls == SqlClass::Text, bText = b.cls == SqlClass::Text;
        // "+" joins when one side is text and the other is text or unknown. Two unknown sides do
        // not match and end as Unknown below.
        if ((aText && (bText || b.cls == SqlClass::Unknown)) || (bText && a.cls == SqlClass::Unknown))
            return Text(JoinedSize(a.size, b.size), a.IsNational() || b.IsNational());
        // Against a number the text converts, so the result is the number's own type: '5' plus a
        // tinyint stays tinyint.
        if (aText && b.cls == SqlClass::Number)
            return b;
        if (bText && a.cls == SqlClass::Number)
            return a;
    }
    if (a.cls == SqlClass::Unknown && b.cls == SqlClass::Unknown)
        return Unknown();
    // Two integers follow the rule for "+", so tinyint & tinyint gives INT.
    if (op == QLatin1String("&") || op == QLatin1String("|") || op == QLatin1String("^"))
        return a.IsInteger() && b.IsInteger() ? NumberResult(u'+', a, b) : SomeNumber();
    // A text takes the named type of the other side: '5' * DECIMAL(5,2) is worked out as
    // DECIMAL(5,2) times DECIMAL(5,2). Two texts merely swap types and end as an unnamed number.
    const ExprType x = a.cls == SqlClass::Number ? a : (a.cls == SqlClass::Text && !b.name.isEmpty() ? b : a);
    const ExprType y = b.cls == SqlClass::Number ? b : (b.cls == SqlClass::Text && !a.name.isEmpty() ? a : b);
    if (x.cls != SqlClass::Number || y.cls != SqlClass::Number)
        return SomeNumber();
    return NumberResult(op.isEmpty() ? QChar(u'+') : op[0], x, y);
}

// Expects f in lower case, as the lookups are case-sensitive. Missing arguments count as Unknown,
// and so does the result of a function not listed here.
ExprType FunctionResultType(const QString& f, const std::vector<ExprType>& args)
{
    static const QSet<QString> text = {"left", "right", "substring", "rtrim", "ltrim", "upper", "lower",
                                       "replace", "str", "space", "replicate", "char", "nchar", "db_name",
                                       "app_name", "newid", "host_name", "user_name", "suser_sname",
                                       "quotename", "stuff", "reverse", "concat", "fnquorix_gettoken"};
    static const QSet<QString> integer = {"len", "charindex", "patindex", "datediff", "datepart", "year",
                                          "month", "day", "count", "db_id", "object_id", "ascii", "unicode",
                                          "datalength", "isnumeric", "fnquorix_getserie"};
    static const QSet<QString> sameAsArgument = {"abs", "round", "sign", "max", "min", "isnull", "nullif"};
    static const QSet<QString> floating = {"power", "sqrt", "exp", "log", "log10", "rand", "pi"};
    static const QSet<QString> ranks = {"row_number", "rank", "dense_rank", "ntile", "count_big"};
    const ExprType first = args.empty() ? Unknown() : args[0];
    if (text.contains(f)) {
        // These functions never lengthen their text, so the argument's size is a sound upper
        // bound; the others get 8000.
        const bool sized = f == QLatin1String("ltrim") || f == QLatin1String("rtrim") || f == QLatin1String("upper") ||
                           f == QLatin1String("lower") || f == QLatin1String("substring") ||
                           f == QLatin1String("left") || f == QLatin1String("right");
        return Text(sized && first.cls == SqlClass::Text ? first.size : 8000,
                    f == QLatin1String("nchar") || (sized && first.IsNational()));
    }
    if (integer.contains(f))
        return NamedType("INT");
    if (ranks.contains(f))
        return NamedType("BIGINT");
    if (floating.contains(f))
        return NamedType("FLOAT");
    if (sameAsArgument.contains(f))
        return first;
    // Takes the first argument of known class, so a leading NULL of unknown type does not hide the
    // type of those after it.
    if (f == QLatin1String("coalesce")) {
        for (const ExprType& a : args)
            if (a.cls != SqlClass::Unknown)
                return a;
        return Unknown();
    }
    // The first argument is the condition; the type comes from the second, and the third is not
    // looked at.
    if (f == QLatin1String("iif"))
        return args.size() > 1 ? args[1] : Unknown();
    // A decimal loses its scale and keeps its precision: DECIMAL(10,2) gives DECIMAL(10,0). Money
    // and other types stay as they are.
    if (f == QLatin1String("floor") || f == QLatin1String("ceiling"))
        return first.IsDecimal() && !first.name.endsWith(QLatin1String("money")) ? DecimalType(first.precision, 0)
                                                                                 : first;
    if (f == QLatin1String("sum")) {
        // Small integers add up as INT and bigint stays bigint. A decimal widens to full precision
        // with its scale kept: DECIMAL(10,2) gives DECIMAL(38,2).
        if (first.IsInteger())
            return first.name == QLatin1String("bigint") ? first : NamedType("INT");
        if (first.IsDecimal() && !first.name.endsWith(QLatin1String("money")))
            return DecimalType(38, first.scale);
        return first.cls == SqlClass::Unknown ? SomeNumber() : first;
    }
    if (f == QLatin1String("avg")) {
        if (first.IsInteger())
            return first.name == QLatin1String("bigint") ? first : NamedType("INT");
        // An average needs more decimals than its input, so the scale is at least 6: DECIMAL(10,2)
        // gives DECIMAL(38,6), and a scale of 8 stays 8.
        if (first.IsDecimal() && !first.name.endsWith(QLatin1String("money")))
            return DecimalType(38, std::max(first.scale, 6));
        return first.cls == SqlClass::Unknown ? SomeNumber() : first;
    }
    if (f == QLatin1String("scope_identity"))
        return DecimalType(38, 0);
    if (f == QLatin1String("getdate") || f == QLatin1String("dateadd") || f == QLatin1String("getutcdate"))
        return NamedType("DATETIME");
    return Unknown();
}
