#pragma once
// Item drawing of list controls with a fixed item height (ItemHeight).
#include <QStyledItemDelegate>

class TItemHeightDelegate : public QStyledItemDelegate {
public:
    TItemHeightDelegate(QObject* parent, const int* itemHeight) : QStyledItemDelegate(parent), m_itemHeight(itemHeight) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize tamano = QStyledItemDelegate::sizeHint(option, index);
        tamano.setHeight(*m_itemHeight);
        return tamano;
    }

private:
    const int* m_itemHeight;
};
