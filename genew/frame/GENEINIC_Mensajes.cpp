/*
 * Messages reach the user here through a modal box, a progress window or the status bar, unless a
 * mode in force gathers their text instead. Mensaje passes its data to the box through shared
 * variables set before ShowModal and turns the modal result into the answer.
 * InicializarListaMensajes and SetGradoSilencioProceso switch the two gathering modes and empty
 * their stores, so gathered text must be read before the next switch. A progress run is
 * MensajeProgreso with "ON", then empty calls that update the text, then "OFF", which also gives
 * back the child windows that "ON" disabled.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/Published.h"
#include "platform/component/TApplication.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"

#include <QCoreApplication>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The engine's English phrases that reach the user, in Spanish.
QString TraducirFrasesMotor(QString texto)
{
    // The nine characters of "TRADUCIR:" and the one after them are cut by position, so the marker
    // must open the text: "TRADUCIR: Field 'X' not found" leaves "Field 'X' not found".
    texto.remove(0, 10);
    if (texto.contains(QLatin1String("Index is out of date")))
        texto.replace(QLatin1String("Index is out of date"), QStringLiteral("El índice no está actualizado."));
    if (texto.contains(QLatin1String("At beginning of table")))
        texto.replace(QLatin1String("At beginning of table"), QStringLiteral("Al principio de la tabla."));
    // Only the first occurrence changes, so a later repeat of the same words, for instance inside
    // a quoted name, stays as it was.
    auto reemplazarPrimera = [&texto](const QString& buscado, const QString& nuevo) {
        const qsizetype p = texto.indexOf(buscado);
        if (p >= 0)
            texto.replace(p, buscado.size(), nuevo);
    };
    // Both halves must be present, because the variable part sits between them: "Field 'X' not
    // found" becomes "El campo 'X' no está definido."
    if (texto.contains(QLatin1String("Field")) && texto.contains(QLatin1String("not found"))) {
        reemplazarPrimera(QStringLiteral("Field"), QStringLiteral("El campo"));
        reemplazarPrimera(QStringLiteral("not found"), QStringLiteral("no está definido."));
    }
    if (texto.contains(QLatin1String("Field")) && texto.contains(QLatin1String("is not of the expected type"))) {
        reemplazarPrimera(QStringLiteral("Field"), QStringLiteral("El campo"));
        reemplazarPrimera(QStringLiteral("is not of the expected type"), QStringLiteral("no es del tipo adecuado."));
    }
    // Here and in the next case the whole text is replaced, so any detail around the phrase is
    // dropped.
    if (texto.contains(QLatin1String("An error occurred while attempting to initialize the Borland Database Engine")))
        texto = QStringLiteral("Se ha producido un error al inicializar el .");
    if (texto.contains(QLatin1String("Some internal limit")))
        texto = QStringLiteral("¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de nuevo.");
    return texto;
}

TfGENEMENS* CajaMensajes()
{
    // The program block creates the box at start; a message before that still shows.
    if (!fGENEMENS)
        new TfGENEMENS(Application());
    return fGENEMENS;
}

TForm* FormularioPrincipal() { return dynamic_cast<TForm*>(Application()->MainForm()); }

// Matching by prefix also finds a window whose name carries a suffix after "fGENEPROG".
TForm* VentanaProgresoAbierta()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Name().startsWith(QLatin1String("fGENEPROG")))
            return Screen()->Forms(i);
    return nullptr;
}

void HabilitarHijosMDI(TForm* principal, bool habilitar)
{
    // The null test sits in the loop condition, so a missing main form makes this a no-op.
    for (int i = 0; principal && i < principal->MDIChildCount(); ++i)
        if (TForm* hijo = principal->MDIChildren(i))
            hijo->setEnabled(habilitar);
}

// The window sizes and places itself for its text.
void MostrarTextoProgreso(TForm* ventana, const QString& Mensaje)
{
    // The edit is reached by name and property and its change handler is called by name, so the
    // window's class need not be known here.
    if (QObject* edit = ventana->findChild<QObject*>(QStringLiteral("EditProgreso"))) {
        edit->setProperty("text", Mensaje);
        CallPublishedMethod(ventana, QStringLiteral("EditProgresoChange"), ComponentOf(edit));
    }
}

} // namespace

void TfGENEINIC::Mensaje(const QString& Tipo, const QString& Texto, QString& Respuesta, const QString& ValorDefecto)
{
    const QString texto = Texto.contains(QLatin1String("TRADUCIR:")) ? TraducirFrasesMotor(Texto) : Texto;

    // Types "C" and "P" are left out because their callers wait for an answer. A gathered "E"
    // returns before the end of the method, so it does not terminate the application, and
    // Respuesta keeps its incoming value.
    if (ListaMensajesActivada &&
        (Tipo == QLatin1String("I") || Tipo == QLatin1String("A") || Tipo == QLatin1String("E"))) {
        ListaMensajes += texto + CRLF;
        return;
    }

    MensajeTipo = Tipo;
    MensajeTexto = texto;
    MensajeRespuesta = Respuesta;
    MensajeValorDefecto = ValorDefecto;
    TfGENEMENS* caja = CajaMensajes();
    // A message that arrives while the box is open is not shown: its answer is taken at once.
    const TModalResult resultado = caja->isVisible() ? mrNone : caja->ShowModal();

    // Anything but mrYes counts as "NO", including the mrNone of a box that was already open.
    if (Tipo == QLatin1String("C"))
        Respuesta = resultado == mrYes ? QStringLiteral("SI") : QStringLiteral("NO");
    else if (Tipo == QLatin1String("P")) {
        // The incoming Respuesta doubles as a flag for password entry, so it has to be read before
        // the next line overwrites it. Any result but mrOk returns an empty answer.
        const bool clave = Respuesta == QLatin1String("Password");
        Respuesta = resultado == mrOk ? MensajeRespuesta : QString();
        // A typed password is handed over, not kept in the box's variable.
        if (clave)
            MensajeRespuesta.clear();
        if (TecladoNumericoActivado == QLatin1String("SI"))
            DesactivarKeyPad();
    }
    else if (Tipo == QLatin1String("E"))
        ApplicationTerminate();
}

void TfGENEINIC::ShowMessage(const QString& Msg, const QString&)
{
    if (GradoSilencioProceso == QLatin1String("Silencioso")) {
        // The line break goes before each message, so the gathered text starts with one.
        MensajeProceso += CRLF + Msg;
        return;
    }
    Dialogos().MostrarMensaje(Msg);
}

void TfGENEINIC::SetGradoSilencioProceso(const QString& Grado, const QString&)
{
    GradoSilencioProceso = Grado;
    MensajeProceso.clear();
}

void TfGENEINIC::InicializarListaMensajes(const QString& Modo)
{
    // Only the exact text "ON" starts gathering; any other value stops it, and both discard what
    // was gathered.
    ListaMensajesActivada = Modo == QLatin1String("ON");
    ListaMensajes.clear();
}

void TfGENEINIC::MensajeProgreso(const QString& Funcion, const QString& Titulo, const QString& Mensaje,
                                 const QString&)
{
    TForm* ventana = VentanaProgresoAbierta();
    TForm* principal = FormularioPrincipal();

    if (Funcion == QLatin1String("ON")) {
        // The progress window is a record tool, registered by class name.
        if (TForm* nueva = CrearFormularioRegistrado(QStringLiteral("TfGENEPROG")).release()) {
            // The active child is noted before the children are disabled and the new window is
            // shown, as either step could change which one is active.
            MDIChildForm = principal ? principal->ActiveMDIChild() : nullptr;
            m_habiaHijoActivo = MDIChildForm != nullptr;
            HabilitarHijosMDI(principal, false);
            nueva->SetCaption(Titulo);
            MostrarTextoProgreso(nueva, Mensaje);
            nueva->show();
        }
    } else if (Funcion == QLatin1String("OFF")) {
        if (ventana) {
            delete ventana;
            // A remembered child closed meanwhile still leaves every child usable.
            if (MDIChildForm || m_habiaHijoActivo) {
                HabilitarHijosMDI(principal, true);
                if (MDIChildForm)
                    MDIChildForm->BringToFront();
            } else if (principal && principal->MDIChildren(0)) {
                principal->MDIChildren(0)->setEnabled(true);
            }
        }
    } else if (Funcion.isEmpty()) {
        if (ventana) {
            MostrarTextoProgreso(ventana, Mensaje);
            // Painting happens at once, without waiting for the caller's work to return to the
            // event loop.
            ventana->repaint();
        }
    }
    // Pending events run here even when Funcion matched nothing, so other handlers can execute
    // before this call returns.
    QCoreApplication::processEvents();
}

void TfGENEINIC::MensajeStatusBar(TStatusBar* StatusBar, const QString& Mensaje, const QString& Valores,
                                  const QString& Opciones)
{
    if (!StatusBar)
        return;
    // The bar uses one point less than the application font. The test keeps the result at 1 or
    // more and skips fonts sized in pixels, whose pointSize is -1.
    if (FuenteAplicacion && FuenteAplicacion->pointSize() > 1) {
        QFont fuente = StatusBar->font();
        fuente.setPointSize(ScaleValue(FuenteAplicacion->pointSize() - 1));
        StatusBar->setFont(fuente);
    }
    StatusBar->ClearPanels();
    const bool traducir = !Opciones.contains(QLatin1String("SinTraducir"));
    if (StatusBar->SimplePanel()) {
        StatusBar->SetSimpleText(Mensaje.isEmpty() || !traducir
                                     ? Mensaje
                                     : TModuloDatos::GetMsgIdioma(Mensaje, Valores, QString()));
    } else {
        // "A|B" gives two panels. An empty first element still gives one blank panel and ends the
        // loop; a later empty element ends it without adding one.
        for (int i = 0;; ++i) {
            const QString elemento = ExtraerElemento(i, Mensaje, QStringLiteral("|"));
            if (elemento.isEmpty() && i > 0)
                break;
            StatusBar->AddPanel().Text = traducir ? TModuloDatos::GetMsgIdioma(elemento, Valores, QString()) : elemento;
            if (elemento.isEmpty())
                break;
        }
        // Widths are measured on the final, possibly translated texts, so this pass follows the
        // filling.
        for (int i = 0; i < StatusBar->PanelCount(); ++i)
            StatusBar->Panel(i).Width = ScaleValue(StatusBar->TextWidth(StatusBar->Panel(i).Text));
    }
    StatusBar->repaint();
    QCoreApplication::processEvents();
}

// The leading :: picks the global function of the same name; without it the method would call
// itself.
void TfGENEINIC::MensajeInformacion(const QString& Texto) { ::MensajeInformacion(Texto); }

void TfGENEINIC::MensajeAviso(const QString& Texto) { ::MensajeAviso(Texto); }

void TfGENEINIC::MensajeError(const QString& Texto) { ::MensajeError(Texto); }

void TfGENEINIC::MensajeConfirmacion(const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    ::MensajeConfirmacion(Texto, ValorDefecto, Respuesta);
}

void TfGENEINIC::MensajePregunta(const QString& Texto, QString& Respuesta) { ::MensajePregunta(Texto, Respuesta); }
