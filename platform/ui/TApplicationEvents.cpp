/*
 * Filters the application's events from construction to destruction and steps in only for a
 * tool-tip request on a widget that has a tip, while OnShowHint is assigned. The handler may
 * change the text, position and time; returning true then keeps Qt from showing its own tip.
 */
#include "platform/ui/TApplicationEvents.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

TApplicationEvents::TApplicationEvents(TComponent* owner) : TNonVisualComponent(owner)
{
    if (qApp)
        qApp->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !OnShowHint.assigned())
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->toolTip().isEmpty())
        return false;
    const auto* ayuda = static_cast<QHelpEvent*>(event);
    QString hint = control->toolTip();
    bool mostrar = true;
    THintInfo info;
    info.HintControl = control;
    info.HintPos = ayuda->globalPos();
    OnShowHint(hint, mostrar, info);
    // A refused hint is still consumed, and the last hint and time keep their former values.
    if (!mostrar || hint.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    m_ultimoHint = hint;
    m_ultimoTiempo = info.HideTimeout;
    QToolTip::showText(info.HintPos, hint, control, QRect(), info.HideTimeout);
    return true;
}
