#include "platform/ui/TDBMemo.h"

#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

#include <QFocusEvent>
#include <QTextCursor>

TDBMemo::TDBMemo(TComponent* owner, QWidget* parent) : QPlainTextEdit(parent), TComponent(this, owner)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetAsString(Text());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Edited(); });
}

void TDBMemo::SetReadOnly(bool value)
{
    m_link.SetReadOnly(value);
    setReadOnly(value);
}

QString TDBMemo::Text() const
{
    return toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TDBMemo::ShowField()
{
    m_showing = true;
    TField* campo = m_link.Field();
    setPlainText(campo ? campo->AsString() : QString());
    m_showing = false;
}

void TDBMemo::Edited()
{
    if (m_showing)
        return;
    if (!m_link.Editing()) {
        // Going into edit state shows the record again: keep what was typed.
        const QString tecleado = toPlainText();
        const int posicion = textCursor().position();
        if (!m_link.Edit()) {
            m_link.Reset();
            return;
        }
        if (toPlainText() != tecleado) {
            m_showing = true;
            setPlainText(tecleado);
            QTextCursor cursor = textCursor();
            cursor.setPosition(qMin(posicion, tecleado.size()));
            setTextCursor(cursor);
            m_showing = false;
        }
    }
    m_link.Modified();
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    try {
        m_link.UpdateRecord();
    } catch (...) {
        // The text stays (still pending) for the user to correct.
        ApplicationHandleException(this);
    }
}
