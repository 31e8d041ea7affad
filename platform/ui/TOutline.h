#pragma once
// An outline tree without a window: items in reading order, each with its
// text and level (1 at the top); an item's children are the deeper items
// that follow it. Listings print it as indented text.
#include "platform/component/TComponent.h"

#include <QList>
#include <QString>

struct TOutlineNode {
    QString Text;
    int Level = 1;
};

class TOutline : public TNonVisualComponent {
public:
    explicit TOutline(TComponent* Owner = nullptr) : TNonVisualComponent(Owner) {}

    int ItemCount() const { return int(m_items.size()); }
    // Items from 1 to ItemCount.
    TOutlineNode& Items(int Index) { return m_items[Index - 1]; }
    const TOutlineNode& Items(int Index) const { return m_items[Index - 1]; }
    // A new last child of the item Parent (0: a new item at the top level); its index.
    int AddChild(int Parent, const QString& Text);
    bool HasItems(int Index) const;
    // The item and all its children.
    void Delete(int Index);
    void Clear() { m_items.clear(); }

private:
    QList<TOutlineNode> m_items;
};
