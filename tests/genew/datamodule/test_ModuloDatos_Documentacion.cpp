// A record's electronic documentation opens through the frame's service
// (tested with the frame); without a frame the program says it has none.
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList avisos;

void Recoger(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta.clear();
}

TEST(DocumentacionElectronica, WithoutTheFrameItIsToldNotAvailable)
{
    ASSERT_EQ(fGENEINIC, nullptr);
    const TServicioMensaje anterior = ServicioMensaje;
    ServicioMensaje = &Recoger;
    avisos.clear();
    TModuloDatos::DocumentacionElectronica("dbo.CLIENTES", "1|A7");
    ServicioMensaje = anterior;
    EXPECT_EQ(avisos, QStringList{"A|¡La documentación electrónica no está disponible en este programa!"});
}

} // namespace
