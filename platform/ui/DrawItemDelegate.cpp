/*
 * Lets a handler paint list items in place of the usual delegate. paint translates the style
 * option into owner-draw state flags and passes them to DrawItemThroughHandler, which wraps the
 * painter in a canvas coloured for that state and calls the handler.
 */
#include "platform/ui/DrawItemDelegate.h"

#include <QPainter>

// Event is kept as a pointer and read at each paint, so a handler assigned later takes effect; the
// event must outlive the delegate.
TDrawItemDelegate::TDrawItemDelegate(QWidget* Control, const int* ItemHeight, const TDrawItemEvent* Event,
                                     std::function<bool()> OwnerDrawn)
    : TItemHeightDelegate(Control, ItemHeight), m_control(Control), m_event(Event), m_ownerDrawn(std::move(OwnerDrawn))
{
}

void TDrawItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An empty OwnerDrawn counts as yes; only one that returns false turns the handler off.
    if (!m_event->assigned() || (m_ownerDrawn && !m_ownerDrawn())) {
        TItemHeightDelegate::paint(painter, option, index);
        return;
    }
    TOwnerDrawState estado = 0;
    if (option.state & QStyle::State_Selected)
        estado |= odSelected;
    if (option.state & QStyle::State_HasFocus)
        estado |= odFocused;
    if (!(option.state & QStyle::State_Enabled))
        estado |= odDisabled;
    DrawItemThroughHandler(*m_event, m_control, *painter, option.font, option.palette, index.row(), option.rect, estado);
}

void DrawItemThroughHandler(const TDrawItemEvent& Event, QWidget* Control, QPainter& Painter, const QFont& Font,
                            const QPalette& Palette, int Index, const QRect& Rect, TOwnerDrawState State)
{
    const bool seleccionado = State & odSelected;
    TCanvas canvas(Painter, Font,
                   QColorToColor(Palette.color(seleccionado ? QPalette::HighlightedText : QPalette::Text)),
                   QColorToColor(Palette.color(seleccionado ? QPalette::Highlight : QPalette::Base)));
    Event(Control, canvas, Index, Rect, State);
}
