#pragma once
// Items of a list or combo box drawn by the form's OnDrawItem handler while
// the control draws its items itself; the usual drawing otherwise.
#include "platform/ui/ItemHeightDelegate.h"
#include "platform/ui/TCanvas.h"

#include <functional>

class TDrawItemDelegate : public TItemHeightDelegate {
public:
    // OwnerDrawn tells whether the control draws its items itself now.
    TDrawItemDelegate(QWidget* Control, const int* ItemHeight, const TDrawItemEvent* Event,
                      std::function<bool()> OwnerDrawn);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_control;
    const TDrawItemEvent* m_event;
    std::function<bool()> m_ownerDrawn;
};

// Calls the handler for one item with a canvas on the painter: the brush
// and font colour of the item's state.
void DrawItemThroughHandler(const TDrawItemEvent& Event, QWidget* Control, QPainter& Painter, const QFont& Font,
                            const QPalette& Palette, int Index, const QRect& Rect, TOwnerDrawState State);
