/*
 * Turns the result of a query into a recordset and writes edited rows back to the server.
 * ADORecordset maps each server type to a field type, brings the values to that type and attaches
 * a TADOResolver holding the command and the column descriptions. The resolver builds INSERT,
 * UPDATE and DELETE statements with ? parameters and runs them through ADOExecute on the command's
 * session. Both halves pick the base table with BaseColumns, so the fields left writable are the
 * columns the resolver writes.
 */
#include "platform/db/ADOResolver.h"

#include "platform/db/TADOConnection.h"
#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <QSet>

namespace {

bool SameOrigin(const SqlColumn& a, const SqlColumn& b)
{
    return a.OriginTable.compare(b.OriginTable, Qt::CaseInsensitive) == 0 &&
           a.OriginCatalog.compare(b.OriginCatalog, Qt::CaseInsensitive) == 0;
}

// The base table is the table of the first column read from one; only its
// columns are written back.
std::vector<bool> BaseColumns(const std::vector<SqlColumn>& columns, int& base)
{
    // For an expression, Orders.Id, Customers.Name and Orders.Total, base ends as 1 and the flags
    // as false, true, false, true. With no column read from a table, base stays -1 and every flag
    // is false.
    base = -1;
    std::vector<bool> of(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].OriginTable.isEmpty() && !columns[i].OriginColumn.isEmpty()) {
            base = static_cast<int>(i);
            break;
        }
    if (base < 0)
        return of;
    for (size_t i = 0; i < columns.size(); ++i)
        of[i] = !columns[i].OriginColumn.isEmpty() && SameOrigin(columns[i], columns[static_cast<size_t>(base)]);
    return of;
}

// Doubling the closing bracket keeps it inside the name: a]b becomes [a]]b].
QString Quoted(const QString& name) { return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']'; }

// Type of an expression column the server gave no type for.
TFieldType TypeOfValues(const std::vector<SqlRow>& rows, size_t column)
{
    // The first value that is neither null nor empty decides for the whole column; a column
    // without one is taken as text.
    for (const SqlRow& row : rows) {
        if (column >= row.size() || row[column].IsNull() || row[column].IsEmpty())
            continue;
        switch (row[column].VarType()) {
        case TVarType::Integer: return ftLargeint;
        case TVarType::Float: return ftFloat;
        case TVarType::Boolean: return ftBoolean;
        case TVarType::DateTime: return ftDateTime;
        case TVarType::Bytes: return ftBlob;
        default: return ftWideString;
        }
    }
    return ftWideString;
}

Variant DateFromText(const QString& text)
{
    const QString s = text.trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(QString(s).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (dt.isValid())
        return Variant::FromDateTime(QDateTimeToDateTime(dt));
    const QDate d = QDate::fromString(s, Qt::ISODate);
    if (d.isValid())
        return Variant::FromDateTime(QDateTimeToDateTime(QDateTime(d, QTime(0, 0))));
    // A time alone becomes a fraction of a day: "06:00:00" is 21600000 ms, and 21600000 / 86400000
    // = 0.25.
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid())
        return Variant::FromDateTime(t.msecsSinceStartOfDay() / 86400000.0);
    // Text that fits none of the forms is handed back as a string, so the row still loads with
    // what the server sent.
    return Variant(text);
}

// A value as its field keeps it; one that does not convert stays as read.
Variant Normalize(TFieldType type, const Variant& v)
{
    // Empty and null both become null, so a loaded row holds a single form of "no value".
    if (v.IsNull() || v.IsEmpty())
        return Variant::Null();
    const TVarType kind = v.VarType();
    try {
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc: return kind == TVarType::Integer ? v : Variant(v.AsInteger());
        case ftFloat:
        case ftCurrency:
        case ftBCD: return kind == TVarType::Float ? v : Variant(v.AsFloat());
        case ftBoolean: return kind == TVarType::Boolean ? v : Variant(v.AsBoolean());
        case ftDate:
        case ftTime:
        case ftDateTime:
            if (kind == TVarType::String)
                return DateFromText(v.AsString());
            return kind == TVarType::DateTime ? v : Variant::FromDateTime(v.AsFloat());
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary: return kind == TVarType::Bytes ? v : Variant(v.AsBytes());
        default: return kind == TVarType::String ? v : Variant(v.AsString());
        }
    } catch (const Exception&) {
        return v;
    }
}

