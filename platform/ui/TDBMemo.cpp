/*
 * Links a plain text editor to a field in both directions. ShowField loads the text under
 * m_showing, because setPlainText also emits textChanged, the signal that reports typing to
 * Edited.
 */
#include "platform/ui/TDBMemo.h"

#include "platform/db/TField.h"

#include <QFocusEvent>
#include <QTextCursor>

TDBMemo::TDBMemo(TComponent* owner, QWidget* parent) : QPlainTextEdit(parent), TComponent(this, owner)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField* campo = m_link.Field())
            campo->SetAsString(Text());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        Edited([this] {
            // Takes the typed text and caret now; the returned function puts them back if the text
            // has changed since. setPlainText moves the caret to the start, hence the explicit
            // position.
            const QString tecleado = toPlainText();
            const int posicion = textCursor().position();
            return std::function<void()>([this, tecleado, posicion] {
                if (toPlainText() != tecleado) {
                    setPlainText(tecleado);
                    QTextCursor cursor = textCursor();
                    cursor.setPosition(qMin(posicion, tecleado.size()));
                    setTextCursor(cursor);
                }
            });
        });
    });
}

void TDBMemo::SetReadOnly(bool value)
{
    TFieldDataControl::SetReadOnly(value);
    setReadOnly(value);
}

QString TDBMemo::Text() const
{
    // The editor separates lines with a bare LF: "a", LF, "b" becomes "a", CR LF, "b".
    return toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TDBMemo::ShowField()
{
    m_showing = true;
    TField* campo = m_link.Field();
    setPlainText(campo ? campo->AsString() : QString());
    m_showing = false;
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    WriteOnLeave(this);
}
