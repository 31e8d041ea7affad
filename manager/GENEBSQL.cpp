/*
 * Sets up weekday or daily backups of a list of SQL Server databases and restores a database from
 * its backup files. The list, start time, folder and chosen scheduler are kept in one section of
 * the INI file; they are loaded on creation and when the restore page opens, and saved once the
 * task has been created. The work goes either to five SQL Server Agent jobs, one for each weekday
 * from Monday to Friday, or to a single daily system task that runs an external program with a
 * configuration file written here. Both ways build file names with NombreArchivoCopia, and the
 * restore page finds the copies by the prefix it gives them.
 */
#include "manager/GENEBSQL.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOHelpers.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Sistema.h"
#include "platform/os/TareasProgramadas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TScreen.h"
#include "platform/rtl/ExceptionText.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString Seccion = QStringLiteral("Backup MS SQL Server");
// The name is the task's identity: ProgramarTareaDiaria removes the task of this name before
// creating it, so after a change of name the old task would stay scheduled next to the new one.
const QString NombreTarea = QStringLiteral("Backup Quorix KVO");
const QString FalloTarea = QStringLiteral("¡No ha sido posible crear la tarea de copia de seguridad!. Motivo: ");
const QString PreguntaUsuario = QStringLiteral(
    "Su Código de Usuario o Clave de Acceso de Windows están en blanco. ¿Desea continuar en cualquier caso?");

struct TDia {
    // Part of both the job name and the backup file name. It is read as Latin-1, and a changed
    // spelling would no longer match the jobs and files already there.
    const char* nombre;
    int bit; // the weekday of the agent's weekly schedule
};
// The agent's weekly schedule numbers the days as bits starting with Sunday = 1, so Monday is 2
// and Friday 32. Saturday and Sunday have no job.
const TDia Dias[] = {{"Lunes", 2}, {"Martes", 4}, {"Miercoles", 8}, {"Jueves", 16}, {"Viernes", 32}};

// Typed database names reach statements as one bracketed identifier.
QString Identificador(const QString& Nombre)
{
    // A closing bracket inside the name is doubled so that it does not end the identifier:
    // Ventas]2 becomes [Ventas]]2].
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}

QString SinBarraFinal(QString Carpeta)
{
    // Takes off separators of both kinds, so "/copias//" becomes "/copias". The size test leaves a
    // lone "/" as it is, since that is the root folder and not a trailing bar.
    while (Carpeta.size() > 1 && (Carpeta.endsWith(u'/') || Carpeta.endsWith(u'\\')))
        Carpeta.chop(1);
    return Carpeta;
}

// The start time as the agent takes it: HHNNSS.
QString HoraAgente(const QString& Hora)
{
    TDateTime t = 0;
    if (!TryStrToTime(Hora.trimmed(), t))
        throw Exception(QStringLiteral("¡La hora de Hora de Inicio de la copia es incorrecta! Repita por favor."));
    // "1:30" becomes "013000", which goes into the statement unquoted and is read as the number
    // 13000, half past one. An hour that cannot be read throws, and CrearTareaAgenteSQL shows the
    // reason.
    return FormatDateTime(QStringLiteral("hhnnss"), t);
}

