#pragma once
// Pages with tabs. A page (TTabSheet) belongs to one page control; its tab
// may be hidden (TabVisible) while the page stays in the control.
#include "platform/component/TComponent.h"

#include <QTabWidget>

class TPageControl;

class TTabSheet : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
public:
    // Added as the last page of PageControl (none: a page without control).
    TTabSheet(TComponent* owner, TPageControl* PageControl);

    TPageControl* PageControl() const { return m_pageControl; }
    // Position among the pages; -1 without a page control.
    int PageIndex() const;
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool value);

private:
    TPageControl* m_pageControl;
    QString m_caption;
    bool m_tabVisible = true;
};

class TPageControl : public QTabWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
public:
    TPageControl(TComponent* owner, QWidget* parent);

    int PageCount() const { return count(); }
    // Null outside 0 .. PageCount()-1.
    TTabSheet* Pages(int Index) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const { return currentIndex(); }
};
