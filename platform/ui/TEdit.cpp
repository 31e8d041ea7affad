/*
 * Typed text is masked through the echo mode together with a style sheet, and a null mask undoes
 * both.
 */
#include "platform/ui/TEdit.h"

#include <QMouseEvent>

TEdit::TEdit(TComponent* owner, QWidget* parent) : QLineEdit(parent), TComponent(this, owner) {}

void TEdit::SetPasswordChar(QChar c)
{
    m_passwordChar = c;
    if (c.isNull()) {
        setEchoMode(QLineEdit::Normal);
        setStyleSheet(QString());
        return;
    }
    setEchoMode(QLineEdit::Password);
    // The mask character is a style hint; the style sheet fixes it.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(c.unicode()));
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    // Raised after the base class has handled the click, so a handler finds the word already
    // selected.
    if (event->button() == Qt::LeftButton)
        OnDblClick(this);
}
