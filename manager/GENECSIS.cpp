/*
 * Edits the program settings kept in the INI file named by ArchivoINI and restarts the program
 * once they are saved. The controls themselves describe the storage: ControlesConfiguracion
 * gathers the inputs of four pages, each object name is the INI key, and SeccionControl supplies
 * the section. MostrarValor and ValorControl convert between stored text and control in opposite
 * directions. The constructor must build the controls before FormCreate opens the file and loads
 * them. Saving validates, asks for confirmation, writes the settings, launches a new process and
 * ends the current one.
 */
#include "manager/GENECSIS.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/ArchivoINI.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <exception>

namespace {

// These are section names as they stand in the file, accents included; with a different spelling
// the settings already stored would no longer be found.
const QString SeccionConfiguracion = QStringLiteral("Configuración");
const QString SeccionSQLServer = QStringLiteral("Microsoft SQL Server");
// Invoices and accounting entries are always logged.
const QStringList TablasSiempreRegistradas = {"FACTURA", "ASIENTO", "APUNTE", "EMITIDA", "RECIBIDA"};

// Trims each line and drops blank ones, so stray spaces or empty rows typed by the user do not
// become table names.
QStringList Lineas(const QPlainTextEdit* Memo)
{
    QStringList lineas;
    for (const QString& l : Memo->toPlainText().split(u'\n'))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed();
    return lineas;
}

} // namespace

TfGENECSIS::TfGENECSIS(TComponent* owner) : TForm(owner)
{
    fGENECSIS = this;
    SetName(QStringLiteral("fGENECSIS"));
    SetCaption(QStringLiteral("Configuración del Sistema"));
    SetPosition(TPosition::poScreenCenter);
    CrearControles();
    OnShow = [this](TComponent* s) { FormShow(s); };
    FormCreate(this);
}

// Resets the global pointer only while it still refers to this form, so destroying an older form
// does not disconnect a newer one.
TfGENECSIS::~TfGENECSIS()
{
    if (fGENECSIS == this)
        fGENECSIS = nullptr;
}

