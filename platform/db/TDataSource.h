#pragma once
// Data sources and data links: how a dataset's changes reach the controls
// that show it. A data source passes its dataset's notifications to its
// links and to its own OnStateChange and OnDataChange; a link (the
// control's side) keeps a window of rows (a grid's visible rows) that
// follows the cursor.
#include "platform/component/TComponent.h"
#include "platform/db/DB.h"
#include "platform/rtl/TEvent.h"

#include <QByteArray>
#include <limits>
#include <vector>

class TDataSet;
class TDataLink;
class TField;

// Field is null unless one field's value changed.
using TDataChangeEvent = TEvent<TComponent*, TField*>;

class TDataSource : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    // Attaching an open dataset notifies a state change, then a data change.
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // Typing in a control starts editing (Edit).
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool value) { m_autoEdit = value; }
    TDataSetState State() const { return m_state; }
    // Puts a browsing dataset in edit state when AutoEdit.
    void Edit();

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, qintptr info);
    void UpdateState();
    void NotifyLinks(TDataEvent event, qintptr info);

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = dsInactive;
    bool m_destroying = false;
    std::vector<TDataLink*> m_links;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    static constexpr int UnknownShift = std::numeric_limits<int>::max();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }

    // The window: BufferCount rows around the current one. After a jump
    // to the first row (opening, First, a reload) the current row is the
    // top row; after Last the bottom row; a scroll moves the window only
    // as far as needed to keep the current row in it.
    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int count);
    int RecordCount() const; // rows in the window
    // Place of the current row in the window.
    int ActiveRecord() const;
    // Fields read the window's row i until set back (to the current row's
    // place, or -1); what a grid does while it draws its rows.
    void SetActiveRecord(int index);
    // The bookmark of the window's row i; empty outside the window.
    QByteArray RecordBookmark(int index) const;
    // Starts editing through the data source when it allows AutoEdit.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // distance: rows the window moved; UnknownShift when rows were added
    // or dropped since its last move.
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSet;
    friend class TDataSource;

    void DataEvent(TDataEvent event, qintptr info);
    void UpdateState();

    TDataSource* m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    int m_bufferCount = 1;
    int m_first = 0;        // view index of the window's top row
    int m_lastShift = 0;    // rows the window moved on the last scroll
    quint64 m_viewGeneration = 0; // the dataset's rows this window was placed on
};
