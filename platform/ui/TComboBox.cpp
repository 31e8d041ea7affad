#include "platform/ui/TComboBox.h"

#include "platform/ui/ItemHeightDelegate.h"

#include <QAbstractItemView>

TComboBox::TComboBox(TComponent* owner, QWidget* parent) : QComboBox(parent), TComponent(this, owner)
{
    setEditable(true);
    setItemDelegate(new TItemHeightDelegate(this, &m_itemHeight));
}

void TComboBox::SetStyle(TComboBoxStyle value)
{
    m_style = value;
    setEditable(value == csDropDown || value == csSimple);
}

void TComboBox::SetItemHeight(int value)
{
    m_itemHeight = value > 0 ? value : 1;
    view()->doItemsLayout();
}
