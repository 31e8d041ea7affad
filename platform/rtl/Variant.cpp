/*
 * Holds one value of several kinds in a std::variant and converts it on request. The kind is the
 * index of the alternative held, so the conversions switch on VarType and read the matching
 * alternative with std::get. In the As methods, a kind with no rule or a text that won't parse
 * falls out of the switch into CastError, which throws. Arrays sit behind a shared pointer:
 * copying a Variant shares the items, and the writing operator[] separates them first. ToQVariant
 * and FromQVariant carry values, nested arrays included, to and from Qt.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <cmath>

Variant::Variant(std::vector<Variant> items) : m_value(std::make_shared<std::vector<Variant>>(std::move(items))) {}

Variant Variant::Null()
{
    Variant v;
    v.m_value = NullTag{};
    return v;
}

Variant Variant::FromDateTime(double dateTime)
{
    Variant v;
    // The wrapper struct picks the DateTime alternative; a bare double would be stored as Float.
    v.m_value = DateTag{dateTime};
    return v;
}

Variant Variant::Array(std::initializer_list<Variant> items)
{
    return Variant(std::vector<Variant>(items));
}

TVarType Variant::VarType() const
{
    // TVarType must list its kinds in the same order as the alternatives of m_value: int64_t is
    // the third alternative, index 2, and Integer is the third enumerator, value 2. A kind added
    // to one list needs the same place in the other.
    return static_cast<TVarType>(m_value.index());
}

bool Variant::IsNumeric() const
{
    const TVarType t = VarType();
    return t == TVarType::Integer || t == TVarType::Float;
}

QString Variant::TypeName() const
{
    switch (VarType()) {
    case TVarType::Empty: return QStringLiteral("Empty");
    case TVarType::Null: return QStringLiteral("Null");
    case TVarType::Integer: return QStringLiteral("Int64");
    case TVarType::Float: return QStringLiteral("Double");
    case TVarType::Boolean: return QStringLiteral("Boolean");
    case TVarType::String: return QStringLiteral("UnicodeString");
    case TVarType::DateTime: return QStringLiteral("Date");
    case TVarType::Bytes: return QStringLiteral("Array Byte");
    case TVarType::Array: return QStringLiteral("Array Variant");
    }
    return QString();
}

// Declared noreturn, which is why the conversions can end with this call and no return statement.
void Variant::CastError(const char* to) const
{
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(), QLatin1String(to)));
}

QString Variant::AsString() const
{
    switch (VarType()) {
    case TVarType::Empty:
    case TVarType::Null: return QString();
    case TVarType::Integer: return QString::number(std::get<int64_t>(m_value));
    case TVarType::Float: return FloatToStr(std::get<double>(m_value));
    case TVarType::Boolean: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::String: return std::get<QString>(m_value);
    case TVarType::DateTime: return DateTimeToStr(std::get<DateTag>(m_value).value);
    case TVarType::Bytes: return QString::fromLatin1(std::get<QByteArray>(m_value));
    case TVarType::Array: break;
    }
    CastError("UnicodeString");
}

int64_t Variant::AsInteger() const
{
    switch (VarType()) {
    case TVarType::Empty: return 0;
    case TVarType::Integer: return std::get<int64_t>(m_value);
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    case TVarType::Float: return static_cast<int64_t>(std::nearbyint(std::get<double>(m_value)));
    case TVarType::DateTime: return static_cast<int64_t>(std::nearbyint(std::get<DateTag>(m_value).value));
    // True counts as -1, not 1, here and in AsFloat.
    case TVarType::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case TVarType::String: {
        const QString s = std::get<QString>(m_value).trimmed();
        bool ok = false;
        // Whole numbers are parsed directly first, because a double holds integers exactly only up
        // to 2^53: 9007199254740993 would come back as 9007199254740992 by way of a double.
        const qlonglong i = s.toLongLong(&ok);
        if (ok)
            return i;
        double d = 0;
        if (TryStrToFloat(s, d))
            return static_cast<int64_t>(std::nearbyint(d));
        break;
    }
    default: break;
    }
    CastError("Int64");
}

double Variant::AsFloat() const
{
    switch (VarType()) {
    case TVarType::Empty: return 0;
    case TVarType::Integer: return static_cast<double>(std::get<int64_t>(m_value));
    case TVarType::Float: return std::get<double>(m_value);
    case TVarType::DateTime: return std::get<DateTag>(m_value).value;
    case TVarType::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case TVarType::String: {
        double d = 0;
        if (TryStrToFloat(std::get<QString>(m_value), d))
            return d;
        break;
    }
    default: break;
    }
    CastError("Double");
}

// Null, date-times, bytes and arrays have no Boolean reading and raise. Texts are matched with
// True and False, ignoring case, before being tried as a number, where nonzero means true.
bool Variant::AsBoolean() const
{
    switch (VarType()) {
    case TVarType::Empty: return false;
    case TVarType::Boolean: return std::get<bool>(m_value);
    case TVarType::Integer: return std::get<int64_t>(m_value) != 0;
    case TVarType::Float: return std::get<double>(m_value) != 0;
    case TVarType::String: {
        const QString& s = std::get<QString>(m_value);
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (TryStrToFloat(s, d))
            return d != 0;
        break;
    }
    default: break;
    }
    CastError("Boolean");
}

double Variant::AsDateTime() const
{
    switch (VarType()) {
    case TVarType::Empty: return 0;
    case TVarType::DateTime: return std::get<DateTag>(m_value).value;
    case TVarType::Integer: return static_cast<double>(std::get<int64_t>(m_value));
    case TVarType::Float: return std::get<double>(m_value);
    case TVarType::String: {
        TDateTime d = 0;
        if (TryStrToDateTime(std::get<QString>(m_value), d))
            return d;
        break;
    }
    default: break;
    }
    CastError("Date");
}

QByteArray Variant::AsBytes() const
{
    switch (VarType()) {
    case TVarType::Empty:
    // Null gives no bytes rather than raising, as in AsString and unlike the number conversions.
    case TVarType::Null: return QByteArray();
    case TVarType::Bytes: return std::get<QByteArray>(m_value);
    case TVarType::String: return std::get<QString>(m_value).toUtf8();
    default: break;
    }
    CastError("Array Byte");
}

// 0 for a value that is not an array, which lets both operator[] reject such values with the
// bounds check before std::get is reached.
int Variant::ArrayCount() const
{
    if (!IsArray())
        return 0;
    return static_cast<int>(std::get<Items_t>(m_value)->size());
}

const std::vector<Variant>& Variant::Items() const
{
    static const std::vector<Variant> none;
    return IsArray() ? *std::get<Items_t>(m_value) : none;
}

const Variant& Variant::operator[](int index) const
{
    if (index < 0 || index >= ArrayCount())
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    return (*std::get<Items_t>(m_value))[static_cast<size_t>(index)];
}

// Indexing for writing separates only this level. With b a copy of a, b[0][1] = 5 first copies b's
// outer items, whose inner array is still shared with a's, and the second index then copies that
// inner array too.
Variant& Variant::operator[](int index)
{
    if (index < 0 || index >= ArrayCount())
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    auto& items = std::get<Items_t>(m_value);
    if (items.use_count() > 1) // copy on write: copies of a Variant never share changes
        items = std::make_shared<std::vector<Variant>>(*items);
    return (*items)[static_cast<size_t>(index)];
}

QVariant Variant::ToQVariant() const
{
    switch (VarType()) {
    case TVarType::Empty: return QVariant();
    // A null QVariant typed as string stays valid, so FromQVariant can tell it from Empty and give
    // Null back.
    case TVarType::Null: return QVariant(QMetaType::fromType<QString>());
    case TVarType::Integer: return QVariant(static_cast<qlonglong>(std::get<int64_t>(m_value)));
    case TVarType::Float: return QVariant(std::get<double>(m_value));
    case TVarType::Boolean: return QVariant(std::get<bool>(m_value));
    case TVarType::String: return QVariant(std::get<QString>(m_value));
    case TVarType::DateTime: return QVariant(DateTimeToQDateTime(std::get<DateTag>(m_value).value));
    case TVarType::Bytes: return QVariant(std::get<QByteArray>(m_value));
    case TVarType::Array: {
        QVariantList list;
        for (const Variant& v : Items())
            list.append(v.ToQVariant());
        return list;
    }
    }
    return QVariant();
}

Variant Variant::FromQVariant(const QVariant& v)
{
    // The order matters: an invalid QVariant also reports isNull, so testing that first would turn
    // Empty into Null.
    if (!v.isValid())
        return Variant();
    if (v.isNull())
        return Variant::Null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return Variant(static_cast<int64_t>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QDateTime: return Variant::FromDateTime(QDateTimeToDateTime(v.toDateTime()));
    case QMetaType::QDate: return Variant::FromDateTime(QDateTimeToDateTime(v.toDate().startOfDay()));
    case QMetaType::QByteArray: return Variant(v.toByteArray());
    case QMetaType::QVariantList: {
        std::vector<Variant> items;
        for (const QVariant& item : v.toList())
            items.push_back(FromQVariant(item));
        return Variant(std::move(items));
    }
    // Kinds not listed above, such as unsigned 64-bit integers, are kept as their text.
    default: return Variant(v.toString());
    }
}

// Integer 2 equals Float 2.0, but Boolean true equals neither -1 nor 1, and the text "2" is not
// the number 2, since other kinds must match before values are compared.
bool Variant::operator==(const Variant& other) const
{
    const TVarType a = VarType();
    const TVarType b = other.VarType();
    auto numberish = [](TVarType t) {
        return t == TVarType::Integer || t == TVarType::Float || t == TVarType::DateTime;
    };
    if (numberish(a) && numberish(b)) {
        // Two integers are compared as such, since converting to double could make different
        // values above 2^53 look equal.
        if (a == TVarType::Integer && b == TVarType::Integer)
            return std::get<int64_t>(m_value) == std::get<int64_t>(other.m_value);
        return AsFloat() == other.AsFloat();
    }
    if (a != b)
        return false;
    switch (a) {
    case TVarType::Empty:
    case TVarType::Null: return true;
    case TVarType::Boolean: return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case TVarType::String: return std::get<QString>(m_value) == std::get<QString>(other.m_value);
    case TVarType::Bytes: return std::get<QByteArray>(m_value) == std::get<QByteArray>(other.m_value);
    case TVarType::Array: return Items() == other.Items();
    default: return false;
    }
}
