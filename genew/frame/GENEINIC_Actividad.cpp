// The user's activity and the inactivity exit, the on-screen keypad beside
// a form, and the start of the internal-messaging program.
#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ApplicationTerminate.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// The gap between the form and the keypad.
constexpr int SeparacionKeyPad = 4;

} // namespace

// Returns a stopped timer owned by the frame. The handler receives the frame itself as its Sender,
// and the connection ends with the frame.
QTimer* TfGENEINIC::CrearTemporizador(const QString& Nombre, int Intervalo, void (TfGENEINIC::*Manejador)(TComponent*))
{
    auto* timer = new QTimer(this);
    timer->setObjectName(Nombre);
    timer->setInterval(Intervalo);
    connect(timer, &QTimer::timeout, this, [this, Manejador] { (this->*Manejador)(this); });
    return timer;
}

void TfGENEINIC::IniciarControlInactividad()
{
    // Stamped before the timer starts, so that the first tick counts from now and not from an
    // older value.
    UltimaActividad = Now();
    if (!TiempoForzarTerminacionAplicacion.isEmpty())
        TimerAplicacion->start();
}

// This and the key handler only move the time stamp that TimerAplicacionTimer compares with the
// clock.
void TfGENEINIC::OnMouseMoveStandard(TComponent*, TShiftState, int, int) { UltimaActividad = Now(); }

void TfGENEINIC::OnKeyUpStandard(TComponent*, int&, TShiftState) { UltimaActividad = Now(); }

void TfGENEINIC::InstalarManejadoresActividad(TForm* Form)
{
    if (!Form)
        return;
    // A form's own handler is kept, and its events then leave UltimaActividad untouched unless
    // that handler updates it.
    if (!Form->OnMouseMove.assigned())
        Form->OnMouseMove = &TfGENEINIC::OnMouseMoveStandard;
    if (!Form->OnKeyUp.assigned())
        Form->OnKeyUp = &TfGENEINIC::OnKeyUpStandard;
}

void TfGENEINIC::TimerAplicacionTimer(TComponent*)
{
    bool numero = false;
    int minutos = TiempoForzarTerminacionAplicacion.trimmed().toInt(&numero);
    if (!numero)
        minutos = 0;
    // Now() counts in days, so the minutes are turned into a fraction of one: 30 minutes are 30 *
    // 60 / 86400, about 0.0208.
    if (minutos * 60.0 / SecsPerDay < Now() - UltimaActividad) {
        // Stopped first so that no further tick asks for the exit again.
        TimerAplicacion->stop();
        ApplicationTerminate();
    }
}

// Only stores the request; TimerKeyPadTimer builds the keypad at the next tick. A second call
// before then replaces the form and options and restarts the wait.
void TfGENEINIC::ActivarKeyPad(TForm* ParentForm, const QString& Opciones)
{
    KeyPadParentForm = ParentForm;
    KeyPadOpciones = Opciones;
    TimerKeyPad->start();
}

void TfGENEINIC::DesactivarKeyPad()
{
    if (fGENEKPAD && fGENEKPAD->isVisible())
        delete fGENEKPAD.data();
}