// The file is created private (0600), written whole beside its place and
// renamed over it, so a reader never sees half of it.
void GrabarArchivoPrivado(const QString& Archivo, const QByteArray& Datos)
{
    const QByteArray destino = QFile::encodeName(Archivo);
    // Beside the destination, so both are on the same file system and the rename can replace the
    // old file in one step.
    const QByteArray temporal = destino + ".tmp";
    ::unlink(temporal.constData());
    // O_EXCL refuses a file that already exists, so the 0600 mode applies to a file made here;
    // that is why a leftover temporary is removed first. O_CLOEXEC keeps the descriptor from
    // passing to programs started meanwhile.
    const int fd = ::open(temporal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(QStringLiteral("No se puede crear el archivo %1.").arg(Archivo));
    qsizetype escrito = 0;
    // write may take fewer bytes than asked, so each turn goes on from what is already written. An
    // interrupted call is repeated; any other error, or zero bytes, ends the loop and the size
    // check after it notices the shortfall.
    while (escrito < Datos.size()) {
        const ssize_t n = ::write(fd, Datos.constData() + escrito, size_t(Datos.size() - escrito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        escrito += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool ok = escrito == Datos.size() && ::fsync(fd) == 0;
    ::close(fd);
    // On failure the temporary is removed and the earlier file, if there was one, stays as it was.
    if (!ok || ::rename(temporal.constData(), destino.constData()) != 0) {
        ::unlink(temporal.constData());
        throw Exception(QStringLiteral("No se puede escribir el archivo %1.").arg(Archivo));
    }
}

void Confirmar(QString& Respuesta)
{
    // Starts from an empty answer, so whatever is not an explicit "SI" counts as a refusal in
    // ValidacionOK.
    Respuesta.clear();
    MensajeConfirmacion(PreguntaUsuario, QStringLiteral("NO"), Respuesta);
}

// Button disabled and wait cursor while it lives.
struct TOcupado {
    QWidget* boton;
    explicit TOcupado(QWidget* b) : boton(b)
    {
        boton->setEnabled(false);
        Screen()->SetCursor(crHourGlass);
    }
    // Runs on every way out of the scope, early returns and exceptions included, so the button
    // cannot stay disabled after a failure.
    ~TOcupado()
    {
        Screen()->SetCursor(crDefault);
        boton->setEnabled(true);
    }
};

// Judged from the text of the connection string to msdb, without running a query.
bool EsMotorEmbebido()
{
    return ParseConnectionString(fGENEINIC ? fGENEINIC->GetADOConnectionString(QStringLiteral("msdb"), QString())
                                           : QString())
        .IsEmbedded();
}

} // namespace

// --- The daily task ---

QString ProgramaInstalacion(const QString& Clave, const QString& Defecto)
{
    const QString nombre =
        TModuloDatos::LeerValorArchivoINI(ArchivoINI, QStringLiteral("Aplicaciones"), Clave, Defecto).trimmed();
    // A value with a slash is taken as a path and returned unchanged; a bare name is looked for in
    // the program's folder. With /opt/app as that folder, "copias" gives /opt/app/copias.
    if (nombre.contains(u'/'))
        return nombre;
    return QDir(DirectorioEjecutable.isEmpty() ? QDir::currentPath() : DirectorioEjecutable).filePath(nombre);
}

void ComprobarTareaDiaria(const QString& Usuario, const QString& Programa)
{
    // The task runs as the user running this program: no other, no password.
    const QString usuario = Usuario.section(u'\\', -1).trimmed();
    const QString propio = NombreUsuarioSistema();
    if (usuario != propio)
        throw Exception(QStringLiteral("La tarea sólo puede programarse para el usuario que ejecuta el programa (%1), "
                                       "no para «%2».")
                            .arg(propio, usuario));
    const QFileInfo programa(Programa);
    // A folder can carry the execute permission too, so being a regular file is tested as well.
    if (!programa.isFile() || !programa.isExecutable())
        throw Exception(QStringLiteral("El programa %1 no existe o no es ejecutable.").arg(Programa));
}

void ProgramarTareaDiaria(const QString& Nombre, const QString& Hora, const QString& Usuario, const QString& Programa,
                          const QStringList& Argumentos)
{
    // The user, the program and the hour are all checked before the existing task is removed, so a
    // refusal for any of these leaves the earlier task in place.
    ComprobarTareaDiaria(Usuario, Programa);
    const QFileInfo programa(Programa);
    TDateTime t = 0;
    if (!TryStrToTime(Hora.trimmed(), t))
        throw Exception(QStringLiteral("La hora %1 no es válida.").arg(Hora));
    // In this format nn stands for minutes. "1:30:45" becomes "01:30", from which the task gets
    // hour 1 and minute 30; the seconds are dropped.
    const QString hhnn = FormatDateTime(QStringLiteral("hh:nn"), t);
    EliminarTareaProgramada(Nombre);
    // The absolute path keeps the task independent of the folder that is current now.
    CrearTareaProgramadaDiaria(Nombre, hhnn.left(2).toInt(), hhnn.mid(3, 2).toInt(), programa.absoluteFilePath(),
                               Argumentos);
}

QString LineasAIni(const QString& Texto)
{
    // An INI value takes a single line, so the breaks are replaced by a mark that IniALineas turns
    // back. Blank lines at the end are dropped: "A", "B" and two empty lines are stored as "A·B".
    QStringList lineas = QString(Texto).remove(u'\r').split(u'\n');
    while (!lineas.isEmpty() && lineas.last().trimmed().isEmpty())
        lineas.removeLast();
    return lineas.join(QStringLiteral("·"));
}

QString IniALineas(const QString& Valor)
{
    return QString(Valor).replace(QStringLiteral("·"), QStringLiteral("\n"));
}

// --- The form ---

TfGENEBSQL::TfGENEBSQL(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBSQL"));
    SetCaption(QStringLiteral("Gestión de Copias de Seguridad (SQL Server)"));
    setWindowFlags(Qt::Dialog);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PagCopiaSeguridad = new TTabSheet(this, PageControl1);
    PagCopiaSeguridad->SetName(QStringLiteral("PagCopiaSeguridad"));
    PagCopiaSeguridad->SetCaption(QStringLiteral("Copia de Seguridad"));
    PagRestaurar = new TTabSheet(this, PageControl1);
    PagRestaurar->SetName(QStringLiteral("PagRestaurar"));
    PagRestaurar->SetCaption(QStringLiteral("Restaurar"));

    const auto etiqueta = [this](QWidget* padre, const QString& nombre, const QString& texto) {
        auto* l = new TLabel(this, padre);
        l->SetName(nombre);
        l->SetCaption(texto);
        return l;
    };
    const auto edit = [this](QWidget* padre, const QString& nombre) {
        auto* e = new TEdit(this, padre);
        e->SetName(nombre);
        return e;
    };

    // "Copia de Seguridad"
    edBasesDatos = new QPlainTextEdit(PagCopiaSeguridad);
    edBasesDatos->setObjectName(QStringLiteral("edBasesDatos"));
    // BasesDatos takes one database from each line, so a long name must not look like two.
    edBasesDatos->setLineWrapMode(QPlainTextEdit::NoWrap);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    AgregartodaslasBasesdeDatos1 = new TMenuItem(this);
    AgregartodaslasBasesdeDatos1->SetName(QStringLiteral("AgregartodaslasBasesdeDatos1"));
    AgregartodaslasBasesdeDatos1->SetCaption(QStringLiteral("Agregar todas las Bases de Datos"));
    AgregartodaslasBasesdeDatos1->OnClick = [this](TComponent* s) { AgregartodaslasBasesdeDatos1Click(s); };
    PopupMenu1->Items()->Add(AgregartodaslasBasesdeDatos1);
    // This policy replaces the editor's own context menu with PopupMenu1. The signal gives the
    // point in the widget's coordinates and the menu is placed in screen coordinates, hence the
    // conversion.
    edBasesDatos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edBasesDatos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QPoint g = edBasesDatos->mapToGlobal(p);
        PopupMenu1->Popup(g.x(), g.y());
    });
    edHoraInicio = edit(PagCopiaSeguridad, QStringLiteral("edHoraInicio"));
    edUbicacionArchivosCopia = edit(PagCopiaSeguridad, QStringLiteral("edUbicacionArchivosCopia"));
    GestorTareaCopia = new QGroupBox(QStringLiteral("Gestor de la tarea de copia:"), PagCopiaSeguridad);
    GestorTareaCopia->setObjectName(QStringLiteral("GestorTareaCopia"));
    AgenteSQLServer = new QRadioButton(QStringLiteral("Agente de SQL Server"), GestorTareaCopia);
    AgenteSQLServer->setObjectName(QStringLiteral("AgenteSQLServer"));
    TareaProgramadaWindows = new QRadioButton(QStringLiteral("Windows (Tarea Programada)"), GestorTareaCopia);
    TareaProgramadaWindows->setObjectName(QStringLiteral("TareaProgramadaWindows"));
    // Gives the group a choice to start from; LeerConfiguracionCopias then sets the saved one.
    AgenteSQLServer->setChecked(true);
    lbUsuarioWindows = etiqueta(GestorTareaCopia, QStringLiteral("lbUsuarioWindows"), QStringLiteral("Usuario:"));
    edUsuarioWindows = edit(GestorTareaCopia, QStringLiteral("edUsuarioWindows"));
    lbPasswordWindows = etiqueta(GestorTareaCopia, QStringLiteral("lbPasswordWindows"), QStringLiteral("Password:"));
    edPasswordWindows = edit(GestorTareaCopia, QStringLiteral("edPasswordWindows"));
    edPasswordWindows->SetPasswordChar(u'*');
    lbSinAgente = etiqueta(GestorTareaCopia, QStringLiteral("lbSinAgente"),
                           QStringLiteral("El motor de base de datos embebido no dispone del Agente de SQL Server: "
                                          "utilice la Tarea Programada."));
    lbSinAgente->setWordWrap(true);
    lbSinAgente->setVisible(false);
    auto* gestor = new QGridLayout(GestorTareaCopia);
    gestor->addWidget(AgenteSQLServer, 0, 0, 1, 2);
    gestor->addWidget(TareaProgramadaWindows, 1, 0, 1, 2);
    gestor->addWidget(lbUsuarioWindows, 2, 0);
    gestor->addWidget(edUsuarioWindows, 2, 1);
    gestor->addWidget(lbPasswordWindows, 3, 0);
    gestor->addWidget(edPasswordWindows, 3, 1);
    gestor->addWidget(lbSinAgente, 4, 0, 1, 2);
    // clicked answers to the user and not to setChecked, which is why FormCreate calls
    // GestorTareaCopiaClick itself after loading the settings.
    for (QRadioButton* b : {AgenteSQLServer, TareaProgramadaWindows})
        connect(b, &QRadioButton::clicked, this, [this] { GestorTareaCopiaClick(this); });
    pbEjecutar_CrearCopiaSeguridad = new TButton(this, PagCopiaSeguridad);
    pbEjecutar_CrearCopiaSeguridad->SetName(QStringLiteral("pbEjecutar_CrearCopiaSeguridad"));
    pbEjecutar_CrearCopiaSeguridad->SetCaption(QStringLiteral("Crear la Tarea de Copia de Seguridad"));
    connect(pbEjecutar_CrearCopiaSeguridad, &QPushButton::clicked, this,
            [this] { pbEjecutar_CrearCopiaSeguridadClick(this); });
    auto* copia = new QFormLayout(PagCopiaSeguridad);
    copia->addRow(etiqueta(PagCopiaSeguridad, QStringLiteral("lbBasesDatos"), QStringLiteral("Bases de Datos:")),
                  edBasesDatos);
    copia->addRow(etiqueta(PagCopiaSeguridad, QStringLiteral("lbHoraInicio"), QStringLiteral("Hora de Inicio de la copia:")),
                  edHoraInicio);
    copia->addRow(etiqueta(PagCopiaSeguridad, QStringLiteral("lbUbicacionArchivosCopia"),
                           QStringLiteral("Ubicación de los archivos de copia:")),
                  edUbicacionArchivosCopia);
    copia->addRow(GestorTareaCopia);
    copia->addRow(pbEjecutar_CrearCopiaSeguridad);

    // "Restaurar"
    edBasesDatosRestaurar = new TListBox(this, PagRestaurar);
    edBasesDatosRestaurar->SetName(QStringLiteral("edBasesDatosRestaurar"));
    connect(edBasesDatosRestaurar, &QListWidget::itemClicked, this, [this] { edBasesDatosRestaurarClick(this); });
    edCopiasSeguridad = new TListBox(this, PagRestaurar);
    edCopiasSeguridad->SetName(QStringLiteral("edCopiasSeguridad"));
    pbEjecutar_RestaurarCopiaSeguridad = new TButton(this, PagRestaurar);
    pbEjecutar_RestaurarCopiaSeguridad->SetName(QStringLiteral("pbEjecutar_RestaurarCopiaSeguridad"));
    pbEjecutar_RestaurarCopiaSeguridad->SetCaption(QStringLiteral("Restaurar la Copia de Seguridad"));
    connect(pbEjecutar_RestaurarCopiaSeguridad, &QPushButton::clicked, this,
            [this] { pbEjecutar_RestaurarCopiaSeguridadClick(this); });
    auto* restaurar = new QGridLayout(PagRestaurar);
    restaurar->addWidget(etiqueta(PagRestaurar, QStringLiteral("lbBasesDatosRestaurar"), QStringLiteral("Bases de Datos:")),
                         0, 0);
    restaurar->addWidget(
        etiqueta(PagRestaurar, QStringLiteral("lbCopiasSeguridad"), QStringLiteral("Copias de Seguridad:")), 0, 1);
    restaurar->addWidget(edBasesDatosRestaurar, 1, 0);
    restaurar->addWidget(edCopiasSeguridad, 1, 1);
    restaurar->setColumnStretch(1, 2);
    restaurar->addWidget(pbEjecutar_RestaurarCopiaSeguridad, 2, 0, 1, 2);

    pbSalir = new TButton(this, this);
    pbSalir->SetName(QStringLiteral("pbSalir"));
    pbSalir->SetCaption(QStringLiteral("&Salir"));
    connect(pbSalir, &QPushButton::clicked, this, [this] { pbSalirClick(this); });
    pbAyuda = new TButton(this, this);
    pbAyuda->SetName(QStringLiteral("pbAyuda"));
    pbAyuda->SetCaption(QStringLiteral("&Ayuda"));
    pbAyuda->setEnabled(false); // no help file on this platform
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(pbAyuda);
    botones->addWidget(pbSalir);
    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PageControl1, 1);
    capas->addLayout(botones);
    resize(560, 460);
    SetPosition(TPosition::poMainFormCenter);

    Query = new TADOQuery(this);
    Query->SetName(QStringLiteral("Query"));
    // Connected after the pages are in place: adding the first page already changes the current
    // one, and the handler fills controls that did not exist at that point.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(this); });
    OnShow = [this](TComponent* s) { FormShow(s); };
    // Last, because FormCreate needs Query and the controls of both pages.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(this); });
}

