/*
 * Translates between the values a dataset holds for its current record and the typed, textual and
 * display forms that callers and controls use. A field stores no value of its own: getters go
 * through Value to the dataset, and the SetAs setters end in SetValue, which runs the virtual
 * Convert before handing the result over. A value that fails its syntax or range check therefore
 * raises before the record is touched. Display properties may change at any time and are announced
 * through the dataset while it is open, but the dataset link, name and kind are fixed until it
 * closes. The factory functions at the end choose the class for a column type and attach
 * persistent fields.
 */
#include "platform/db/TField.h"

#include "platform/db/TDataSet.h"
#include "platform/rtl/NumConv.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Both states count as no value: getters can then answer blank, zero or false without converting,
// and SetValue stores Null for either.
bool IsNullish(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool IsStringVariant(const Variant& v) { return v.VarType() == TVarType::String; }

} // namespace

// ---------------------------------------------------------------- TField

TField::TField(TComponent* owner, TFieldType type) : QObject(nullptr), TComponent(this, owner), m_dataType(type) {}

TField::~TField()
{
    // The dataset lists its fields by plain pointer, so the field has to leave that list before it
    // goes away.
    if (m_dataSet)
        m_dataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Both datasets are checked before either list changes, so a refusal leaves the field where it
    // was.
    if ((m_dataSet && m_dataSet->Active()) || (dataSet && dataSet->Active()))
        DatabaseError(DBText::DataSetOpen);
    // This method does not assign m_dataSet itself; it relies on RemoveField and AddField to keep
    // the link in step with the lists.
    if (m_dataSet)
        m_dataSet->RemoveField(this);
    if (dataSet)
        dataSet->AddField(this);
}

void TField::SetFieldName(const QString& name)
{
    // A field is bound to its column by name when the dataset opens, so a rename cannot take
    // effect on an open one. Setting the same name again is accepted.
    if (m_dataSet && m_dataSet->Active() && name != m_fieldName)
        DatabaseError(DBText::DataSetOpen);
    m_fieldName = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    // The kind decides whether values come from a bound column or a calculated slot, so it has to
    // stay put while records are being read.
    if (m_dataSet && m_dataSet->Active() && kind != m_fieldKind)
        DatabaseError(DBText::DataSetOpen);
    m_fieldKind = kind;
}

int TField::Index() const
{
    if (!m_dataSet)
        return -1;
    // The position is searched for on each call rather than stored, so moving or removing other
    // fields cannot leave it stale.
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (m_dataSet->Fields(i) == this)
            return i;
    return -1;
}

void TField::SetIndex(int value)
{
    if (!m_dataSet)
        return;
    std::vector<TField*>& campos = m_dataSet->m_fields;
    const int desde = Index();
    // Targets outside the list go to the nearest end: with 5 fields, 9 becomes 4 and -1 becomes 0.
    const int hasta = std::clamp(value, 0, static_cast<int>(campos.size()) - 1);
    if (desde < 0 || desde == hasta)
        return;
    // Values are read through the bound column or the calculated slot, never
    // by position, so only the list and the controls' layout change.
    campos.erase(campos.begin() + desde);
    // The target is the position after the removal, so it needs no correction. Moving A to 2 in A
    // B C D leaves B C D, then gives B C A D, with A at 2.
    campos.insert(campos.begin() + hasta, this);
    // Dynamic fields are made again on every open: the dataset keeps the order.
    if (m_dynamic)
        m_dataSet->RememberFieldOrder();
    PropertyChanged(true);
}

void TField::SetDisplayLabel(const QString& label)
{
    // The comparison uses the stored label, not the field name that DisplayLabel falls back to.
    // Setting a label equal to the name therefore still stores it, and a later rename no longer
    // shows.
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int width)
{
    // Zero or a negative width hands the choice back to DefaultWidth.
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    PropertyChanged(true);
}

void TField::SetVisible(bool value)
{
    if (value == m_visible)
        return;
    m_visible = value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    PropertyChanged(true);
}

void TField::PropertyChanged(bool layout)
{
    // Without an open dataset nothing is sent, which also lets constructors call the property
    // setters. A layout change concerns the columns themselves; the other event only the texts
    // shown in them.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(layout ? TDataEvent::LayoutChange : TDataEvent::DataSetChange);
}

