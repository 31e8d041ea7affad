#include "platform/ui/TDBEdit.h"

#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

#include <QFocusEvent>

TDBEdit::TDBEdit(TComponent* owner, QWidget* parent) : TEdit(owner, parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetText(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] { Edited(); });
    ShowField();
}

void TDBEdit::SetReadOnly(bool value)
{
    m_link.SetReadOnly(value);
    setReadOnly(value);
}

// With the focus the field's edit text, otherwise its display text.
void TDBEdit::ShowField()
{
    m_showing = true;
    TField* campo = m_link.Field();
    if (!campo)
        setText(QString());
    else
        setText(hasFocus() ? campo->Text() : campo->DisplayText());
    m_showing = false;
}

void TDBEdit::Edited()
{
    if (m_showing)
        return;
    if (!m_link.Editing()) {
        // Going into edit state shows the record again: keep what was typed.
        const QString tecleado = text();
        const int cursor = cursorPosition();
        if (!m_link.Edit()) {
            m_link.Reset();
            return;
        }
        if (text() != tecleado) {
            m_showing = true;
            setText(tecleado);
            setCursorPosition(cursor);
            m_showing = false;
        }
    }
    m_link.Modified();
}

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_link.IsModified())
        ShowField();
    TEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    TEdit::focusOutEvent(event);
    try {
        m_link.UpdateRecord();
        if (!m_link.IsModified())
            ShowField();
    } catch (...) {
        // The text stays (still pending) for the user to correct.
        ApplicationHandleException(this);
    }
}
