// Hints that stay by their length, drawing suspended and resumed, and the
// popup menu opened under a control.
#include "genew/frame/GENEINIC.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TApplicationEvents.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <gtest/gtest.h>

// The time is 60 ms for each character: 50 characters give 3000, the 4 of "Hola" give 240, and an
// empty hint gives 0 while still being allowed.
TEST(Hints, CadaCaracterDaSesentaMilisegundos)
{
    for (const auto& [texto, tiempo] : std::vector<std::pair<QString, int>>{
             {QString(50, u'x'), 3000}, {QStringLiteral("Hola"), 240}, {QString(), 0}}) {
        QString hint = texto;
        bool mostrar = true;
        THintInfo info;
        TfGENEINIC::HintAppEventShowHint(hint, mostrar, info);
        EXPECT_EQ(info.HideTimeout, tiempo);
        EXPECT_TRUE(mostrar);
        EXPECT_EQ(hint, texto); // the text itself is not touched
    }
}

TEST(Hints, ElComponenteDeLaAplicacionPasaCadaHintPorSuManejador)
{
    TApplicationEvents eventos;
    eventos.OnShowHint = &TfGENEINIC::HintAppEventShowHint;
    QPushButton boton;
    boton.setToolTip(QString(50, u'a'));
    boton.show();
    // Sending the help event directly avoids waiting for the hover delay. Nothing ties the button
    // to eventos, so the handler must be reached through the application.
    QHelpEvent ayuda(QEvent::ToolTip, QPoint(2, 2), boton.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&boton, &ayuda);
    EXPECT_EQ(eventos.UltimoHint(), QString(50, u'a'));
    EXPECT_EQ(eventos.UltimoTiempo(), 3000);

    // A handler that forbids the hint: nothing is shown.
    eventos.OnShowHint = [](QString&, bool& mostrar, THintInfo&) { mostrar = false; };
    boton.setToolTip(QStringLiteral("otro"));
    QApplication::sendEvent(&boton, &ayuda);
    // The last hint is still the fifty letters and not "otro", because a refused hint does not
    // replace the record of the one before.
    EXPECT_EQ(eventos.UltimoHint(), QString(50, u'a'));
}

TEST(LockControl, SinVentanaNoHaceNadaYConVentanaSuspendeYReanuda)
{
    // This widget is never shown, so it has no native window and its updates stay enabled through
    // both calls.
    QWidget sinVentana;
    TfGENEINIC::LockControl(&sinVentana, true);
    EXPECT_TRUE(sinVentana.updatesEnabled());
    TfGENEINIC::LockControl(&sinVentana, false);
    EXPECT_TRUE(sinVentana.updatesEnabled());
    TfGENEINIC::LockControl(nullptr, true);

    // Showing the widget first gives it the window that LockControl needs before it suspends
    // drawing.
    QWidget control;
    control.show();
    TfGENEINIC::LockControl(&control, true);
    EXPECT_FALSE(control.updatesEnabled());
    TfGENEINIC::LockControl(&control, false);
    EXPECT_TRUE(control.updatesEnabled());
}

TEST(ShowPopUpMenu, SeAbreJustoDebajoDelControl)
{
    QWidget ventana;
    auto* boton = new QPushButton(QStringLiteral("Opciones"), &ventana);
    boton->setGeometry(30, 40, 100, 25);
    ventana.show();
    TPopupMenu menu;
    TfGENEINIC::ShowPopUpMenu(&menu, boton, QString());
    const QPoint origen = boton->mapToGlobal(QPoint(0, 0));
    // The 25 is the button's height, so the menu opens at its bottom left corner in screen
    // coordinates.
    EXPECT_EQ(menu.PopupPoint(), QPoint(origen.x(), origen.y() + 25));
    if (menu.Shown())
        menu.Shown()->close();
}
