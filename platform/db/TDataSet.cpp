/*
 * Drives a cursor over a set of rows that may be shared: opening and binding fields, moving,
 * editing, searching, filtering and telling the attached data sources. m_view holds the rows that
 * pass the filter and m_cursor is an index into it; reads go through SyncView, which rebuilds the
 * view when the recordset's version shows that another dataset changed it. An edit works on a
 * private row, m_editRow, which reaches the resolver and then the recordset at Post. Reading
 * another row, for filters, lookups or calculated fields, is done by swapping the read row and
 * state under a guard, not by moving the cursor. Navigation leaves edit mode, moves the cursor,
 * recomputes calculated values, realigns the link windows and then notifies, in that order.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/FilterExpression.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <QtEndian>
#include <algorithm>

// Reads go to another row, in a temporary state, until the guard ends.
struct TDataSet::TReadGuard {
    const TDataSet* ds;
    TRecordRow* oldRow;
    TDataSetState oldState;
    TReadGuard(const TDataSet* d, TRecordRow* row, TDataSetState state)
        : ds(d), oldRow(d->m_readRow), oldState(d->m_state)
    {
        // m_state is set directly and not through SetState, so this detour sends no UpdateState
        // event and keeps m_modified.
        ds->m_readRow = row;
        ds->m_state = state;
    }
    ~TReadGuard()
    {
        // Runs on exceptions too, and puts back what the enclosing guard had set, so reads can
        // nest, as when a calculated field is read inside a filter.
        ds->m_readRow = oldRow;
        ds->m_state = oldState;
    }
};

namespace {

bool IsNullish(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// Families of column types a persistent field may be bound to.
int TypeFamily(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return 1;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return 2;
    case ftFloat:
    case ftCurrency:
    case ftBCD: return 3;
    case ftDate:
    case ftTime:
    case ftDateTime: return 4;
    case ftBoolean: return 5;
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return 6;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle: return 7;
    case ftUnknown: return 0;
    }
    return 0;
}

bool Compatible(TFieldType fieldType, TFieldType columnType)
{
    // The check has a direction: a float field may sit on an integer column, but an integer field
    // on a float column is refused.
    const int f = TypeFamily(fieldType);
    const int c = TypeFamily(columnType);
    if (f == c || f == 0 || c == 0)
        return true;
    // Texts and memos, memos and blobs; a float field reads an integer column.
    return (f == 1 && c == 6) || (f == 6 && c == 1) || (f == 6 && c == 7) || (f == 7 && c == 6) || (f == 3 && c == 2);
}

bool IsTextType(TFieldType t)
{
    const int f = TypeFamily(t);
    return f == 1 || f == 6;
}

// Key value against a field value for Locate and Lookup; false when the
// key cannot be read as the field's type.
bool KeyMatches(const TField* field, const Variant& fieldValue, const Variant& key, TLocateOptions options)
{
    // A null key finds null fields and nothing else; it is tested first because the conversions
    // below need real values.
    if (IsNullish(key))
        return IsNullish(fieldValue);
    if (IsNullish(fieldValue))
        return false;
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    try {
        const TFieldType t = field->DataType();
        if (IsTextType(t)) {
            const QString a = fieldValue.AsString();
            const QString b = key.AsString();
            // With loPartialKey the key is a prefix: "ab" finds "abc" but not "cab".
            return (options & loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        switch (TypeFamily(t)) {
        case 2:
        case 3: {
            double k = 0;
            if (key.VarType() == TVarType::String) {
                // Text is tried with the default number format first and then with the invariant
                // one, so a key refused by the first can still match; text that is no number in
                // either matches nothing.
                if (!TryStrToFloat(key.AsString().trimmed(), k) &&
                    !TryStrToFloat(key.AsString().trimmed(), k, TFormatSettings::Invariant()))
                    return false;
            } else {
                k = key.AsFloat();
            }
            return fieldValue.AsFloat() == k;
        }
        case 4: {
            TDateTime k = 0;
            if (key.VarType() == TVarType::String) {
                if (!TryStrToDateTime(key.AsString().trimmed(), k))
                    return false;
            } else {
                k = key.AsDateTime();
            }
            return fieldValue.AsDateTime() == k;
        }
        case 5: {
            if (key.VarType() == TVarType::String) {
                const QString s = key.AsString().trimmed();
                if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    return fieldValue.AsBoolean();
                if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    return !fieldValue.AsBoolean();
                return false;
            }
            return fieldValue.AsBoolean() == key.AsBoolean();
        }
        default: return fieldValue.AsBytes() == key.AsBytes();
        }
    } catch (const Exception&) {
        // A key that cannot be converted counts as no match, so one odd value does not stop the
        // search.
        return false;
    }
}

std::vector<Variant> KeyValues(const Variant& keyValues, size_t count)
{
    std::vector<Variant> out;
    if (count == 1 && !keyValues.IsArray()) {
        out.push_back(keyValues);
        return out;
    }
    // Missing parts become nulls and extra ones are ignored: for three fields, the array (5, "A")
    // gives 5, "A", Null, so the third field must be null to match.
    for (size_t i = 0; i < count; ++i)
        out.push_back(keyValues.IsArray() && static_cast<int>(i) < keyValues.ArrayCount() ? keyValues[static_cast<int>(i)]
                                                                                             : Variant::Null());
    return out;
}

} // namespace

// ---------------------------------------------------------------- life

TDataSet::TDataSet(TComponent* owner) : TNonVisualComponent(owner) {}

TDataSet::~TDataSet()
{
    m_destroying = true;
    if (Active()) {
        m_editRow.reset();
        m_editSource.reset();
        SetState(dsInactive);
        // Just the base part is closed here, called by its qualified name, since the derived part
        // of the object is already gone.
        TDataSet::InternalClose();
    }
    // The loop relies on SetDataSet(nullptr) taking the source off m_dataSources; otherwise it
    // would not end.
    while (!m_dataSources.empty())
        m_dataSources.back()->SetDataSet(nullptr);
    // Dynamic fields went with InternalClose; persistent ones stay with
    // their owner, detached.
    for (TField* f : std::vector<TField*>(m_fields)) {
        // The loop walks a copy, because m_fields can shrink through RemoveField while a field is
        // being deleted.
        if (f->m_dynamic)
            delete f;
        else
            f->m_dataSet = nullptr;
    }
    m_fields.clear();
}

// ---------------------------------------------------------------- open, close

void TDataSet::Open()
{
    if (Active())
        return;
    try {
        InternalOpen();
    } catch (...) {
        // A half-finished opening is undone here: the fields bound so far, the view and the filter
        // are released, and the state has not left dsInactive yet.
        InternalClose();
        throw;
    }
    m_bof = true;
    m_eof = m_view.empty();
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Top, m_cursor);
    // The state changes last, so that sources told by SetState find the rows, calculated values
    // and windows ready.
    SetState(dsBrowse);
    if (!IsEmpty())
        DoEvent(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    m_editRow.reset();
    m_editSource.reset();
    // Sources hear of the closing while the fields still exist; InternalClose then deletes the
    // dynamic ones.
    SetState(dsInactive);
    InternalClose();
    m_bof = true;
    m_eof = true;
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDataSet::SetRecordset(std::shared_ptr<TRecordset> recordset)
{
    const bool wasActive = Active();
    if (wasActive)
        Close();
    m_recordset = std::move(recordset);
    if (wasActive)
        Open();
}

void TDataSet::Clone(TDataSet* source)
{
    if (!source)
        return;
    source->CheckActive();
    // The rows are held before Close, so that they outlive it even when source is this same
    // dataset. Afterwards both datasets share one recordset and see each other's changes through
    // SyncView.
    std::shared_ptr<TRecordset> rows = source->m_recordset;
    Close();
    m_recordset = std::move(rows);
    Open();
}

void TDataSet::InternalOpen()
{
    if (!m_recordset)
        DatabaseError(DBText::NoDataPacket);
    // The order matters: the filter text is parsed against bound fields, and m_cursorOpen must be
    // true before BuildView, since GetFieldValue returns null without it and the filter would
    // judge empty values.
    BindFields();
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        m_filterExpr = TFilterExpression::Parse(m_filterText, this);
    m_cursorOpen = true;
    BuildView();
    m_cursor = m_view.empty() ? -1 : 0;
}

void TDataSet::InternalClose()
{
    m_cursorOpen = false;
    m_view.clear();
    ++m_viewGeneration;
    m_cursor = -1;
    m_editRow.reset();
    m_editSource.reset();
    m_linkReadRow.reset();
    m_readRow = nullptr;
    ResetCalc();
    m_filterExpr.reset();
    UnbindFields();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(DBText::DataSetClosed);
}

void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_modified = false;
    DataEvent(TDataEvent::UpdateState);
}

// ---------------------------------------------------------------- fields

void TDataSet::AddField(TField* field)
{
    m_fields.push_back(field);
    field->m_dataSet = this;
}

void TDataSet::RemoveField(TField* field)
{
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), field), m_fields.end());
    field->m_dataSet = nullptr;
    // Calculated values are stored by position, so the cache cannot outlive a change among the
    // calculated fields.
    if (field->Calculated())
        ResetCalc();
}

void TDataSet::BindFields()
{
    const auto& columns = m_recordset->Columns();
    m_calcFieldCount = 0;
    if (m_fields.empty()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const TColumnDef& c = columns[i];
            TField* f = CreateField(c.DataType, this);
            f->m_dynamic = true;
            f->m_fieldName = c.Name;
            // For ftBCD the field's size is the column's scale and the digits go to the precision:
            // a column of precision 10 and scale 2 gives size 2.
            if (c.DataType == ftBCD) {
                f->SetSize(c.Scale);
                static_cast<TBCDField*>(f)->SetPrecision(c.Precision);
            } else if (c.Size > 0) {
                f->SetSize(c.Size);
            }
            // An automatic number may be null when posted, so CheckRequiredFields must not ask for
            // it.
            f->m_required = c.Required && c.DataType != ftAutoInc;
            f->m_readOnly = c.ReadOnly;
            // Field numbers start at 1, so that 0 can mean unbound; GetFieldValue subtracts 1 to
            // index the values.
            f->m_fieldNo = static_cast<int>(i) + 1;
            AddField(f);
        }
        // Fields moved by code come back where they were left.
        std::vector<QString> nombres;
        for (const TColumnDef& c : columns)
            nombres.push_back(c.Name);
        // The remembered order is used only when the columns have the same names in the same
        // sequence, as after a close and reopen with the same query.
        if (!m_movedOrder.empty() && nombres == m_movedColumns) {
            std::vector<TField*> ordenados;
            for (const QString& nombre : m_movedOrder)
                for (TField* f : m_fields)
                    if (f->m_fieldName == nombre) {
                        ordenados.push_back(f);
                        break;
                    }
            if (ordenados.size() == m_fields.size())
                m_fields = std::move(ordenados);
        }
        return;
    }
    try {
        for (TField* f : m_fields) {
            if (f->Calculated()) {
                // Calculated fields take no column; they get consecutive places in the cached
                // vector, so the second one has m_calcIndex 1 and the count ends at 2 if there are
                // no more.
                f->m_calcIndex = m_calcFieldCount++;
                continue;
            }
            const int col = m_recordset->FindColumn(f->FieldName());
            if (col < 0)
                DatabaseError(DBText::FieldNotFound(f->FieldName()));
            if (!Compatible(f->DataType(), columns[static_cast<size_t>(col)].DataType))
                DatabaseError(DBText::FieldTypeMismatch(f->FieldName()));
            f->m_fieldNo = col + 1;
        }
    } catch (...) {
        UnbindFields();
        throw;
    }
}

void TDataSet::RememberFieldOrder()
{
    m_movedOrder.clear();
    m_movedColumns.clear();
    // One persistent field is enough to leave the memory empty, and BindFields then applies no
    // remembered order.
    if (!m_recordset || std::any_of(m_fields.begin(), m_fields.end(), [](const TField* f) { return !f->m_dynamic; }))
        return;
    for (const TColumnDef& c : m_recordset->Columns())
        m_movedColumns.push_back(c.Name);
    for (const TField* f : m_fields)
        m_movedOrder.push_back(f->m_fieldName);
}

void TDataSet::UnbindFields()
{
    for (TField* f : std::vector<TField*>(m_fields)) {
        if (f->m_dynamic) {
            delete f;
        } else {
            f->m_fieldNo = 0;
            f->m_calcIndex = -1;
        }
    }
    m_calcFieldCount = 0;
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        DatabaseError(DBText::FieldIndexError);
    return m_fields[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const QString& name) const
{
    for (TField* f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError(DBText::FieldNotFound(name));
    return f;
}

std::vector<TField*> TDataSet::FieldList(const QString& names) const
{
    std::vector<TField*> out;
    // Blanks and empty parts are skipped, so "A; B;" gives two fields; an unknown name raises.
    for (const QString& name : names.split(u';')) {
        const QString n = name.trimmed();
        if (!n.isEmpty())
            out.push_back(FieldByName(n));
    }
    return out;
}

Variant TDataSet::GetFieldValue(const TField* field) const
{
    if (!m_cursorOpen)
        return Variant::Null();
    SyncView();
    // The row being edited is replaced by its working copy, so reads during an edit show the
    // values not posted yet.
    TRecordRow* row = EffectiveRow(ReadRow());
    if (!row)
        return Variant::Null();
    if (field->m_fieldKind == fkData) {
        const int index = field->m_fieldNo - 1;
        if (index < 0 || index >= static_cast<int>(row->Values.size()))
            return Variant::Null();
        return row->Values[static_cast<size_t>(index)];
    }
    if (field->m_calcIndex < 0)
        return Variant::Null();
    return CalcValues(row)[static_cast<size_t>(field->m_calcIndex)];
}

void TDataSet::SetFieldValue(TField* field, const Variant& value)
{
    switch (m_state) {
    // While calculating, just the calculated fields may be written, and the value goes to the
    // cache entry of the row under the guard.
    case dsCalcFields:
        if (!field->Calculated() || field->m_calcIndex < 0)
            DatabaseError(DBText::NotEditing);
        CalcValues(EffectiveRow(ReadRow()))[static_cast<size_t>(field->m_calcIndex)] = value;
        return;
    case dsEdit:
    case dsInsert: {
        SyncView();
        if (field->Calculated()) {
            if (field->Lookup() || field->m_calcIndex < 0)
                DatabaseError(DBText::FieldReadOnly(field->DisplayName()));
            CalcValues(m_editRow.get())[static_cast<size_t>(field->m_calcIndex)] = value;
        } else {
            if (field->ReadOnly())
                DatabaseError(DBText::FieldReadOnly(field->DisplayName()));
            const int index = field->m_fieldNo - 1;
            if (index < 0)
                DatabaseError(DBText::FieldNotFound(field->FieldName()));
            auto& values = m_editRow->Values;
            if (index >= static_cast<int>(values.size()))
                values.resize(static_cast<size_t>(index) + 1, Variant::Null());
            values[static_cast<size_t>(index)] = value;
        }
        // Sent after the value is stored, because DataEvent recalculates from m_editRow and the
        // links read the new value.
        DataEvent(TDataEvent::FieldChange, reinterpret_cast<qintptr>(field));
        return;
    }
    default: DatabaseError(DBText::NotEditing);
    }
}

// ---------------------------------------------------------------- rows

void TDataSet::SyncView() const
{
    // Comparing versions keeps this cheap enough to call on field reads. It also stops recursion:
    // BuildView records the version before it runs the filter, so the reads made by the filter
    // return here.
    if (!m_cursorOpen || !m_recordset || m_recordset->Version() == m_seenVersion)
        return;
    // Another dataset on the same rows changed them: show them again and
    // stay on the same record where it still exists.
    const TRowPtr current = (m_cursor >= 0 && m_cursor < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cursor)] : nullptr;
    const int oldCursor = m_cursor;
    const bool pending = m_state == dsInsert && m_editRow;
    BuildView();
    const int size = static_cast<int>(m_view.size());
    if (pending) {
        const int at = std::clamp(oldCursor, 0, size);
        // A row being inserted lives in the view and not in the recordset, so the rebuilt view
        // lacks it and it has to be put back near its old place.
        m_view.insert(m_view.begin() + at, m_editRow);
        ++m_viewGeneration;
        m_cursor = at;
    } else {
        const int at = current ? IndexInView(current.get()) : -1;
        // If the current row is gone, the cursor stays at the same index or goes to the last row:
        // from index 5 with 4 rows left it becomes 3.
        m_cursor = at >= 0 ? at : (size == 0 ? -1 : std::clamp(oldCursor, 0, size - 1));
    }
    m_calcCache.clear();
}

void TDataSet::BuildView() const
{
    m_view.clear();
    // Links compare this counter with their own in SyncLinkWindow, so it must grow whenever rows
    // enter, leave or move in m_view.
    ++m_viewGeneration;
    m_readRow = nullptr;
    if (!m_recordset)
        return;
    m_seenVersion = m_recordset->Version();
    const bool filtering = m_filtered && (m_filterExpr || m_onFilterRecord.assigned());
    if (!filtering) {
        m_view = m_recordset->Rows();
        return;
    }
    // a copy: a filter handler may change the rows while they are read
    const std::vector<TRowPtr> rows = m_recordset->Rows();
    m_view.reserve(rows.size());
    for (const TRowPtr& row : rows)
        if (AcceptsRow(row.get()))
            m_view.push_back(row);
}

bool TDataSet::AcceptsRow(TRecordRow* row) const
{
    TReadGuard guard(this, row, dsFilter);
    bool accept = true;
    if (m_filterExpr)
        accept = m_filterExpr->Evaluate(m_filterOptions);
    // The handler runs only for rows the text let through, starts with accept true and can just
    // narrow the result.
    if (accept && m_onFilterRecord.assigned())
        m_onFilterRecord(const_cast<TDataSet*>(this), accept);
    return accept;
}

TRecordRow* TDataSet::CurrentRow() const
{
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_view.size()))
        return nullptr;
    return m_view[static_cast<size_t>(m_cursor)].get();
}

TRecordRow* TDataSet::EffectiveRow(TRecordRow* row) const
{
    // In an edit the view still holds the original row, m_editSource, and this swaps in the copy.
    // In an insert both pointers are the same row.
    if (row && m_editSource && row == m_editSource.get())
        return m_editRow.get();
    return row;
}

TRecordRow* TDataSet::ReadRow() const
{
    // A row set by a guard wins, then the row the links are reading, then the current one.
    if (m_readRow)
        return m_readRow;
    if (m_linkReadRow)
        return m_linkReadRow.get();
    return CurrentRow();
}

int TDataSet::IndexInView(const TRecordRow* row) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

void TDataSet::RemovePending()
{
    if (m_state != dsInsert || !m_editRow)
        return;
    const int at = IndexInView(m_editRow.get());
    if (at >= 0) {
        m_view.erase(m_view.begin() + at);
        ++m_viewGeneration;
        m_cursor = m_view.empty() ? -1 : std::min(at, static_cast<int>(m_view.size()) - 1);
    }
}

std::vector<Variant>& TDataSet::CalcValues(TRecordRow* row) const
{
    auto it = m_calcCache.find(row);
    if (it != m_calcCache.end())
        return it->second;
    CalculateFields(row);
    return m_calcCache[row];
}

void TDataSet::CalculateFields(TRecordRow* row) const
{
    // The entry is created and filled with nulls before anything is calculated, so a calculated
    // field that reads itself or a later one finds null instead of calling this again without end.
    std::vector<Variant>& values = m_calcCache[row];
    values.assign(static_cast<size_t>(m_calcFieldCount), Variant::Null());
    TReadGuard guard(this, row, dsCalcFields);
    auto* self = const_cast<TDataSet*>(this);
    for (TField* f : m_fields) {
        if (!f->Lookup() || f->m_calcIndex < 0 || !f->LookupDataSet || !f->LookupDataSet->Active())
            continue;
        const std::vector<TField*> keys = FieldList(f->KeyFields);
        if (keys.empty())
            continue;
        std::vector<Variant> keyValues;
        for (TField* k : keys)
            keyValues.push_back(k->Value());
        // One key is passed bare and several as an array, the two forms KeyValues takes apart.
        const Variant key = keyValues.size() == 1 ? keyValues[0] : Variant(keyValues);
        m_calcCache[row][static_cast<size_t>(f->m_calcIndex)] =
            f->LookupDataSet->Lookup(f->LookupKeyFields, key, f->LookupResultField);
    }
    // Runs after the lookups, so its handler can read their results.
    self->DoEvent(OnCalcFields);
}

void TDataSet::EnsureCurrentCalc() const
{
    if (!HasCalcFields() || !m_cursorOpen)
        return;
    // Rows keep their values while held; a long walk starts afresh.
    if (m_calcCache.size() > 4096)
        m_calcCache.clear();
    if (TRecordRow* row = EffectiveRow(CurrentRow()))
        CalcValues(row);
}

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const
{
    if (!Active())
        return true;
    SyncView();
    return m_view.empty();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    SyncView();
    return GetRecordCount();
}

int TDataSet::GetRecordCount() const
{
    const int pending = (m_state == dsInsert && m_editRow) ? 1 : 0;
    // The row being inserted shows in the view but is not counted until it is posted.
    return static_cast<int>(m_view.size()) - pending;
}

int TDataSet::RecNo() const
{
    if (!Active())
        return 0;
    SyncView();
    return GetRecNo();
}

int TDataSet::GetRecNo() const { return m_cursor + 1; }

bool TDataSet::InternalFirst()
{
    SyncView();
    m_cursor = m_view.empty() ? -1 : 0;
    return m_cursor >= 0;
}

bool TDataSet::InternalLast()
{
    SyncView();
    m_cursor = static_cast<int>(m_view.size()) - 1;
    return m_cursor >= 0;
}

TDataSet::TGetResult TDataSet::GetRecord(TGetMode mode)
{
    SyncView();
    const int size = static_cast<int>(m_view.size());
    switch (mode) {
    case TGetMode::Current:
        if (m_cursor >= 0 && m_cursor < size)
            return TGetResult::OK;
        return m_cursor < 0 ? TGetResult::Bof : TGetResult::Eof;
    case TGetMode::Next:
        // At either end the cursor stays on its row and just the result tells, which lets MoveBy
        // set m_eof while the last row remains current.
        if (m_cursor + 1 < size) {
            ++m_cursor;
            return TGetResult::OK;
        }
        return TGetResult::Eof;
    case TGetMode::Prior:
        if (m_cursor > 0) {
            --m_cursor;
            return TGetResult::OK;
        }
        return TGetResult::Bof;
    }
    return TGetResult::Eof;
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    const int old = m_cursor;
    const bool any = InternalFirst();
    m_bof = true;
    m_eof = !any;
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Top, old);
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    const int old = m_cursor;
    const bool any = InternalLast();
    m_eof = true;
    m_bof = !any;
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Bottom, old);
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = false;
        m_eof = false;
        DoEvent(BeforeScroll);
        const int old = m_cursor;
        // With five rows and the cursor at index 3, MoveBy(3) makes one step, fails on the second,
        // sets m_eof and returns 1. A negative distance counts moved downwards in the same way.
        for (; distance > 0; --distance, ++moved)
            if (GetRecord(TGetMode::Next) != TGetResult::OK) {
                m_eof = true;
                break;
            }
        for (; distance < 0; ++distance, --moved)
            if (GetRecord(TGetMode::Prior) != TGetResult::OK) {
                m_bof = true;
                break;
            }
        EnsureCurrentCalc();
        SyncWindows(TWindowSync::Scroll, old);
        DataEvent(TDataEvent::DataSetScroll, moved);
        DoEvent(AfterScroll);
    }
    return moved;
}

// ---------------------------------------------------------------- editing

bool TDataSet::CanModify() const { return Active() && m_recordset && !m_recordset->ReadOnly(); }

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
        DatabaseError(DBText::NotEditing);
    DataEvent(TDataEvent::UpdateRecord);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::CheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        // UpdateRecord lets the sources hand in values still being typed, which can set
        // m_modified, so the test has to follow it. An untouched record is cancelled, not posted.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    SyncView();
    if (m_view.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(DBText::DataSetReadOnly);
    DoEvent(BeforeEdit);
    InternalEdit();
    SetState(dsEdit);
    EnsureCurrentCalc();
    DataEvent(TDataEvent::RecordChange);
}

void TDataSet::InternalEdit()
{
    SyncView();
    m_editSource = m_view[static_cast<size_t>(m_cursor)];
    // Changes go to this copy; the original stays intact in the recordset until Post, so Cancel
    // just drops the copy and UpdateRow can be given the old values.
    m_editRow = std::make_shared<TRecordRow>(*m_editSource);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(DBText::DataSetReadOnly);
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
}

void TDataSet::EndInsertAppend(bool append)
{
    SyncView();
    const int old = m_cursor;
    auto row = std::make_shared<TRecordRow>();
    row->Values.assign(static_cast<size_t>(m_recordset->ColumnCount()), Variant::Null());
    InternalInitRecord(row->Values);
    const int size = static_cast<int>(m_view.size());
    // With five rows and the cursor at index 2, Insert puts the new row at 2, ahead of the former
    // third row, and Append puts it at 5.
    const int at = (append || m_cursor < 0) ? size : m_cursor;
    m_view.insert(m_view.begin() + at, row);
    ++m_viewGeneration;
    m_cursor = at;
    m_editRow = row;
    m_editSource = row;
    m_bof = false;
    m_eof = false;
    SyncWindows(append ? TWindowSync::Bottom : TWindowSync::Keep, old);
    SetState(dsInsert);
    try {
        DoEvent(OnNewRecord);
    } catch (...) {
        // When the handler raises, the new row is removed and the state returns to dsBrowse before
        // the exception goes on; after an Append the cursor then rests on the last row.
        RemovePending();
        m_editRow.reset();
        m_editSource.reset();
        if (m_view.empty())
            m_bof = m_eof = true;
        SetState(dsBrowse);
        ResetCalc();
        SyncWindows(TWindowSync::Keep, m_cursor);
        DataEvent(TDataEvent::DataSetChange);
        throw;
    }
    // Values set by OnNewRecord do not count as changes, so a new row the user leaves untouched is
    // cancelled by CheckBrowseMode.
    m_modified = false;
    EnsureCurrentCalc();
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    EndInsertAppend(false);
}

void TDataSet::Append()
{
    BeginInsertAppend();
    EndInsertAppend(true);
}

// Hook for derived classes to put default values in a new row; the base leaves it all null.
void TDataSet::InternalInitRecord(std::vector<Variant>&) {}

void TDataSet::CheckRequiredFields()
{
    for (TField* f : m_fields)
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            DatabaseError(DBText::FieldRequired(f->DisplayName()));
}

void TDataSet::Post()
{
    UpdateRecord();
    DataEvent(TDataEvent::CheckBrowseMode);
    DoEvent(BeforePost);
    const int old = m_cursor;
    // If this raises, the state and m_editRow stay as they are, so the user can correct the row or
    // cancel it.
    InternalPost();
    m_editRow.reset();
    m_editSource.reset();
    if (m_view.empty())
        m_bof = m_eof = true;
    SetState(dsBrowse);
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Keep, old);
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterPost);
}

void TDataSet::InternalPost()
{
    CheckRequiredFields();
    SyncView();
    TRecordset& rs = *m_recordset;
    std::vector<Variant> values = m_editRow->Values;
    TRowPtr kept;
    if (m_state == dsInsert) {
        // The resolver goes first, so a refusal leaves the recordset unchanged. It gets values by
        // reference, and what it alters there is what is stored.
        if (rs.Resolver())
            rs.Resolver()->InsertRow(rs, values);
        // In the recordset before the row that follows it on screen.
        const int at = IndexInView(m_editRow.get());
        // The place is found through the next row in the view: if that row has index 7 in the
        // recordset, the new one is stored at 7, even when a filter hides rows between. With no
        // next row it goes to the end.
        const int storeAt = (at >= 0 && at + 1 < static_cast<int>(m_view.size()))
                                ? rs.IndexOf(m_view[static_cast<size_t>(at) + 1].get())
                                : rs.RowCount();
        kept = rs.InsertRow(storeAt < 0 ? rs.RowCount() : storeAt, std::move(values));
        if (at >= 0) {
            // The stored row takes the place of the provisional one, so the view and the recordset
            // hold the same object.
            m_view[static_cast<size_t>(at)] = kept;
            ++m_viewGeneration;
            m_cursor = at;
        }
    } else {
        kept = m_editSource;
        if (rs.IndexOf(kept.get()) < 0)
            DatabaseError(DBText::RecordNotFound);
        if (rs.Resolver())
            rs.Resolver()->UpdateRow(rs, kept->Values, values);
        rs.SetRowValues(kept, std::move(values));
    }
    // Our own change is marked as seen, so the next SyncView does not rebuild the view for it.
    m_seenVersion = rs.Version();
    // A row the filter no longer accepts leaves the view.
    if (m_filtered && (m_filterExpr || m_onFilterRecord.assigned())) {
        // Without this, EffectiveRow would hand the filter the edit copy, which lacks whatever the
        // resolver altered in the values.
        m_editSource.reset();
        if (!AcceptsRow(kept.get())) {
            const int at = IndexInView(kept.get());
            if (at >= 0) {
                m_view.erase(m_view.begin() + at);
                ++m_viewGeneration;
                // The cursor passes to the row that followed, or to the new last one: removing
                // index 3 of four rows leaves 2.
                m_cursor = m_view.empty() ? -1 : std::min(at, static_cast<int>(m_view.size()) - 1);
            }
        }
    }
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(TDataEvent::CheckBrowseMode);
    const int old = m_cursor;
    InternalCancel();
    if (m_view.empty())
        m_bof = m_eof = true;
    SetState(dsBrowse);
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Keep, old);
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::InternalCancel()
{
    RemovePending();
    m_editRow.reset();
    m_editSource.reset();
}

void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    SyncView();
    if (m_view.empty())
        DatabaseError(DBText::DataSetEmpty);
    if (!CanModify())
        DatabaseError(DBText::DataSetReadOnly);
    DataEvent(TDataEvent::CheckBrowseMode);
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    const int old = m_cursor;
    InternalDelete();
    m_editRow.reset();
    m_editSource.reset();
    if (m_view.empty())
        m_bof = m_eof = true;
    SetState(dsBrowse);
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Keep, old);
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

void TDataSet::InternalDelete()
{
    SyncView();
    TRecordset& rs = *m_recordset;
    // A pointer of our own keeps the row alive after the recordset and the view let go of it, for
    // the test of m_linkReadRow.
    const TRowPtr row = m_view[static_cast<size_t>(m_cursor)];
    if (rs.Resolver())
        rs.Resolver()->DeleteRow(rs, row->Values);
    rs.RemoveRow(row);
    m_seenVersion = rs.Version();
    m_view.erase(m_view.begin() + m_cursor);
    ++m_viewGeneration;
    if (m_linkReadRow == row)
        m_linkReadRow.reset();
    m_cursor = m_view.empty() ? -1 : std::min(m_cursor, static_cast<int>(m_view.size()) - 1);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    const int old = m_cursor;
    InternalRefresh();
    if (m_view.empty())
        m_bof = m_eof = true;
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Keep, old);
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::InternalRefresh()
{
    const TRowPtr current = CurrentRow() ? m_view[static_cast<size_t>(m_cursor)] : nullptr;
    const int old = m_cursor;
    BuildView();
    const int size = static_cast<int>(m_view.size());
    // The current row is found again by identity, as its index may differ in the rebuilt view.
    const int at = current ? IndexInView(current.get()) : -1;
    m_cursor = at >= 0 ? at : (size == 0 ? -1 : std::clamp(old, 0, size - 1));
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (!Active())
        return TBookmark();
    SyncView();
    return InternalGetBookmark();
}

TBookmark TDataSet::InternalGetBookmark() const
{
    return RowBookmark(CurrentRow());
}

TBookmark TDataSet::RowBookmark(const TRecordRow* row)
{
    // Id 0 yields an empty bookmark, which InternalGotoBookmark and BookmarkValid reject by its
    // size.
    if (!row || row->Id == 0)
        return TBookmark();
    TBookmark b(8, '\0');
    // The id is written as eight bytes, lowest first: 258 becomes 02 01 and six zeros. It names
    // the row and not its index, so it holds after sorting or filtering, as long as the row is in
    // the view.
    qToLittleEndian<qint64>(row->Id, b.data());
    return b;
}

bool TDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.size() != 8)
        return false;
    const qint64 id = qFromLittleEndian<qint64>(bookmark.constData());
    SyncView();
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->Id == id) {
            m_cursor = static_cast<int>(i);
            return true;
        }
    return false;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    const int old = m_cursor;
    if (!InternalGotoBookmark(bookmark))
        DatabaseError(DBText::RecordNotFound);
    m_bof = false;
    m_eof = false;
    ResetCalc();
    EnsureCurrentCalc();
    SyncWindows(TWindowSync::Center, old);
    DataEvent(TDataEvent::DataSetChange);
    DoEvent(AfterScroll);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || bookmark.size() != 8)
        return false;
    SyncView();
    const qint64 id = qFromLittleEndian<qint64>(bookmark.constData());
    return std::any_of(m_view.begin(), m_view.end(), [id](const TRowPtr& r) { return r->Id == id; });
}

// ---------------------------------------------------------------- searching

bool TDataSet::MatchRow(TRecordRow* row, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                        TLocateOptions options) const
{
    // The state is kept, since just the row has to change for the fields to read from it; the
    // cursor does not move.
    TReadGuard guard(this, row, m_state);
    for (size_t i = 0; i < fields.size(); ++i)
        if (!KeyMatches(fields[i], fields[i]->Value(), values[i], options))
            return false;
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const std::vector<TField*> fields = FieldList(keyFields);
    if (fields.empty())
        return false;
    const std::vector<Variant> values = KeyValues(keyValues, fields.size());
    DoEvent(BeforeScroll);
    SyncView();
    // The search starts at the first row whatever the current one is, and the cursor moves only on
    // a match.
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (!MatchRow(m_view[i].get(), fields, values, options))
            continue;
        const int old = m_cursor;
        m_cursor = static_cast<int>(i);
        m_bof = false;
        m_eof = false;
        ResetCalc();
        EnsureCurrentCalc();
        SyncWindows(TWindowSync::Center, old);
        DataEvent(TDataEvent::DataSetChange);
        DoEvent(AfterScroll);
        return true;
    }
    return false;
}

Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    CheckActive();
    const std::vector<TField*> fields = FieldList(keyFields);
    const std::vector<TField*> results = FieldList(resultFields);
    if (fields.empty() || results.empty())
        return Variant::Null();
    const std::vector<Variant> values = KeyValues(keyValues, fields.size());
    SyncView();
    for (const TRowPtr& row : m_view) {
        if (!MatchRow(row.get(), fields, values, 0))
            continue;
        // The cursor stays put; the result fields are read from the found row under a second
        // guard, as MatchRow's has already ended.
        TReadGuard guard(this, row.get(), m_state);
        // One result field gives its bare value, several give an array in the order asked.
        if (results.size() == 1)
            return results[0]->Value();
        std::vector<Variant> out;
        for (TField* f : results)
            out.push_back(f->Value());
        return Variant(out);
    }
    return Variant::Null();
}

// ---------------------------------------------------------------- filters

void TDataSet::ApplyFilterChange(const QString& text, bool filtered, TFilterOptions options)
{
    // When no filter is or will be in force, the settings are just stored; the text is parsed
    // later, on opening or when Filtered is turned on.
    const bool refilter = Active() && (filtered || m_filtered);
    if (!refilter) {
        m_filterText = text;
        m_filtered = filtered;
        m_filterOptions = options;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<TFilterExpression> expr;
    if (filtered && !text.trimmed().isEmpty())
        expr = TFilterExpression::Parse(text, this); // a wrong text changes nothing
    const QString oldText = m_filterText;
    const bool oldFiltered = m_filtered;
    const TFilterOptions oldOptions = m_filterOptions;
    // After the swap expr holds the former expression, so the catch block can swap it back without
    // parsing again.
    std::swap(m_filterExpr, expr);
    m_filterText = text;
    m_filtered = filtered;
    m_filterOptions = options;
    try {
        BuildView();
    } catch (...) {
        // A row the text cannot be evaluated on: back to the former filter.
        m_filterText = oldText;
        m_filtered = oldFiltered;
        m_filterOptions = oldOptions;
        std::swap(m_filterExpr, expr);
        BuildView();
        throw;
    }
    // The cursor needs a valid index before First, whose BeforeScroll handlers may read the
    // current row.
    m_cursor = m_view.empty() ? -1 : 0;
    First();
}

void TDataSet::SetFilter(const QString& text)
{
    if (text != m_filterText)
        ApplyFilterChange(text, m_filtered, m_filterOptions);
}

void TDataSet::SetFiltered(bool value)
{
    if (value != m_filtered)
        ApplyFilterChange(m_filterText, value, m_filterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options != m_filterOptions)
        ApplyFilterChange(m_filterText, m_filtered, options);
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent::Handler handler)
{
    m_onFilterRecord = std::move(handler);
    if (Active() && m_filtered) {
        CheckBrowseMode();
        BuildView();
        m_cursor = m_view.empty() ? -1 : 0;
        First();
    }
}

// ---------------------------------------------------------------- notifications

void TDataSet::DisableControls()
{
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = TDataEvent::DataSetChange;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        if (m_disableState != m_state)
            DataEvent(TDataEvent::UpdateState);
        // Events held back are not replayed one by one: a single one stands for them, LayoutChange
        // if the dataset was closed or its layout changed meanwhile, DataSetChange otherwise. It
        // is left out if the dataset was inactive at either end.
        if (m_disableState != dsInactive && m_state != dsInactive)
            DataEvent(m_enableEvent);
    }
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (event == TDataEvent::FieldChange) {
        auto* field = reinterpret_cast<TField*>(info);
        if (field->FieldKind() == fkData) {
            m_modified = true;
            // Calculated values of the edited row are redone before the sources are told, so they
            // show results for the new value.
            if (m_autoCalcFields && HasCalcFields() && m_editRow) {
                m_calcCache.erase(m_editRow.get());
                CalcValues(m_editRow.get());
            }
        }
    }
    if (!ControlsDisabled()) {
        for (TDataSource* source : std::vector<TDataSource*>(m_dataSources))
            source->DataEvent(event, info);
    } else if ((event == TDataEvent::UpdateState && m_state == dsInactive) || event == TDataEvent::LayoutChange) {
        // Closing may replace the fields, so a plain DataSetChange would not do when controls are
        // enabled again.
        m_enableEvent = TDataEvent::LayoutChange;
    }
}

void TDataSet::AddDataSource(TDataSource* source) { m_dataSources.push_back(source); }

void TDataSet::RemoveDataSource(TDataSource* source)
{
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
}

void TDataSet::SyncWindows(TWindowSync sync, int oldCursor) const
{
    for (TDataSource* source : m_dataSources)
        for (TDataLink* link : source->m_links)
            SyncLinkWindow(link, sync, oldCursor);
}

void TDataSet::SyncLinkWindow(TDataLink* link, TWindowSync sync, int oldCursor) const
{
    const int n = static_cast<int>(m_view.size());
    const int bc = link->m_bufferCount;
    const int cur = m_cursor;
    const int oldFirst = link->m_first;
    // Rows added or dropped since the link's last move: its old top row
    // index no longer says which row it was.
    const bool known = link->m_viewGeneration == m_viewGeneration;
    link->m_viewGeneration = m_viewGeneration;
    if (n == 0 || cur < 0) {
        link->m_first = 0;
        link->m_lastShift = known ? -oldFirst : TDataLink::UnknownShift;
        return;
    }
    int first = oldFirst;
    switch (sync) {
    case TWindowSync::Top: first = cur; break;
    // With ten lines and the cursor at 99, the top row is 90.
    case TWindowSync::Bottom: first = cur - bc + 1; break;
    case TWindowSync::Scroll:
        // Moves as little as possible: ten lines from 3 show rows 3 to 12, so cursor 15 gives top
        // 6, while cursor 8 changes nothing.
        if (cur < first)
            first = cur;
        else if (cur >= first + bc)
            first = cur - bc + 1;
        break;
    case TWindowSync::Keep: first = cur - std::clamp(oldCursor - oldFirst, 0, bc - 1); break;
    case TWindowSync::Center: first = cur - (bc - 1) / 2; break;
    }
    // A window is full when there are rows enough, with the current row in it.
    first = std::min(first, n - bc);
    // With five rows and ten lines the step above gives at most -5, raised here to 0; the last
    // clamp then keeps the cursor visible.
    first = std::max(first, 0);
    first = std::clamp(first, std::max(0, cur - bc + 1), cur);
    link->m_first = first;
    // The shift is the new top minus the old one: from 3 to 6 gives 3. After rows were added or
    // dropped the number would mislead, so UnknownShift replaces it.
    link->m_lastShift = known ? first - oldFirst : TDataLink::UnknownShift;
}
