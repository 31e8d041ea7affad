/*
 * Turns SQL text and parameters into a command, runs it and holds the rows as the dataset's
 * recordset. MakeCommand gets an open session, from the connection component or from a connection
 * of the query's own, and lets Bind rewrite the parameter marks. InternalOpen, ExecSQL and Requery
 * pass such a command to ADOExecute. InternalOpen runs a statement only when no recordset is set
 * yet, and Requery relies on that to put in rows it has already fetched.
 */
#include "platform/db/TADOQuery.h"

namespace {

// A digit cannot start a name, so the ":30" in an unquoted 10:30 is not taken for a parameter.
bool NameStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$' || c == u'#' || c == u'&'; }
bool NamePart(QChar c) { return NameStart(c) || c.isDigit(); }
bool IdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// An unknown direction counts as input; output and return value parameters are not sent for a
// named mark.
bool Sent(const TParameter& p) { return p.Direction == pdInput || p.Direction == pdInputOutput || p.Direction == pdUnknown; }

// The value as the parameter's type sends it.
Variant ParamValue(const TParameter& p)
{
    const Variant& v = p.Value;
    // Tested before the type, so the conversions below do not turn a missing value into a zero or
    // an empty text.
    if (v.IsNull() || v.IsEmpty())
        return Variant::Null();
    switch (p.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return Variant(v.AsString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return Variant(v.AsInteger());
    case ftBoolean: return Variant(v.AsBoolean());
    case ftFloat:
    case ftCurrency:
    case ftBCD: return Variant(v.AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime: return v.VarType() == TVarType::DateTime ? v : Variant::FromDateTime(v.AsDateTime());
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary: return Variant(v.AsBytes());
    default: return v;
    }
}

// Length of the literal, quoted name or comment that starts at i; 0 when
// none does.
qsizetype SkipQuoted(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'[') {
        const QChar closer = c == u'[' ? QChar(u']') : c;
        qsizetype end = i + 1;
        while (end < n) {
            if (sql[end] == closer) {
                // A doubled closer stands for the character itself and does not end the literal:
                // for 'it''s' the scan steps over the quotes at offsets 3 and 4, stops at offset 6
                // and returns 7.
                if (end + 1 < n && sql[end + 1] == closer) {
                    end += 2;
                    continue;
                }
                return end + 1 - i;
            }
            ++end;
        }
        // Without a closer the rest of the text counts as quoted, so no mark in it is bound.
        return n - i;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        qsizetype end = i;
        // The line break is not part of the length; Bind copies it as an ordinary character.
        while (end < n && sql[end] != u'\n')
            ++end;
        return end - i;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        int depth = 1; // T-SQL comments nest
        qsizetype end = i + 2;
        while (end < n && depth > 0) {
            if (sql[end] == u'/' && end + 1 < n && sql[end + 1] == u'*') {
                ++depth;
                end += 2;
            } else if (sql[end] == u'*' && end + 1 < n && sql[end + 1] == u'/') {
                --depth;
                end += 2;
            } else {
                ++end;
            }
        }
        return end - i;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- parameters

TParameter* TParameters::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

TParameter* TParameters::FindParam(const QString& name) const
{
    // CreateParameter does not check for duplicates; of two equal names the one created first is
    // found.
    for (const auto& p : m_items)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const QString& name) const
{
    TParameter* p = FindParam(name);
    if (!p)
        DatabaseError(ADOText::ParameterNotFound(name));
    return p;
}

TParameter* TParameters::CreateParameter(const QString& name, TFieldType dataType, TParameterDirection direction,
                                         int size, const Variant& value)
{
    auto p = std::make_unique<TParameter>();
    p->Name = name;
    p->DataType = dataType;
    p->Direction = direction;
    p->Size = size;
    p->Value = value;
    // The list owns each parameter through a pointer, so addresses returned earlier stay valid
    // while it grows, until Clear.
    m_items.push_back(std::move(p));
    return m_items.back().get();
}

// Values are added in the order of the marks in the text, one for each occurrence: "a = :X or b =
// :x" becomes "a = ? or b = ?" with the value of X twice.
QString TParameters::Bind(const QString& sql, std::vector<SqlParam>& values) const
{
    values.clear();
    // Without parameters the text goes out untouched, colons and question marks included.
    if (m_items.empty())
        return sql;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    size_t nextPositional = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (const qsizetype skip = SkipQuoted(sql, i)) {
            out += QStringView(sql).mid(i, skip);
            i += skip;
            continue;
        }
        // Positions count bare marks only; named marks do not advance them. With parameters A and
        // B in that order, ":B, ?" sends B and then A.
        if (c == u'?') {
            if (nextPositional < m_items.size())
                values.push_back({QString(), ParamValue(*m_items[nextPositional++])});
            out += c;
            ++i;
            continue;
        }
        // The character before the colon must not belong to an identifier or be another colon, so
        // "x:y" and "geometry::Parse" stay as written.
        if (c == u':' && i + 1 < n && NameStart(sql[i + 1]) &&
            (i == 0 || (!IdentifierChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            qsizetype end = i + 1;
            while (end < n && NamePart(sql[end]))
                ++end;
            const TParameter* p = FindParam(sql.mid(i + 1, end - i - 1));
            if (p && Sent(*p)) {
                // The name is left empty because the mark becomes positional; the order of values
                // is all that links the two.
                values.push_back({QString(), ParamValue(*p)});
                out += u'?';
            } else {
                out += QStringView(sql).mid(i, end - i); // left to the engine
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------- query

TADOQuery::TADOQuery(TComponent* owner) : TDataSet(owner)
{
    m_sql.OnChange = [this]() { Close(); };
}

TADOQuery::~TADOQuery()
{
    // Closed here and not left to the base destructor, where the InternalClose override of this
    // class would no longer be reached.
    Close();
    if (m_connection)
        m_connection->DetachDataSet(this);
}

void TADOQuery::SetConnection(TADOConnection* connection)
{
    if (connection == m_connection)
        return;
    if (Active())
        DatabaseError(DBText::DataSetOpen);
    if (m_connection)
        m_connection->DetachDataSet(this);
    m_connection = connection;
    if (m_connection)
        m_connection->AttachDataSet(this);
}

void TADOQuery::SetConnectionString(const QString& text)
{
    if (text == m_connectionString)
        return;
    if (Active())
        DatabaseError(DBText::DataSetOpen);
    m_connectionString = text;
    // The connection made for the old text is dropped; ActiveSession makes one for the new text
    // when it is next needed.
    m_ownConnection.reset();
}

void TADOQuery::SetLockType(TADOLockType type)
{
    if (type == m_lockType)
        return;
    if (Active())
        DatabaseError(DBText::DataSetOpen);
    m_lockType = type;
}

std::shared_ptr<TDbSession> TADOQuery::ActiveSession()
{
    TADOConnection* connection = m_connection;
    if (!connection && !m_connectionString.isEmpty()) {
        // The query's own connection is made once and reused by later runs.
        if (!m_ownConnection) {
            m_ownConnection = std::make_unique<TADOConnection>();
            m_ownConnection->SetConnectionString(m_connectionString);
        }
        connection = m_ownConnection.get();
    }
    if (!connection)
        DatabaseError(ADOText::MissingConnection);
    // Returns at once when already connected, so each run may call it.
    connection->Open();
    return connection->Session();
}

TADOCommand TADOQuery::MakeCommand()
{
    TADOCommand c;
    // The session comes first: a missing connection is reported before an empty text, and the
    // connection is open even when the text check then raises.
    c.Session = ActiveSession();
    const QString text = m_sql.Text();
    if (text.trimmed().isEmpty())
        DatabaseError(ADOText::NoCommandText);
    // Sql and Params belong together: the values match the marks of the rewritten text, not those
    // of the original.
    c.Sql = m_parameters.Bind(text, c.Params);
    c.Timeout = m_commandTimeout;
    c.EnableBCD = m_enableBCD;
    c.ReadOnly = m_lockType == ltReadOnly;
    c.OnlyReads = m_onlyReads;
    return c;
}

void TADOQuery::InternalOpen()
{
    // Rows set beforehand, as Requery does, are opened as they are without running the statement.
    if (!Recordset()) {
        const TADOCommand command = MakeCommand();
        SqlResult result = ADOExecute(command);
        // Stored before the rowset check, so the count is available even when Open then raises
        // NoResultSet.
        m_rowsAffected = result.RowsAffected;
        if (!result.HasRowset())
            DatabaseError(ADOText::NoResultSet);
        SetRecordset(ADORecordset(std::move(result), command));
    }
    TDataSet::InternalOpen();
}

void TADOQuery::InternalClose()
{
    TDataSet::InternalClose();
    // With the rows gone, the next Open runs the statement again.
    SetRecordset(nullptr);
}

qint64 TADOQuery::ExecSQL()
{
    // Rows the query already holds are not touched, and a rowset the statement returns is
    // discarded.
    const SqlResult result = ADOExecute(MakeCommand());
    m_rowsAffected = result.RowsAffected;
    return m_rowsAffected;
}

void TADOQuery::Requery()
{
    CheckActive();
    CheckBrowseMode();
    // A command kept by the resolver carries its own bound text and values, so parameters changed
    // since then have no effect. Without such a resolver the command is built from this query's
    // present settings.
    const auto* source = dynamic_cast<const TADOResolver*>(Recordset() ? Recordset()->Resolver().get() : nullptr);
    const TADOCommand command = source ? source->Command() : MakeCommand();
    // Run before Close, so a failing statement or one without a rowset leaves the present rows
    // open.
    SqlResult result = ADOExecute(command);
    if (!result.HasRowset())
        DatabaseError(ADOText::NoResultSet);
    std::shared_ptr<TRecordset> rows = ADORecordset(std::move(result), command);
    // The order matters: Close clears the recordset, so the new rows can be set only after it, and
    // Open then finds them in place.
    Close();
    SetRecordset(std::move(rows));
    Open();
}