void TfGENEINIC::TimerKeyPadTimer(TComponent*)
{
    // Makes each start a single shot, whichever way the method leaves.
    TimerKeyPad->stop();
    if (TecladoNumericoActivado == QLatin1String("NO"))
        return;
    TForm* P = KeyPadParentForm;
    if (!P)
        return;

    const QString clase = QStringLiteral("TfGENEKPAD");
    // Until release() below, the unique_ptr owns the new form and destroys it if it is not a
    // numeric keypad. An existing keypad is still untouched at that point.
    std::unique_ptr<TForm> nuevo = CrearFormularioRegistrado(clase);
    auto* datos = dynamic_cast<TDatosTecladoNumerico*>(nuevo.get());
    if (!datos) {
        AvisarFormularioNoDisponible(clase);
        return;
    }
    // One keypad at a time.
    if (fGENEKPAD)
        delete fGENEKPAD.data();
    // Ownership passes to the parent form through setParent, so the keypad is destroyed with it.
    TForm* K = nuevo.release();
    fGENEKPAD = K;
    // A window of the form's own, so that it stays usable while the form
    // is modal.
    K->setParent(P, K->windowFlags() | Qt::Tool);
    K->SetPosition(TPosition::poDesigned);

    const QScreen* pantalla = P->screen() ? P->screen() : QGuiApplication::primaryScreen();
    const QRect areaPantalla = pantalla ? pantalla->geometry() : QRect();
    const int anchoPantalla = areaPantalla.width();
    const int altoPantalla = areaPantalla.height();
    const int pw = P->frameGeometry().width();
    const int ph = P->frameGeometry().height();
    // The keypad has no window frame before it is shown: its own size.
    const int kw = K->width();
    const int kh = K->height();

    // Form and keypad are centred across the screen as one block. With a width of 1920, a form of
    // 800 and a keypad of 200, the form goes to (1920 - 1004) / 2 = 458 and the keypad to 1262,
    // leaving 458 on the right too.
    if (KeyPadOpciones.contains(QLatin1String("Posicion=Derecha"))) {
        P->move((anchoPantalla - (pw + kw + SeparacionKeyPad)) / 2, P->y());
        K->move(P->x() + pw + SeparacionKeyPad, P->y() - (kh - ph) / 2);
    } else if (KeyPadOpciones.contains(QLatin1String("Posicion=Arriba"))) {
        P->move(P->x(), (altoPantalla - (ph + kh + SeparacionKeyPad)) / 2 + kh);
        K->move(P->x() - (kw - pw) / 2, P->y() - kh - SeparacionKeyPad);
    } else if (KeyPadOpciones.contains(QLatin1String("Posicion=Abajo"))) {
        // On a height of 1080, a form of 600 and a keypad of 300 put the form at 88 and the keypad
        // at 692, ending at 992.
        P->move(P->x(), (altoPantalla - (ph + kh + SeparacionKeyPad)) / 2);
        K->move(P->x() - (kw - pw) / 2, P->y() + ph + SeparacionKeyPad);
    } else {
        // Without a known position the keypad is centred on its own and the form is not moved.
        K->move((anchoPantalla - kw) / 2, (altoPantalla - kh) / 2);
    }

    // Set before show(), so the keypad already knows its form when it appears.
    datos->ParentForm = P;
    K->show();
    // Showing the keypad may take the focus; the form gets it back.
    P->activateWindow();
}

// Starts the messaging program with the user code, the encrypted password and, if given,
// Parametros. It does nothing when messaging is off or no file name remains.
void TfGENEINIC::AccesoMensajeriaInterna(const QString& Parametros)
{
    if (!MensajeriaInternaActivada)
        return;
    // The program lives beside ours: only the file name of the setting counts.
    const QString nombre = QFileInfo(TModuloDatos::LeerValorArchivoINI(QString(), QStringLiteral("Configuración"),
                                                                        QStringLiteral("EjecutableMensajeriaInterna"),
                                                                        QStringLiteral("MensajeriaInterna")))
                               .fileName();
    if (nombre.isEmpty())
        return;
    const QString programa = QDir(DirectorioEjecutable).filePath(nombre);
    // The placeholder keeps the second argument present for a user without a password, so
    // Parametros stays third.
    const QString clave = ClaveAccesoUsuarioActual.isEmpty() ? QStringLiteral("Indefinida")
                                                             : EncriptarTextoKVO(ClaveAccesoUsuarioActual);
    // An empty Parametros adds no argument, as a trailing blank adds none.
    QStringList argumentos{CodigoUsuarioActual, clave};
    if (!Parametros.isEmpty())
        argumentos << Parametros;
    LanzadorProcesos().Iniciar(programa, argumentos);
}
