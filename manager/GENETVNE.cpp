/*
 * Builds a dialog that edits a list of companies and a start time, and schedules a daily Windows
 * task that runs an external program with the INI file's path as argument. The constructor creates
 * the controls and hands FormCreate on to be run, which connects the query, loads the saved
 * companies and time and proposes the Windows user. The create button leads to
 * ProgramarTareaSemaforos, which checks the input, schedules the task and only then saves
 * companies and time. The user and password are not saved, so they have to be entered or proposed
 * again each time the form is created.
 */
#include "manager/GENETVNE.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/GENEBSQL.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Sistema.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TScreen.h"
#include "platform/rtl/ExceptionText.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Section under which both settings are read and written. If it changes, values already stored are
// no longer found and LeerConfiguracion falls back to the full company list and 22:00:00.
const QString Seccion = QStringLiteral("Semaforos VNE");
const QString NombreTarea = QStringLiteral("Semaforos VNE");

} // namespace

TfGENETVNE::TfGENETVNE(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENETVNE"));
    SetCaption(QStringLiteral("Gestión de Tareas de Velna Net Exchange"));
    setWindowFlags(Qt::Dialog);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PagSemaforosVNE = new TTabSheet(this, PageControl1);
    PagSemaforosVNE->SetName(QStringLiteral("PagSemaforosVNE"));
    PagSemaforosVNE->SetCaption(QStringLiteral("Semaforos VNE"));

    // Both helpers make the form the owner and padre the visual parent, so a control placed on the
    // tab or in the group still belongs to the form.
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

    edEmpresas = new QPlainTextEdit(PagSemaforosVNE);
    edEmpresas->setObjectName(QStringLiteral("edEmpresas"));
    // Each line is one company entry, so a long name must scroll sideways; wrapped, it would look
    // like two entries.
    edEmpresas->setLineWrapMode(QPlainTextEdit::NoWrap);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    AgregartodaslasBasesdeDatos1 = new TMenuItem(this);
    AgregartodaslasBasesdeDatos1->SetName(QStringLiteral("AgregartodaslasBasesdeDatos1"));
    AgregartodaslasBasesdeDatos1->SetCaption(QStringLiteral("Agregar todas las Bases de Datos"));
    AgregartodaslasBasesdeDatos1->OnClick = [this](TComponent* s) { AgregartodaslasBasesdeDatos1Click(s); };
    PopupMenu1->Items()->Add(AgregartodaslasBasesdeDatos1);
    // With this policy Qt emits a signal in place of showing the editor's standard copy and paste
    // menu. Without the connection below, a right click would show nothing.
    edEmpresas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edEmpresas, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QPoint g = edEmpresas->mapToGlobal(p);
        PopupMenu1->Popup(g.x(), g.y());
    });

    GestorTarea = new QGroupBox(QStringLiteral("Gestor de la tarea programada de Windows"), PagSemaforosVNE);
    GestorTarea->setObjectName(QStringLiteral("GestorTarea"));
    edUsuarioWindows = edit(GestorTarea, QStringLiteral("edUsuarioWindows"));
    edPasswordWindows = edit(GestorTarea, QStringLiteral("edPasswordWindows"));
    edPasswordWindows->SetPasswordChar(u'*');
    edHoraInicio = edit(GestorTarea, QStringLiteral("edHoraInicio"));
    auto* gestor = new QFormLayout(GestorTarea);
    gestor->addRow(etiqueta(GestorTarea, QStringLiteral("lbUsuarioWindows"), QStringLiteral("Usuario:")),
                   edUsuarioWindows);
    gestor->addRow(etiqueta(GestorTarea, QStringLiteral("lbPasswordWindows"), QStringLiteral("Password:")),
                   edPasswordWindows);
    gestor->addRow(etiqueta(GestorTarea, QStringLiteral("lbHoraInicio"), QStringLiteral("Hora de Inicio:")), edHoraInicio);

    pbEjecutar_CrearTareaSemaforosVNE = new TButton(this, PagSemaforosVNE);
    pbEjecutar_CrearTareaSemaforosVNE->SetName(QStringLiteral("pbEjecutar_CrearTareaSemaforosVNE"));
    pbEjecutar_CrearTareaSemaforosVNE->SetCaption(QStringLiteral("Crear la Tarea de Semáforos de Velna Net Exchange"));
    connect(pbEjecutar_CrearTareaSemaforosVNE, &QPushButton::clicked, this,
            [this] { pbEjecutar_CrearTareaSemaforosVNEClick(this); });
    auto* pagina = new QVBoxLayout(PagSemaforosVNE);
    pagina->addWidget(etiqueta(PagSemaforosVNE, QStringLiteral("lbEmpresas"), QStringLiteral("Empresas:")));
    pagina->addWidget(edEmpresas, 1);
    pagina->addWidget(GestorTarea);
    pagina->addWidget(pbEjecutar_CrearTareaSemaforosVNE);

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
    resize(480, 440);
    SetPosition(TPosition::poMainFormCenter);

    Query = new TADOQuery(this);
    Query->SetName(QStringLiteral("Query"));
    OnShow = [this](TComponent* s) { FormShow(s); };
    // Stays last, because FormCreate writes to Query, PageControl1, edEmpresas, edUsuarioWindows
    // and edHoraInicio, which are null until the lines above have created them.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(this); });
}

TfGENETVNE::~TfGENETVNE()
{
    // The handler calls a method of this class through a captured pointer, so it is dropped before
    // the base destructor runs and this part of the object no longer exists.
    OnShow = nullptr;
}

