/*
 * Carries a dataset's state and change events to the links of controls, and gives each link a
 * window onto the dataset's rows. An event enters TDataSource::DataEvent and reaches the links
 * before the source's own handlers; state changes go through UpdateState, which keeps the last
 * state and drops repeats. A link copies no rows: m_first and m_bufferCount select a stretch of
 * the dataset's m_view. The row being read in place of the cursor's is m_linkReadRow, held by the
 * dataset and so shared by its links.
 */
#include "platform/db/TDataSource.h"

#include "platform/db/TDataSet.h"

#include <algorithm>

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TComponent* owner) : TNonVisualComponent(owner) {}

TDataSource::~TDataSource()
{
    // Set before the detaching below, so that UpdateState still tells the links but returns before
    // the handlers.
    m_destroying = true;
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    // SetDataSource(nullptr) takes the link out of m_links, which is what ends this loop.
    while (!m_links.empty())
        m_links.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool value)
{
    m_enabled = value;
    UpdateState();
}

void TDataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_state == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::UpdateState()
{
    // A disabled source counts as inactive, so its links see the same change as when the dataset
    // closes.
    const TDataSetState state = (m_enabled && m_dataSet) ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    const TDataSetState prior = m_state;
    // Stored before the links are told, because they ask the source for its state in their own
    // UpdateState.
    m_state = state;
    NotifyLinks(TDataEvent::UpdateState, 0);
    if (m_destroying)
        return;
    OnStateChange(this);
    if (prior == dsInactive)
        OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    // Walks a copy, since a link's reaction may change m_links; the search skips a link removed
    // meanwhile, whose pointer may be dangling.
    for (TDataLink* link : std::vector<TDataLink*>(m_links))
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    if (event == TDataEvent::UpdateState) {
        UpdateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    NotifyLinks(event, info);
    switch (event) {
    // Only here does info hold a field; the null passed below stands for the whole record.
    case TDataEvent::FieldChange: OnDataChange(this, reinterpret_cast<TField*>(info)); break;
    case TDataEvent::RecordChange:
    case TDataEvent::DataSetChange:
    case TDataEvent::DataSetScroll:
    case TDataEvent::LayoutChange: OnDataChange(this, nullptr); break;
    default: break;
    }
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink()
{
    if (m_dataSource) {
        auto& links = m_dataSource->m_links;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
        if (TDataSet* ds = DataSet())
            ds->m_linkReadRow.reset();
        m_dataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource) {
        auto& links = m_dataSource->m_links;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->m_links.push_back(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

void TDataLink::UpdateState()
{
    const TDataSetState state = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    const bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
    // Activity comes before editing, and the window is placed before ActiveChanged, so an override
    // finds it ready. Going from dsInactive to dsInsert calls ActiveChanged, then EditingChanged.
    if (active != m_active) {
        m_active = active;
        if (active && DataSet()) {
            m_first = 0;
            DataSet()->SyncLinkWindow(this, TDataSet::TWindowSync::Top, 0);
        }
        ActiveChanged();
    }
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case TDataEvent::UpdateState: UpdateState(); break;
    case TDataEvent::FieldChange: RecordChanged(reinterpret_cast<TField*>(info)); break;
    case TDataEvent::RecordChange: RecordChanged(nullptr); break;
    case TDataEvent::DataSetChange: DataSetChanged(); break;
    case TDataEvent::DataSetScroll: DataSetScrolled(m_lastShift); break;
    case TDataEvent::LayoutChange: LayoutChanged(); break;
    case TDataEvent::UpdateRecord: UpdateData(); break;
    case TDataEvent::CheckBrowseMode: CheckBrowseMode(); break;
    }
}

void TDataLink::SetBufferCount(int count)
{
    m_bufferCount = std::max(1, count);
    if (m_active && DataSet())
        DataSet()->SyncLinkWindow(this, TDataSet::TWindowSync::Scroll, 0);
}

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    if (!m_active || !ds)
        return 0;
    ds->SyncView();
    const int n = static_cast<int>(ds->m_view.size());
    // With 10 rows, m_first 7 and a buffer of 5, this gives 3; with m_first 12 the -2 becomes 0.
    return std::clamp(n - m_first, 0, m_bufferCount);
}

int TDataLink::ActiveRecord() const
{
    TDataSet* ds = DataSet();
    if (!m_active || !ds || ds->m_cursor < 0)
        return 0;
    if (ds->m_linkReadRow) {
        // The row read is one of the window's (looked for there first).
        const TRecordRow* row = ds->m_linkReadRow.get();
        const int fin = std::min(static_cast<int>(ds->m_view.size()), m_first + m_bufferCount);
        for (int i = std::max(0, m_first); i < fin; ++i)
            if (ds->m_view[static_cast<size_t>(i)].get() == row)
                return i - m_first;
        const int at = ds->IndexInView(row);
        // Not clamped: a row outside the window gives an index outside it, as row 3 with m_first 5
        // gives -2.
        if (at >= 0)
            return at - m_first;
    }
    // The inner max keeps the upper bound from falling to -1, below the lower one, when the window
    // has no rows.
    return std::clamp(ds->m_cursor - m_first, 0, std::max(0, RecordCount() - 1));
}

void TDataLink::SetActiveRecord(int index)
{
    TDataSet* ds = DataSet();
    if (!m_active || !ds)
        return;
    ds->SyncView();
    const int at = m_first + index;
    // A negative index ends the reading of another row; the cursor's own row needs no override.
    if (index < 0 || at == ds->m_cursor || at >= static_cast<int>(ds->m_view.size()))
        ds->m_linkReadRow.reset();
    else
        ds->m_linkReadRow = ds->m_view[static_cast<size_t>(at)];
}

TBookmark TDataLink::RecordBookmark(int index) const
{
    TDataSet* ds = DataSet();
    if (!m_active || !ds || index < 0)
        return TBookmark();
    ds->SyncView();
    const int at = m_first + index;
    if (at >= static_cast<int>(ds->m_view.size()))
        return TBookmark();
    return TDataSet::RowBookmark(ds->m_view[static_cast<size_t>(at)].get());
}

bool TDataLink::Edit()
{
    if (m_dataSource && !m_editing)
        m_dataSource->Edit();
    // Read after the call: UpdateState sets m_editing once the new state reaches this link, so
    // false means that no editing began, for instance without m_autoEdit.
    return m_editing;
}
