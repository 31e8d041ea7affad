#pragma once
// The dataset: a cursor over the rows of a client recordset, with the
// platform's states, events and their order, fields, bookmarks, Locate,
// filters and the notifications its data sources pass to the controls.
//
// Public operations are not virtual: a subclass that shadows one (a table
// loading blocks of rows) is reached only through its own type, while
// controls holding a plain TDataSet get this behaviour. The protected
// Internal... operations are the virtual layer under them. A subclass that
// produces its own rows fills the recordset in InternalOpen when none was
// handed over (Recordset() empty: not a clone) and drops it in
// InternalClose; a destructor of a subclass closes the dataset first.
#include "platform/component/TComponent.h"
#include "platform/db/DB.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/rtl/TEvent.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class TDataSet;
class TDataSource;
class TFilterExpression;
class TDataLink;

using TDataSetNotifyEvent = TEvent<TDataSet*>;
using TFilterRecordEvent = TEvent<TDataSet*, bool&>;
// Bookmarks are byte arrays; an empty one names no record.
using TBookmark = QByteArray;

class TDataSet : public TNonVisualComponent {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // Opening and closing.
    void Open();
    void Close(); // a pending edit is dropped
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    TDataSetState State() const { return m_state; }

    // The rows: shared with clones. Setting them on an open dataset reopens it.
    const std::shared_ptr<TRecordset>& Recordset() const { return m_recordset; }
    void SetRecordset(std::shared_ptr<TRecordset> recordset);
    // Opens on the same rows as source (open), on its first row.
    void Clone(TDataSet* source);

    // Navigation: an edited record is posted (an unmodified one cancelled)
    // before every move.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance); // rows actually moved
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 without record

    // Editing.
    void Edit(); // an empty dataset inserts
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const;
    // Controls write their pending edits; raises when not editing.
    void UpdateRecord();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();

    // Fields.
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField* Fields(int index) const;
    TField* FindField(const QString& name) const; // ignoring case
    TField* FieldByName(const QString& name) const;

    // Bookmarks.
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark); // raises when the record is gone
    void FreeBookmark(const TBookmark&) {}
    bool BookmarkValid(const TBookmark& bookmark) const;

    // Searching the rows held. keyFields: names separated by ";"; keyValues:
    // one value or a Variant array, one element per field.
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options = 0);
    // The result field(s) of the first matching row without moving; Null when none.
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);

    // Filtering the rows held: the Filter text (comparisons with AND, OR,
    // NOT, LIKE, IS NULL) and OnFilterRecord apply while Filtered.
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);
    const TFilterRecordEvent& OnFilterRecord() const { return m_onFilterRecord; }
    virtual void SetOnFilterRecord(TFilterRecordEvent::Handler handler);

    // Controls: nothing is notified while disabled; the last
    // EnableControls sends one notification of what changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // OnCalcFields runs when a record is read; with AutoCalcFields also
    // after each field change while editing.
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool value) { m_autoCalcFields = value; }

    // Events, in the platform's order.
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent OnCalcFields;

protected:
    enum class TGetMode { Current, Next, Prior };
    enum class TGetResult { OK, Bof, Eof };

    // Binds the fields to Recordset() and places the cursor on the first row.
    virtual void InternalOpen();
    virtual void InternalClose();
    // Cursor moves without events; false when there is no row.
    virtual bool InternalFirst();
    virtual bool InternalLast();
    // One row forward or back (or a check of the current one); the cursor
    // stays when there is none.
    virtual TGetResult GetRecord(TGetMode mode);
    virtual void InternalInitRecord(std::vector<Variant>& values);
    virtual void InternalEdit();
    // Checks required fields, writes the row back and keeps it.
    virtual void InternalPost();
    virtual void InternalDelete();
    virtual void InternalCancel();
    // Re-reads the rows held (here: filters the recordset again).
    virtual void InternalRefresh();
    virtual TBookmark InternalGetBookmark() const;
    virtual bool InternalGotoBookmark(const TBookmark& bookmark);
    virtual int GetRecordCount() const;
    virtual int GetRecNo() const;

    void CheckActive() const;
    void CheckRequiredFields();
    void DataEvent(TDataEvent event, qintptr info = 0);
    void SetState(TDataSetState state);

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;
    friend class TFilterExpression;

    enum class TWindowSync { Top, Bottom, Scroll, Keep, Center };
    struct TReadGuard;

    // Fields.
    void AddField(TField* field);
    void RemoveField(TField* field);
    void BindFields();
    void UnbindFields();
    bool HasCalcFields() const { return m_calcFieldCount > 0; }
    Variant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const Variant& value);

    // Rows.
    void SyncView() const;
    void BuildView() const;
    bool AcceptsRow(TRecordRow* row) const;
    TRecordRow* CurrentRow() const;
    TRecordRow* EffectiveRow(TRecordRow* row) const;
    TRecordRow* ReadRow() const;
    int IndexInView(const TRecordRow* row) const;
    static TBookmark RowBookmark(const TRecordRow* row);
    void RemovePending();
    std::vector<Variant>& CalcValues(TRecordRow* row) const;
    void CalculateFields(TRecordRow* row) const;
    void EnsureCurrentCalc() const;
    void ResetCalc() const { m_calcCache.clear(); }
    bool MatchRow(TRecordRow* row, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                  TLocateOptions options) const;
    std::vector<TField*> FieldList(const QString& names) const;
    void ApplyFilterChange(const QString& text, bool filtered, TFilterOptions options);

    // Notifications.
    void DoEvent(const TDataSetNotifyEvent& event) { event(this); }
    void SyncWindows(TWindowSync sync, int oldCursor) const;
    void SyncLinkWindow(TDataLink* link, TWindowSync sync, int oldCursor) const;
    void BeginInsertAppend();
    void EndInsertAppend(bool append);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    // State (a temporary state while filtering or calculating).
    mutable TDataSetState m_state = dsInactive;
    bool m_cursorOpen = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_autoCalcFields = true;
    bool m_destroying = false;

    std::shared_ptr<TRecordset> m_recordset;
    mutable std::vector<TRowPtr> m_view; // rows shown, filter applied
    mutable quint64 m_viewGeneration = 0; // counts the changes of m_view's rows
    mutable quint64 m_seenVersion = 0;
    mutable int m_cursor = -1;
    // The record being edited (a copy of m_editSource) or inserted (the
    // pending row, which is also in the view, and then m_editSource too).
    TRowPtr m_editRow;
    TRowPtr m_editSource;
    mutable TRecordRow* m_readRow = nullptr; // read while filtering or calculating
    TRowPtr m_linkReadRow;                   // read while a grid draws a row

    std::vector<TField*> m_fields;
    // Dynamic fields moved by code: their order, kept while the dataset
    // opens again on the same columns (m_movedColumns).
    std::vector<QString> m_movedOrder;
    std::vector<QString> m_movedColumns;
    void RememberFieldOrder();
    int m_calcFieldCount = 0;
    mutable std::unordered_map<const TRecordRow*, std::vector<Variant>> m_calcCache;

    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions = 0;
    TFilterRecordEvent m_onFilterRecord;
    mutable std::unique_ptr<TFilterExpression> m_filterExpr;

    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = TDataEvent::DataSetChange;
    std::vector<TDataSource*> m_dataSources;
};