// Normalize without a copy when the value already has its field's kind.
void NormalizeInPlace(TFieldType type, Variant& v)
{
    // A case returns when the value's kind already suits the field and breaks to reach the
    // conversion at the end. This runs for every cell of a result, so the usual match costs no
    // copy.
    const TVarType kind = v.VarType();
    switch (kind) {
    case TVarType::Null: return;
    case TVarType::Empty: v = Variant::Null(); return;
    case TVarType::Integer:
        if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint || type == ftAutoInc)
            return;
        break;
    case TVarType::Float:
        if (type == ftFloat || type == ftCurrency || type == ftBCD)
            return;
        break;
    case TVarType::Boolean:
        if (type == ftBoolean)
            return;
        break;
    case TVarType::DateTime:
        if (type == ftDate || type == ftTime || type == ftDateTime)
            return;
        break;
    case TVarType::String:
        // The types listed are those a string must be converted for; any other field type keeps
        // the string untouched.
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftBoolean:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary: break;
        default: return;
        }
        break;
    default: break;
    }
    v = Normalize(type, v);
}

// Field names as the dataset needs them: none empty, none repeated.
QString UniqueName(const QString& name, int index, QSet<QString>& used)
{
    // The number is one-based: an unnamed column at index 2 becomes COLUMN3.
    QString base = name.isEmpty() ? QStringLiteral("COLUMN%1").arg(index + 1) : name;
    QString candidate = base;
    // Compared in upper case, since field names differing only in case would clash. The suffix
    // grows until it is free: A, A_1, A gives A, A_1, A_2.
    for (int n = 1; used.contains(candidate.toUpper()); ++n)
        candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    used.insert(candidate.toUpper());
    return candidate;
}

} // namespace

TFieldType ADOFieldType(const SqlColumn& column, bool enableBCD)
{
    const QString t = column.TypeName.trimmed().toLower();
    const int size = column.Size;
    // Only int turns into an auto-increment field; an identity of another type keeps its plain
    // type and is protected by the ReadOnly flag that ADORecordset sets.
    if (t == u"int" || t == u"integer")
        return column.Identity ? ftAutoInc : ftInteger;
    if (t == u"smallint")
        return ftSmallint;
    // A tinyint is unsigned, 0 to 255, so it goes into the unsigned word type.
    if (t == u"tinyint")
        return ftWord;
    if (t == u"bigint")
        return ftLargeint;
    if (t == u"bit")
        return ftBoolean;
    // Without BCD the value is held as a binary float, which cannot represent every decimal
    // fraction exactly; money below is BCD whatever the setting.
    if (t == u"decimal" || t == u"numeric")
        return enableBCD ? ftBCD : ftFloat;
    if (t == u"money" || t == u"smallmoney")
        return ftBCD;
    if (t == u"float" || t == u"real")
        return ftFloat;
    if (t == u"datetime" || t == u"smalldatetime" || t == u"datetime2")
        return ftDateTime;
    if (t == u"date")
        return ftDate;
    if (t == u"time")
        return ftTime;
    if (t == u"char")
        return ftFixedChar;
    // A size of zero or less, or above 8000, marks a long column: varchar of 50 is a string field,
    // while size -1 gives a memo. The nvarchar limit is 4000 because each character takes two
    // bytes.
    if (t == u"varchar")
        return size <= 0 || size > 8000 ? ftMemo : ftString;
    if (t == u"nchar")
        return ftWideString;
    if (t == u"nvarchar")
        return size <= 0 || size > 4000 ? ftWideMemo : ftWideString;
    if (t == u"text")
        return ftMemo;
    if (t == u"ntext" || t == u"xml")
        return ftWideMemo;
    if (t == u"image")
        return ftBlob;
    if (t == u"varbinary")
        return size <= 0 || size > 8000 ? ftBlob : ftVarBytes;
    // A timestamp is the server's binary row version, not a date, and so it is kept as bytes.
    if (t == u"binary" || t == u"timestamp" || t == u"rowversion")
        return ftBytes;
    if (t == u"uniqueidentifier")
        return ftString;
    // No type name at all gives ftUnknown, which ADORecordset replaces by looking at the values; a
    // name not listed here is read as text.
    return t.isEmpty() ? ftUnknown : ftWideString;
}

SqlResult ADOExecute(const TADOCommand& command)
{
    // DatabaseError has to leave by exception here, because the lines below use Session without
    // another check.
    if (!command.Session || !command.Session->Connected())
        DatabaseError(ADOText::ObjectClosed);
    if (command.OnlyReads)
        return command.Session->ExecuteReadOnly(command.Sql, command.Params, command.Timeout);
    return command.Session->Execute(command.Sql, command.Params, command.Timeout);
}

std::shared_ptr<TRecordset> ADORecordset(const SqlResult& result, const TADOCommand& command)
{
    // Works on a copy, so the caller's result stays whole; the overload below consumes the rows
    // and columns it is given.
    return ADORecordset(SqlResult(result), command);
}

