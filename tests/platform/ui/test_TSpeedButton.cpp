// Picture buttons: the hovered look lasts only while the pointer is over them.
#include "platform/ui/TSpeedButton.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class BotonPrueba : public TSpeedButton {
public:
    using TSpeedButton::TSpeedButton;
    bool DibujadoSobrevolado() const
    {
        QStyleOptionToolButton opcion;
        initStyleOption(&opcion);
        return opcion.state.testFlag(QStyle::State_MouseOver);
    }
};

} // namespace

TEST(TSpeedButton, TheHoveredLookEndsWhenThePointerLeavesOrTheWindowGoesBehind)
{
    struct Caso {
        const char* nombre;
        QEvent::Type evento;
        bool aLaVentana; // sent to the window, as the window system does
    };
    const Caso casos[] = {
        {"leave", QEvent::Leave, false},
        {"window deactivated", QEvent::WindowDeactivate, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QWidget ventana;
        auto* boton = new BotonPrueba(nullptr, &ventana);
        boton->SetFlat(true);
        ventana.show();
        boton->setAttribute(Qt::WA_UnderMouse, true); // the pointer is over it
        ASSERT_TRUE(boton->DibujadoSobrevolado());
        QEvent evento(c.evento);
        QCoreApplication::sendEvent(c.aLaVentana ? static_cast<QWidget*>(&ventana) : boton, &evento);
        EXPECT_FALSE(boton->DibujadoSobrevolado());
    }
}
