#include "platform/os/Dialogos.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(Dialogos, MensajeRealEsUnaCajaSimple)
{
    QString texto;
    QString titulo;
    int botones = -1;
    // Answers the box as a user would, once it is on screen.
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(caja, nullptr);
        texto = caja->text();
        titulo = caja->windowTitle();
        botones = static_cast<int>(caja->standardButtons());
        caja->button(QMessageBox::Ok)->click();
    });
    QApplication::setApplicationDisplayName("Quorix");
    Dialogos().MostrarMensaje("El archivo x no ha sido encontrado.");
    EXPECT_EQ(texto, "El archivo x no ha sido encontrado.");
    EXPECT_EQ(titulo, "Quorix");
    EXPECT_EQ(botones, static_cast<int>(QMessageBox::Ok));
}