TfGENEBSQL::~TfGENEBSQL()
{
    // The handler captures this form, so it is dropped before the base class is taken down.
    OnShow = nullptr;
}

void TfGENEBSQL::FormCreate(TComponent*)
{
    if (fGENEINIC) {
        // The agent's jobs live in msdb. Without the main frame the query is left with no
        // connection string.
        Query->SetConnectionString(fGENEINIC->GetADOConnectionString(QStringLiteral("msdb"), QString()));
        fGENEINIC->ConfigurarForm(this);
    }
    // Zero means no time limit. A restore can take far longer than the default for a command and
    // would otherwise be cut off.
    Query->SetCommandTimeout(0);
    LeerConfiguracionCopias();
    PageControl1->SetActivePage(PagCopiaSeguridad);
    // Only the hint depends on the engine; the agent option can still be chosen.
    lbSinAgente->setVisible(EsMotorEmbebido());
    // After the settings are loaded, because it enables the user fields according to the option
    // they selected.
    GestorTareaCopiaClick(this);
}

void TfGENEBSQL::FormShow(TComponent*)
{
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENEBSQL::PageControl1Change(TComponent*)
{
    // The same method fills both pages, so opening the restore page also puts the saved values
    // back on the first one, and edits not yet saved by creating the task are lost.
    if (PageControl1->ActivePage() == PagRestaurar)
        LeerConfiguracionCopias();
}

void TfGENEBSQL::GestorTareaCopiaClick(TComponent*)
{
    const bool tarea = TareaProgramadaWindows->isChecked();
    if (tarea && edUsuarioWindows->Text().isEmpty()) {
        const QString dominio = DominioEquipo();
        edUsuarioWindows->SetText((dominio.isEmpty() ? NombreHost() : dominio) + u'\\' + GetNombreUsuarioWindows());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lbUsuarioWindows, edUsuarioWindows, lbPasswordWindows,
                                                      edPasswordWindows})
        w->setEnabled(tarea);
}