std::shared_ptr<TRecordset> ADORecordset(SqlResult&& result, const TADOCommand& command)
{
    int base = -1;
    const std::vector<bool> ofBase = BaseColumns(result.Columns, base);
    std::vector<TColumnDef> defs;
    QSet<QString> used;
    for (size_t i = 0; i < result.Columns.size(); ++i) {
        const SqlColumn& c = result.Columns[i];
        TColumnDef d;
        // Renaming affects the field only. The resolver writes through OriginColumn, so a second
        // Id shown as Id_1 still goes to its real column.
        d.Name = UniqueName(c.Name, static_cast<int>(i), used);
        d.DataType = ADOFieldType(c, command.EnableBCD);
        if (d.DataType == ftUnknown)
            d.DataType = TypeOfValues(result.Rows, i);
        switch (d.DataType) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftBytes:
        case ftVarBytes: d.Size = c.Size; break;
        case ftBCD:
            d.Precision = c.Precision;
            d.Scale = c.Scale;
            break;
        default: break;
        }
        // Replaces the size just copied from the column: 38 characters hold the 32 digits, four
        // hyphens and two braces of an identifier written as text.
        if (d.DataType == ftString && c.TypeName.compare(QLatin1String("uniqueidentifier"), Qt::CaseInsensitive) == 0)
            d.Size = 38;
        d.OriginTable = c.OriginTable;
        d.OriginColumn = c.OriginColumn;
        // Expressions, identities and columns of other tables are not written.
        d.ReadOnly = !ofBase[i] || c.Identity;
        // An identity is not required even though it cannot be null, since the server supplies it
        // on insert.
        d.Required = ofBase[i] && !c.Nullable && !c.Identity;
        defs.push_back(std::move(d));
    }
    for (SqlRow& row : result.Rows) {
        // Gives each row exactly one value per field, padding a short one with nulls, so the loop
        // below can index it without a check.
        if (row.size() != defs.size())
            row.resize(defs.size(), Variant::Null());
        for (size_t i = 0; i < defs.size(); ++i)
            NormalizeInPlace(defs[i].DataType, row[i]);
    }
    // The moves start here: defs and the rows were needed for the conversion above, and
    // result.Columns goes last, to the resolver.
    auto rs = std::make_shared<TRecordset>(std::move(defs));
    rs->AppendRows(std::move(result.Rows));
    rs->SetReadOnly(command.ReadOnly);
    rs->SetResolver(std::make_shared<TADOResolver>(command, std::move(result.Columns)));
    return rs;
}

// ---------------------------------------------------------------- resolver

TADOResolver::TADOResolver(TADOCommand command, std::vector<SqlColumn> columns)
    : m_command(std::move(command)), m_columns(std::move(columns))
{
    // Has to read m_columns, since the constructor's parameter has already been moved from.
    m_ofBase = BaseColumns(m_columns, m_base);
}

QString TADOResolver::TableName() const
{
    // A result without a base table, such as one made only of expressions, can be read but not
    // written; the error comes up when a row is saved.
    if (m_base < 0)
        DatabaseError(ADOText::InsufficientBaseTable);
    const SqlColumn& c = m_columns[static_cast<size_t>(m_base)];
    const QString table = Quoted(c.OriginTable);
    // A table of another catalog than the session's is named with it.
    if (c.OriginCatalog.isEmpty() || !m_command.Session ||
        c.OriginCatalog.compare(m_command.Session->CurrentCatalog(), Qt::CaseInsensitive) == 0)
        return table;
    // With the session on catalog Main, a table Items of catalog Other is written as
    // [Other].dbo.[Items].
    return Quoted(c.OriginCatalog) + QStringLiteral(".dbo.") + table;
}

std::vector<int> TADOResolver::KeyColumns() const
{
    std::vector<int> keys;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_ofBase[i] && m_columns[i].Key)
            keys.push_back(static_cast<int>(i));
    // Failing here keeps an UPDATE or DELETE from being built with no key condition to narrow it.
    if (keys.empty())
        DatabaseError(ADOText::InsufficientKey);
    return keys;
}