void TfGENETVNE::FormCreate(TComponent*)
{
    if (fGENEINIC) {
        // Has to come before LeerConfiguracion, which opens the query when no companies are stored
        // yet.
        Query->SetConnectionString(fGENEINIC->GetADOConnectionString(QStringLiteral("msdb"), QString()));
        fGENEINIC->ConfigurarForm(this);
    }
    Query->SetCommandTimeout(0);
    LeerConfiguracion();
    PageControl1->SetActivePage(PagSemaforosVNE);
    GestorTareaVNEClick(this);
}

void TfGENETVNE::FormShow(TComponent*)
{
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENETVNE::GestorTareaVNEClick(TComponent*)
{
    const QString dominio = DominioEquipo();
    edUsuarioWindows->SetText((dominio.isEmpty() ? NombreHost() : dominio) + u'\\' + GetNombreUsuarioWindows());
}

void TfGENETVNE::LeerConfiguracion()
{
    // An empty stored value is treated like a missing one: the list is filled with all companies
    // from the database. Saving an empty list therefore brings the full list back the next time.
    const QString empresas = TModuloDatos::LeerValorArchivoINI(ArchivoINI, Seccion,
                                                               QStringLiteral("EmpresasSemaforosVNE"), QString());
    if (empresas.isEmpty())
        AgregartodaslasBasesdeDatos1Click(this);
    else
        edEmpresas->setPlainText(IniALineas(empresas));
    edHoraInicio->SetText(TModuloDatos::LeerValorArchivoINI(ArchivoINI, Seccion, QStringLiteral("HoraInicio"),
                                                            QStringLiteral("22:00:00")));
}

void TfGENETVNE::GrabarConfiguracion()
{
    // LineasAIni turns the editor's lines into the single value that LeerConfiguracion turns back
    // with IniALineas. The two conversions must stay a pair.
    TModuloDatos::GrabarValorArchivoINI(ArchivoINI, Seccion, QStringLiteral("EmpresasSemaforosVNE"),
                                        LineasAIni(edEmpresas->toPlainText()));
    TModuloDatos::GrabarValorArchivoINI(ArchivoINI, Seccion, QStringLiteral("HoraInicio"), edHoraInicio->Text());
}

// Replaces the editor's text with one "code-name" line for each row of EMPRESA. The lines are
// collected first and shown only after the whole result has been read, so an error halfway leaves
// the earlier text in place.
void TfGENETVNE::AgregartodaslasBasesdeDatos1Click(TComponent*)
{
    try {
        // The general database's name reaches the statement as an identifier.
        Query->Close();
        // The connection is made to msdb, hence the USE in front of the SELECT. A database name
        // cannot be a query parameter, so it is bracketed and each closing bracket in it is
        // doubled: A]B becomes [A]]B].
        Query->SQL().SetText(QStringLiteral("USE [") + QString(AliasBaseDatosGeneral).replace(u']', QStringLiteral("]]")) +
                             QStringLiteral("] SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"));
        Query->Open();
        QStringList lineas;
        for (; !Query->Eof(); Query->Next())
            lineas << Query->Fields(0)->AsString() + u'-' + Query->Fields(1)->AsString();
        Query->Close();
        edEmpresas->setPlainText(lineas.join(u'\n'));
    } catch (const std::exception& e) {
        // The error may come after Open, so the query is closed here too and the next attempt
        // starts from a closed one.
        Query->Close();
        MensajeAviso(QStringLiteral("¡No ha sido posible encontrar las bases de datos!. Motivo: ") + MotivoDe(e));
    }
}

QString TfGENETVNE::EjecutableSemaforos()
{
    return ProgramaInstalacion(QStringLiteral("EjecutableSemaforosVNE"), QStringLiteral("QXSEMAFOROSVNE"));
}

QString TfGENETVNE::ArgumentoSemaforos()
{
    // The path is made absolute because the scheduled program need not start in this program's
    // working folder, where a relative path would still lead to the file.
    return QStringLiteral("I=") + QFileInfo(ArchivoINI).absoluteFilePath();
}

void TfGENETVNE::ProgramarTareaSemaforos()
{
    if (!ValidarHora(edHoraInicio->Text(), QStringLiteral("Hora de Inicio de la tarea")))
        return;
    // One blank box is enough to ask. Only the exact answer SI goes on; NO or an empty answer
    // leaves without scheduling or saving.
    if (edUsuarioWindows->Text().isEmpty() || edPasswordWindows->Text().isEmpty()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Su Código de Usuario o Clave de Acceso de Windows están en blanco. ¿Desea "
                                           "continuar en cualquier caso?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
    }
    // The button stays disabled while the task is being created, so a second click cannot start
    // another. The catch lets control reach the lines below that restore cursor and button after
    // an error.
    pbEjecutar_CrearTareaSemaforosVNE->setEnabled(false);
    Screen()->SetCursor(crHourGlass);
    try {
        ProgramarTareaDiaria(NombreTarea, edHoraInicio->Text(), edUsuarioWindows->Text(), EjecutableSemaforos(),
                             {ArgumentoSemaforos()});
        // Comes after the scheduling call: if that throws, this line is skipped and the INI file
        // keeps its previous companies and hour.
        GrabarConfiguracion();
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No ha sido posible crear la tarea de semáforos VNE!. Motivo: ") + MotivoDe(e));
    }
    Screen()->SetCursor(crDefault);
    pbEjecutar_CrearTareaSemaforosVNE->setEnabled(true);
}

void TfGENETVNE::pbEjecutar_CrearTareaSemaforosVNEClick(TComponent*) { ProgramarTareaSemaforos(); }

void TfGENETVNE::pbSalirClick(TComponent*) { close(); }
