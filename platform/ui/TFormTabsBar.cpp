/*
 * Mirrors the sub-windows of the parent's MDI area as tabs, rebuilding the whole bar instead of
 * adjusting single tabs. Window activations rebuild it at once, while title, state and visibility
 * changes seen by the event filter queue a rebuild. Refresh fills the tabs and m_windows in step,
 * and the tab signals use that list to find the window to activate or close.
 */
#include "platform/ui/TFormTabsBar.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

TFormTabsBar::TFormTabsBar(TComponent* owner, QWidget* parent) : QTabBar(parent), TComponent(this, owner)
{
    setExpanding(false);
    setDocumentMode(true);
    if (parent)
        setGeometry(0, 0, parent->width(), sizeHint().height());
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // Removing and adding tabs also emits currentChanged; without the m_refreshing test a
        // rebuild would activate windows by itself.
        if (m_refreshing || index < 0 || index >= m_windows.size() || !m_windows[index])
            return;
        if (QMdiArea* area = Area()) {
            if (m_windows[index]->isMinimized())
                m_windows[index]->showNormal();
            area->setActiveSubWindow(m_windows[index]);
        }
    });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (index >= 0 && index < m_windows.size() && m_windows[index])
            m_windows[index]->close();
    });
    Vigilar();
    Refresh();
}

QMdiArea* TFormTabsBar::Area() const { return parentWidget() ? parentWidget()->findChild<QMdiArea*>() : nullptr; }

void TFormTabsBar::Vigilar()
{
    if (QMdiArea* area = Area()) {
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            // Tested before Refresh, which puts the window into m_windows and would make it look
            // known.
            const bool nueva = w && !m_windows.contains(w);
            Refresh();
            if (nueva)
                OnFormAccepted(ComponentOf(w->widget()));
        });
        area->installEventFilter(this);
    }
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

void TFormTabsBar::SetShowHintForTruncatedCaption(bool value)
{
    m_showHint = value;
    Refresh();
}

void TFormTabsBar::SetShowMinimizedForms(bool value)
{
    m_showMinimized = value;
    Refresh();
}

void TFormTabsBar::Refresh()
{
    m_refreshing = true;
    while (count() > 0)
        removeTab(0);
    m_windows.clear();
    if (QMdiArea* area = Area()) {
        const auto lista = area->subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* w : lista) {
            if (!w->isVisible() && !w->isMinimized())
                continue;
            if (w->isMinimized() && !m_showMinimized)
                continue;
            // Installing the same filter again does not double it, so each rebuild may repeat
            // this.
            w->installEventFilter(this);
            const QString titulo = w->widget() ? w->widget()->windowTitle() : w->windowTitle();
            const int indice = addTab(titulo);
            if (m_showHint)
                setTabToolTip(indice, titulo);
            // Skipped windows take no place in either list: with three windows and the second left
            // out, the third is tab 1 and m_windows[1].
            m_windows << w;
            if (w == area->activeSubWindow())
                setCurrentIndex(indice);
        }
    }
    m_refreshing = false;
    // Without windows the bar would only be an empty band under the menu.
    setVisible(count() > 0);
}

bool TFormTabsBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parentWidget())
            setGeometry(0, 0, parentWidget()->width(), height());
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange:
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::Show:
        // The filter sees an event before the window handles it, so a closing window may still be
        // visible; the queued rebuild reads the state afterwards.
        if (watched != parentWidget())
            QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QTabBar::eventFilter(watched, event);
}

void TFormTabsBar::mousePressEvent(QMouseEvent* event)
{
    // Comes before the base class changes the current tab, so the handler still sees the old one.
    OnMouseActivate(this);
    QTabBar::mousePressEvent(event);
}