// The names given to the inputs here are also their INI keys. Renaming one makes the form read and
// write a different key and leaves the stored value behind.
void TfGENECSIS::CrearControles()
{
    auto* caja = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    caja->addWidget(PageControl1);

    // Like the helpers below, it takes the member pointer by reference and assigns it, so the
    // member is set by the time the rows are added to the returned layout.
    auto pagina = [this](TTabSheet*& Pagina, const char* Nombre, const QString& Titulo) {
        Pagina = new TTabSheet(this, PageControl1);
        Pagina->SetName(QString::fromLatin1(Nombre));
        Pagina->SetCaption(Titulo);
        auto* formulario = new QFormLayout(Pagina);
        formulario->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return formulario;
    };
    auto nombrar = [](auto* Control, const char* Nombre) {
        Control->SetName(QString::fromLatin1(Nombre));
        return Control;
    };
    auto check = [&](TCheckBox*& c, TTabSheet* p, QFormLayout* f, const char* nombre, const QString& titulo) {
        c = nombrar(new TCheckBox(this, p), nombre);
        c->SetCaption(titulo);
        f->addRow(c);
    };
    auto edit = [&](TEdit*& e, TTabSheet* p, QFormLayout* f, const char* nombre, const QString& titulo) {
        e = nombrar(new TEdit(this, p), nombre);
        f->addRow(titulo, e);
    };
    // The options are stored literally, because ValorControl saves the current text. Changing or
    // translating one changes the value in the file, not just its label.
    auto combo = [&](TComboBox*& c, TTabSheet* p, QFormLayout* f, const char* nombre, const QString& titulo,
                     const QStringList& opciones) {
        c = nombrar(new TComboBox(this, p), nombre);
        c->addItems(opciones);
        f->addRow(titulo, c);
    };

    QFormLayout* f = pagina(TabGeneral, "TabGeneral", QStringLiteral("General"));
    edit(CarpetaFTPClienteWebKVO, TabGeneral, f, "CarpetaFTPClienteWebKVO",
         QStringLiteral("Carpeta FTP de Cliente en la Web de KVO"));
    check(ModoAdministradorActivado, TabGeneral, f, "ModoAdministradorActivado",
          QStringLiteral("Modo Administrador Activado"));
    check(ModoControlesNoVisiblesActivado, TabGeneral, f, "ModoControlesNoVisiblesActivado",
          QStringLiteral("Modo de Controles No Visibles Activado"));
    combo(NivelCapturaIncidencias, TabGeneral, f, "NivelCapturaIncidencias", QStringLiteral("Nivel de Captura Incidencias"),
          {"Ninguno", "Minimo", "Maximo"});

    f = pagina(TabAplicaciones, "TabAplicaciones", QStringLiteral("Aplicaciones"));
    check(VisualizarLogoEmpresaEnMenu, TabAplicaciones, f, "VisualizarLogoEmpresaEnMenu",
          QStringLiteral("Visualizar Logotipo de Empresa en Menús"));
    check(RegistroAccesosActivado, TabAplicaciones, f, "RegistroAccesosActivado",
          QStringLiteral("Registro de Accesos Activado para las siguientes tablas"));
    // always on: the program keeps it ticked
    RegistroAccesosActivado->setEnabled(false);
    // The memo is a plain Qt widget, so it gets its key through setObjectName. Without a name
    // ControlesConfiguracion would skip it and the list would be neither loaded nor saved.
    RegistrarAccesoATablas = new QPlainTextEdit(TabAplicaciones);
    RegistrarAccesoATablas->setObjectName(QStringLiteral("RegistrarAccesoATablas"));
    RegistrarAccesoATablas->setFixedHeight(90);
    f->addRow(RegistrarAccesoATablas);
    check(RegistrarAccesoATodasTablas, TabAplicaciones, f, "RegistrarAccesoATodasTablas",
          QStringLiteral("Aplicar a todas las tablas"));
    {
        auto* fila = new QHBoxLayout;
        auto* conservar = new TLabel(this, TabAplicaciones);
        conservar->setText(QStringLiteral("Conservar datos"));
        RegistroAccesoHorizonte = nombrar(new TEdit(this, TabAplicaciones), "RegistroAccesoHorizonte");
        auto* semanas = new TLabel(this, TabAplicaciones);
        semanas->setText(QStringLiteral("semanas"));
        fila->addWidget(conservar);
        fila->addWidget(RegistroAccesoHorizonte);
        fila->addWidget(semanas);
        fila->addStretch();
        f->addRow(fila);
    }
    check(MensajeriaInternaActivada, TabAplicaciones, f, "MensajeriaInternaActivada",
          QStringLiteral("Mensajería Interna Activada"));
    check(DesactivarIndicesPorUsuarioEnBusquedas, TabAplicaciones, f, "DesactivarIndicesPorUsuarioEnBusquedas",
          QStringLiteral("Desactivar Indices por Usuario en Búsquedas"));
    check(VisualizacionPreviaActivada, TabAplicaciones, f, "VisualizacionPreviaActivada",
          QStringLiteral("Visualización Previa Activada"));
    check(DesactivarFechaHoraEnListados, TabAplicaciones, f, "DesactivarFechaHoraEnListados",
          QStringLiteral("Desactivar Fecha y Hora en Listados"));
    check(BusquedaClasicaActivada, TabAplicaciones, f, "BusquedaClasicaActivada",
          QStringLiteral("Búsqueda Clásica Activada"));

    f = pagina(TabEntorno, "TabEntorno", QStringLiteral("Entorno"));
    combo(TiempoForzarTerminacionAplicacion, TabEntorno, f, "TiempoForzarTerminacionAplicacion",
          QStringLiteral("Forzar la Terminación de la Aplicación a los ... minutos (de inactividad)"),
          {"", "15", "30", "45", "60"});
    combo(FormatoFechaSQL, TabEntorno, f, "FormatoFechaSQL", QStringLiteral("Formato de Fecha SQL"),
          {"mm/dd/yyyy", "dd/mm/yyyy"});
    check(DesactivarDiagnostico, TabEntorno, f, "DesactivarDiagnostico",
          QStringLiteral("Desactivar Diagnóstico de Configuración"));
    combo(EnviarIncidenciasAKVO, TabEntorno, f, "EnviarIncidenciasAKVO", QStringLiteral("Enviar Incidencias a KVO"),
          {"SI", "NO", "Silencio"});
    combo(URLAccesoMenuWebDistribuidor, TabEntorno, f, "URLAccesoMenuWebDistribuidor",
          QStringLiteral("URL de Acceso desde Menú a la Web del Distribuidor"), {"Por Defecto", "Ninguna"});
    combo(AspectoAplicacion, TabEntorno, f, "AspectoAplicacion", QStringLiteral("Aspecto de la Aplicación"),
          {"Windows", "Basic"});
    // This combo and the next two start without options; FormCreate adds them from the program's
    // lists before the stored values are shown.
    combo(MagnificacionAplicacion, TabEntorno, f, "MagnificacionAplicacion",
          QStringLiteral("Magnificación de la Aplicación"), {});
    combo(DimensionesVentanaPrincipal, TabEntorno, f, "DimensionesVentanaPrincipal",
          QStringLiteral("Dimensiones de la Ventana Principal"), {});
    combo(ModalidadInterfazOperativa, TabEntorno, f, "ModalidadInterfazOperativa",
          QStringLiteral("Modalidad Interfaz Operativa"), {});
    check(AnularModalidadCoat, TabEntorno, f, "AnularModalidadCoat",
          QStringLiteral("Mantener el aspecto, magnificación y dimensiones tradicionales"));

    f = pagina(TabBaseDatos, "TabBaseDatos", QStringLiteral("Base de Datos (MSSQL)"));
    combo(NombreIntercalacionMSSQL, TabBaseDatos, f, "NombreIntercalacionMSSQL",
          QStringLiteral("Nombre de la Intercalación"), {"SQL_Latin1_General_Cp1_CI_AI", "Modern_Spanish_CI_AS"});
    combo(NivelAislamientoTransaccionesMSSQL, TabBaseDatos, f, "NivelAislamientoTransaccionesMSSQL",
          QStringLiteral("Nivel de Aislamiento Transacciones"), {"READ COMMITTED", "READ UNCOMMITTED"});
    combo(ReplicacionBDActivada, TabBaseDatos, f, "ReplicacionBDActivada",
          QStringLiteral("Replicación Base Datos Activada"), {"SI", "NO"});
    combo(NombreServicioAgenteMSSQL, TabBaseDatos, f, "NombreServicioAgenteMSSQL",
          QStringLiteral("Nombre del Servicio del Agente"), {"Agente SQL Server", "SQL Server Agent", "Externo"});
    edit(AliasBaseDatosGeneral, TabBaseDatos, f, "AliasBaseDatosGeneral", QStringLiteral("Alias Base de Datos General"));
    edit(PathBaseDatosGeneral, TabBaseDatos, f, "PathBaseDatosGeneral", QStringLiteral("Path Base de Datos General"));
    edit(AliasBaseDatos, TabBaseDatos, f, "AliasBaseDatos", QStringLiteral("Alias Base de Datos"));
    edit(PathArchivosTemporales, TabBaseDatos, f, "PathArchivosTemporales", QStringLiteral("Path Archivos Temporales"));
    combo(TipoBaseDatos, TabBaseDatos, f, "TipoBaseDatos", QStringLiteral("Tipo Base de Datos"),
          {"Paradox", "Microsoft SQL Server"});
    // Disabled for the user but still loaded and saved with the rest, since ControlesConfiguracion
    // does not look at the enabled state.
    TipoBaseDatos->setEnabled(false);
    check(AutenticacionWindows, TabBaseDatos, f, "AutenticacionWindows",
          QStringLiteral("Autenticación Windows Activada"));

    // Built apart from the other pages and absent from the list in ControlesConfiguracion, so the
    // file text shown here is never saved as a setting.
    TabVisor = new TTabSheet(this, PageControl1);
    TabVisor->SetName(QStringLiteral("TabVisor"));
    TabVisor->SetCaption(QStringLiteral("Visor (ZAVUVO.INI)"));
    auto* visor = new QVBoxLayout(TabVisor);
    MemoVisorZAVUVOINI = new QPlainTextEdit(TabVisor);
    MemoVisorZAVUVOINI->setObjectName(QStringLiteral("MemoVisorZAVUVOINI"));
    MemoVisorZAVUVOINI->setReadOnly(true);
    MemoVisorZAVUVOINI->setLineWrapMode(QPlainTextEdit::NoWrap);
    visor->addWidget(MemoVisorZAVUVOINI);

    auto* botones = new QHBoxLayout;
    auto boton = [&](TBitBtn*& b, const char* nombre, const QString& titulo) {
        b = nombrar(new TBitBtn(this, this), nombre);
        b->SetCaption(titulo);
        botones->addWidget(b);
    };
    boton(pbGrabar, "pbGrabar", QStringLiteral("&Grabar"));
    pbGrabar->setToolTip(QStringLiteral("Grabar los datos en el registro"));
    boton(pbSalir, "pbSalir", QStringLiteral("&Salir"));
    pbSalir->SetCancel(true);
    boton(pbAyuda, "pbAyuda", QStringLiteral("&Ayuda"));
    // The stretch goes in front of the buttons, which pushes them to the right edge.
    botones->insertStretch(0);
    caja->addLayout(botones);

    // Qt emits activated only for a choice made by the user. Loading the stored values through
    // setCurrentIndex therefore does not bring up the reminder.
    for (TComboBox* c : {NombreIntercalacionMSSQL, NivelAislamientoTransaccionesMSSQL, ReplicacionBDActivada,
                         NombreServicioAgenteMSSQL})
        connect(c, &QComboBox::activated, this, [this, c] { CambioDatoBaseDatos(c); });
    connect(pbGrabar, &QPushButton::clicked, this, [this] { pbGrabarClick(pbGrabar); });
    connect(pbSalir, &QPushButton::clicked, this, [this] { pbSalirClick(pbSalir); });
    connect(pbAyuda, &QPushButton::clicked, this, [this] { pbAyudaClick(pbAyuda); });
    // Unlike clicked, toggled is also emitted when code changes the box, so the dependent controls
    // follow values set by loading or validation.
    connect(RegistroAccesosActivado, &QCheckBox::toggled, this,
            [this] { RegistroAccesosActivadoClick(RegistroAccesosActivado); });
    connect(RegistrarAccesoATodasTablas, &QCheckBox::toggled, this,
            [this] { RegistrarAccesoATodasTablasClick(RegistrarAccesoATodasTablas); });
    // Leaving the field is detected in eventFilter, which checks the horizon when the focus goes
    // out.
    RegistroAccesoHorizonte->installEventFilter(this);
}

