/*
 * Looks the field up again whenever the name, the layout or the active state changes, and keeps
 * one flag for typing not yet written. A control reports typing through Edited, which starts
 * editing and sets the flag; UpdateRecord later has the control write its text and clears it.
 * Showing the record also clears the flag, so typing must be marked after any such showing.
 */
#include "platform/ui/TFieldDataLink.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

void TFieldDataLink::SetFieldName(const QString& value)
{
    if (value == m_fieldName)
        return;
    m_fieldName = value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const
{
    return !m_readOnly && m_field && m_field->FieldKind() == fkData && !m_field->ReadOnly() && DataSet() &&
        DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateRecord()
{
    if (!m_modified)
        return;
    if (OnUpdateData)
        OnUpdateData();
    // Reached only when the handler returns: if it throws, the change stays pending.
    m_modified = false;
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field stands for the whole record, so it passes.
    if (field && field != m_field)
        return;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateData()
{
    UpdateRecord();
}

void TFieldDataLink::UpdateField()
{
    TDataSet* ds = DataSet();
    m_field = (Active() && ds && !m_fieldName.isEmpty()) ? ds->FindField(m_fieldName) : nullptr;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataControl::Edited(const std::function<std::function<void()>()>& keep)
{
    if (m_showing)
        return;
    if (!m_link.Editing()) {
        const std::function<void()> restore = keep();
        if (!m_link.Edit()) {
            m_link.Reset();
            return;
        }
        // While this is set, change signals raised by restore() leave Edited at its first test.
        m_showing = true;
        restore();
        m_showing = false;
    }
    m_link.Modified();
}

void TFieldDataControl::WriteOnLeave(QObject* control, const std::function<void()>& after)
{
    try {
        m_link.UpdateRecord();
        if (after)
            after();
    } catch (...) {
        ApplicationHandleException(control);
    }
}
