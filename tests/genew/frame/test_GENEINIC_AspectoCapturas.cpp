/*
 * Draws the sample form in the styled look at 96 and 144 DPI and in the plain look, and saves each
 * picture for a person to look at. Each capture reads the global look and scale, so these are set
 * before the call. The checks cover the size, the background and that the two looks differ.
 */
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/TStyleManager.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>

namespace {

class Capturas : public AspectoPrueba {
protected:
    // The fixture form configured in the current look, shown offscreen and captured.
    QImage Capturar(const QString& archivo)
    {
        TfGENEINIC marco;
        // The style follows the current mode on every capture, so the one loaded by an earlier
        // capture doesn't carry over.
        CargarEstiloAplicacion(ModosAplicacion.contains("Coat") ? AspectoAplicacion : QString());
        marco.CargarBitmapsEstandar();
        marco.CargarConfiguracionTema();
        TfArticulosPrueba f;
        marco.ConfigurarForm(&f);
        f.show();
        QApplication::processEvents();
        const QImage imagen = f.grab().toImage();
        EXPECT_TRUE(imagen.save(CarpetaArtefactos() + archivo)) << archivo.toStdString();
        // The colour is copied out because the form is destroyed on return.
        fondo = f.palette().color(QPalette::Window);
        return imagen;
    }
    QColor fondo;
};

} // namespace

TEST_F(Capturas, FormularioConEstiloYSinEstilo)
{
    const QImage estilizado = Capturar("FormularioEstilizado96.png");
    EXPECT_EQ(estilizado.size(), QSize(640, 480));
    EXPECT_EQ(fondo, ColorToQColor(ColorFondoDialogo));
    // A corner of the form shows the dialog background of the style.
    EXPECT_EQ(estilizado.pixelColor(639, 100), fondo);

    Escala(144);
    const QImage grande = Capturar("FormularioEstilizado144.png");
    EXPECT_EQ(grande.size(), QSize(960, 720));

    Escala(96);
    AnularModalidadCoat = "SI";
    AspectoAplicacion = "Windows";
    ModosAplicacion = "ADO,evo";
    const QImage sinEstilo = Capturar("FormularioSinEstilo96.png");
    EXPECT_EQ(sinEstilo.size(), QSize(640, 480));
    EXPECT_NE(sinEstilo, estilizado);
}
