// Small services of the frame: the version's news, help videos, the user's
// dashboard menu, text shown in an embedded browser, two tree routines and
// a message hook kept for whoever installs it.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/TApplication.h"
#include "platform/os/Procesos.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TTreeView.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// No path returns normally, so a caller that wants to go on must catch the Exception.
void TfGENEINIC::RegistrarLibreriaCAPICOM()
{
    // Registering COM libraries is of the other platform; nothing is copied or run.
    throw Exception(QStringLiteral("Registro de la librería CAPICOM no disponible en esta plataforma"));
}

void TfGENEINIC::RegistrarLibreriaQuorixERPnet()
{
    throw Exception(QStringLiteral("Registro de la librería QuorixERPnet no disponible en esta plataforma"));
}

// Composes the path only and does not look at the disk; VerLoNuevoDe tests that the file exists.
// With EtiquetaVersion "7.2" in Trevlo.exe the name is "Lo Nuevo de Quorix Trevlo 7.2.pdf", beside
// the executable; any other program gets "ERP" in place of "Trevlo".
QString TfGENEINIC::ArchivoLoNuevoDe()
{
    const QString producto = EsPrograma(QStringLiteral("Trevlo.exe")) ? QStringLiteral("Trevlo") : QStringLiteral("ERP");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Lo Nuevo de Quorix ") + producto + u' ' +
        EtiquetaVersion + QStringLiteral(".pdf");
}

void TfGENEINIC::VerLoNuevoDe(const QString&)
{
    const QString archivo = ArchivoLoNuevoDe();
    // The desktop's opener answers at once; a missing file would fail unseen there.
    if (!QFileInfo(archivo).isFile() || LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {archivo}) != 0)
        MensajeAviso(QStringLiteral("¡No se puede abrir el archivo con Adobe Reader!."));
}

// The key of the video comes from the button's hint: the text between the first "(" and the next
// ")", with spaces turned into underscores. A hint "Ayuda (Alta de clientes)" looks up
// "Alta_de_clientes" in ListaZAVUVOVDE. A Sender that is not a TSpeedButton does nothing, without
// a message.
void TfGENEINIC::MostrarVideoAyuda(TComponent* Sender)
{
    auto* boton = ComponentCast<TSpeedButton>(Sender);
    if (!boton)
        return;
    const QString ayuda = boton->toolTip();
    QString clave;
    const qsizetype abre = ayuda.indexOf(u'(');
    // The search starts after the opening bracket, so a ")" earlier in the hint is not taken for
    // the closing one.
    const qsizetype cierra = abre < 0 ? -1 : ayuda.indexOf(u')', abre + 1);
    if (abre >= 0 && cierra > abre)
        clave = ayuda.mid(abre + 1, cierra - abre - 1);
    clave.replace(u' ', u'_');
    // Only a web page opens: a value of the list must never start a local program or file.
    const QString direccion = clave.isEmpty() ? QString() : DireccionPaginaWeb(ListaZAVUVOVDE.Values(clave));
    // One warning covers every failure: a hint without brackets or with "()", a key that the list
    // lacks, and a value that DireccionPaginaWeb turns into an empty text.
    if (direccion.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La URL no es correcta!"));
        return;
    }
    LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {direccion});
}

namespace {

// The open dashboard window, if any.
TForm* FormDashboard()
{
    auto* principal = ComponentCast<TForm>(Application()->MainForm());
    if (!principal)
        return nullptr;
    // Only the part of the name before the first "_" counts, ignoring case, so a window named
    // "fGENEDASH_1" is found too. The first match among the main form's MDI children wins.
    for (int i = 0; i < principal->MDIChildCount(); ++i)
        if (TForm* hijo = principal->MDIChildren(i))
            if (hijo->Name().section(u'_', 0, 0).compare(QLatin1String("fGENEDASH"), Qt::CaseInsensitive) == 0)
                return hijo;
    return nullptr;
}

// The new item is in no menu yet: the caller has to Insert or Add it. Separators are made here
// too, with the caption "-" and an empty name.
TMenuItem* ItemDeMenu(TComponent* Padre, const QString& Nombre, const QString& Caption)
{
    auto* item = new TMenuItem(Padre);
    item->SetName(Nombre);
    item->SetCaption(Caption);
    return item;
}

} // namespace

