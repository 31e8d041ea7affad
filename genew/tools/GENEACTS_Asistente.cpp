// The update wizard's pages, checks, lists and the run over the chosen databases.
#include "genew/tools/GENEACTS.h"

#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/db/TADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TRichEdit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString SeccionActualizacion = QStringLiteral("Actualización de la Base de Datos");
const QString SeccionCopias = QStringLiteral("Backup MS SQL Server");
// Compared in CargarListaMapeado with the version field of the MAP lines, trimmed but otherwise
// exact. Mappings of this version go into the list as they are; those of another version get a
// "(*version)" prefix and a date test. Changing this text changes which mappings count as current.
const QString VersionActual = QStringLiteral("26 Wexo");

// A date as the user types it (day first); null when it is none.
QDate FechaCorta(const QString& Texto)
{
    // The formats are tried in order and the first valid reading wins. Qt reads a two-digit year
    // as 19xx, so a year below 1950 moves up a century: "15/03/24" is read as 1924 and becomes
    // 2024, while "15/03/75" stays 1975. A four-digit year passes the same test, so "01/01/1949"
    // comes back as 2049.
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy"}) {
        QDate d = QDate::fromString(Texto.trimmed(), QString::fromLatin1(formato));
        if (d.isValid()) {
            if (d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

// A structure file's date ("yyyymmdd", or a short date); null when unreadable.
QDate FechaArchivoCfg(const QString& Texto)
{
    // The compact form goes first because it has no separators for FechaCorta to recognise;
    // "20240315" is settled here, and "15/03/2024" falls through to the short formats.
    const QDate d = QDate::fromString(Texto.trimmed(), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : FechaCorta(Texto);
}

// Writes the first format FechaCorta tries, so the date stored in the INI file after a run can be
// read back from the ActualizarDesdeFecha box in the next one.
QString TextoFecha(const QDate& Fecha) { return Fecha.toString(QStringLiteral("dd/MM/yyyy")); }

// Collation names reach ALTER DATABASE as words: letters, digits and "_".
bool EsNombreIntercalacion(const QString& Nombre)
{
    // An empty name is refused because it would leave COLLATE without an operand. The test below
    // 128 is needed since isLetterOrNumber also accepts accented and non-Latin letters:
    // "Modern_Spanish_CI_AS" passes, a name with a space, hyphen or "ñ" does not.
    if (Nombre.isEmpty())
        return false;
    for (QChar c : Nombre)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    return true;
}

QStringList Seleccionados(const TListBox* Lista)
{
    // The texts come back in list order, not in the order they were clicked. The run over the
    // databases depends on this: CargarListaBasesDatos puts the general one first, so it is also
    // processed first when selected.
    QStringList r;
    for (int i = 0; i < Lista->count(); ++i)
        if (Lista->item(i)->isSelected())
            r << Lista->item(i)->text();
    return r;
}

void CargarTodosSeleccionados(TListBox* Lista, const QStringList& Textos)
{
    // Reloading drops any earlier choice and selects the whole list again. The list must be in
    // multiple selection mode, as both lists of the selection page are; in single mode each
    // setSelected would undo the one before and just the last item would stay chosen.
    Lista->clear();
    Lista->addItems(Textos);
    for (int i = 0; i < Lista->count(); ++i)
        Lista->item(i)->setSelected(true);
}

} // namespace

TfGENEACTS::TfGENEACTS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEACTS"));
    SetCaption(QStringLiteral("Actualización de la Base de Datos"));
    setWindowFlags(Qt::Dialog);
    BaseDatosGeneral = AliasBaseDatosGeneral;
    // Has to run before the lines below, which write into the edit boxes it creates.
    CrearControles();

    const QString script = QDir(PathBaseDatosGeneral).filePath(QStringLiteral("DATABASE.TXT"));
    NombreArchivoCfg->SetText(script);
    NombreArchivoCfgEspecial->SetText(QString(script).replace(QStringLiteral("DATABASE.TXT"), QStringLiteral("DATABASE.ESP")));
    NombresArchivosCfgComplementarios->SetText(
        QString(script).replace(QStringLiteral("DATABASE.TXT"), QStringLiteral("DATABASE.VRT")));
    // The folder saved by the last run is offered again. The executable's directory is the default
    // for a missing entry, and the temporary directory steps in if the result is still empty.
    QString carpeta = TModuloDatos::LeerValorArchivoINI(ArchivoINI, SeccionCopias, QStringLiteral("UbicacionArchivosCopia"),
                                                        DirectorioEjecutable);
    if (carpeta.isEmpty())
        carpeta = DirectorioTemporalWindows;
    DirectorioCopiaSeguridad->SetText(carpeta);
    // pb_ActualizarClick stores the structure file's modification date under this key, so the
    // wizard proposes the tables dated from then on. With no stored value the box stays empty,
    // which means no date limit.
    ActualizarDesdeFecha->SetText(TModuloDatos::LeerValorArchivoINI(ArchivoINI, SeccionActualizacion,
                                                                    QStringLiteral("UltimaFechaActualizacion"), QString()));
    MostrarPagina(0);
    if (fGENEINIC) {
        fGENEINIC->EscalaFormulario(this, DPIAplicacion, true);
        fGENEINIC->ConfigurarAspecto(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    fGENEACTS = this;
}

TfGENEACTS::~TfGENEACTS()
{
    // The global points to the form created last. If an older form dies while a newer one is
    // alive, the pointer must stay on the newer one, hence the comparison.
    if (fGENEACTS == this)
        fGENEACTS = nullptr;
}

void TfGENEACTS::CrearControles()
{
    PageControl = new TPageControl(this, this);
    PageControl->SetName(QStringLiteral("PageControl"));
    // A wizard: the pages are reached by its buttons only.
    PageControl->tabBar()->hide();
    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PageControl);

    // Makes a page whose grid row 0 holds the step label and the title; the controls added later
    // go into the rows below. The order in which pages are made fixes their indexes, which
    // MostrarPagina and the Siguiente and Anterior buttons rely on.
    auto pagina = [this](const char* nombre, const char* caption, const char* paso, const char* titulo) {
        auto* p = new TTabSheet(this, PageControl);
        p->SetName(QString::fromLatin1(nombre));
        p->SetCaption(QString::fromUtf8(caption));
        auto* rejilla = new QGridLayout(p);
        auto* l1 = new TLabel(this, p);
        l1->SetCaption(QString::fromUtf8(paso));
        auto* l2 = new TLabel(this, p);
        l2->SetCaption(QString::fromUtf8(titulo));
        rejilla->addWidget(l1, 0, 0);
        rejilla->addWidget(l2, 0, 1, 1, 2);
        return p;
    };
    auto fila = [](TTabSheet* p) {
        auto* g = static_cast<QGridLayout*>(p->layout());
        return g->rowCount();
    };
    // Column 0 opens a new row, any other column joins the last row, so the order of the calls is
    // the layout. After the heading the grid has 1 row: a check box goes to row 1, an edit box to
    // row 2, and its Examinar button, with column 2, to row 3 - 1 = 2. A control added between the
    // edit box and its button would pull the button away from it.
    auto poner = [&](TTabSheet* p, QWidget* w, int columna = 0, int ancho = 3) {
        auto* g = static_cast<QGridLayout*>(p->layout());
        g->addWidget(w, columna == 0 ? fila(p) : fila(p) - 1, columna, 1, ancho);
    };
    auto casilla = [&](TTabSheet* p, const char* nombre, const char* caption, bool marcada) {
        auto* c = new TCheckBox(this, p);
        c->SetName(QString::fromLatin1(nombre));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetChecked(marcada);
        poner(p, c);
        return c;
    };
    auto edicion = [&](TTabSheet* p, const char* nombre) {
        auto* e = new TEdit(this, p);
        e->SetName(QString::fromLatin1(nombre));
        poner(p, e, 0, 2);
        return e;
    };
    // Creates and connects the button but does not place it, unlike the check box and edit box
    // helpers: the caller puts it in a grid or in a bar. The handler receives the button itself as
    // its Sender.
    auto boton = [&](QWidget* p, const char* nombre, const char* caption, void (TfGENEACTS::*manejador)(TComponent*)) {
        auto* b = new TButton(this, p);
        b->SetName(QString::fromLatin1(nombre));
        b->SetCaption(QString::fromUtf8(caption));
        connect(b, &QPushButton::clicked, this, [this, b, manejador] { (this->*manejador)(b); });
        return b;
    };
    auto examinar = [&](TTabSheet* p, const char* nombre, void (TfGENEACTS::*manejador)(TComponent*)) {
        auto* b = boton(p, nombre, "&Examinar", manejador);
        poner(p, b, 2, 1);
        return b;
    };
    auto etiqueta = [&](TTabSheet* p, const char* caption) {
        auto* l = new TLabel(this, p);
        l->SetCaption(QString::fromUtf8(caption));
        poner(p, l);
    };

    PagCopiaSeguridad = pagina("PagCopiaSeguridad", "Copia de Seguridad", "Paso 1", "Copia de Seguridad de las Bases de Datos");
    RealizarCopiaSeguridad = casilla(PagCopiaSeguridad, "RealizarCopiaSeguridad",
                                     "Realizar una Copia de Seguridad previa en la siguiente carpeta (UNC):", true);
    DirectorioCopiaSeguridad = edicion(PagCopiaSeguridad, "DirectorioCopiaSeguridad");
    pbExaminar_1 = examinar(PagCopiaSeguridad, "pbExaminar_1", &TfGENEACTS::pbExaminar_1Click);
    EliminarCopiasAnteriores = casilla(PagCopiaSeguridad, "EliminarCopiasAnteriores",
                                       "Eliminar los archivos de Copia de Seguridad antiguos de este directorio", true);

    PagInstrucciones = pagina("PagInstrucciones", "Instrucciones", "Paso 2", "Instrucciones de Actualización");
    etiqueta(PagInstrucciones, "Actualizar las tablas de las Bases de Datos desde la fecha");
    ActualizarDesdeFecha = edicion(PagInstrucciones, "ActualizarDesdeFecha");
    etiqueta(PagInstrucciones, "Nombre del archivo de configuración de la Base de Datos:");
    NombreArchivoCfg = edicion(PagInstrucciones, "NombreArchivoCfg");
    pbExaminar_2 = examinar(PagInstrucciones, "pbExaminar_2", &TfGENEACTS::pbExaminar_2Click);
    IncluirArchivoCfgEspecial = casilla(PagInstrucciones, "IncluirArchivoCfgEspecial",
                                        "Incluir el archivo de configuración especial:", true);
    NombreArchivoCfgEspecial = edicion(PagInstrucciones, "NombreArchivoCfgEspecial");
    pbExaminar_3 = examinar(PagInstrucciones, "pbExaminar_3", &TfGENEACTS::pbExaminar_3Click);
    IncluirArchivosCfgComplementarios = casilla(PagInstrucciones, "IncluirArchivosCfgComplementarios",
                                                "Incluir los archivos de configuración complementarios:", false);
    NombresArchivosCfgComplementarios = edicion(PagInstrucciones, "NombresArchivosCfgComplementarios");
    pbExaminar_4 = examinar(PagInstrucciones, "pbExaminar_4", &TfGENEACTS::pbExaminar_4Click);
    ActualizarLenguajeIntercalacion =
        casilla(PagInstrucciones, "ActualizarLenguajeIntercalacion",
                "Actualizar el Lenguaje de Intercalación de la base de datos como parte del proceso", false);
    ActualizarComandos = casilla(PagInstrucciones, "ActualizarComandos",
                                 "Actualizar Comandos (Vistas, Procedimientos, Funciones, etc) como parte del proceso", true);
    AjustarSentenciasSQL = casilla(PagInstrucciones, "AjustarSentenciasSQL",
                                   "Actualizar sentencias SQL de ajuste de tablas desde la fecha", true);
    ActualizarDesdeFechaSQL = edicion(PagInstrucciones, "ActualizarDesdeFechaSQL");
    // "Inicio" is the one text that is not a date which ValidarPaso accepts in this box, so it
    // must match the word compared there.
    ActualizarDesdeFechaSQL->SetText(QStringLiteral("Inicio"));
    CrearTriggers = casilla(PagInstrucciones, "CrearTriggers", "Recrear Triggers como parte del proceso", true);

    PagSeleccion = pagina("PagSeleccion", "Selección de BD y Tablas", "Paso 3", "Selección de Bases de Datos y Tablas");
    etiqueta(PagSeleccion, "Seleccione las Bases de Datos:");
    ListaBasesDatos = new TListBox(this, PagSeleccion);
    ListaBasesDatos->SetName(QStringLiteral("ListaBasesDatos"));
    ListaBasesDatos->setSelectionMode(QAbstractItemView::MultiSelection);
    poner(PagSeleccion, ListaBasesDatos);
    etiqueta(PagSeleccion, "Seleccione las Tablas:");
    ListaTablas = new TListBox(this, PagSeleccion);
    ListaTablas->SetName(QStringLiteral("ListaTablas"));
    ListaTablas->setSelectionMode(QAbstractItemView::MultiSelection);
    poner(PagSeleccion, ListaTablas);
    pb_Mapeado = boton(PagSeleccion, "pb_Mapeado", "Mapeado", &TfGENEACTS::pb_MapeadoClick);
    pb_Mapeado->setToolTip(QStringLiteral("Editar campos mapeados de tablas"));
    poner(PagSeleccion, pb_Mapeado, 0, 1);

    PagActualizacion = pagina("PagActualizacion", "Actualización", "Paso 4", "Actualización");
    etiqueta(PagActualizacion, "ATENCIÓN");
    etiqueta(PagActualizacion, "El proceso de actualización comenzará cuando pulse el botón Actualizar");
    pb_Actualizar = boton(PagActualizacion, "pb_Actualizar", "Actualizar", &TfGENEACTS::pb_ActualizarClick);
    poner(PagActualizacion, pb_Actualizar, 0, 1);

    PagFinalizacion = pagina("PagFinalizacion", "Finalización", "Paso 5", "Finalización del proceso");
    etiqueta(PagFinalizacion, "Progreso de la Actualización:");
    MemoProgreso = new TRichEdit(this, PagFinalizacion);
    MemoProgreso->SetName(QStringLiteral("MemoProgreso"));
    MemoProgreso->setReadOnly(true);
    MemoProgreso->setAcceptRichText(false);
    poner(PagFinalizacion, MemoProgreso);
    etiqueta(PagFinalizacion, "Lista de Errores:");
    ListaErrores = new TRichEdit(this, PagFinalizacion);
    ListaErrores->SetName(QStringLiteral("ListaErrores"));
    ListaErrores->setReadOnly(true);
    ListaErrores->setAcceptRichText(false);
    poner(PagFinalizacion, ListaErrores);
    auto* botonesFin = new QWidget(PagFinalizacion);
    auto* filaFin = new QHBoxLayout(botonesFin);
    pb_Imprimir = boton(botonesFin, "pb_Imprimir", "Imprimir", &TfGENEACTS::pb_ImprimirClick);
    pb_VerErrores = boton(botonesFin, "pb_VerErrores", "Ver Errores", &TfGENEACTS::pb_VerErroresClick);
    // Stays hidden until a run ends with errors; pb_ActualizarClick hides it again at the start of
    // the next run.
    pb_VerErrores->setVisible(false);
    pb_Salir = boton(botonesFin, "pb_Salir", "Salir", &TfGENEACTS::pb_SalirClick);
    filaFin->addWidget(pb_Imprimir);
    filaFin->addWidget(pb_VerErrores);
    filaFin->addStretch();
    filaFin->addWidget(pb_Salir);
    poner(PagFinalizacion, botonesFin);

    // Pages 1 to 3 go forward, 2 to 4 back, 1 to 4 cancel.
    const TTabSheet* paginas[] = {PagCopiaSeguridad, PagInstrucciones, PagSeleccion, PagActualizacion};
    // The bars are added after the other controls so that they land on the last row of their page.
    // Names count from 1: i = 0 gives pbSiguiente_1 and pbCancelar_1, i = 3 gives pbAnterior_4 and
    // pbCancelar_4, as the fourth page moves on through pb_Actualizar.
    for (int i = 0; i < 4; ++i) {
        auto* p = const_cast<TTabSheet*>(paginas[i]);
        auto* barra = new QWidget(p);
        auto* h = new QHBoxLayout(barra);
        h->addStretch();
        const QByteArray n = QByteArray::number(i + 1);
        if (i > 0)
            h->addWidget(boton(barra, ("pbAnterior_" + n).constData(), "Anterior", &TfGENEACTS::pbAnteriorClick));
        if (i < 3)
            h->addWidget(boton(barra, ("pbSiguiente_" + n).constData(), "Siguiente", &TfGENEACTS::pbSiguienteClick));
        h->addWidget(boton(barra, ("pbCancelar_" + n).constData(), "Cancelar", &TfGENEACTS::pbCancelarClick));
        poner(p, barra);
    }

    // The clicked signal fires when the user clicks, not when code calls SetChecked. Code that
    // changes one of these boxes must call its handler itself to keep the dependent controls in
    // step.
    connect(RealizarCopiaSeguridad, &QCheckBox::clicked, this, [this] { RealizarCopiaSeguridadClick(RealizarCopiaSeguridad); });
    connect(IncluirArchivoCfgEspecial, &QCheckBox::clicked, this,
            [this] { IncluirArchivoCfgEspecialClick(IncluirArchivoCfgEspecial); });
    connect(IncluirArchivosCfgComplementarios, &QCheckBox::clicked, this,
            [this] { IncluirArchivosCfgComplementariosClick(IncluirArchivosCfgComplementarios); });
    connect(ActualizarLenguajeIntercalacion, &QCheckBox::clicked, this,
            [this] { ActualizarLenguajeIntercalacionClick(ActualizarLenguajeIntercalacion); });
    // Brings the dependent controls in line with the initial state of the boxes, since no click
    // has happened yet. The collation handler needs no call: its box starts unchecked and the date
    // box starts enabled.
    RealizarCopiaSeguridadClick(this);
    IncluirArchivoCfgEspecialClick(this);
    IncluirArchivosCfgComplementariosClick(this);
    resize(760, 560);
}

void TfGENEACTS::MostrarPagina(int Indice)
{
    PageControl->setCurrentIndex(Indice);
}

QString TfGENEACTS::ArchivoCfgActual() const
{
    // An unchecked box hands over an empty name in place of its file, even though the edit box
    // keeps its text. The text is built anew on each call, so ValidarPaso, CargarListaTablas and
    // pb_ActualizarClick work with the names as they are at that moment.
    return TfGENEINIC::GetArchivoCfg(NombreArchivoCfg->Text(),
                                     IncluirArchivoCfgEspecial->Checked() ? NombreArchivoCfgEspecial->Text() : QString(),
                                     IncluirArchivosCfgComplementarios->Checked()
                                         ? NombresArchivosCfgComplementarios->Text()
                                         : QString());
}

// ------------------------------------------------------------------ controls

void TfGENEACTS::RealizarCopiaSeguridadClick(TComponent*)
{
    // Deleting old backups depends on making new ones, so that box is disabled along with the
    // folder. Its check mark stays, but pb_ActualizarClick reads it only inside the backup branch.
    const bool activa = RealizarCopiaSeguridad->Checked();
    DirectorioCopiaSeguridad->setEnabled(activa);
    pbExaminar_1->setEnabled(activa);
    EliminarCopiasAnteriores->setEnabled(activa);
}

void TfGENEACTS::IncluirArchivoCfgEspecialClick(TComponent*)
{
    NombreArchivoCfgEspecial->setEnabled(IncluirArchivoCfgEspecial->Checked());
    pbExaminar_3->setEnabled(IncluirArchivoCfgEspecial->Checked());
}

void TfGENEACTS::IncluirArchivosCfgComplementariosClick(TComponent*)
{
    NombresArchivosCfgComplementarios->setEnabled(IncluirArchivosCfgComplementarios->Checked());
    pbExaminar_4->setEnabled(IncluirArchivosCfgComplementarios->Checked());
}

void TfGENEACTS::ActualizarLenguajeIntercalacionClick(TComponent*)
{
    // A collation change rebuilds every table: no date limits them.
    const bool intercalacion = ActualizarLenguajeIntercalacion->Checked();
    // An empty date makes CargarListaTablas take the tables of any date. Unchecking the box
    // enables the date again but does not bring back the text that was cleared.
    ActualizarDesdeFecha->setEnabled(!intercalacion);
    if (intercalacion)
        ActualizarDesdeFecha->SetText(QString());
}

void TfGENEACTS::pbExaminar_1Click(TComponent*)
{
    QString carpeta = DirectorioCopiaSeguridad->Text();
    if (TfGENEINIC::DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta destino para la Copia de Seguridad"), carpeta,
                                    QStringLiteral("Carpetas")))
        DirectorioCopiaSeguridad->SetText(carpeta);
}

namespace {

bool ExaminarScript(QString& Archivo)
{
    // Archivo serves both as the name first shown and as the result; when the dialog is cancelled
    // it is left untouched and the caller keeps its text.
    TOpenDialog dialogo;
    dialogo.SetTitle(QStringLiteral("Examinar"));
    dialogo.SetFilter(QStringLiteral("Archivos de Texto (*.TXT,*.ESP)|*.TXT;*.ESP|Todos los Archivos (*.*)|*.*"));
    dialogo.SetFileName(Archivo);
    if (!dialogo.Execute())
        return false;
    Archivo = dialogo.FileName();
    return true;
}

} // namespace

void TfGENEACTS::pbExaminar_2Click(TComponent*)
{
    QString archivo = NombreArchivoCfg->Text();
    if (ExaminarScript(archivo))
        NombreArchivoCfg->SetText(archivo);
}

void TfGENEACTS::pbExaminar_3Click(TComponent*)
{
    QString archivo = NombreArchivoCfgEspecial->Text();
    if (ExaminarScript(archivo))
        NombreArchivoCfgEspecial->SetText(archivo);
}

void TfGENEACTS::pbExaminar_4Click(TComponent*)
{
    // The dialog starts without a name because this box can hold several files separated by
    // commas, which is no single file to show. The chosen file is appended: "A.VRT" followed by
    // "B.VRT" becomes "A.VRT,B.VRT".
    QString archivo;
    if (!ExaminarScript(archivo))
        return;
    const QString actual = NombresArchivosCfgComplementarios->Text();
    NombresArchivosCfgComplementarios->SetText(actual.isEmpty() ? archivo : actual + u',' + archivo);
}

// ------------------------------------------------------------------ pages

bool TfGENEACTS::ValidarPaso(TTabSheet* Pagina)
{
    // For the update page the checks of the earlier pages are repeated, as a folder or file may
    // have gone since its page was passed. The checks stop at the first failure, so the user sees
    // one message at a time.
    const bool ultima = Pagina == PagActualizacion;
    if ((Pagina == PagCopiaSeguridad || ultima) && RealizarCopiaSeguridad->Checked()) {
        const QString carpeta = DirectorioCopiaSeguridad->Text().trimmed();
        if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) {
            ::MensajeAviso(QStringLiteral("¡El directorio de Copia de Seguridad no existe!"));
            return false;
        }
    }
    if (Pagina == PagInstrucciones || ultima) {
        // Tests the merged text rather than whether the files exist, so a file that yields nothing
        // but blanks also stops the wizard.
        if (ArchivoCfgActual().trimmed().isEmpty()) {
            ::MensajeAviso(QStringLiteral("¡El archivo de script de la Base de Datos no está disponible!"));
            return false;
        }
        const QString desde = ActualizarDesdeFecha->Text().trimmed();
        // An empty date is valid and means no limit; only a text that FechaCorta cannot read is
        // refused.
        if (!desde.isEmpty() && !FechaCorta(desde).isValid()) {
            ::MensajeAviso(QStringLiteral("¡El valor de desde fecha es incorrecto!"));
            return false;
        }
        const QString desdeSQL = ActualizarDesdeFechaSQL->Text().trimmed();
        // The word is compared exactly, capital included: "Inicio" passes, "inicio" is taken for a
        // bad date.
        if (!desdeSQL.isEmpty() && desdeSQL != QLatin1String("Inicio") && !FechaCorta(desdeSQL).isValid()) {
            ::MensajeAviso(QStringLiteral("¡El valor de desde fecha de sentencias SQL es incorrecto!"));
            return false;
        }
    }
    // An empty selection is allowed, because the creation stage works without it, but it needs a
    // confirmation. Any answer other than "SI" counts as a refusal. Someone who leaves the list
    // empty is asked here on the selection page and again when the run starts.
    if ((Pagina == PagSeleccion || ultima) && Seleccionados(ListaTablas).isEmpty()) {
        QString respuesta;
        ::MensajeConfirmacion(QStringLiteral("La Lista de Tablas a actualizar está vacía. Solo se crearán las tablas no "
                                             "existentes. ") +
                                  CRLF + QStringLiteral("¿Está seguro de que desea continuar?"),
                              QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }
    if (ultima) {
        // One row is enough to know whether there are any. A failed query gives an empty optional
        // and is treated like a table without rows: the user is asked instead of an error being
        // logged, which is why "SinMensaje" is passed.
        const auto filas =
            AbrirConsulta(BaseDatosGeneral,
                          QStringLiteral("SELECT TOP 1 * FROM ") + IdentificadorBaseDatos(BaseDatosGeneral) +
                              QStringLiteral(".dbo.CAMPOUSR"),
                          QStringLiteral("SinMensaje"));
        if (!filas || filas->Rows.empty()) {
            QString respuesta;
            ::MensajeConfirmacion(
                QStringLiteral("¡Se ha detectado que tiene la opción de Permitir Campos de Usuario Personalizados "
                               "activada y sin embargo aún no ha definido campos de usuario personalizados!") +
                    CRLF + QStringLiteral("¿Desea continuar en cualquier caso?"),
                QStringLiteral("NO"), respuesta);
            if (respuesta != QLatin1String("SI"))
                return false;
        }
    }
    return true;
}

void TfGENEACTS::pbSiguienteClick(TComponent*)
{
    TTabSheet* actual = PageControl->ActivePage();
    if (!ValidarPaso(actual))
        return;
    // The backup folder stays as typed: there is no network-name service to ask.
    if (actual == PagSeleccion) {
        // Mapping lines written with a colon are brought to the "TABLE=old,new" form first; the
        // search below looks for the table name followed by "=" and would miss them otherwise.
        for (QString& linea : ListaMapeado)
            linea.replace(u':', u'=');
        bool otrasVersiones = false;
        for (const QString& tabla : Seleccionados(ListaTablas))
            for (const QString& linea : ListaMapeado) {
                // Finds lines carrying another version's prefix. In "(*25)CLIENTES=A,B" the
                // parenthesis closes at position 4 and the rest starts with "CLIENTES=", so it
                // counts if CLIENTES is selected. Including the "=" keeps a table CLI from
                // matching CLIENTES.
                const qsizetype cierre = linea.indexOf(u')');
                if (cierre >= 0 && linea.mid(cierre + 1).trimmed().startsWith(tabla + u'=', Qt::CaseInsensitive))
                    otrasVersiones = true;
            }
        if (otrasVersiones) {
            ::MensajeInformacion(QStringLiteral("La lista de campos mapeados contiene datos de otras versiones. A "
                                                "continuación, revise la lista y asegúrese de que es correcta."));
            // The editor opens for the user to look through the list, and the wizard then moves on
            // whatever the list looks like afterwards.
            pb_MapeadoClick(this);
        }
    }
    const int siguiente = PageControl->ActivePageIndex() + 1;
    MostrarPagina(siguiente);
    // Entering the selection page forwards reloads its lists, so earlier selections and edited
    // mappings are lost; coming back from the update page with Anterior keeps them.
    // CargarListaTablas must precede CargarListaMapeado, which reads the ArchivoCfg text it sets.
    if (PageControl->ActivePage() == PagSeleccion) {
        CargarListaBasesDatos();
        CargarListaTablas();
        CargarListaMapeado();
    }
}

void TfGENEACTS::pbAnteriorClick(TComponent*)
{
    if (PageControl->ActivePageIndex() > 0)
        MostrarPagina(PageControl->ActivePageIndex() - 1);
}

void TfGENEACTS::pbCancelarClick(TComponent*) { close(); }

void TfGENEACTS::pb_SalirClick(TComponent*) { close(); }

void TfGENEACTS::pb_MapeadoClick(TComponent*)
{
    if (!fGENEINIC)
        return;
    // The list is edited as one text with a line per mapping, and what the editor returns replaces
    // the whole list. Without the main form there is no editor and the list stays as it is.
    const QString texto =
        fGENEINIC->EditarTexto(QStringLiteral("Titulo=Mapeado de campos de tablas"), ListaMapeado.join(CRLF));
    ListaMapeado = TStringList::TextLines(texto);
}

// ------------------------------------------------------------------ lists

void TfGENEACTS::CargarListaBasesDatos()
{
    // The general database heads the list and the company databases follow by code, named with the
    // model alias plus the code: alias "ABC" and code 12 give "ABC12". If the query fails, an
    // error line is logged and the list holds just the general one.
    QStringList bases = {BaseDatosGeneral};
    const auto filas = AbrirConsulta(
        BaseDatosGeneral, QStringLiteral("SELECT ") + EntrecomillarSQL(AliasBaseDatosModelo) +
                              QStringLiteral(" + CONVERT(VARCHAR(4), Codigo) FROM ") +
                              IdentificadorBaseDatos(BaseDatosGeneral) + QStringLiteral(".dbo.EMPRESA ORDER BY Codigo"));
    if (filas)
        for (const SqlRow& fila : filas->Rows)
            if (!fila.empty() && !fila.front().IsNull())
                bases << fila.front().AsString().trimmed();
    CargarTodosSeleccionados(ListaBasesDatos, bases);
}

void TfGENEACTS::CargarListaTablas()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Kept in the member because CargarListaMapeado reads it next; calling that method without
    // this one would use an older text.
    ArchivoCfg = ArchivoCfgActual();
    const QDate desde = FechaCorta(ActualizarDesdeFecha->Text());
    QStringList tablas;
    // The lines have the form "TABLE|date". Those without a name are skipped, and so is the entry
    // ORIGEN, which therefore cannot be chosen for a rebuild.
    for (const QString& linea : TStringList::TextLines(TfGENEINIC::GetTablasArchivoCfg(ArchivoCfg, QStringLiteral("IncluirFecha")))) {
        const QString tabla = linea.section(u'|', 0, 0).trimmed();
        if (tabla.isEmpty() || tabla == QLatin1String("ORIGEN"))
            continue;
        const QDate fecha = FechaArchivoCfg(linea.section(u'|', 1, 1));
        // Without a starting date every remaining table is taken, even one whose date is
        // unreadable. With one, an unreadable date leaves the table out and the day itself counts:
        // from 01/03/2024, "20240301" is in and "20240229" is out.
        if (!desde.isValid() || (fecha.isValid() && fecha >= desde))
            tablas << tabla;
    }
    tablas.sort(Qt::CaseInsensitive);
    CargarTodosSeleccionados(ListaTablas, tablas);
    QGuiApplication::restoreOverrideCursor();
}

void TfGENEACTS::CargarListaMapeado()
{
    const QDate desde = FechaCorta(ActualizarDesdeFecha->Text());
    ListaMapeado.clear();
    for (const QString& linea : TStringList::TextLines(ArchivoCfg)) {
        // A mapping line reads "TABLE/MAP/version/date/fields"; lines with anything else in the
        // second field are ignored.
        if (linea.section(u'/', 1, 1) != QLatin1String("MAP"))
            continue;
        const QString tabla = linea.section(u'/', 0, 0).trimmed();
        const QString version = linea.section(u'/', 2, 2).trimmed();
        // Takes the fifth field up to the end of the line, so a "/" within the field list does not
        // cut it short.
        const QString campos = linea.section(u'/', 4).trimmed();
        const QString mapeo = tabla + u'=' + campos;
        // Mappings of the current version are taken whatever their date. The others need a date
        // strictly later than the starting one, or no starting date at all, and are marked:
        // version "25" with "CLIENTES" and "A,B" becomes "(*25)CLIENTES=A,B", the mark
        // pbSiguienteClick looks for.
        if (version == VersionActual) {
            ListaMapeado << mapeo;
            continue;
        }
        const QDate fecha = QDate::fromString(linea.section(u'/', 3, 3).trimmed(), QStringLiteral("yyyyMMdd"));
        if (!desde.isValid() || (fecha.isValid() && fecha > desde))
            ListaMapeado << QStringLiteral("(*") + version + u')' + mapeo;
    }
}

// ------------------------------------------------------------------ the run

void TfGENEACTS::CopiaSeguridadBaseDatos(const QString& BaseDatos)
{
    // Lets the window repaint and show the progress so far before a statement that blocks until
    // the backup ends.
    QCoreApplication::processEvents();
    RegistrarLineaProgreso(QStringLiteral("Realizando Copia de Seguridad de la Base de Datos ") + BaseDatos);
    QString carpeta = DirectorioCopiaSeguridad->Text().trimmed();
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    // The "dbb_" prefix and the ".bak" ending are what the deletion of old backups searches for,
    // so they must change together. The time to the second keeps runs apart, as in
    // "dbb_ABC12_20240315093000.bak". SQL Server itself writes the file, so the folder has to be
    // reachable under this name from the server.
    const QString archivo = carpeta + QStringLiteral("dbb_") + BaseDatos + u'_' +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                            QStringLiteral(".bak");
    // Runs from master rather than from the database being copied. The general error line is
    // silenced because the one below names the database and adds the server's message; with that
    // line in Errores the update does not start.
    if (!AbrirConsulta(QStringLiteral("master"),
                       QStringLiteral("BACKUP DATABASE ") + IdentificadorBaseDatos(BaseDatos) +
                           QStringLiteral("  TO DISK = ") + EntrecomillarSQL(archivo) + QStringLiteral("  WITH FORMAT"),
                       QStringLiteral("SinMensaje"))) {
        RegistrarLineaProgreso(QStringLiteral("ERROR: Error realizando la Copia de Seguridad de la Base de Datos ") +
                               BaseDatos + QStringLiteral(": ") + m_ultimoError);
        return;
    }
    // Stored as an absolute path because the deletion loop compares it with absolute paths; in
    // another form the new backup would not be recognised and would be deleted.
    m_copiasRealizadas << QFileInfo(archivo).absoluteFilePath();
}

void TfGENEACTS::CambiarIntercalacionBaseDatos(const QString& BaseDatos)
{
    const QString intercalacion = NombreIntercalacionMSSQL;
    RegistrarLineaProgreso(QStringLiteral("Actualizando el Lenguaje de Intercalación de la Base de Datos ") + BaseDatos +
                           QStringLiteral(": ") + intercalacion);
    // The name is joined to the statement without quotes, since COLLATE takes a bare word, so this
    // check has to come before the statement is built.
    if (!EsNombreIntercalacion(intercalacion)) {
        RegistrarLineaProgreso(QStringLiteral("ERROR: Error actualizando el Lenguaje de Intercalación de la Base de "
                                              "Datos ") +
                               BaseDatos + QStringLiteral(": el nombre de la intercalación no es válido"));
        return;
    }
    // SQL Server needs the database to itself to change its collation, so the connection must not
    // be standing in it: the statement runs from master. It changes the database's default;
    // existing columns keep their own collation until their tables are rebuilt.
    if (!AbrirConsulta(QStringLiteral("master"),
                       QStringLiteral("ALTER DATABASE ") + IdentificadorBaseDatos(BaseDatos) +
                           QStringLiteral("  COLLATE ") + intercalacion,
                       QStringLiteral("SinMensaje")))
        RegistrarLineaProgreso(QStringLiteral("ERROR: Error actualizando el Lenguaje de Intercalación de la Base de "
                                              "Datos ") +
                               BaseDatos + QStringLiteral(": ") + m_ultimoError);
}

void TfGENEACTS::pb_ActualizarClick(TComponent*)
{
    if (!ValidarPaso(PagActualizacion))
        return;
    MostrarPagina(PageControl->PageCount() - 1);
    MemoProgreso->clear();
    ListaErrores->clear();
    // Errores decides below whether each stage may start, so leftovers from an earlier run, or
    // from loading the lists, would block this one.
    Progreso.clear();
    Errores.clear();
    m_copiasRealizadas.clear();
    pb_VerErrores->setVisible(false);
    RegistrarLineaProgreso(QStringLiteral("INICIO DEL PROCESO"));
    RegistrarLineaProgreso(QString());
    // The structure text is read again and the selections are copied before the first statement,
    // so the stages work from the same text and tables.
    ArchivoCfg = ArchivoCfgActual();
    TablasSeleccionadas = Seleccionados(ListaTablas);
    const QStringList bases = Seleccionados(ListaBasesDatos);

    if (RealizarCopiaSeguridad->Checked()) {
        // A failed backup does not stop the remaining ones, so one run reports the failures of all
        // the databases.
        for (const QString& bd : bases)
            CopiaSeguridadBaseDatos(bd);
        RegistrarLineaProgreso(QString());
        // Old backups go only once this run's are all made, and never these.
        if (EliminarCopiasAnteriores->Checked() && Errores.isEmpty()) {
            RegistrarLineaProgreso(QStringLiteral("Eliminando archivos de Copia de Seguridad anteriores"));
            // The search goes down into subfolders and matches by file name, so backups of
            // databases not chosen in this run are deleted too.
            QDirIterator it(DirectorioCopiaSeguridad->Text().trimmed(), {QStringLiteral("dbb_*.bak")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString archivo = QFileInfo(it.next()).absoluteFilePath();
                // The name filter ignores letter case but this test does not: a file "DBB_X.bak"
                // is left alone unless "dbb_" appears elsewhere in its path.
                if (!archivo.contains(QLatin1String("dbb_")) || m_copiasRealizadas.contains(archivo))
                    continue;
                // A file that cannot be deleted is logged as an error, and the test after the loop
                // then keeps the update from starting, just as a failed backup does.
                if (!QFile::remove(archivo))
                    RegistrarLineaProgreso(QStringLiteral("ERROR: Error eliminando el archivo de Copia de Seguridad ") +
                                           archivo);
            }
            RegistrarLineaProgreso(QString());
        }
        if (!Errores.isEmpty())
            ::MensajeAviso(QStringLiteral("El proceso de copia de seguridad ha producido errores. No es posible "
                                          "continuar con el proceso de actualización."));
    }

    // The stages run one after another over all the chosen databases: rebuild, creation, then
    // commands and triggers, which can refer to tables made earlier. Errores is tested between
    // stages, not inside the loops, so an error in one database still lets the others finish that
    // stage. The collation changes before the rebuild so that the rebuilt tables can take the new
    // default.
    if (Errores.isEmpty())
        for (const QString& bd : bases) {
            if (ActualizarLenguajeIntercalacion->Checked()) {
                CambiarIntercalacionBaseDatos(bd);
                RegistrarLineaProgreso(QString());
            }
            EjecutarActualizacionTablas(bd);
        }
    if (Errores.isEmpty())
        for (const QString& bd : bases)
            EjecutarCreacionTablas(bd);
    if (Errores.isEmpty())
        for (const QString& bd : bases) {
            if (ActualizarComandos->Checked())
                EjecutarActualizacionComandos(bd);
            if (CrearTriggers->Checked())
                EjecutarCreacionTriggers(bd);
        }

    // USE moved the general connection from database to database: it goes
    // back to its own, where everyone else expects it.
    AbrirConsulta(BaseDatosGeneral, QStringLiteral("SELECT 1"), QStringLiteral("SinMensaje"));

    if (!Errores.isEmpty()) {
        RegistrarLineaProgreso(QStringLiteral("¡FIN DEL PROCESO CON ERRORES!"));
        pb_VerErrores->setVisible(true);
    } else {
        RegistrarLineaProgreso(QStringLiteral("FIN DEL PROCESO"));
    }
    // Copied once the closing line is in the log, so a caller that reads this variable after the
    // run also gets the final verdict.
    MensajeActualizacionBD = MemoProgreso->toPlainText();
    if (!ListaErrores->toPlainText().isEmpty())
        MensajeActualizacionBD += CRLF + ListaErrores->toPlainText();
    try {
        // The statements have already run by now, so a failure to write the INI file is shown as a
        // warning and nothing is undone. The stored date is that of the structure file, not
        // today's, because it is compared with the dates of the tables in that file.
        TModuloDatos::GrabarValorArchivoINI(ArchivoINI, SeccionCopias, QStringLiteral("UbicacionArchivosCopia"),
                                            DirectorioCopiaSeguridad->Text());
        const QFileInfo script(NombreArchivoCfg->Text());
        TModuloDatos::GrabarValorArchivoINI(ArchivoINI, SeccionActualizacion, QStringLiteral("UltimaFechaActualizacion"),
                                            TextoFecha(script.lastModified().date()));
    } catch (const Exception& e) {
        ::MensajeAviso(e.Message());
    }
}

void TfGENEACTS::pb_ImprimirClick(TComponent*)
{
    TPrintDialog dialogo;
    if (!dialogo.Execute())
        return;
    QString texto = MemoProgreso->toPlainText();
    // The errors follow the progress after a blank line, and are left out when there are none.
    if (!ListaErrores->toPlainText().isEmpty())
        texto += CRLF + CRLF + ListaErrores->toPlainText();
    TModuloDatos::ImprimirTexto(texto, QStringLiteral("Actualización de la Base de Datos"), QString());
}

void TfGENEACTS::pb_VerErroresClick(TComponent*)
{
    MostrarDetalle(ListaErrores->toPlainText(), QStringLiteral("Lista de Errores"), QString());
}