bool TField::IsNull() const { return IsNullish(Value()); }

Variant TField::Value() const
{
    // Reading a detached field gives Null, while writing to one raises in SetValue.
    if (!m_dataSet)
        return Variant::Null();
    return m_dataSet->GetFieldValue(this);
}

void TField::SetValue(const Variant& value)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    // Null skips Convert, so Clear works for every field type and the overrides need not handle a
    // null input. Convert may still return Null itself, as several do for blank text.
    const Variant stored = IsNullish(value) ? Variant::Null() : Convert(value);
    m_dataSet->SetFieldValue(this, stored);
}

Variant TField::Convert(const Variant& value) const { return value; }

void TField::AccessError(const QString& typeName) const
{
    DatabaseError(DBText::FieldAccessError(DisplayName(), typeName));
}

QString TField::AsString() const { return Value().AsString(); }
void TField::SetAsString(const QString& value) { SetValue(Variant(value)); }
// The base typed getters refuse, and a subclass overrides those it supports: an integer field
// answers AsFloat but raises on AsBoolean. AccessError does not return, so no value is needed
// here.
qint64 TField::AsInteger() const { AccessError(QStringLiteral("Integer")); }
void TField::SetAsInteger(qint64 value) { SetValue(Variant(static_cast<int64_t>(value))); }
double TField::AsFloat() const { AccessError(QStringLiteral("Float")); }
// The base setters accept their type for any field and leave the decision to Convert: 2.6 set on
// an integer field is stored as 3.
void TField::SetAsFloat(double value) { SetValue(Variant(value)); }
bool TField::AsBoolean() const { AccessError(QStringLiteral("Boolean")); }
void TField::SetAsBoolean(bool value) { SetValue(Variant(value)); }
TDateTime TField::AsDateTime() const { AccessError(QStringLiteral("DateTime")); }
void TField::SetAsDateTime(TDateTime value) { SetValue(Variant::FromDateTime(value)); }

QString TField::GetText(bool) const { return AsString(); }

QString TField::Text() const
{
    // An assigned handler decides completely: if it leaves the text empty, the field's own format
    // is not used instead. The false argument asks for text to edit; DisplayText passes true.
    if (OnGetText.assigned()) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return GetText(false);
}

QString TField::DisplayText() const
{
    if (OnGetText.assigned()) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return GetText(true);
}

void TField::SetText(const QString& text)
{
    if (OnSetText.assigned())
        OnSetText(this, text);
    else
        SetAsString(text);
}

// ---------------------------------------------------------------- strings

TStringField::TStringField(TComponent* owner, TFieldType type) : TField(owner, type) { SetSize(20); }

QString TStringField::AsString() const { return Value().AsString(); }

qint64 TStringField::AsInteger() const
{
    // Empty text reads as 0, but text made only of spaces is still passed to StrToInt64.
    const QString s = AsString();
    return s.isEmpty() ? 0 : StrToInt64(s);
}

double TStringField::AsFloat() const
{
    const QString s = AsString();
    return s.isEmpty() ? 0 : StrToFloat(s);
}

bool TStringField::AsBoolean() const
{
    const QString s = AsString();
    // Only the first character counts: "Yes", "true" and "10" are true, "No", "0" and " T" are
    // false. The empty test must come first because s[0] needs a character.
    return !s.isEmpty() && QStringLiteral("YyTt1").contains(s[0]);
}

// Writes a letter that AsBoolean recognises, instead of leaving the wording to the variant's own
// text conversion in Convert.
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? QStringLiteral("T") : QStringLiteral("F")); }

TDateTime TStringField::AsDateTime() const
{
    const QString s = AsString();
    return s.isEmpty() ? 0 : StrToDateTime(s);
}

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

Variant TStringField::Convert(const Variant& value) const { return Variant(value.AsString()); }

// ---------------------------------------------------------------- numbers

TNumericField::TNumericField(TComponent* owner, TFieldType type) : TField(owner, type)
{
    // No dataset is attached yet during construction, so this sends no notification.
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    // A format alters the text in the cells and not the columns, so the lighter notification is
    // enough.
    PropertyChanged(false);
}

