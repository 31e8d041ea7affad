// The frame's creation (the start-up settings turned into working state)
// and the shut-down when the main form closes.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOQuery.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/QtTranslation.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TQuorixApplication.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// An empty folder stays empty instead of turning into the root "/"; "/datos" becomes "/datos/", so
// a file name can follow directly.
QString ConBarra(const QString& Carpeta)
{
    return Carpeta.isEmpty() || Carpeta.endsWith(u'/') ? Carpeta : Carpeta + u'/';
}

// The result of each removal is dropped, so a file that cannot be deleted simply stays. Subfolders
// are not entered.
void BorrarArchivosPatron(const QString& Carpeta, const QString& Patron)
{
    // QDir takes an empty path as the current directory, so without this exit the pattern would
    // delete files wherever the program happens to stand.
    if (Carpeta.isEmpty())
        return;
    QDir dir(Carpeta);
    // The list of names is complete before the first removal, so deleting does not disturb the
    // loop. QDir filters ignore case unless told otherwise: "*.TMP" also takes "x.tmp".
    for (const QString& nombre : dir.entryList({Patron}, QDir::Files | QDir::Hidden))
        dir.remove(nombre);
}

// A manager form the frame reaches by name; a class not registered in this
// build is skipped, as a form without the method would be.
bool LlamarFormularioRegistrado(const QString& Clase, const char* Metodo, const QString& Argumento)
{
    TComponent* componente = CreateByName(Clase, Application());
    // The cast gives null for a missing component and for one that is not a QObject, and the next
    // line then calls nothing.
    auto* objeto = dynamic_cast<QObject*>(componente);
    // True means that the method was found by name with one QString parameter and called; what the
    // method itself answers is not read.
    const bool hecho = objeto && QMetaObject::invokeMethod(objeto, Metodo, Q_ARG(QString, Argumento));
    delete componente;
    return hecho;
}

// The outcome is dropped: a diagnosis that cannot be run does not hold up the start.
void EjecutarDiagnostico(const QString& Tipo)
{
    LlamarFormularioRegistrado(QStringLiteral("TfGENEDIAG"), "DiagnosticoInstalacionOK", Tipo);
}

void FijarTamanoFuente(QWidget* w, int Tamano)
{
    if (!w)
        return;
    // Works on a copy of the current font, so family and style stay and only the size changes.
    QFont f = w->font();
    f.setPointSize(Tamano);
    w->setFont(f);
}

} // namespace

