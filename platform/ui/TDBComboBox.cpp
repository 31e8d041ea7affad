/*
 * Ties a combo box to a field through a data link: data changes show the field's text, and an
 * update request writes the box's text back. Typing and choosing both go through Chosen, which
 * asks for edit state.
 */
#include "platform/ui/TDBComboBox.h"

#include "platform/db/TField.h"

#include <QFocusEvent>

TDBComboBox::TDBComboBox(TComponent* owner, QWidget* parent) : TComboBox(owner, parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetText(Text());
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { Chosen(); });
    ConnectEdit();
    ShowField();
}

void TDBComboBox::ConnectEdit()
{
    QLineEdit* edit = lineEdit();
    // Changing the style can replace the edit line, so it is checked again on show and focus; the
    // same one is not connected twice.
    if (edit == m_edit)
        return;
    m_edit = edit;
    if (edit)
        connect(edit, &QLineEdit::textEdited, this, [this] { Chosen(); });
}

void TDBComboBox::SetComboText(const QString& value)
{
    m_showing = true;
    if (isEditable()) {
        setCurrentIndex(findText(value, Qt::MatchFixedString));
        // Set after the index, which would overwrite it: text missing from the list, or differing
        // in case, stays as given.
        setEditText(value);
    } else {
        setCurrentIndex(value.isEmpty() ? -1 : findText(value, Qt::MatchFixedString));
    }
    m_showing = false;
}

void TDBComboBox::ShowField()
{
    TField* campo = m_link.Field();
    SetComboText(campo ? campo->Text() : QString());
}

void TDBComboBox::Chosen()
{
    Edited([this] {
        const QString elegido = currentText();
        // Puts the user's choice back if the box was refilled meanwhile.
        return std::function<void()>([this, elegido] {
            if (currentText() != elegido)
                SetComboText(elegido);
        });
    });
}

void TDBComboBox::showEvent(QShowEvent* event)
{
    ConnectEdit();
    TComboBox::showEvent(event);
}

void TDBComboBox::focusInEvent(QFocusEvent* event)
{
    ConnectEdit();
    TComboBox::focusInEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent* event)
{
    TComboBox::focusOutEvent(event);
    WriteOnLeave(this);
}