QString TADOResolver::KeyCondition(const std::vector<Variant>& values, std::vector<SqlParam>& params) const
{
    QStringList parts;
    // Parameters are matched to the ? marks by position, so they are appended in the order of the
    // text; a caller whose statement has earlier marks must have added those values first. The
    // values need to reach the last key column.
    for (int k : KeyColumns()) {
        const QString name = Quoted(m_columns[static_cast<size_t>(k)].OriginColumn);
        const Variant& v = values[static_cast<size_t>(k)];
        // In SQL a comparison with null is never true, so "= ?" would not find the row.
        if (v.IsNull() || v.IsEmpty()) {
            parts << name + QStringLiteral(" IS NULL");
        } else {
            parts << name + QStringLiteral(" = ?");
            params.push_back({QString(), v});
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

SqlResult TADOResolver::Run(const QString& sql, const std::vector<SqlParam>& params) const
{
    // Changes a copy, leaving the command the recordset was opened with as it was; session and
    // timeout carry over.
    TADOCommand c = m_command;
    c.Sql = sql;
    c.Params = params;
    return ADOExecute(c);
}

void TADOResolver::InsertRow(const TRecordset&, std::vector<Variant>& values)
{
    const QString table = TableName();
    QStringList names;
    QStringList marks;
    std::vector<SqlParam> params;
    int identity = -1;
    for (size_t i = 0; i < m_columns.size() && i < values.size(); ++i) {
        if (!m_ofBase[i])
            continue;
        // The server generates this value, so the column is left out of the statement and only its
        // position is kept for the result.
        if (m_columns[i].Identity) {
            identity = static_cast<int>(i);
            continue;
        }
        // This applies equally to a null the user set on purpose: the insert cannot tell it from a
        // field never filled in.
        if (values[i].IsNull() || values[i].IsEmpty())
            continue; // the column's default applies
        names << Quoted(m_columns[i].OriginColumn);
        marks << QStringLiteral("?");
        params.push_back({QString(), values[i]});
    }
    // An empty column list is not valid SQL, hence the DEFAULT VALUES form. The three texts go in
    // with one arg call, so a %1 inside a column name is not taken for a placeholder.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const SqlResult r = Run(sql, params);
    // Puts the generated number into the row, so that a later update or delete can find it by key;
    // zero means none was reported and leaves the value alone.
    if (identity >= 0 && r.LastIdentity != 0)
        values[static_cast<size_t>(identity)] = Variant(static_cast<int64_t>(r.LastIdentity));
}

void TADOResolver::UpdateRow(const TRecordset&, const std::vector<Variant>& oldValues,
                             std::vector<Variant>& newValues)
{
    QStringList sets;
    std::vector<SqlParam> params;
    std::vector<size_t> changed;
    for (size_t i = 0; i < m_columns.size() && i < oldValues.size() && i < newValues.size(); ++i) {
        if (!m_ofBase[i] || m_columns[i].Identity)
            continue;
        const bool oldNull = oldValues[i].IsNull() || oldValues[i].IsEmpty();
        const bool newNull = newValues[i].IsNull() || newValues[i].IsEmpty();
        // Unchanged means both null or both equal. Null to 5 and 5 to null each count as a change,
        // with the null test deciding before the values are compared.
        if (oldNull == newNull && (oldNull || oldValues[i] == newValues[i]))
            continue;
        changed.push_back(i);
        const QString name = Quoted(m_columns[i].OriginColumn);
        if (newNull) {
            sets << name + QStringLiteral(" = NULL");
        } else {
            sets << name + QStringLiteral(" = ?");
            params.push_back({QString(), newValues[i]});
        }
    }
    // Leaves before the table and key are asked for, so saving a row with no written change
    // succeeds even where those would raise an error.
    if (sets.isEmpty())
        return;
    const QString table = TableName();
    // Uses the old values, because the server still holds the old key when the key itself was
    // edited. The call comes after the SET loop so that its parameters follow those of SET.
    QString where = KeyCondition(oldValues, params);
    // The changed columns must still hold what was read: a row another user
    // changed meanwhile is reported instead of overwritten. Long columns
    // (text, image) cannot be compared on the server and are left out.
    for (size_t i : changed) {
        const QString type = m_columns[i].TypeName.toLower();
        // Key columns are skipped as well, since KeyCondition already compares their old values.
        if (m_columns[i].Key || type == QLatin1String("text") || type == QLatin1String("ntext") ||
            type == QLatin1String("image"))
            continue;
        const QString name = Quoted(m_columns[i].OriginColumn);
        if (oldValues[i].IsNull() || oldValues[i].IsEmpty()) {
            where += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL");
        } else {
            where += QStringLiteral(" AND ") + name + QStringLiteral(" = ?");
            params.push_back({QString(), oldValues[i]});
        }
    }
    // Changing Name from A to B in the row with Id 7 gives SET [Name] = ? WHERE [Id] = ? AND
    // [Name] = ?, with the parameters B, 7, A.
    const SqlResult r =
        Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), params);
    // No row matched: it was deleted, or its key or one of the compared columns no longer holds
    // what was read. The exception tells the caller that nothing was written.
    if (r.RowsAffected == 0)
        DatabaseError(ADOText::RowNotFound);
}

void TADOResolver::DeleteRow(const TRecordset&, const std::vector<Variant>& values)
{
    const QString table = TableName();
    std::vector<SqlParam> params;
    // Only the key is compared, unlike in UpdateRow: a row whose other columns have changed since
    // it was read is still deleted.
    const QString where = KeyCondition(values, params);
    const SqlResult r = Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), params);
    // Zero rows means the key is no longer there, for instance because another user deleted the
    // row first.
    if (r.RowsAffected == 0)
        DatabaseError(ADOText::RowNotFound);
}
