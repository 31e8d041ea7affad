/*
 * Edits a tree held as a flat list, where levels alone mark the end of a subtree. Public indexes
 * start at 1, list positions at 0.
 */
#include "platform/ui/TOutline.h"

namespace {

// The index past the last child of the item at i (0-based).
qsizetype FinSubarbol(const QList<TOutlineNode>& Items, qsizetype i)
{
    // With levels 1, 2, 3, 2, 1 and i = 0, fin stops at 4.
    qsizetype fin = i + 1;
    while (fin < Items.size() && Items[fin].Level > Items[i].Level)
        ++fin;
    return fin;
}

} // namespace

int TOutline::AddChild(int Parent, const QString& Text)
{
    if (Parent <= 0 || Parent > ItemCount()) {
        m_items.append({Text, 1});
        return ItemCount();
    }
    const qsizetype fin = FinSubarbol(m_items, Parent - 1);
    m_items.insert(fin, {Text, m_items[Parent - 1].Level + 1});
    return int(fin) + 1;
}

bool TOutline::HasItems(int Index) const
{
    // In the 0-based list, m_items[Index] is the item after the one asked about.
    return Index >= 1 && Index < ItemCount() && m_items[Index].Level > m_items[Index - 1].Level;
}

void TOutline::Delete(int Index)
{
    if (Index < 1 || Index > ItemCount())
        return;
    const qsizetype fin = FinSubarbol(m_items, Index - 1);
    m_items.remove(Index - 1, fin - (Index - 1));
}
