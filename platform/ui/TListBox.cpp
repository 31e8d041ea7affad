#include "platform/ui/TListBox.h"

#include "platform/ui/ItemHeightDelegate.h"

TListBox::TListBox(TComponent* owner, QWidget* parent) : QListWidget(parent), TComponent(this, owner)
{
    setUniformItemSizes(true);
    setItemDelegate(new TItemHeightDelegate(this, &m_itemHeight));
}

void TListBox::SetItemHeight(int value)
{
    m_itemHeight = value > 0 ? value : 1;
    doItemsLayout();
}

void TListBox::SetColor(TColor value)
{
    m_color = value;
    ApplyControlColor(this, QPalette::Base, value);
}
