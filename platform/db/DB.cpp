/*
 * Names the field types and builds the variable error texts of the data layer. The DBText
 * functions only return text. Raising it is a separate step, done by DatabaseError or by a throw
 * at the caller, which lets the same wording serve both.
 */
#include "platform/db/DB.h"

QString FieldTypeName(TFieldType type)
{
    // There is no default case, so a compiler that checks enum switches can point out a type added
    // to TFieldType but not here. A number outside the enum, such as one cast from an int, leaves
    // the switch and gets the name of ftUnknown.
    switch (type) {
    case ftUnknown: return QStringLiteral("ftUnknown");
    case ftString: return QStringLiteral("ftString");
    case ftSmallint: return QStringLiteral("ftSmallint");
    case ftInteger: return QStringLiteral("ftInteger");
    case ftWord: return QStringLiteral("ftWord");
    case ftBoolean: return QStringLiteral("ftBoolean");
    case ftFloat: return QStringLiteral("ftFloat");
    case ftCurrency: return QStringLiteral("ftCurrency");
    case ftBCD: return QStringLiteral("ftBCD");
    case ftDate: return QStringLiteral("ftDate");
    case ftTime: return QStringLiteral("ftTime");
    case ftDateTime: return QStringLiteral("ftDateTime");
    case ftBytes: return QStringLiteral("ftBytes");
    case ftVarBytes: return QStringLiteral("ftVarBytes");
    case ftAutoInc: return QStringLiteral("ftAutoInc");
    case ftBlob: return QStringLiteral("ftBlob");
    case ftMemo: return QStringLiteral("ftMemo");
    case ftGraphic: return QStringLiteral("ftGraphic");
    case ftFmtMemo: return QStringLiteral("ftFmtMemo");
    case ftParadoxOle: return QStringLiteral("ftParadoxOle");
    case ftDBaseOle: return QStringLiteral("ftDBaseOle");
    case ftTypedBinary: return QStringLiteral("ftTypedBinary");
    case ftFixedChar: return QStringLiteral("ftFixedChar");
    case ftWideString: return QStringLiteral("ftWideString");
    case ftLargeint: return QStringLiteral("ftLargeint");
    case ftWideMemo: return QStringLiteral("ftWideMemo");
    }
    return QStringLiteral("ftUnknown");
}

namespace DBText {

QString FieldRequired(const QString& displayName) { return QStringLiteral("Field '%1' must have a value").arg(displayName); }
QString FieldNotFound(const QString& fieldName) { return QStringLiteral("Field '%1' not found").arg(fieldName); }
QString FieldReadOnly(const QString& displayName) { return QStringLiteral("Field '%1' cannot be modified").arg(displayName); }
QString FieldTypeMismatch(const QString& fieldName)
{
    return QStringLiteral("Field '%1' is not of the expected type").arg(fieldName);
}
QString FieldAccessError(const QString& displayName, const QString& typeName)
{
    // Both texts go into one arg call, which fills the places in a single pass: a field whose
    // display name contains "%2" keeps it as written. Two chained calls would replace it with the
    // type name. The other messages with several texts rely on the same rule.
    return QStringLiteral("Cannot access field '%1' as type %2").arg(displayName, typeName);
}
QString InvalidIntegerValue(const QString& text, const QString& displayName)
{
    return QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, displayName);
}
QString InvalidFloatValue(const QString& text, const QString& displayName)
{
    return QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, displayName);
}
QString InvalidBoolValue(const QString& text, const QString& displayName)
{
    return QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(text, displayName);
}
QString FieldRangeError(const QString& value, const QString& displayName, const QString& min, const QString& max)
{
    return QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
        .arg(value, displayName, min, max);
}

} // namespace DBText

// Does not return, so callers such as CreateDbSession can go on after a failed test without a
// return of their own.
void DatabaseError(const QString& message) { throw EDatabaseError(message); }
