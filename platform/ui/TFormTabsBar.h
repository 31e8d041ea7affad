#pragma once
// A bar of tabs, one per MDI child of the form it is placed on, in the
// order the children were created: clicking a tab brings its form to the
// front; the close button closes it. Placed at the top of its parent, as
// wide as it; hidden while there is no window.
#include "platform/component/TComponent.h"

#include <QPointer>
#include <QTabBar>

class QMdiArea;
class QMdiSubWindow;

class TFormTabsBar : public QTabBar, public TComponent {
    Q_OBJECT
public:
    // Parent: the form holding the MDI area.
    TFormTabsBar(TComponent* owner, QWidget* parent);

    bool ShowTabsMenuButton() const { return m_showTabsMenuButton; }
    void SetShowTabsMenuButton(bool value) { m_showTabsMenuButton = value; }
    // The forms' system menu on the tabs (kept for the settings; no such menu here).
    bool ShowSystemMenu() const { return m_showSystemMenu; }
    void SetShowSystemMenu(bool value) { m_showSystemMenu = value; }
    bool ShowCloseButton() const { return tabsClosable(); }
    void SetShowCloseButton(bool value) { setTabsClosable(value); }
    // A truncated caption shows whole as the tab's hint.
    bool ShowHintForTruncatedCaption() const { return m_showHint; }
    void SetShowHintForTruncatedCaption(bool value);
    // Minimised forms keep their tab.
    bool ShowMinimizedForms() const { return m_showMinimized; }
    void SetShowMinimizedForms(bool value);

    // A form gets a tab (Sender: the form) and a tab is pressed (Sender: the bar).
    TNotifyEvent OnFormAccepted;
    TNotifyEvent OnMouseActivate;

    // Rebuilds the tabs from the MDI children.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMdiArea* Area() const;
    void Vigilar();

    QList<QPointer<QMdiSubWindow>> m_windows;
    bool m_showTabsMenuButton = true;
    bool m_showSystemMenu = false;
    bool m_showHint = false;
    bool m_showMinimized = true;
    bool m_refreshing = false;
};