QString TNumericField::GetText(bool displayText) const
{
    // Null has to be caught here, since AsFloat would turn it into 0 and the format would show a
    // number.
    if (IsNull())
        return QString();
    // The format is for display only. The text to edit stays plain so that Convert can parse it
    // again; separators or literals from a pattern could make it invalid.
    if (displayText && !m_displayFormat.isEmpty())
        return FormatFloat(m_displayFormat, AsFloat());
    return AsString();
}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type) : TNumericField(owner, type)
{
    // The limits have no initial values in the class, so each branch must set both. The default
    // branch gives ftInteger and ftAutoInc the signed 32-bit range.
    switch (type) {
    case ftSmallint:
        m_min = -32768;
        m_max = 32767;
        break;
    case ftWord:
        m_min = 0;
        m_max = 65535;
        break;
    case ftLargeint:
        m_min = std::numeric_limits<qint64>::min();
        m_max = std::numeric_limits<qint64>::max();
        break;
    default:
        m_min = std::numeric_limits<qint32>::min();
        m_max = std::numeric_limits<qint32>::max();
        break;
    }
}

int TIntegerField::DefaultWidth() const
{
    // Three of these fit the longest value with its sign: -32768 takes 6, 65535 takes 5 and
    // -2147483648 takes 11. The ftLargeint width is shorter than its extremes, which need up to
    // 20.
    switch (DataType()) {
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftLargeint: return 15;
    default: return 11;
    }
}

QString TIntegerField::AsString() const
{
    const Variant v = Value();
    return IsNullish(v) ? QString() : IntToStr(static_cast<qint64>(v.AsInteger()));
}

void TIntegerField::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        SetValue(Variant(value));
}

qint64 TIntegerField::AsInteger() const
{
    const Variant v = Value();
    return IsNullish(v) ? 0 : v.AsInteger();
}

// A double holds whole numbers exactly only up to 2^53, so larger ftLargeint values can lose their
// last digits here and in a formatted display.
double TIntegerField::AsFloat() const { return static_cast<double>(AsInteger()); }

Variant TIntegerField::Convert(const Variant& value) const
{
    qint64 i = 0;
    if (IsStringVariant(value)) {
        const QString s = value.AsString().trimmed();
        // Text of spaces only becomes Null, just as SetAsString clears on empty text.
        if (s.isEmpty())
            return Variant::Null();
        if (!TryStrToInt64(s, i))
            throw EConvertError(DBText::InvalidIntegerValue(value.AsString(), DisplayName()));
    } else if (value.VarType() == TVarType::Float) {
        const double d = value.AsFloat();
        // The bounds lie just inside the 64-bit limits of about 9.22e18, so llround cannot
        // overflow. NaN and infinity are caught first, since NaN would pass both comparisons.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            throw EConvertError(DBText::FieldRangeError(FloatToStr(d), DisplayName(), IntToStr(m_min), IntToStr(m_max)));
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3.
        i = static_cast<qint64>(std::llround(d));
    } else {
        i = value.AsInteger();
    }
    // The range is checked after rounding and for every kind of input. In a smallint field 32767.4
    // is stored as 32767, while 32767.5 becomes 32768 and raises.
    if (i < m_min || i > m_max)
        throw EConvertError(DBText::FieldRangeError(IntToStr(i), DisplayName(), IntToStr(m_min), IntToStr(m_max)));
    return Variant(static_cast<int64_t>(i));
}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TFloatField(owner, type, 15) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type, int precision)
    : TNumericField(owner, type), m_precision(precision)
{
}

QString TFloatField::AsString() const
{
    const Variant v = Value();
    return IsNullish(v) ? QString() : FloatToStr(v.AsFloat());
}

void TFloatField::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        SetValue(Variant(value));
}

// Rounds halves away from zero, matching what an integer field stores for the same number. Null
// gives 0.
qint64 TFloatField::AsInteger() const { return static_cast<qint64>(std::llround(AsFloat())); }

double TFloatField::AsFloat() const
{
    const Variant v = Value();
    return IsNullish(v) ? 0 : v.AsFloat();
}

Variant TFloatField::Convert(const Variant& value) const
{
    if (IsStringVariant(value)) {
        const QString s = value.AsString().trimmed();
        // Blank text means no value, not zero.
        if (s.isEmpty())
            return Variant::Null();
        double d = 0;
        if (!TryStrToFloat(s, d))
            throw EConvertError(DBText::InvalidFloatValue(value.AsString(), DisplayName()));
        return Variant(d);
    }
    return Variant(value.AsFloat());
}

