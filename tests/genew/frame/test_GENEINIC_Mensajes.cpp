/*
 * Checks how the frame delivers its messages: in a box, in the collected list or in the process
 * text, and what answer the caller gets back. Mensaje takes a level, a text, an answer passed by
 * reference and a default; the level and the current mode decide the route. The modes and the
 * collected texts are globals, so the fixture resets them before and after each test. Boxes are
 * answered by scripts that must be queued before the call that opens them, and requests to end the
 * application are counted by a hook instead of being carried out.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"

#include "support/MensajesSimples.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class Mensajes : public ::testing::Test {
protected:
    // Declared before marco, so the scripted dialogs are in place before the frame is built and
    // outlast it.
    TScriptedModalDialogs dialogos;
    MensajesSimples simples;
    TfGENEINIC marco;
    int finesPedidos = 0;
    TTerminateHook hookAnterior;
    QStringList mostrados; // "caption|text" of each box shown

    void SetUp() override
    {
        // The hook holds a pointer to this fixture, so TearDown has to put the former one back
        // before the fixture is destroyed.
        hookAnterior = SetTerminateHook([this] { ++finesPedidos; });
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        marco.InicializarListaMensajes("OFF");
    }
    void TearDown() override
    {
        SetTerminateHook(hookAnterior);
        marco.InicializarListaMensajes("OFF");
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
    }

    // The next box shown: records it and runs the answer.
    void Responder(std::function<void(TfGENEMENS&)> respuesta)
    {
        // The box is recorded before the answer runs, because the answer normally closes it. The
        // script keeps its own copy of respuesta, so callers can pass a temporary.
        dialogos.Add([this, respuesta](TForm& f) {
            auto& caja = dynamic_cast<TfGENEMENS&>(f);
            mostrados << caja.Caption() + "|" + caja.TextoMensaje->Caption();
            respuesta(caja);
        });
    }
    void Pulsar(const char* boton)
    {
        Responder([boton](TfGENEMENS& caja) { caja.findChild<TButton*>(boton)->click(); });
    }
};

} // namespace

TEST_F(Mensajes, AnswersByLevelAndButton)
{
    // One call to Mensaje: propuesta is what the answer variable holds on entry and esperada what
    // it must hold on return.
    struct Caso {
        const char* descripcion;
        QString tipo, defecto, propuesta;
        std::function<void(TfGENEMENS&)> respuesta;
        QString esperada;
    };
    // Closing a box is never a yes: a confirmation gives "NO" even when its default is "SI", and a
    // question gives an empty text instead of its proposal "3". The information level must leave
    // the variable alone.
    const QList<Caso> casos = {
        {"C sí", "C", "NO", "", [](TfGENEMENS& c) { c.pbSI->click(); }, "SI"},
        {"C no", "C", "SI", "", [](TfGENEMENS& c) { c.pbNO->click(); }, "NO"},
        {"C cerrada", "C", "SI", "", [](TfGENEMENS& c) { c.close(); }, "NO"},
        {"P aceptada", "P", "NO", "3",
         [](TfGENEMENS& c) {
             c.EditRespuesta->setText("12");
             c.pbAceptar->click();
         },
         "12"},
        {"P cancelada con propuesta", "P", "NO", "3", [](TfGENEMENS& c) { c.close(); }, ""},
        {"I no toca la respuesta", "I", "NO", "sin tocar", [](TfGENEMENS& c) { c.pbAceptar->click(); }, "sin tocar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        Responder(c.respuesta);
        QString respuesta = c.propuesta;
        marco.Mensaje(c.tipo, "Texto", respuesta, c.defecto);
        EXPECT_EQ(respuesta, c.esperada);
    }
    // One box per case, so none was skipped or answered without being shown.
    EXPECT_EQ(dialogos.Shown(), casos.size());
    EXPECT_EQ(finesPedidos, 0);
}

TEST_F(Mensajes, ErrorAsksTheApplicationToEndAfterTheBoxAndTheCallerGoesOn)
{
    // The count is still zero while the box is open and one after Mensaje returns, which fixes the
    // order: the user reads the error first, and only then is the end requested.
    Responder([this](TfGENEMENS& c) {
        EXPECT_EQ(finesPedidos, 0);
        c.pbAceptar->click();
    });
    QString respuesta;
    marco.Mensaje("E", "No se puede continuar.", respuesta, "NO");
    // Reached only because Mensaje returns normally after an error; callers cannot count on it to
    // stop them.
    const bool siguioElLlamador = true;
    EXPECT_TRUE(siguioElLlamador);
    EXPECT_EQ(finesPedidos, 1);
    EXPECT_EQ(mostrados, QStringList({"Error|No se puede continuar."}));
}

TEST_F(Mensajes, EnginePhrasesAfterTraducirAreShownInSpanish)
{
    // The mark is removed and a known phrase is replaced, with the quoted field name carried over
    // untouched: 'FieldX' keeps its own "Field" though the word before it is translated. A marked
    // text with no known phrase just loses the mark.
    const QList<std::pair<QString, QString>> casos = {
        {"TRADUCIR: Field 'Codigo' not found", "El campo 'Codigo' no está definido."},
        {"TRADUCIR: Index is out of date", "El índice no está actualizado."},
        {"TRADUCIR: At beginning of table", "Al principio de la tabla."},
        {"TRADUCIR: Field 'Fecha' is not of the expected type", "El campo 'Fecha' no es del tipo adecuado."},
        {"TRADUCIR: Field 'FieldX' not found", "El campo 'FieldX' no está definido."},
        {"TRADUCIR: An error occurred while attempting to initialize the Borland Database Engine (error $2109)",
         "Se ha producido un error al inicializar el ."},
        {"TRADUCIR: Some internal limit (see context) has been exceeded",
         "¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de nuevo."},
        {"TRADUCIR: Otro error cualquiera", "Otro error cualquiera"},
        {"Field 'Codigo' not found", "Field 'Codigo' not found"}, // only marked texts are translated
    };
    // In list mode the texts pile up without boxes, each followed by a line break, so all the
    // cases can be compared in one go.
    marco.InicializarListaMensajes("ON");
    QString esperada;
    for (const auto& [texto, traducido] : casos) {
        QString r;
        marco.Mensaje("A", texto, r, "NO");
        esperada += traducido + CRLF;
    }
    EXPECT_EQ(ListaMensajes, esperada);
    EXPECT_EQ(dialogos.Shown(), 0);

    // Shown in the box the same way.
    marco.InicializarListaMensajes("OFF");
    Pulsar("pbAceptar");
    QString r;
    marco.Mensaje("I", "TRADUCIR: Index is out of date", r, "NO");
    EXPECT_EQ(mostrados, QStringList({"Información|El índice no está actualizado."}));
}

TEST_F(Mensajes, ListModeCollectsAndTheListIsShownOnce)
{
    marco.InicializarListaMensajes("ON");
    QString r = "intacta";
    marco.Mensaje("I", "Registro 1 borrado.", r, "NO");
    marco.Mensaje("E", "Registro 2 en uso.", r, "NO");
    // The common function, called without the frame, must add to the same list.
    MensajeAviso("Registro 3 bloqueado.");
    EXPECT_EQ(r, "intacta");
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_EQ(finesPedidos, 0); // a collected error ends nothing

    // A confirmation is still asked.
    Pulsar("pbSI");
    QString verDetalle;
    marco.Mensaje("C", "Han ocurrido incidencias en el proceso de eliminación.¿Desea ver el detalle de las mismas?",
                  verDetalle, "SI");
    EXPECT_EQ(verDetalle, "SI");
    // A copy is needed because switching the list off empties it, and the text is shown only after
    // that, when boxes appear again.
    const QString lista = ListaMensajes;
    EXPECT_EQ(lista, "Registro 1 borrado." + CRLF + "Registro 2 en uso." + CRLF + "Registro 3 bloqueado." + CRLF);

    marco.InicializarListaMensajes("OFF");
    EXPECT_EQ(ListaMensajes, "");
    EXPECT_FALSE(ListaMensajesActivada);
    Pulsar("pbAceptar");
    marco.MensajeInformacion(lista);
    // Only the confirmation and the final list opened a box; the three collected messages did not.
    EXPECT_EQ(dialogos.Shown(), 2);
    EXPECT_EQ(mostrados.last(), "Información|" + lista);

    // Any other mode than "ON" turns the list off and empties it.
    marco.InicializarListaMensajes("ON");
    marco.Mensaje("A", "x", r, "NO");
    // The mode is compared with its exact case, so "on" counts as some other value.
    marco.InicializarListaMensajes("on");
    EXPECT_FALSE(ListaMensajesActivada);
    EXPECT_EQ(ListaMensajes, "");
}

TEST_F(Mensajes, AMessageWhileTheBoxIsOpenIsAnsweredAtOnceAndTheOpenQuestionKeepsItsAnswer)
{
    QString anidadaC = "x";
    QString anidadaP = "propuesta";
    // Runs inside the outer question. The text is typed before the nested calls so that the test
    // can tell whether any of them overwrites it.
    Responder([&](TfGENEMENS& caja) {
        caja.EditRespuesta->setText("respuesta escrita");
        marco.Mensaje("C", "¿Otra?", anidadaC, "SI");
        marco.Mensaje("P", "¿Y otra?", anidadaP, "NO");
        QString r;
        marco.Mensaje("I", "Aviso dentro", r, "NO");
        caja.pbAceptar->click();
    });
    QString respuesta = "inicial";
    marco.Mensaje("P", "Nombre:", respuesta, "NO");
    EXPECT_EQ(dialogos.Shown(), 1);
    // Nested messages open no box and get the same answers as a closed one: "NO" despite the
    // default "SI", and an empty text instead of the proposal.
    EXPECT_EQ(anidadaC, "NO");
    EXPECT_EQ(anidadaP, "");
    EXPECT_EQ(respuesta, "respuesta escrita");
}

TEST_F(Mensajes, ShowMessageIsSilencedOnlyBySilencioso)
{
    // The two degrees differ only in their last letter: "Silencioso" diverts ShowMessage to the
    // process text, each entry preceded by a line break, while "Silenciosa" lets it through.
    marco.SetGradoSilencioProceso("Silencioso");
    marco.ShowMessage("Hay un error en la siguiente Sentencia SQL: ");
    marco.ShowMessage("segundo");
    EXPECT_EQ(MensajeProceso, CRLF + "Hay un error en la siguiente Sentencia SQL: " + CRLF + "segundo");
    EXPECT_TRUE(simples.mensajes.isEmpty());

    marco.SetGradoSilencioProceso("Silenciosa");
    // Setting the degree also empties the text gathered so far, so read it before changing the
    // degree.
    EXPECT_EQ(MensajeProceso, "");
    marco.ShowMessage("visible");
    EXPECT_EQ(simples.mensajes, QStringList({"visible"}));
    // ShowMessage uses the simple box, not the message form, so the scripted dialogs see nothing.
    EXPECT_EQ(dialogos.Shown(), 0);
}

TEST_F(Mensajes, FrameWrappersAreSilentWithSilenciosaAndErrorsThenEndNothing)
{
    marco.SetGradoSilencioProceso("Silenciosa");
    marco.MensajeError("Fallo 1");
    marco.MensajeInformacion("Hecho");
    QString c;
    marco.MensajeConfirmacion("¿Seguir?", "SI", c);
    QString p = "propuesta";
    marco.MensajePregunta("¿Nombre?", p);
    // Errors and information are gathered here in the order of the calls. With nobody to ask, the
    // confirmation takes its default and the question keeps its proposal, unlike a box that is
    // closed.
    EXPECT_EQ(MensajeProceso, CRLF + "Fallo 1" + CRLF + "Hecho");
    EXPECT_EQ(c, "SI");
    EXPECT_EQ(p, "propuesta");
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_EQ(finesPedidos, 0);

    marco.SetGradoSilencioProceso("");
    Pulsar("pbAceptar");
    MensajeError("Fallo 2"); // the common wrapper reaches the frame
    EXPECT_EQ(mostrados, QStringList({"Error|Fallo 2"}));
    EXPECT_EQ(finesPedidos, 1);
}

TEST_F(Mensajes, ATypedPasswordIsHandedOverAndNotKept)
{
    Responder([](TfGENEMENS& c) {
        QTest::keyClicks(c.EditRespuesta, "clave1");
        EXPECT_EQ(c.EditRespuesta->displayText(), "******");
        c.pbAceptar->click();
    });
    // The proposal "Password" is what makes the box hide the typing: the six characters of
    // "clave1" show as six asterisks.
    QString respuesta = "Password";
    marco.Mensaje("P", "Clave de acceso:", respuesta, "NO");
    EXPECT_EQ(respuesta, "clave1");
    // The box object remains after closing, so both the global answer and its edit must be emptied
    // once the caller has the password.
    EXPECT_EQ(MensajeRespuesta, "");
    EXPECT_EQ(fGENEMENS->EditRespuesta->Text(), "");
}
