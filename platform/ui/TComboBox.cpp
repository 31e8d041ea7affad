/*
 * Switches a Qt combo box between typed, list-only and owner-drawn styles. The open list is drawn
 * by an item delegate and the closed box by paintEvent, both through the same OnDrawItem handler.
 */
#include "platform/ui/TComboBox.h"

#include "platform/ui/DrawItemDelegate.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TComboBox::TComboBox(TComponent* owner, QWidget* parent) : QComboBox(parent), TComponent(this, owner)
{
    setEditable(true);
    // The delegate gets the addresses of the height and the handler, so later changes to either
    // need no new delegate.
    setItemDelegate(new TDrawItemDelegate(this, &m_itemHeight, &OnDrawItem, [this] { return OwnerDrawn(); }));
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

void TComboBox::paintEvent(QPaintEvent* event)
{
    if (!OnDrawItem.assigned() || !OwnerDrawn()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opcion;
    initStyleOption(&opcion);
    // Text and icon are emptied so that the style draws only the box itself; the handler then
    // fills the edit field area.
    opcion.currentText.clear();
    opcion.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opcion);
    const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState estado = odComboBoxEdit;
    if (hasFocus())
        estado |= odSelected | odFocused;
    if (!isEnabled())
        estado |= odDisabled;
    DrawItemThroughHandler(OnDrawItem, this, painter, font(), palette(), currentIndex(), campo, estado);
}