QStringList TfGENEBSQL::BasesDatos() const
{
    QStringList bases;
    // Blank lines are skipped and spaces around a name removed; order and repeated names are kept.
    for (const QString& l : edBasesDatos->toPlainText().split(u'\n'))
        if (!l.trimmed().isEmpty())
            bases << l.trimmed();
    return bases;
}

void TfGENEBSQL::LeerConfiguracionCopias()
{
    const auto leer = [](const char* clave, const QString& defecto) {
        return TModuloDatos::LeerValorArchivoINI(ArchivoINI, Seccion, QString::fromLatin1(clave), defecto);
    };
    // Before anything has been saved, the list holds just the general database.
    edBasesDatos->setPlainText(IniALineas(leer("BasesDatos", AliasBaseDatosGeneral)));
    edHoraInicio->SetText(leer("HoraInicio", QStringLiteral("01:00:00")));
    edUbicacionArchivosCopia->SetText(
        leer("UbicacionArchivosCopia", SinBarraFinal(DirectorioEjecutable.isEmpty() ? QDir::currentPath()
                                                                                    : DirectorioEjecutable)));
    // Any value other than the scheduled task's, an unknown one included, selects the agent.
    if (leer("GestorTareaCopia", QStringLiteral("AgenteSQLServer")) == QLatin1String("TareaProgramadaWindows"))
        TareaProgramadaWindows->setChecked(true);
    else
        AgenteSQLServer->setChecked(true);
    edBasesDatosRestaurar->clear();
    // Taken from the editor filled above, so the restore list matches the saved one. The copies
    // are cleared because they belonged to a database chosen in the old list.
    edBasesDatosRestaurar->addItems(BasesDatos());
    edCopiasSeguridad->clear();
}

