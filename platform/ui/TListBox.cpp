/*
 * Connects the list to a delegate that receives the addresses of its height and draw event.
 */
#include "platform/ui/TListBox.h"

#include "platform/ui/DrawItemDelegate.h"

TListBox::TListBox(TComponent* owner, QWidget* parent) : QListWidget(parent), TComponent(this, owner)
{
    setUniformItemSizes(true);
    setItemDelegate(new TDrawItemDelegate(this, &m_itemHeight, &OnDrawItem, nullptr));
}

void TListBox::SetItemHeight(int value)
{
    m_itemHeight = value > 0 ? value : 1;
    // Changing the field alone tells Qt nothing, so the rows are laid out again.
    doItemsLayout();
}

void TListBox::SetColor(TColor value)
{
    m_color = value;
    ApplyControlColor(this, QPalette::Base, value);
}