// Precision starts at 0, which makes DefaultWidth answer 10; once it is set, say to 12, the width
// becomes 14.
TBCDField::TBCDField(TComponent* owner) : TFloatField(owner, ftBCD, 0) { SetSize(4); }

// ---------------------------------------------------------------- Boolean

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}

QString TBooleanField::AsString() const
{
    const Variant v = Value();
    if (IsNullish(v))
        return QString();
    // Convert reads both words back, so the text can be edited and stored again.
    return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
}

void TBooleanField::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        SetValue(Variant(value));
}

bool TBooleanField::AsBoolean() const
{
    const Variant v = Value();
    return !IsNullish(v) && v.AsBoolean();
}

Variant TBooleanField::Convert(const Variant& value) const
{
    if (IsStringVariant(value)) {
        // A leading part of "False" or "True", in any case.
        const QString s = value.AsString();
        // This test must precede the prefix tests: every string starts with the empty one, so
        // empty text would otherwise be stored as false.
        if (s.isEmpty())
            return Variant::Null();
        // "f" and "FAL" give false and "tr" gives true, while "1", "yes" and "falsehood" raise.
        // Spaces are not trimmed, so " true" raises too.
        if (QStringLiteral("False").startsWith(s, Qt::CaseInsensitive))
            return Variant(false);
        if (QStringLiteral("True").startsWith(s, Qt::CaseInsensitive))
            return Variant(true);
        throw EConvertError(DBText::InvalidBoolValue(s, DisplayName()));
    }
    return Variant(value.AsBoolean());
}

// ---------------------------------------------------------------- dates

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}

void TDateTimeField::SetDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    PropertyChanged(false);
}

QString TDateTimeField::GetText(bool displayText) const
{
    const Variant v = Value();
    if (IsNullish(v))
        return QString();
    QString format;
    // DisplayFormat applies to display only; editing text keeps the regional format for the type,
    // which Convert has to parse. A date-and-time field without a display format leaves the choice
    // to FormatDateTime with an empty pattern.
    if (displayText && !m_displayFormat.isEmpty())
        format = m_displayFormat;
    else if (DataType() == ftDate)
        format = FormatSettings().ShortDateFormat;
    else if (DataType() == ftTime)
        format = FormatSettings().LongTimeFormat;
    return FormatDateTime(format, v.AsDateTime());
}

// AsString depends on GetText here, the reverse of the numeric fields, so GetText must read the
// value directly; calling AsString from it would recurse without end.
QString TDateTimeField::AsString() const { return GetText(false); }

void TDateTimeField::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        SetValue(Variant(value));
}

TDateTime TDateTimeField::AsDateTime() const
{
    const Variant v = Value();
    return IsNullish(v) ? 0 : v.AsDateTime();
}

// A TDateTime is a day count whose fraction is the time of day, so a fraction of 0.75 means 18:00.
double TDateTimeField::AsFloat() const { return AsDateTime(); }

Variant TDateTimeField::Convert(const Variant& value) const
{
    TDateTime d = 0;
    if (IsStringVariant(value)) {
        const QString s = value.AsString();
        if (s.trimmed().isEmpty())
            return Variant::Null();
        if (DataType() == ftDate)
            d = StrToDate(s);
        else if (DataType() == ftTime)
            d = StrToTime(s);
        else
            d = StrToDateTime(s);
    } else {
        // A value given this way may carry both a day and a time, so the cut below matters:
        // 45000.75 is stored as 45000 in a date field and as 0.75 in a time field.
        d = value.AsDateTime();
    }
    // A date field keeps the day, a time field the time of day.
    if (DataType() == ftDate)
        d = DateOf(d);
    else if (DataType() == ftTime)
        d = TimeOf(d);
    return Variant::FromDateTime(d);
}

// ---------------------------------------------------------------- blobs

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}

QByteArray TBlobField::AsBytes() const
{
    const Variant v = Value();
    return IsNullish(v) ? QByteArray() : v.AsBytes();
}

void TBlobField::SetAsBytes(const QByteArray& value) { SetValue(Variant(value)); }

