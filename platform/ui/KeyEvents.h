#pragma once
// Key-down handlers of the controls: Key is a Qt key code (Qt::Key_Down...),
// which a handler sets to 0 to consume the key; Shift holds the modifier
// keys held down (Shift, Control, Alt, Meta).
#include "platform/component/TComponent.h"
#include "platform/rtl/TEvent.h"

#include <QKeyEvent>

using TShiftState = Qt::KeyboardModifiers;
using TKeyEvent = TEvent<TComponent*, int&, TShiftState>;

// The modifiers of a key event as the handlers see them: the keypad flag
// says where the key is, not which keys are held, so it is left out.
inline TShiftState ShiftStateOf(const QKeyEvent* event)
{
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
