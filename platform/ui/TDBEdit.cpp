/*
 * Shows a field in an edit line and writes the text back when the link asks for it. Without the
 * focus the field's display text is shown, with it the text to edit, so both focus events refill
 * the line unless a change is still pending.
 */
#include "platform/ui/TDBEdit.h"

#include "platform/db/TField.h"

#include <QFocusEvent>

TDBEdit::TDBEdit(TComponent* owner, QWidget* parent) : TEdit(owner, parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetText(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] {
        Edited([this] {
            const QString tecleado = text();
            const int cursor = cursorPosition();
            // Text and cursor are captured before editing begins, so typing survives if the line
            // is refilled meanwhile.
            return std::function<void()>([this, tecleado, cursor] {
                if (text() != tecleado) {
                    setText(tecleado);
                    setCursorPosition(cursor);
                }
            });
        });
    });
    ShowField();
}

void TDBEdit::SetReadOnly(bool value)
{
    // Both sides must agree: the data control decides about editing, the Qt edit about typing.
    TFieldDataControl::SetReadOnly(value);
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

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_link.IsModified())
        ShowField();
    TEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    TEdit::focusOutEvent(event);
    WriteOnLeave(this, [this] {
        if (!m_link.IsModified())
            ShowField();
    });
}
