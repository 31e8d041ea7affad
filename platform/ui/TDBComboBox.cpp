#include "platform/ui/TDBComboBox.h"

#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

#include <QFocusEvent>

TDBComboBox::TDBComboBox(TComponent* owner, QWidget* parent) : TComboBox(owner, parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetText(Text());
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { Edited(); });
    ConnectEdit();
    ShowField();
}

void TDBComboBox::ConnectEdit()
{
    QLineEdit* edit = lineEdit();
    if (edit == m_edit)
        return;
    m_edit = edit;
    if (edit)
        connect(edit, &QLineEdit::textEdited, this, [this] { Edited(); });
}

void TDBComboBox::SetComboText(const QString& value)
{
    m_showing = true;
    if (isEditable()) {
        setCurrentIndex(findText(value, Qt::MatchFixedString));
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

void TDBComboBox::Edited()
{
    if (m_showing)
        return;
    if (!m_link.Editing()) {
        // Going into edit state shows the record again: keep the choice.
        const QString elegido = currentText();
        if (!m_link.Edit()) {
            m_link.Reset();
            return;
        }
        if (currentText() != elegido)
            SetComboText(elegido);
    }
    m_link.Modified();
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
    try {
        m_link.UpdateRecord();
    } catch (...) {
        // The text stays (still pending) for the user to correct.
        ApplicationHandleException(this);
    }
}