// Goes from what needs no database (colours, fonts, files to clear) to the connections, and from
// there to what reads through them. FrameCreado is set near the end, so a start that stops at the
// connections or at the user fields table returns without setting it.
void TfGENEINIC::FormCreate(TComponent* /*Sender*/)
{
    MainFormActivated = false;
    IntroComoTabulador = true;
    if (!HintAppEvent) {
        HintAppEvent = new TApplicationEvents(this);
        HintAppEvent->SetName(QStringLiteral("HintAppEvent"));
        HintAppEvent->OnShowHint = &TfGENEINIC::HintAppEventShowHint;
    }

    if (fGENEMENS) {
        EscalaFormulario(fGENEMENS, DPIAplicacion, true);
        FijarTamanoFuente(fGENEMENS->TextoMensaje, ScaleValue(8));
        FijarTamanoFuente(fGENEMENS->EditRespuesta, ScaleValue(8));
    }
    LlamarFormularioRegistrado(QStringLiteral("TfGENEDIAG"), "RegistrarBrowser", QString());

    CargarBitmapsEstandar();
    CargarConfiguracionTema();

    ColorRojoClaro = TColor(0xD5D5FF);
    ColorFondoInfo = clInfoBk;
    ColorFondoFijo = clScrollBar;
    // The plain system colours stand unless the mode list contains "Coat"; then the same two are
    // taken again from the active style.
    const bool coat = ModosAplicacion.contains(QLatin1String("Coat"));
    if (coat) {
        ColorFondoInfo = GetStyleSystemColor(clInfoBk);
        ColorFondoFijo = GetStyleSystemColor(clScrollBar);
    }

    // Local time, as every later activity is recorded; the inactivity exit starts here.
    IniciarControlInactividad();
    const bool xp = PlataformaWindows == QLatin1String("Windows XP");
    if (xp)
        AlturaPanelControl = 32;
    ModuloDatosCreado = false;
    // Sorted and without duplicates, so a name added several times appears once in the list that
    // FormCloseMenu offers.
    ListaControlesNoVisibles = ListaOrdenadaSinDuplicados();
    CacheTraducciones.Clear();
    if (ModalidadInterfazOperativa == QLatin1String("Lateral"))
        DesplazamientoMenuLateral = ScaleValue(100);

    if (!DirectorioEjecutable.isEmpty())
        QDir::setCurrent(DirectorioEjecutable);

    // A manifest beside the program is taken only at launch: delete it and
    // start again without it.
    const QString ejecutable = QCoreApplication::applicationFilePath();
    // The program's extension is kept: for "/app/x.exe" the file looked for is
    // "/app/x.exe.manifest".
    const QString manifiesto =
        ConBarra(DirectorioEjecutable) + QFileInfo(ejecutable).fileName() + QStringLiteral(".manifest");
    if (!DirectorioEjecutable.isEmpty() && QFileInfo::exists(manifiesto)) {
        QFile::remove(manifiesto);
        // The program is launched again only when the file is really gone. If it could not be
        // deleted, a new launch would find it and launch another, without end.
        if (QFileInfo::exists(manifiesto))
            ShowMessage(QStringLiteral("¡No ha sido posible eliminar el archivo .manifest! Póngase en contacto con "
                                       "el administrador del sistema."));
        else
            QProcess::startDetached(ejecutable, QProcess::splitCommand(GetParametrosEntrada()));
        ApplicationTerminate();
    }

    // These patterns are cleared at every start, so nothing that must survive a restart may be
    // given such a name in these two folders.
    BorrarArchivosPatron(DirectorioEjecutable, QStringLiteral("_QS*"));
    BorrarArchivosPatron(DirectorioTemporalWindows, QStringLiteral("QRP*.TMP"));
    BorrarArchivosPatron(DirectorioTemporalWindows, QStringLiteral("LD_*.TMP"));

    CodigoEmpresaActual = 0;
    RutaLogotipoEmpresa = QStringLiteral("LOGO.BMP");
    IdiomaAplicacion = IdiomaParametro;
    // Qt's own buttons and dialogs speak the same language.
    InstallQtTranslation(IdiomaAplicacion);

    // Segoe UI is the fallback: a theme that carries "FontName=Arial," changes the family to
    // Arial, while the size below is fixed at 8 points for both.
    QFont fuente(QStringLiteral("Segoe UI"));
    if (ThemeFeatures.contains(QLatin1String("FontName")))
        fuente.setFamily(ExtraerValorEntre(ThemeFeatures, QStringLiteral("FontName="), QStringLiteral(",")));
    fuente.setPointSize(8);
    FuenteAplicacion = fuente;

    if (xp) {
        ColorFondoFormulario = clBtnFace;
        ColorFondoDialogo = clBtnFace;
    } else {
        ColorFondoFormulario = clGradientInactiveCaption;
        ColorFondoDialogo = TColor(0xFFEAEA);
    }
    ColorFondoPrincipal = GetStyleSystemColor(clBtnFace);

    // Connections: IniciarConexiones tells a failure itself and asks the
    // program to end.
    IdSesionSQL = 0;
    // These two diagnoses run before the connections are opened; "MotorBaseDatos" waits until
    // after them, near the end of the method.
    if (!DesactivarDiagnostico) {
        EjecutarDiagnostico(QStringLiteral("Configuracion"));
        EjecutarDiagnostico(QStringLiteral("RegistroDLL"));
    }
    // The embedded engine keeps its databases in the data folder: a new
    // installation has none yet. Only the installation's owner and group
    // may reach the companies' data.
    if (ProviderMSSQL == QLatin1String("SQLite") && !NombreServidorSQL.isEmpty() &&
        !QFileInfo::exists(NombreServidorSQL) && QDir().mkpath(NombreServidorSQL))
        QFile::setPermissions(NombreServidorSQL, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                     QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    // Must come after the data folder has been created, since the embedded engine keeps its
    // databases there.
    IniciarConexiones();
    if (ApplicationTerminated())
        return;
    // The handler reads the global fGENEINIC on each call instead of capturing this, so with a
    // null global it does nothing.
    SetApplicationExceptionHandler([](QObject* Sender, const Exception& E) {
        if (fGENEINIC)
            fGENEINIC->GestionExcepciones(Sender, E);
    });
    // CheckHayTransaccionActivaNOK decides from these two flags, so both start clear.
    TransaccionActiva = false;
    CambiosEnTransaccion = false;

    ListaZAVUVOMAP.Clear();
    TStringList mapa;
    LoadFromFile(&mapa, DirectorioTrabajo + QStringLiteral("ZAVUVO.MAP"));
    for (int i = 0; i < mapa.Count(); ++i) {
        // Splitting at single spaces keeps empty parts, so two spaces in a row count as an extra,
        // empty word and shift the ones that follow.
        const QStringList palabras = mapa[i].split(u' ');
        if (palabras.size() < 3)
            continue;
        // The first word is not used and the underscores of both parts become spaces: "1 ART_A
        // GRUPO_B" is stored as "ART A=GRUPO B".
        ListaZAVUVOMAP.Add(QString(palabras[1] + u'=' + palabras[2]).replace(u'_', u' '));
    }
    ListaQuorixERPMAP.Clear();
    LoadFromFile(&ListaQuorixERPMAP, DirectorioTrabajo + QStringLiteral("QuorixERP.MAP"));
    ListaZAVUVOVDE.Clear();
    LoadFromFile(&ListaZAVUVOVDE, DirectorioTrabajo + QStringLiteral("ZAVUVO.VDE"));

    for (TStringList& lista : CamposPlantillasNumericas)
        lista = ListaOrdenadaSinDuplicados();

    if (!CamposUsuario) {
        CamposUsuario = new TKVOTable(this);
        CamposUsuario->SetName(QStringLiteral("CamposUsuario"));
        CamposUsuario->SetTableName(QStringLiteral("CAMPOUSR"));
    }
    CamposUsuario->SetDatabaseName(ConexionKVO(QStringLiteral("DatabaseGeneral"))->DatabaseName());
    // Opened just to prove that the table can be used; it is closed again below.
    if (!AperturaTablaOK(CamposUsuario)) {
        // The opening only records an incident when the structure file
        // lacks the table: say why the program ends.
        MensajeError(MensajeSinTablaCamposUsuario);
        ApplicationTerminate();
        return;
    }
    CamposUsuario->Close();

    VersionSQLServer = GetVersionSQLServer();
    // Up to here an empty address means the default one; afterwards it means no address at all,
    // which is what "Ninguna" asks for. Running this step twice would therefore turn "Ninguna"
    // into the manufacturer's address.
    if (URLAccesoMenuWebDistribuidor.isEmpty() || URLAccesoMenuWebDistribuidor == QLatin1String("Por Defecto"))
        URLAccesoMenuWebDistribuidor = URLWebFabricante;
    else if (URLAccesoMenuWebDistribuidor == QLatin1String("Ninguna"))
        URLAccesoMenuWebDistribuidor.clear();

    CargarClavesForaneas();
    if (!DesactivarDiagnostico)
        EjecutarDiagnostico(QStringLiteral("MotorBaseDatos"));
    FrameCreado = true;

    // The session number is optional: a thrown error leaves 0, and so does an error text, because
    // toInt gives 0 for what is not a number.
    try {
        IdSesionSQL = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT @@spid"),
                                                         QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"))
                          .toInt();
    } catch (...) {
        IdSesionSQL = 0;
    }
}

// Opens its own ADO connection to master and reads the first field of the first row; without rows
// the version is empty. The double spaces are replaced until none is left, as one pass would turn
// four spaces into two.
QString TfGENEINIC::GetVersionSQLServer()
{
    TADOQuery q;
    q.SetConnectionString(GetADOConnectionString(QStringLiteral("master"), QString()));
    q.SQL().SetText(QStringLiteral("SELECT @@VERSION"));
    q.Open();
    const QString version = q.Eof() ? QString() : q.Fields(0)->AsString();
    q.Close();
    return SustituirHastaEstable(QStringLiteral("  "), QStringLiteral(" "), version);
}

// True means that nothing was pending and the caller can go on; false means that a transaction was
// found open, the user was told and its closing was requested here.
bool TfGENEINIC::CheckHayTransaccionActivaNOK()
{
    if (!TransaccionActiva)
        return true;
    MensajeAviso(QStringLiteral("Un proceso anterior no ha finalizado correctamente y la aplicación cerrará la "
                                "transacción de forma autómática. Compruebe que sus últimas acciones realizadas han "
                                "sido registradas y después continúe con el proceso actual, si lo desea."));
    TKVODatabase* db = ConexionKVO(QStringLiteral("Database"));
    // With changes pending the user is asked to repeat the work and the transaction is ended
    // without them; with none, the ordinary ending is enough.
    if (CambiosEnTransaccion) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        FinalizarTransaccionSinCambiosSinConfirmar(db);
    } else {
        FinalizarTransaccion(db);
        TransaccionActiva = false;
    }
    return false;
}