// The single source of what is loaded and saved: a named check box, line edit, combo or memo
// placed on one of these pages takes part without further code. The line edit that Qt puts inside
// an editable combo is left out, because its value is already that of the combo.
QList<QWidget*> TfGENECSIS::ControlesConfiguracion() const
{
    QList<QWidget*> controles;
    for (TTabSheet* p : {TabGeneral, TabAplicaciones, TabEntorno, TabBaseDatos})
        for (QWidget* w : p->findChildren<QWidget*>())
            if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QPlainTextEdit*>(w)) &&
                !w->objectName().isEmpty() && !qobject_cast<QComboBox*>(w->parentWidget()))
                controles << w;
    return controles;
}

// The exception has to be tested first: AutenticacionWindows sits on the database page, so the
// general rule would place it in the SQL Server section.
QString TfGENECSIS::SeccionControl(const QWidget* Control) const
{
    // the start-up reads it with the other settings of the program
    if (Control == AutenticacionWindows)
        return SeccionConfiguracion;
    return TabBaseDatos->isAncestorOf(Control) ? SeccionSQLServer : SeccionConfiguracion;
}

// The counterpart of MostrarValor. Memo lines are joined with commas to fit one INI value: FACTURA
// and ASIENTO on two lines become "FACTURA,ASIENTO". A line that itself contains a comma comes
// back as two lines when loaded. A widget of another kind gives a null string.
QString TfGENECSIS::ValorControl(const QWidget* Control)
{
    if (auto* c = qobject_cast<const QCheckBox*>(Control))
        return c->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
    if (auto* e = qobject_cast<const QLineEdit*>(Control))
        return e->text();
    if (auto* lista = qobject_cast<const QComboBox*>(Control))
        return lista->currentText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(Control))
        return Lineas(m).join(u',');
    return QString();
}