void TfGENEBSQL::GrabarConfiguracionCopias()
{
    const auto grabar = [](const char* clave, const QString& valor) {
        TModuloDatos::GrabarValorArchivoINI(ArchivoINI, Seccion, QString::fromLatin1(clave), valor);
    };
    // The keys must match those in LeerConfiguracionCopias. The Windows user and password are not
    // among the stored values.
    grabar("BasesDatos", LineasAIni(edBasesDatos->toPlainText()));
    grabar("HoraInicio", edHoraInicio->Text());
    grabar("UbicacionArchivosCopia", edUbicacionArchivosCopia->Text());
    grabar("GestorTareaCopia", TareaProgramadaWindows->isChecked() ? QStringLiteral("TareaProgramadaWindows")
                                                                    : QStringLiteral("AgenteSQLServer"));
}

bool TfGENEBSQL::ValidacionOK()
{
    if (!ValidarHora(edHoraInicio->Text(), QStringLiteral("Hora de Inicio de la copia")))
        return false;
    // A blank user or password does not stop the work by itself: the user is asked, and "SI" goes
    // on. For the agent neither field matters. A user that is filled in wrongly is found later by
    // ComprobarTareaDiaria.
    if (TareaProgramadaWindows->isChecked() &&
        (edUsuarioWindows->Text().isEmpty() || edPasswordWindows->Text().isEmpty())) {
        QString respuesta;
        Confirmar(respuesta);
        return respuesta == QLatin1String("SI");
    }
    return true;
}

