/*
 * Pages keep their caption and visibility themselves and pass them to their tab, whose index is
 * looked up each time because it can change.
 */
#include "platform/ui/TPageControl.h"

TTabSheet::TTabSheet(TComponent* owner, TPageControl* PageControl)
    : QWidget(nullptr), TComponent(this, owner), m_pageControl(PageControl)
{
    if (m_pageControl)
        m_pageControl->addTab(this, QString());
}

int TTabSheet::PageIndex() const { return m_pageControl ? m_pageControl->indexOf(this) : -1; }

void TTabSheet::SetCaption(const QString& value)
{
    m_caption = value;
    if (m_pageControl)
        m_pageControl->setTabText(PageIndex(), value);
}

void TTabSheet::SetTabVisible(bool value)
{
    m_tabVisible = value;
    if (m_pageControl)
        m_pageControl->setTabVisible(PageIndex(), value);
}

TPageControl::TPageControl(TComponent* owner, QWidget* parent) : QTabWidget(parent), TComponent(this, owner) {}

// A widget that is no TTabSheet also gives null.
TTabSheet* TPageControl::Pages(int Index) const { return qobject_cast<TTabSheet*>(widget(Index)); }

TTabSheet* TPageControl::ActivePage() const { return qobject_cast<TTabSheet*>(currentWidget()); }

void TPageControl::SetActivePage(TTabSheet* Page)
{
    // Null and pages of other controls are ignored.
    if (Page && indexOf(Page) >= 0)
        setCurrentWidget(Page);
}