void TfGENECSIS::MostrarValor(QWidget* Control, const QString& Valor)
{
    if (auto* c = qobject_cast<QCheckBox*>(Control)) {
        // Only the exact text "SI" ticks the box; anything else, an empty value included, leaves
        // it unticked.
        c->setChecked(Valor == QLatin1String("SI"));
    } else if (auto* e = qobject_cast<QLineEdit*>(Control)) {
        e->setText(Valor);
    } else if (auto* lista = qobject_cast<QComboBox*>(Control)) {
        if (lista->isEditable()) {
            lista->setEditText(Valor);
        } else {
            // A stored value that is not among the options is added to them, so it is shown and
            // saved again unchanged. Otherwise the index would be -1 and the next save would write
            // empty text over it.
            if (lista->findText(Valor) < 0)
                lista->addItem(Valor);
            lista->setCurrentIndex(lista->findText(Valor));
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(Control)) {
        m->setPlainText(Valor.isEmpty() ? QString() : Valor.split(u',').join(u'\n'));
    }
}

void TfGENECSIS::FormCreate(TComponent*)
{
    // The object is kept in the form because pbGrabarClick writes through it later.
    m_ini = std::make_unique<TArchivoINI>(ArchivoINI);
    auto anadir = [](TComboBox* c, const QString& lista) {
        for (const QString& e : lista.split(u',', Qt::SkipEmptyParts))
            c->addItem(e);
    };
    // The options must be added before CargarConfiguracion. In the reverse order MostrarValor
    // would first insert the stored value as an extra entry, and these lists would then repeat it.
    anadir(AspectoAplicacion, TfGENEINIC::GetListaEstilos());
    anadir(MagnificacionAplicacion, ListaMagnificaciones);
    anadir(DimensionesVentanaPrincipal, ListaDimensionesVentana);
    anadir(ModalidadInterfazOperativa, ListaModalidadesInterfaz);
    CargarConfiguracion();

    // The viewer reads the file separately and shows its text as it is on disk. If the file cannot
    // be opened, the page stays empty and the form still works.
    QFile archivo(ArchivoINI);
    if (archivo.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = archivo.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // decode() converts only when its result is turned into a QString, so hasError() has to be
        // asked after this assignment. A single invalid UTF-8 sequence makes the whole content be
        // decoded again with the system encoding.
        QString texto = utf8.decode(bytes);
        if (utf8.hasError())
            texto = QStringDecoder(QStringDecoder::System).decode(bytes);
        MemoVisorZAVUVOINI->setPlainText(texto);
    }

    // Sizing, scaling and appearance come from the start-up form; when it does not exist, this
    // form keeps the look its controls were created with.
    if (fGENEINIC) {
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
        fGENEINIC->EscalaFormulario(this, DPIAplicacion, true);
        fGENEINIC->ConfigurarAspecto(this);
    }
    PageControl1->SetActivePage(TabGeneral);
    if (ModoConfiguracionSistema == QLatin1String("Menu"))
        pbGrabar->setFocus();
}

void TfGENECSIS::CargarConfiguracion()
{
    for (QWidget* control : ControlesConfiguracion()) {
        const QString seccion = SeccionControl(control);
        const QString clave = control->objectName();
        // Asking whether the key exists tells a setting that was never stored, which shows as
        // ticked, from a stored "NO", which is respected.
        if (control == VisualizacionPreviaActivada && !m_ini->ExisteClave(seccion, clave))
            MostrarValor(control, QStringLiteral("SI"));
        else
            MostrarValor(control, m_ini->LeerTexto(seccion, clave));
    }
    // The qualifier is needed because the check box member hides the global variable of the same
    // name. Running after the loop, it replaces the value read from the file with the one in use
    // by the running program.
    AnularModalidadCoat->setChecked(::AnularModalidadCoat == QLatin1String("SI"));
    // Called by hand because toggled is not emitted when the loaded value equals the current one:
    // a box that starts unticked and loads "NO" would leave its dependent controls enabled.
    RegistroAccesosActivadoClick(RegistroAccesosActivado);
}

void TfGENECSIS::FormShow(TComponent*)
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

// More than a check: when the horizon is accepted it also completes the table list on screen and
// ticks the access log. When the horizon is rejected it returns before touching either.
bool TfGENECSIS::ValidarConfiguracion()
{
    const QString horizonte = RegistroAccesoHorizonte->Text().trimmed();
    // An empty horizon is accepted. Otherwise it must be a whole number from zero up: "0" and "12"
    // pass, while "-4" is refused.
    if (!horizonte.isEmpty() &&
        (!ValidarEntero(horizonte, QStringLiteral("Registro de accesos horizonte")) || horizonte.toInt() < 0)) {
        MensajeAviso(QStringLiteral("El horizonte del Registro de Accesos no es correcto"));
        return false;
    }
    // Missing names go to the end and case is ignored: with "factura" and "CLIENTE" in the memo
    // the result is factura, CLIENTE, ASIENTO, APUNTE, EMITIDA, RECIBIDA.
    QStringList tablas = Lineas(RegistrarAccesoATablas);
    for (const QString& t : TablasSiempreRegistradas)
        if (!tablas.contains(t, Qt::CaseInsensitive))
            tablas << t;
    RegistrarAccesoATablas->setPlainText(tablas.join(u'\n'));
    RegistroAccesosActivado->setChecked(true);
    return true;
}

void TfGENECSIS::pbGrabarClick(TComponent*)
{
    if (!ValidarConfiguracion())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("La aplicación será reiniciada. ¿Desea continuar con el proceso?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer other than "SI" leaves the file unwritten, though the tables added by the
    // validation stay in the memo.
    if (respuesta != QLatin1String("SI"))
        return;
    // If writing raises an Exception its message is shown and the method returns, so the program
    // is restarted only after a save that completed.
    try {
        for (QWidget* control : ControlesConfiguracion())
            m_ini->GrabarTexto(SeccionControl(control), control->objectName(), ValorControl(control));
        m_ini->Guardar();
    } catch (const Exception& e) {
        MensajeAviso(e.Message());
        return;
    }
    // The new program starts where this one did, so it finds the same installation.
    QString programa = TModuloDatos::EjecutablePrograma();
    // A path with a blank is quoted so that it remains one word of the command line: /opt/mi
    // programa/app becomes "/opt/mi programa/app".
    if (programa.contains(u' '))
        programa = u'"' + programa + u'"';
    // The new process is launched before this one is told to end. The parameters are appended
    // without a separator, so when there are any their text has to begin with a blank.
    EjecutarPrograma(programa + (fGENEINIC ? fGENEINIC->GetParametrosEntrada() : QString()),
                     QStringLiteral("Normal"));
    ApplicationTerminate();
    SetModalResult(mrOk);
}

void TfGENECSIS::pbSalirClick(TComponent*)
{
    close();
}

void TfGENECSIS::pbAyudaClick(TComponent*)
{
    // Does nothing when the help file does not exist. Otherwise xdg-open leaves the choice of
    // viewer to the desktop.
    if (QFileInfo(ArchivoAyudaAplicacion).isFile())
        LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {ArchivoAyudaAplicacion});
}

// Derives the state of the three dependent controls from the boxes as they are now, so it can be
// called at any time. The table list is editable only with the log on and the option for all
// tables off.
void TfGENECSIS::RegistroAccesosActivadoClick(TComponent*)
{
    const bool activo = RegistroAccesosActivado->isChecked();
    RegistrarAccesoATablas->setEnabled(activo && !RegistrarAccesoATodasTablas->isChecked());
    RegistrarAccesoATodasTablas->setEnabled(activo);
    RegistroAccesoHorizonte->setEnabled(activo);
}

// Only the table list depends on this box. The condition matches the one in
// RegistroAccesosActivadoClick, so the result is the same whichever handler runs last.
void TfGENECSIS::RegistrarAccesoATodasTablasClick(TComponent*)
{
    RegistrarAccesoATablas->setEnabled(RegistroAccesosActivado->isChecked() &&
                                       !RegistrarAccesoATodasTablas->isChecked());
}

// Leaving the field runs the full validation, so the compulsory tables can appear in the memo
// before anything is saved. A rejected horizon takes the focus back to the field.
void TfGENECSIS::RegistroAccesoHorizonteExit(TComponent*)
{
    if (m_validandoHorizonte)
        return;
    // The message box and setFocus can move the focus again; the flag keeps such a change from
    // starting a second validation inside this one.
    m_validandoHorizonte = true;
    if (!ValidarConfiguracion())
        RegistroAccesoHorizonte->setFocus();
    m_validandoHorizonte = false;
}

// Only a reminder: the choice stays selected and is written when the user saves.
void TfGENECSIS::CambioDatoBaseDatos(TComponent*)
{
    MensajeInformacion(QStringLiteral("Recuerde que si cambia este dato debe actualizar todas las tablas de todas las "
                                      "bases de datos posteriormente para que los cambios sean efectivos"));
}

bool TfGENECSIS::eventFilter(QObject* watched, QEvent* event)
{
    // The visibility test ignores focus changes while the form is not on screen. The event still
    // goes on to the base filter, so the field handles its own loss of focus.
    if (watched == RegistroAccesoHorizonte && event->type() == QEvent::FocusOut && isVisible())
        RegistroAccesoHorizonteExit(RegistroAccesoHorizonte);
    return TForm::eventFilter(watched, event);
}

void TfGENECSIS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        pbAyudaClick(pbAyuda);
        return;
    }
    // Enter moves to the next control, as Tab does. A memo and a button are excepted, so an Enter
    // arriving from them goes to the base form, as it does when no control has the focus.
    QWidget* foco = focusWidget();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && foco &&
        !qobject_cast<QPlainTextEdit*>(foco) && !qobject_cast<QPushButton*>(foco)) {
        focusNextChild();
        return;
    }
    TForm::keyPressEvent(event);
}
