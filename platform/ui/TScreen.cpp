/*
 * Keeps the list of live forms, which TForm alone adds to and removes from, and turns cursor
 * changes into Qt's application-wide override cursor.
 */
#include "platform/ui/TScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

TForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        return nullptr;
    return m_forms[static_cast<size_t>(index)];
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    // Qt stacks override cursors, so the previous one is popped before another is pushed;
    // otherwise going back to crDefault would uncover an older cursor.
    if (m_overridden) {
        QGuiApplication::restoreOverrideCursor();
        m_overridden = false;
    }
    if (cursor == crDefault)
        return;
    QGuiApplication::setOverrideCursor(QCursor(cursor == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor));
    m_overridden = true;
}

void TScreen::AddForm(TForm* form) { m_forms.push_back(form); }

void TScreen::RemoveForm(TForm* form)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
}

TScreen* Screen()
{
    static TScreen screen;
    return &screen;
}
