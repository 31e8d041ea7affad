// The dialogs that arm the on-screen keypad beside themselves: the list
// dialog with its option, the message box for its questions.
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/tools/GENEMLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"

#include <QTimer>

namespace {

// Checks whether opening a dialog arms the frame's keypad, which shows in its timer running and in
// the form it remembers as parent. A queued script calls Mirar while the dialog is open, Mirar
// copies the frame's state into the fixture, and the test compares it after the dialog has closed.
// SinMensajes stands in as message service and answers "NO", so no message waits for a user. SetUp
// keeps the globals it replaces and TearDown restores them.
void SinMensajes(const QString&, const QString&, const QString&, QString& Respuesta) { Respuesta = "NO"; }

class KeyPadDialogos : public EntornoEstructura {
protected:
    TScriptedModalDialogs dialogos;
    QString nivelAnterior, temporalesAnterior, interruptor;
    TServicioMensaje servicioAnterior = nullptr;
    // What the frame had remembered while the dialog was open.
    bool armado = false;
    QString opciones;
    bool esElDialogo = false;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        RegisterClass<TfGENEMLIS>();
        nivelAnterior = NivelCapturaIncidencias;
        temporalesAnterior = AliasBaseDatosTemporales;
        interruptor = TecladoNumericoActivado;
        NivelCapturaIncidencias = "Ninguno";
        AliasBaseDatosTemporales = "GENERAL";
        PathBaseDatosGeneral = CarpetaInstalacion();
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &SinMensajes;
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        AliasBaseDatosTemporales = temporalesAnterior;
        TecladoNumericoActivado = interruptor;
        // The message box takes its type and answer from these globals, so they must not reach the
        // next test.
        MensajeTipo.clear();
        MensajeRespuesta.clear();
        UnRegisterClass("TfGENEMLIS");
        EntornoEstructura::TearDown();
    }
    // Has to run while the dialog is open. The timer is stopped last: earlier it would read as not
    // armed, and left running it could fire after the check.
    void Mirar(TForm& f)
    {
        armado = marco->TimerKeyPad->isActive();
        opciones = marco->KeyPadOpciones;
        esElDialogo = marco->KeyPadParentForm == &f;
        marco->TimerKeyPad->stop();
    }
};

} // namespace

TEST_F(KeyPadDialogos, TheListDialogArmsTheKeypadWithItsOption)
{
    for (const bool conOpcion : {false, true}) {
        // Cleared each round, so a script that never ran cannot pass on the values of the round
        // before.
        armado = esElDialogo = false;
        dialogos.Add([this](TForm& f) {
            Mirar(f);
            f.SetModalResult(mrOk);
        });
        marco->MantenimientoLista(QString("NumeroCampos=1\r\nDefinicionCampos=Codigo,ftInteger,6\r\n") +
                                      (conOpcion ? "Opciones=ActivarKeyPadEnPantalla" : ""),
                                  "1");
        EXPECT_EQ(armado, conOpcion);
        EXPECT_EQ(esElDialogo, conOpcion);
        // The position is not in the parameters: the dialog supplies it when it arms the keypad.
        EXPECT_EQ(opciones, conOpcion ? "Posicion=Derecha" : "");
    }
}

TEST_F(KeyPadDialogos, TheMessageBoxArmsItForQuestionsWithTheSwitchOn)
{
    struct Caso {
        const char* interruptor;
        const char* tipo;
        bool armado;
    };
    // Both conditions are needed: the switch at "SI" and the type "P". The second and third cases
    // each take one away.
    const Caso casos[] = {{"SI", "P", true}, {"NO", "P", false}, {"SI", "C", false}};
    for (const Caso& c : casos) {
        TecladoNumericoActivado = c.interruptor;
        armado = esElDialogo = false;
        TfGENEMENS caja;
        // Set before ShowModal, so that the type is in place when the box shows and decides on the
        // keypad.
        MensajeTipo = c.tipo;
        MensajeRespuesta.clear();
        dialogos.Add([this](TForm& f) {
            Mirar(f);
            f.SetModalResult(mrCancel);
        });
        caja.ShowModal();
        EXPECT_EQ(armado, c.armado) << c.interruptor << c.tipo;
        EXPECT_EQ(esElDialogo, c.armado) << c.interruptor << c.tipo;
    }
}