QString TfGENEBSQL::NombreArchivoCopia(const QString& Carpeta, const QString& BaseDatos, const QString& Dia)
{
    // "/copias/", "EMP1" and "Lunes" give /copias/EMP1_db_Lunes.bak. The name holds the weekday
    // and no date, so a week later the same file is written again. The restore page relies on the
    // database name followed by "_" at the start.
    return SinBarraFinal(Carpeta) + u'/' + BaseDatos + QStringLiteral("_db_") + Dia + QStringLiteral(".bak");
}

QStringList TfGENEBSQL::SentenciasAgenteSQL(int Dia, const QStringList& BasesDatos, const QString& Carpeta,
                                            const QString& HoraInicio)
{
    // Dia goes from 1 for Monday to 5 for Friday; there is no range check, so the caller must keep
    // to it.
    const TDia& d = Dias[Dia - 1];
    const QString dia = QString::fromLatin1(d.nombre);
    const QString trabajo = EntrecomillarSQL(QStringLiteral("BackupKVO") + dia);
    const QString uso = QStringLiteral("USE msdb EXEC ");
    QStringList s;
    // The deletion must stay the first statement: sp_add_job refuses a name already in use, and
    // CrearTareaAgenteSQL forgives a failure at index 0 alone.
    s << uso + QStringLiteral("sp_delete_job @job_name = ") + trabajo;
    // The job belongs to the login that creates it.
    s << uso + QStringLiteral("sp_add_job @job_name = ") + trabajo + QStringLiteral(", @enabled = 1, @description = ") +
             trabajo +
             QStringLiteral(", @notify_level_eventlog = 2, @notify_level_email = 2, @notify_level_netsend = 2, "
                            "@notify_level_page = 2");
    for (qsizetype i = 0; i < BasesDatos.size(); ++i) {
        const QString& bd = BasesDatos[i];
        // The file path is a quoted text inside a command that is itself passed as quoted text, so
        // EntrecomillarSQL is applied to the path first and to the whole command below. WITH
        // FORMAT starts the file afresh instead of adding to the copy already there.
        const QString orden = QStringLiteral("BACKUP DATABASE ") + Identificador(bd) + QStringLiteral(" TO DISK = ") +
                              EntrecomillarSQL(NombreArchivoCopia(Carpeta, bd, dia)) + QStringLiteral(" WITH FORMAT");
        // One step for each database. Action 3 goes on to the next step and 1 ends the job with
        // success, so three databases get 3, 3 and 1. A failed step is tried up to five more
        // times, five minutes apart.
        s << uso + QStringLiteral("sp_add_jobstep @job_name = ") + trabajo + QStringLiteral(", @step_name = ") +
                 EntrecomillarSQL(QStringLiteral("Backup BD ") + bd + u' ' + dia) +
                 QStringLiteral(", @subsystem = 'TSQL', @command = ") + EntrecomillarSQL(orden) +
                 QStringLiteral(", @on_success_action = ") + (i + 1 == BasesDatos.size() ? u'1' : u'3') +
                 QStringLiteral(", @retry_attempts = 5, @retry_interval = 5");
    }
    // A job without a target server does not run, so it is assigned to the local one.
    s << uso + QStringLiteral("sp_add_jobserver @job_name = ") + trabajo + QStringLiteral(", @server_name = N'(local)'");
    // Type 8 is weekly, the interval is the bit of the day and the recurrence factor of 1 means
    // every week. Monday at 01:00:00 gives interval 2 and start time 010000.
    s << uso + QStringLiteral("sp_add_jobschedule @job_name = ") + trabajo + QStringLiteral(", @name = ") +
             EntrecomillarSQL(QStringLiteral("Copia de Seguridad MORVALDEN Programada ") + dia) +
             QStringLiteral(", @freq_type = 8, @freq_interval = ") + QString::number(d.bit) +
             QStringLiteral(", @freq_subday_type = 1, @freq_recurrence_factor = 1, @active_start_time = ") +
             HoraAgente(HoraInicio);
    return s;
}