// The pending transaction is dealt with first, whatever the check answers. The access log comes
// next, because the last part returns early outside administrator mode.
void TfGENEINIC::FormCloseMenu(TComponent* /*Form*/, TComponent* /*Sender*/)
{
    CheckHayTransaccionActivaNOK();

    // The programs still open leave their closing in the access log.
    for (int i = Application()->ComponentCount() - 1; i >= 0; --i) {
        auto* formulario = ComponentCast<TForm>(Application()->Components(i));
        // Forms whose name starts with "fGE" are left out of the log, with "fGENEGANA" as the one
        // exception: "fARTICULO" is recorded, "fGENEMENS" is not.
        if (formulario && (!formulario->Name().startsWith(QLatin1String("fGE")) ||
                           formulario->Name() == QLatin1String("fGENEGANA")))
            TModuloDatos::RegistrarAccesoAPrograma(formulario, QStringLiteral("Close"));
    }

    if (!ModoAdministradorActivado || ListaControlesNoVisibles.IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea ver la Lista de Controles No Visibles?"), QStringLiteral("NO"),
                        respuesta);
    // The detail viewer is a form of its own, reached by class name.
    if (respuesta == QLatin1String("SI"))
        ::MostrarDetalle(ListaControlesNoVisibles.Text(), QStringLiteral("Controles No Visibles"), QString());
    // The question about users is asked whether or not the list was viewed.
    QString usuarios;
    MensajePregunta(QStringLiteral("Introduzca los Códigos de Usuario (separados por coma) a los que desea asignar "
                                   "la lista de Controles No Visibles: "),
                    usuarios);
    // Each line break becomes a comma, the last one included: two lines give "A,B,", so a later
    // list can be appended directly.
    const QString lista = ListaControlesNoVisibles.Text().replace(QStringLiteral("\r\n"), QStringLiteral(","));
    for (const QString& usuario : usuarios.split(u',')) {
        // The first empty code ends the loop: "U1,,U2" assigns to U1 alone, and an empty answer
        // assigns to nobody.
        if (usuario.isEmpty())
            break;
        // The stored value is read first and the new names go after it, so what the user already
        // had is kept.
        const QString anterior =
            TModuloDatos::LeerConfiguracionUsuario(usuario, QStringLiteral("ControlesNoVisibles"), QString());
        TModuloDatos::GrabarConfiguracionUsuario(usuario, QStringLiteral("ControlesNoVisibles"), anterior + lista);
    }
}