// Runs in three steps: settle the starting state, build the "Mi Dashboard" submenu if the main
// menu lacks it, then open the window unless the state is "Oculto". Any state other than
// "Activado", "Minimizado" or "Oculto" ends the call before the menu is touched.
void TfGENEINIC::AbrirMiDashboard(TComponent*)
{
    // The INI file is read only while the member is empty. The value read, or the default
    // "Desactivado", stays in the member, so a later change in the file is not seen while it holds
    // a text.
    if (SituacionInicialMiDashboard.isEmpty())
        SituacionInicialMiDashboard = TModuloDatos::LeerValorArchivoINI(
            QString(), QStringLiteral("Configuración ") + GetNombreUsuarioWindows(),
            QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Desactivado"));
    // The rest of the call decides on this copy; the "Oculto" branch changes the member for the
    // next call.
    const QString estado = SituacionInicialMiDashboard;
    if (estado != QLatin1String("Activado") && estado != QLatin1String("Minimizado") &&
        estado != QLatin1String("Oculto"))
        return;

    TComponent* principal = Application()->MainForm();
    TMenuItem* aplicacion = principal ? ComponentCast<TMenuItem>(principal->FindComponent(QStringLiteral("Aplicacion"))) : nullptr;
    if (aplicacion) {
        TMenuItem* submenu = nullptr;
        // Looked up by component name, which keeps a second call from adding the submenu again.
        for (int i = 0; i < aplicacion->Count(); ++i)
            if (aplicacion->Items(i)->Name() == QLatin1String("MiDashboard"))
                submenu = aplicacion->Items(i);
        if (!submenu) {
            // The positions are cut to the current count, so a short menu gets both items at its
            // end: with 3 items the separator goes to 3 and, the count now being 4, the submenu
            // goes to 4. With 5 or more they land at 5 and 6.
            aplicacion->Insert(qMin(5, aplicacion->Count()), ItemDeMenu(principal, QString(), QStringLiteral("-")));
            submenu = ItemDeMenu(principal, QStringLiteral("MiDashboard"), QStringLiteral("Mi Dashboard"));
            aplicacion->Insert(qMin(6, aplicacion->Count()), submenu);
            // Each entry runs the dashboard window's handler of the same purpose;
            // "Abrir" works without a window, the others only with one open.
            const struct {
                // Only the opening entry has a name, which the loop below uses to tell it apart. A
                // null manejador marks an entry without a handler of the window.
                const char* nombre;
                const char* caption;
                const char* manejador;
            } entradas[] = {
                {"AbrirMiDashboard", "Abrir Mi Dashboard", nullptr},
                {"", "Cerrar Mi Dashboard", "CerrarMiDashboardClick"},
                {"", "-", nullptr},
                {"", "Guardar la Configuración Actual de Mi Dashboard", "GuardarConfiguracionActualMiDashboardClick"},
                {"", "-", nullptr},
                {"", "Ocultar Mi Dashboard", "OcultarMiDashboardClick"},
                {"", "Mostrar Mi Dashboard", "MostrarMiDashboardClick"},
            };
            for (const auto& e : entradas) {
                TMenuItem* item =
                    ItemDeMenu(principal, QString::fromUtf8(e.nombre), QString::fromUtf8(e.caption));
                // A null manejador becomes an empty text here, so separators are left without
                // OnClick.
                const QString manejador = QString::fromUtf8(e.manejador);
                if (qstrcmp(e.nombre, "AbrirMiDashboard") == 0)
                    item->OnClick = [this](TComponent*) {
                        // If the state was "Oculto" at start, the member is "Activado" by now, so
                        // this call does open the window. Its result is not known here, hence the
                        // new search before the show handler is called.
                        AbrirMiDashboard(nullptr);
                        if (TForm* dash = FormDashboard())
                            EjecutarMetodoConObjeto(dash, QStringLiteral("MostrarMiDashboardClick"), nullptr);
                    };
                else if (!manejador.isEmpty())
                    item->OnClick = [manejador](TComponent* Sender) {
                        // The window is searched for at each click rather than when the menu is
                        // built, because it may have been opened or closed since then.
                        if (TForm* dash = FormDashboard())
                            EjecutarMetodoConObjeto(dash, manejador, Sender);
                    };
                submenu->Add(item);
            }
        }
        // Done on every call that gets this far, also for a submenu that was already there.
        for (int i = 0; i < submenu->Count(); ++i)
            submenu->Items(i)->SetEnabled(true);
    }

    // The menu is ready but no window opens. Changing the member to "Activado" lets the next call,
    // such as the one from the menu entry, go on to open it.
    if (estado == QLatin1String("Oculto")) {
        SituacionInicialMiDashboard = QStringLiteral("Activado");
        return;
    }
    // Only "Activado" brings the window to its normal size, by clearing the minimized and
    // maximized bits; with "Minimizado" the window state is left as LlamarPrograma gave it.
    TForm* form = nullptr;
    if (TModuloDatos::LlamarPrograma(QStringLiteral("TfGENEDASH"), form, QStringLiteral("fGENEDASH"), QString()) && form &&
        estado == QLatin1String("Activado"))
        form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

// The text reaches the browser through a file: it is written as UTF-8 to an .html in the temporary
// folder, and the browser is sent to that file.
void TfGENEINIC::MostrarTextoEnWebBrowser(const QString& Texto, TEdgeBrowser* WebBrowser)
{
    if (!WebBrowser)
        return;
    // The name is registered in the general database, which needs the data module.
    QString nombre = ModuloDatos ? TModuloDatos::NombreTablaTemporal(this, 0) : QString();
    // This name depends only on the frame and the user, so repeated calls write over the same
    // file.
    if (nombre.isEmpty())
        nombre = QStringLiteral("TEMP_") + Name() + u'_' + CodigoUsuarioActual;
    QString carpeta = DirectorioTemporalWindows;
    if (!carpeta.isEmpty() && !carpeta.endsWith(u'/'))
        carpeta += u'/';
    const QString archivo = carpeta + nombre + QStringLiteral(".html");
    QFile::remove(archivo);
    QFile f(archivo);
    // The flush makes a write error, such as a full disk, show up here, where it can still be
    // raised with its reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Texto.toUtf8()) < 0 || !f.flush())
        throw EInOutError(QStringLiteral("No se puede escribir el archivo \"%1\": %2").arg(archivo, f.errorString()));
    f.close();
    WebBrowser->Navigate(QStringLiteral("file://") + QFileInfo(archivo).absoluteFilePath());
}

void TfGENEINIC::NavegarAPaginaEnBlanco(TEdgeBrowser* WebBrowser)
{
    // An empty text gives an empty page. With a null WebBrowser nothing is shown, but the wait
    // below still takes place.
    MostrarTextoEnWebBrowser(QString(), WebBrowser);
    Esperar(100);
}

// Climbs from the node to the root, putting each parent's text in front: node "C" under "B" under
// "A" gives "A\B\C". A null node gives an empty text.
QString TfGENEINIC::DesarrolloCompletoNodo(const QTreeWidgetItem* Nodo)
{
    if (!Nodo)
        return QString();
    QString camino = TTreeView::Text(Nodo);
    for (const QTreeWidgetItem* n = Nodo->parent(); n; n = n->parent())
        camino = TTreeView::Text(n) + u'\\' + camino;
    return camino;
}

// The text must match exactly, case included; when several nodes share it, the first in the order
// of Nodes() is returned.
QTreeWidgetItem* TfGENEINIC::GetNodoTreeView(const TTreeView* TreeView, const QString& Texto)
{
    if (!TreeView)
        return nullptr;
    for (QTreeWidgetItem* nodo : TreeView->Nodes())
        if (TTreeView::Text(nodo) == Texto)
            return nodo;
    return nullptr;
}

void TfGENEINIC::ApplicationOnMessage(const TMensajeAplicacion& Msg, bool& Handled)
{
    // Outside the "Lateral" mode F1 is not marked as handled here and goes on its usual way.
    if (Msg.Mensaje == WM_KEYDOWN && Msg.Tecla == Qt::Key_F1 &&
        ModalidadInterfazOperativa == QLatin1String("Lateral")) {
        Handled = true;
        if (TComponent* principal = Application()->MainForm())
            EjecutarMetodoConObjeto(principal, QStringLiteral("AyudaDeClick"), nullptr);
    } else if (Msg.Mensaje == WM_SYSKEYDOWN && Msg.Tecla == Qt::Key_F11 &&
               (Msg.Shift & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)) == Qt::AltModifier) {
        // The test needs Alt alone among the three modifiers, so Ctrl+Alt+F11 does not get here.
        Handled = true;
        pbBuscarOpcionMenu(this);
    } else if (Msg.Mensaje == WM_REGISTRARACCESOLIBRE) {
        // Handled is left as it came, unlike in the two key branches. Without an active MDI child
        // nothing is recorded.
        if (auto* principal = ComponentCast<TForm>(Application()->MainForm()))
            if (TForm* hijo = principal->ActiveMDIChild())
                TModuloDatos::RegistrarAccesoAPrograma(hijo, QStringLiteral("Free"));
    }
}