void TfGENEBSQL::CrearTareaAgenteSQL()
{
    if (!ValidacionOK())
        return;
    TOcupado ocupado(pbEjecutar_CrearCopiaSeguridad);
    try {
        const QStringList bases = BasesDatos();
        // Each day is built complete before the next. An error ends the loop with the jobs of the
        // earlier days already in place and the settings unsaved; creating the task again replaces
        // those jobs, because each day begins by deleting its own.
        for (int dia = 1; dia <= 5; ++dia) {
            const QStringList sentencias =
                SentenciasAgenteSQL(dia, bases, edUbicacionArchivosCopia->Text(), edHoraInicio->Text());
            for (qsizetype i = 0; i < sentencias.size(); ++i) {
                Query->Close();
                Query->SQL().SetText(sentencias[i]);
                try {
                    Query->ExecSQL();
                } catch (const std::exception&) {
                    // A job that is not there yet is no error; any other
                    // failure shows again on the next statement.
                    if (i != 0)
                        throw;
                }
            }
        }
        GrabarConfiguracionCopias();
    } catch (const std::exception& e) {
        MensajeAviso(FalloTarea + MotivoDe(e));
    }
    Query->Close();
}

QString TfGENEBSQL::ConfiguracionCopias(const QString& ConexionTexto, const QStringList& BasesDatos,
                                        const QString& Carpeta)
{
    QStringList partes;
    // The connection string is put together again item by item so that the password alone is
    // encrypted. The key is compared without regard to case or surrounding spaces, and other
    // values are written back through ValorCadenaConexion.
    for (const auto& [clave, valor] : ParseConnectionString(ConexionTexto).Items)
        partes << clave + u'=' +
                      (clave.trimmed().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
                           ? TfGENEINIC::EncriptarTextoKVO(valor)
                           : ValorCadenaConexion(valor));
    QStringList lineas{partes.join(u';')};
    // One line for each database after the connection line. A single task serves all the days, so
    // the file name carries the word DiaSemana where the agent's jobs have the day, as in
    // EMP1_db_DiaSemana.bak.
    for (const QString& bd : BasesDatos)
        lineas << QStringLiteral("BACKUP DATABASE ") + Identificador(bd) + QStringLiteral(" TO DISK = ") +
                      EntrecomillarSQL(NombreArchivoCopia(Carpeta, bd, QStringLiteral("DiaSemana"))) +
                      QStringLiteral(" WITH FORMAT");
    return lineas.join(QStringLiteral("\n")) + u'\n';
}

QString TfGENEBSQL::EjecutableCopias()
{
    // The INI file can name another program, by bare name or by path.
    return ProgramaInstalacion(QStringLiteral("EjecutableCopiasSeguridad"), QStringLiteral("QXBACKUP"));
}

QString TfGENEBSQL::ArchivoConfiguracionCopias()
{
    // Added to the full path, so the file lies next to the program: /opt/app/copias gives
    // /opt/app/copias.cfg.
    return EjecutableCopias() + QStringLiteral(".cfg");
}

void TfGENEBSQL::CrearTareaProgramadaWindows()
{
    if (!ValidacionOK())
        return;
    TOcupado ocupado(pbEjecutar_CrearCopiaSeguridad);
    try {
        const QString runner = EjecutableCopias();
        // Checked before the runner's file is written: a refusal writes nothing.
        ComprobarTareaDiaria(edUsuarioWindows->Text(), runner);
        const QString cfg = ArchivoConfiguracionCopias();
        GrabarArchivoPrivado(cfg, ConfiguracionCopias(Query->ConnectionString(), BasesDatos(),
                                                      edUbicacionArchivosCopia->Text())
                                      .toUtf8());
        // The configuration file is written before this, so the task cannot start without it; its
        // path is the task's one argument.
        ProgramarTareaDiaria(NombreTarea, edHoraInicio->Text(), edUsuarioWindows->Text(), runner, {cfg});
        GrabarConfiguracionCopias();
    } catch (const std::exception& e) {
        MensajeAviso(FalloTarea + MotivoDe(e));
    }
}

void TfGENEBSQL::pbEjecutar_CrearCopiaSeguridadClick(TComponent*)
{
    // The option is read at the moment of the click, so the selected button decides and not the
    // saved setting.
    if (TareaProgramadaWindows->isChecked())
        CrearTareaProgramadaWindows();
    else
        CrearTareaAgenteSQL();
}