// Latin-1 maps each byte to one character and back, so binary data passes through text unchanged.
// Characters outside Latin-1 do not survive SetAsString.
QString TBlobField::AsString() const { return QString::fromLatin1(AsBytes()); }

void TBlobField::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        SetValue(Variant(value.toLatin1()));
}

Variant TBlobField::Convert(const Variant& value) const
{
    if (IsStringVariant(value))
        return Variant(value.AsString().toLatin1());
    return Variant(value.AsBytes());
}

QString TBlobField::GetText(bool displayText) const
{
    // Text to edit is the content itself; display gives only a tag such as (Memo). AsString is
    // virtual, so a memo field supplies its decoded text here and in the emptiness test below.
    if (!displayText)
        return AsString();
    QString name;
    switch (DataType()) {
    case ftMemo: name = QStringLiteral("Memo"); break;
    case ftFmtMemo: name = QStringLiteral("FmtMemo"); break;
    case ftWideMemo: name = QStringLiteral("WideMemo"); break;
    case ftGraphic: name = QStringLiteral("Graphic"); break;
    default: name = QStringLiteral("Blob"); break;
    }
    // Upper case when there is something in it.
    return QLatin1Char('(') + (AsString().isEmpty() ? name : name.toUpper()) + QLatin1Char(')');
}

void TBlobField::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The value is replaced only once the file has opened, so a failed open leaves it alone.
    // Convert then decides the form: a memo field decodes the bytes as UTF-8, a plain blob field
    // keeps them.
    SetAsBytes(file.readAll());
}

void TBlobField::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    // An existing file loses its content as soon as this open succeeds, even if the write then
    // fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // Memo text is encoded as UTF-8, the encoding a memo field expects when LoadFromFile reads it
    // back; other types are written byte for byte.
    const QByteArray data = IsMemoType(DataType()) ? AsString().toUtf8() : AsBytes();
    // A failed write returns -1 and a partial one a smaller count, so this one comparison catches
    // both.
    if (file.write(data) != data.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

TMemoField::TMemoField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}

QString TMemoField::AsString() const
{
    const Variant v = Value();
    if (IsNullish(v))
        return QString();
    // The dataset may supply a memo as raw bytes or as text; bytes are taken as UTF-8, as in
    // Convert.
    if (v.VarType() == TVarType::Bytes)
        return QString::fromUtf8(v.AsBytes());
    return v.AsString();
}

// Keeps the text as a string instead of using the Latin-1 route of TBlobField, so other characters
// survive. Empty text is passed on like any other rather than calling Clear.
void TMemoField::SetAsString(const QString& value) { SetValue(Variant(value)); }

Variant TMemoField::Convert(const Variant& value) const
{
    if (value.VarType() == TVarType::Bytes)
        return Variant(QString::fromUtf8(value.AsBytes()));
    return Variant(value.AsString());
}

// ---------------------------------------------------------------- factory

TField* CreateField(TFieldType type, TComponent* owner)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return new TStringField(owner, type);
    case ftSmallint: return new TSmallintField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftInteger:
    case ftWord:
    case ftLargeint: return new TIntegerField(owner, type);
    case ftFloat:
    case ftCurrency: return new TFloatField(owner, type);
    case ftBCD: return new TBCDField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return new TMemoField(owner, type);
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle: return new TBlobField(owner, type);
    case ftUnknown: break;
    }
    // ftUnknown and any value without a case become a string field, so callers always receive a
    // field.
    return new TStringField(owner, ftString);
}

TField* CreatePersistentField(TComponent* owner, TDataSet* dataSet, TFieldType type, const QString& fieldName,
                              int size, bool calculated)
{
    TField* f = CreateField(type, owner);
    // A dataset named Orders with column Id gives a field named OrdersId.
    f->SetName(dataSet->Name() + fieldName);
    f->SetFieldName(fieldName);
    // Otherwise the size set by the constructor stays: 20 for string fields, 4 for BCD and 0 for
    // the rest.
    if (size > 0)
        f->SetSize(size);
    if (calculated)
        f->SetFieldKind(fkCalculated);
    // Attaching comes last, so the dataset receives a field whose name and kind are already set.
    // It raises if the dataset is open, and by then the field already exists under its owner.
    f->SetDataSet(dataSet);
    return f;
}