void TfGENEBSQL::AgregartodaslasBasesdeDatos1Click(TComponent*)
{
    try {
        Query->Close();
        // sysdatabases lists the server's own databases, such as master and tempdb, along with the
        // user's.
        Query->SQL().SetText(QStringLiteral("USE master SELECT name FROM sysdatabases"));
        Query->Open();
        // The names are gathered before the editor is touched, so an error halfway leaves its text
        // as it was. On success they replace the whole list.
        QStringList nombres;
        for (; !Query->Eof(); Query->Next())
            nombres << Query->Fields(0)->AsString();
        Query->Close();
        edBasesDatos->setPlainText(nombres.join(u'\n'));
    } catch (const std::exception& e) {
        Query->Close();
        MensajeAviso(QStringLiteral("¡No ha sido posible encontrar las bases de datos!. Motivo: ") + MotivoDe(e));
    }
}

void TfGENEBSQL::edBasesDatosRestaurarClick(TComponent*)
{
    // Cleared before anything else, so copies of the database chosen earlier cannot remain beside
    // the new one.
    edCopiasSeguridad->clear();
    if (edBasesDatosRestaurar->count() == 0)
        return;
    // With no current item the first database is used; the count was checked above, so it exists.
    const QListWidgetItem* item = edBasesDatosRestaurar->currentItem() ? edBasesDatosRestaurar->currentItem()
                                                                       : edBasesDatosRestaurar->item(0);
    const QString bd = item->text();
    // For EMP1 in /copias the mask is /copias/EMP1_*.*, and subfolders are searched too.
    const QString mascara = SinBarraFinal(edUbicacionArchivosCopia->Text()) + u'/' + bd + QStringLiteral("_*.*");
    // Only files, and only those of this database: "EMP1_" does not start
    // "EMP10_...", and a folder "EMP1_x" may hold others.
    const QString prefijo = bd + u'_';
    for (const QString& ruta : BuscarArchivosRecursivo(mascara).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QFileInfo info(ruta);
        // The item holds the full path because the restore puts its text straight into the
        // statement.
        if (info.isFile() && info.fileName().startsWith(prefijo, Qt::CaseInsensitive))
            edCopiasSeguridad->addItem(ruta);
    }
}

void TfGENEBSQL::pbEjecutar_RestaurarCopiaSeguridadClick(TComponent*)
{
    const QListWidgetItem* bd = edBasesDatosRestaurar->currentItem();
    const QListWidgetItem* copia = edCopiasSeguridad->currentItem();
    // In a Qt list the current item can be unselected, so both states are checked: what is
    // restored must be what the user sees marked.
    if (!bd || !copia || !bd->isSelected() || !copia->isSelected()) {
        MensajeAviso(QStringLiteral("¡Debe indicar la Base de Datos y la Copia de Seguridad correspondiente!"));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer iniciar la restauración de la copia indicada?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    TOcupado ocupado(pbEjecutar_RestaurarCopiaSeguridad);
    // The frame's connections let go of the database while it is replaced.
    std::vector<std::pair<TKVODatabase*, bool>> conexiones;
    if (fGENEINIC)
        for (const char* nombre : {"DatabaseGeneral", "Database"})
            if (TKVODatabase* c = fGENEINIC->ConexionKVO(QString::fromLatin1(nombre))) {
                // The state is noted before closing, so a connection that was already closed is
                // not opened afterwards.
                conexiones.emplace_back(c, c->Connected());
                c->Close();
            }
    try {
        Query->Close();
        // Working from msdb keeps this session out of the database being replaced, which the
        // restore needs for itself. The server opens the file, so the path must be valid for it as
        // well. WITH REPLACE lets the copy overwrite an existing database.
        Query->SQL().SetText(QStringLiteral("USE msdb RESTORE DATABASE ") + Identificador(bd->text()) +
                             QStringLiteral(" FROM DISK = ") + EntrecomillarSQL(copia->text()) +
                             QStringLiteral(" WITH REPLACE"));
        Query->ExecSQL();
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No ha sido posible restaurar la copia de seguridad!. Motivo: ") + MotivoDe(e));
    }
    Query->Close();
    // Done whether the restore worked or not. Each connection has its own try, so one that fails
    // to open gives a notice and does not keep the next from opening.
    for (const auto& [conexion, abierta] : conexiones)
        if (abierta) {
            try {
                conexion->Open();
            } catch (const std::exception& e) {
                MensajeAviso(MotivoDe(e));
            }
        }
}

void TfGENEBSQL::pbSalirClick(TComponent*) { close(); }
