/*
 * Replaces characters or texts in the character columns of chosen SQL Server databases, following
 * a two-column grid of old and new values. The grid can be typed in, or loaded from and saved to a
 * text file with one "old;new" pair per line. ListaBasesDatos fills the database list and sets
 * which table option is available; IniciarConversion then goes through the selected databases,
 * tables, columns and pairs, running one UPDATE from SentenciaConversion for each combination. The
 * single ADOQuery serves the list, the catalog lookups and the updates, so each use must be
 * finished before the next begins.
 */
#include "manager/GENECCHR.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/rtl/ExceptionText.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Names that reach statements are bracketed identifiers.
QString Identificador(const QString& Nombre)
{
    // A closing bracket inside the name is doubled so that it does not end the identifier: A]B
    // becomes [A]]B].
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}

// Splits on commas and line breaks alike, trims each name and drops the blank ones: "Nombre,
// Titulo" followed by a line "Pais" gives three names. Blank text gives an empty list.
QStringList Lista(const QString& Texto)
{
    QStringList r;
    for (const QString& n : QString(Texto).replace(u'\n', u',').split(u','))
        if (!n.trimmed().isEmpty())
            r << n.trimmed();
    return r;
}

} // namespace

TfGENECCHR::TfGENECCHR(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECCHR"));
    SetCaption(QStringLiteral("Conversor de Juegos de Caracteres"));
    setWindowFlags(Qt::Dialog);

    lbAviso = new TLabel(this, this);
    lbAviso->SetName(QStringLiteral("lbAviso"));
    lbAviso->SetCaption(QStringLiteral("¡Haga una copia de seguridad antes de realizar la conversión!"));
    QFont negrita = lbAviso->font();
    negrita.setBold(true);
    lbAviso->setFont(negrita);

    TablaEquivalencias = new TStringGrid(this, this);
    TablaEquivalencias->SetName(QStringLiteral("TablaEquivalencias"));
    TablaEquivalencias->SetColCount(2);
    // One row more than kFilas because row 0 holds the headings; the pairs occupy rows 1 to
    // kFilas.
    TablaEquivalencias->SetRowCount(kFilas + 1);
    TablaEquivalencias->SetFixedRows(1);
    TablaEquivalencias->SetFixedCols(0);
    TablaEquivalencias->setMinimumWidth(320);
    TablaEquivalencias->SetCells(0, 0, QStringLiteral("Anterior"));
    TablaEquivalencias->SetCells(1, 0, QStringLiteral("Nuevo"));
    // With this policy the actions added to the widget become its context menu, so no separate
    // menu object is needed.
    TablaEquivalencias->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto accion = [this](const QString& texto, void (TfGENECCHR::*metodo)(TComponent*)) {
        auto* a = new QAction(texto, TablaEquivalencias);
        connect(a, &QAction::triggered, this, [this, metodo] { (this->*metodo)(this); });
        TablaEquivalencias->addAction(a);
    };
    accion(QStringLiteral("Importar desde una tabla de equivalencias"), &TfGENECCHR::ImportarDesdeTablaClick);
    accion(QStringLiteral("Exportar a una tabla de equivalencias"), &TfGENECCHR::ExportarATablaClick);
    accion(QStringLiteral("Inicializar la tabla"), &TfGENECCHR::Inicializarlatabla1Click);

    BasesDeDatos = new TListBox(this, this);
    BasesDeDatos->SetName(QStringLiteral("BasesDeDatos"));
    BasesDeDatos->setSelectionMode(QAbstractItemView::MultiSelection);
    BasesDeDatos->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto& [texto, metodo] :
         {std::pair{QStringLiteral("Agregar a la lista todas las Bases de Datos"),
                    &TfGENECCHR::AgregarunaBasedeDatosquenoestenlalista1Click},
          std::pair{QStringLiteral("Crear la lista solo con las Bases de Datos de la Aplicación"),
                    &TfGENECCHR::Crearlalistasoloconlasbasesdedatosdelaaplicacin1Click}}) {
        auto* a = new QAction(texto, BasesDeDatos);
        connect(a, &QAction::triggered, this, [this, m = metodo] { (this->*m)(this); });
        BasesDeDatos->addAction(a);
    }

    auto* tablas = new QGroupBox(this);
    TodasLasTablas = new QRadioButton(QStringLiteral("Todas las tablas"), tablas);
    TodasLasTablas->setObjectName(QStringLiteral("TodasLasTablas"));
    SoloLasTablasIndicadas =
        new QRadioButton(QStringLiteral("Solo las tablas que se indican a continuación:"), tablas);
    SoloLasTablasIndicadas->setObjectName(QStringLiteral("SoloLasTablasIndicadas"));
    TablasAProcesar = new QPlainTextEdit(tablas);
    TablasAProcesar->setObjectName(QStringLiteral("TablasAProcesar"));
    TablasAProcesar->setToolTip(QStringLiteral("Introduzca los nombres de las tablas separados por coma"));
    // Checked before the toggled signals are connected, so no handler runs here; the calls at the
    // end of the constructor set the initial state of the memos.
    TodasLasTablas->setChecked(true);
    auto* capaTablas = new QVBoxLayout(tablas);
    capaTablas->addWidget(TodasLasTablas);
    capaTablas->addWidget(SoloLasTablasIndicadas);
    capaTablas->addWidget(TablasAProcesar);

    auto* campos = new QGroupBox(this);
    TodosLosAlfanumericos = new QRadioButton(QStringLiteral("Todos los de tipo Alfanumérico"), campos);
    TodosLosAlfanumericos->setObjectName(QStringLiteral("TodosLosAlfanumericos"));
    SoloConElNombre = new QRadioButton(
        QStringLiteral("Solo aquellos campos alfanuméricos cuyo nombre sea (o contenga):"), campos);
    SoloConElNombre->setObjectName(QStringLiteral("SoloConElNombre"));
    CamposAProcesar = new QPlainTextEdit(campos);
    CamposAProcesar->setObjectName(QStringLiteral("CamposAProcesar"));
    CamposAProcesar->setToolTip(QStringLiteral("Introduzca los nombres de los campos separados por coma"));
    CamposAProcesar->setPlainText(QStringLiteral("Nombre,Titulo,Descripcion,Direccion,Poblacion,Provincia,Pais,"
                                                 "RazonSocial,PersonaContacto,Observaciones,Texto,Instrucciones"));
    TodosLosAlfanumericos->setChecked(true);
    auto* capaCampos = new QVBoxLayout(campos);
    capaCampos->addWidget(TodosLosAlfanumericos);
    capaCampos->addWidget(SoloConElNombre);
    capaCampos->addWidget(CamposAProcesar);
    // A change of choice toggles both buttons of a group, so the handler runs twice. That does no
    // harm, as it only copies the checked state to the memo.
    for (QRadioButton* b : {TodasLasTablas, SoloLasTablasIndicadas})
        connect(b, &QRadioButton::toggled, this, [this] { ProcesarTablasClick(this); });
    for (QRadioButton* b : {TodosLosAlfanumericos, SoloConElNombre})
        connect(b, &QRadioButton::toggled, this, [this] { ProcesarCamposClick(this); });

    pbProcesar_IniciarConversion = new TButton(this, this);
    pbProcesar_IniciarConversion->SetName(QStringLiteral("pbProcesar_IniciarConversion"));
    pbProcesar_IniciarConversion->SetCaption(QStringLiteral("Iniciar la conversión"));
    connect(pbProcesar_IniciarConversion, &QPushButton::clicked, this,
            [this] { pbProcesar_IniciarConversionClick(this); });
    pbSalir = new TButton(this, this);
    pbSalir->SetName(QStringLiteral("pbSalir"));
    pbSalir->SetCaption(QStringLiteral("&Salir"));
    connect(pbSalir, &QPushButton::clicked, this, [this] { pbSalirClick(this); });
    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));

    auto* rejilla = new QGridLayout;
    auto* lbBases = new TLabel(this, this);
    lbBases->SetCaption(QStringLiteral("Bases de Datos:"));
    rejilla->addWidget(TablaEquivalencias, 0, 0, 3, 1);
    rejilla->addWidget(lbBases, 0, 1);
    rejilla->addWidget(BasesDeDatos, 1, 1);
    auto* opciones = new QVBoxLayout;
    opciones->addWidget(tablas);
    opciones->addWidget(campos);
    rejilla->addLayout(opciones, 2, 1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(pbProcesar_IniciarConversion);
    botones->addStretch(1);
    botones->addWidget(pbSalir);
    auto* capas = new QVBoxLayout(this);
    capas->addWidget(lbAviso);
    capas->addLayout(rejilla, 1);
    capas->addLayout(botones);
    capas->addWidget(StatusBar1);
    resize(720, 520);
    SetPosition(TPosition::poMainFormCenter);

    ADOQuery = new TADOQuery(this);
    ADOQuery->SetName(QStringLiteral("ADOQuery"));
    // Zero removes the time limit, since an UPDATE over a large table may take longer than the
    // default time-out.
    ADOQuery->SetCommandTimeout(0);
    TModuloDatos::EjecutarCreacion(this, [this] {
        if (fGENEINIC) {
            fGENEINIC->ConfigurarForm(this);
            // The database of the connection matters little, because the statements run through
            // this query start with their own USE.
            ADOQuery->SetConnectionString(fGENEINIC->GetADOConnectionString(QStringLiteral("msdb"), QString()));
        }
        ListaBasesDatos(true);
        // The conversion handles only selected entries, so the application's databases start out
        // selected. Lists rebuilt later from the menu are not selected automatically.
        BasesDeDatos->selectAll();
        // The two columns share the width, less a margin of 22 each: at 320 wide, each gets 320 /
        // 2 - 22 = 138.
        const int ancho = std::max(TablaEquivalencias->width(), TablaEquivalencias->minimumWidth());
        TablaEquivalencias->setColumnWidth(0, ancho / 2 - 22);
        TablaEquivalencias->setColumnWidth(1, ancho / 2 - 22);
        // Needed because no toggled signal has been handled for the options checked at first;
        // without these calls both memos would stay enabled.
        ProcesarTablasClick(this);
        ProcesarCamposClick(this);
    });
}

TfGENECCHR::~TfGENECCHR() = default;

void TfGENECCHR::ProcesarTablasClick(TComponent*)
{
    TablasAProcesar->setEnabled(SoloLasTablasIndicadas->isChecked());
}

void TfGENECCHR::ProcesarCamposClick(TComponent*)
{
    CamposAProcesar->setEnabled(SoloConElNombre->isChecked());
}

// Starts at row 1 to leave the headings in place.
void TfGENECCHR::Inicializarlatabla1Click(TComponent*)
{
    for (int f = 1; f <= kFilas; ++f)
        for (int c = 0; c < 2; ++c)
            TablaEquivalencias->SetCells(c, f, QString());
}

namespace {

const QStringList FiltrosTexto = {QStringLiteral("Archivos de Texto (*.txt)"), QStringLiteral("Todos los Archivos (*)")};

} // namespace

void TfGENECCHR::ImportarDesdeTablaClick(TComponent*)
{
    TDialogoArchivo d;
    d.NombreInicial = QStringLiteral("*.txt");
    d.Filtros = FiltrosTexto;
    QString archivo;
    if (Dialogos().ElegirArchivo(d, archivo))
        ImportarEquivalencias(archivo);
}

void TfGENECCHR::ExportarATablaClick(TComponent*)
{
    TDialogoArchivo d;
    d.Titulo = QStringLiteral("Guardar archivo");
    d.NombreInicial = QStringLiteral("Tabla_Equivalencias.txt");
    d.Guardar = true;
    d.Modo = TDialogoArchivo::TModo::Archivos;
    d.Filtros = FiltrosTexto;
    QString archivo;
    // The warning appears only when a file was chosen and could not be written; leaving the dialog
    // without a choice stays silent.
    if (Dialogos().ElegirArchivo(d, archivo) && !ExportarEquivalencias(archivo))
        MensajeAviso(QStringLiteral("No se puede escribir el archivo %1.").arg(archivo));
}

// Reads the pairs from the top down to the first row with both cells empty, so anything below a
// blank row is ignored. A row with only the new value empty is kept, and the conversion then
// deletes the old text.
QList<QPair<QString, QString>> TfGENECCHR::Equivalencias() const
{
    QList<QPair<QString, QString>> r;
    for (int f = 1; f <= kFilas; ++f) {
        const QString anterior = TablaEquivalencias->Cells(0, f), nuevo = TablaEquivalencias->Cells(1, f);
        if (anterior.isEmpty() && nuevo.isEmpty())
            break;
        r.append({anterior, nuevo});
    }
    return r;
}

// The grid is cleared only once the file is open, so an unreadable file leaves the current pairs
// untouched. Reading stops at the first empty line, at the end of the file or after kFilas lines.
void TfGENECCHR::ImportarEquivalencias(const QString& Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    Inicializarlatabla1Click(this);
    QTextStream in(&f);
    for (int fila = 1; fila <= kFilas && !in.atEnd(); ++fila) {
        const QString linea = in.readLine();
        if (linea.isEmpty())
            break;
        // The old value ends at the first semicolon and everything after it is the new value:
        // "a;b;c" gives "a" and "b;c". A line without a semicolon leaves the new value empty.
        TablaEquivalencias->SetCells(0, fila, linea.section(u';', 0, 0));
        TablaEquivalencias->SetCells(1, fila, linea.section(u';', 1));
    }
}

bool TfGENECCHR::ExportarEquivalencias(const QString& Archivo) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export keeps the previous file. It also remembers write errors and makes commit return
    // false, which is why the writes are not checked one by one.
    QSaveFile f(Archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const auto& [anterior, nuevo] : Equivalencias())
        f.write((anterior + u';' + nuevo + u'\n').toUtf8());
    return f.commit();
}

// Reloads the database list and adapts the options to it. With SoloAplicacion it takes the names
// that start with AliasBaseDatosModelo plus the general database; with a model alias "EMP", the
// filter is LIKE 'EMP%' or the general name. Otherwise it takes all databases of the server.
void TfGENECCHR::ListaBasesDatos(bool SoloAplicacion)
{
    QString sql = QStringLiteral("USE master SELECT name FROM sysdatabases ");
    if (SoloAplicacion)
        sql += QStringLiteral("  WHERE name LIKE ") + EntrecomillarSQL(AliasBaseDatosModelo + u'%') +
               QStringLiteral("     OR name = ") + EntrecomillarSQL(AliasBaseDatosGeneral);
    try {
        ADOQuery->Close();
        ADOQuery->SQL().SetText(sql);
        ADOQuery->Open();
        // Cleared only after the query has opened, so an error while opening it leaves the earlier
        // list on screen.
        BasesDeDatos->clear();
        for (; !ADOQuery->Eof(); ADOQuery->Next())
            BasesDeDatos->addItem(ADOQuery->Fields(0)->AsString());
        ADOQuery->Close();
    } catch (const std::exception& e) {
        ADOQuery->Close();
        MensajeAviso(QStringLiteral("¡No ha sido posible encontrar las bases de datos!. Motivo: ") + MotivoDe(e));
        return;
    }
    // "All tables" means the tables of the application's structure definition, so the option is
    // offered only for the application's databases. For the full list the user has to type the
    // table names, and the memo starts empty.
    TodasLasTablas->setEnabled(SoloAplicacion);
    if (SoloAplicacion) {
        TodasLasTablas->setChecked(true);
    } else {
        SoloLasTablasIndicadas->setChecked(true);
        TablasAProcesar->clear();
    }
    TodosLosAlfanumericos->setChecked(true);
}

void TfGENECCHR::AgregarunaBasedeDatosquenoestenlalista1Click(TComponent*) { ListaBasesDatos(false); }

void TfGENECCHR::Crearlalistasoloconlasbasesdedatosdelaaplicacin1Click(TComponent*) { ListaBasesDatos(true); }

// Derives a collation that tells upper from lower case and accented from plain letters out of the
// configured one: Modern_Spanish_CI_AI becomes COLLATE Modern_Spanish_CS_AS. A part that is
// already sensitive stays as it is. It works on a copy, so the global setting does not change.
QString TfGENECCHR::IntercalacionTrabajo()
{
    QString c = NombreIntercalacionMSSQL;
    qsizetype i = c.indexOf(QLatin1String("_CI"));
    if (i >= 0)
        c.replace(i, 3, QStringLiteral("_CS"));
    i = c.indexOf(QLatin1String("_AI"));
    if (i >= 0)
        c.replace(i, 3, QStringLiteral("_AS"));
    return QStringLiteral("COLLATE ") + c;
}

// Builds the UPDATE for one column and one pair. For the column Nombre and the pair "ñ" to "n", it
// sets [Nombre] to REPLACE(CAST ([Nombre] AS VARCHAR(MAX)), 'ñ', 'n') in the rows where [Nombre]
// LIKE '%ñ%'. The WHERE keeps rows without the old text from being rewritten.
QString TfGENECCHR::SentenciaConversion(const QString& BaseDatos, const QString& Tabla, const QString& Campo,
                                        const QString& Anterior, const QString& Nuevo, const QString& Version)
{
    // SQL Server 2000 has no VARCHAR(MAX), so its longest VARCHAR is used there. The cast is
    // needed because REPLACE does not take text columns directly.
    const QString tipo = Version.contains(QLatin1String("Microsoft SQL Server 2000")) ? QStringLiteral("VARCHAR(8000)")
                                                                                       : QStringLiteral("VARCHAR(MAX)");
    const QString c = Identificador(Campo);
    // Applied to both the REPLACE and the LIKE, so that the rows found and the text replaced
    // follow the same comparison. Under a case-insensitive collation, a pair for "a" would change
    // "A" as well.
    const QString intercalacion = IntercalacionTrabajo();
    return QStringLiteral("USE ") + Identificador(BaseDatos) + QStringLiteral(" UPDATE ") + Identificador(Tabla) +
           QStringLiteral("  SET ") + c + QStringLiteral(" =        REPLACE(CAST (") + c + QStringLiteral(" AS ") + tipo +
           QStringLiteral("), ") + EntrecomillarSQL(Anterior) + u' ' + intercalacion + QStringLiteral(", ") +
           EntrecomillarSQL(Nuevo) + QStringLiteral(")   WHERE ") + c + QStringLiteral(" LIKE ") +
           EntrecomillarSQL(u'%' + Anterior + u'%') + u' ' + intercalacion;
}

void TfGENECCHR::Estado(const QString& Texto)
{
    if (fGENEINIC)
        fGENEINIC->MensajeStatusBar(StatusBar1, Texto, QString(), QStringLiteral("SinTraducir"));
    else
        StatusBar1->SetSimpleText(Texto);
    // The conversion runs in the interface thread, so pending events are handled here; otherwise
    // the status text would not be repainted until the end.
    QCoreApplication::processEvents();
}

void TfGENECCHR::IniciarConversion()
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("El proceso de conversión comenzará ahora. ¿Está seguro de que desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    // Only an explicit "SI" starts the conversion; any other answer leaves the data untouched.
    if (respuesta != QLatin1String("SI"))
        return;
    Screen()->SetCursor(crHourGlass);
    try {
        QStringList tablas;
        // The enabled state is checked as well, because the option is disabled while the list
        // holds all databases of the server. The names then come from the memo.
        if (TodasLasTablas->isChecked() && TodasLasTablas->isEnabled())
            tablas = TfGENEINIC::GetTablasArchivoCfg(TfGENEINIC::GetArchivoCfgDefecto(), QString())
                         .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        else
            tablas = Lista(TablasAProcesar->toPlainText());
        for (QString& t : tablas)
            t = t.trimmed().toUpper();
        // Names and pairs are read once before the loops, so every database is converted with the
        // same settings.
        const QStringList nombres = Lista(CamposAProcesar->toPlainText());
        const auto equivalencias = Equivalencias();
        for (int b = 0; b < BasesDeDatos->count(); ++b) {
            if (!BasesDeDatos->item(b)->isSelected())
                continue;
            const QString bd = BasesDeDatos->item(b)->text();
            Estado(QStringLiteral("Procesando B.Datos...") + bd);
            // The general database takes only general tables, and a database whose name contains
            // the model alias takes only the others. A database that is neither gets every table
            // of the list.
            const bool general = bd.compare(AliasBaseDatosGeneral, Qt::CaseInsensitive) == 0;
            const bool empresa = !general && bd.contains(AliasBaseDatosModelo, Qt::CaseInsensitive);
            for (const QString& t : tablas) {
                if (t.isEmpty())
                    break;
                // The lookup is given a schema-qualified name, so "dbo." is put before names
                // without a dot: CLIENTE is looked up as dbo.CLIENTE.
                const bool tablaGeneral = EsTablaBaseDatosGeneral(t.contains(u'.') ? t : QStringLiteral("dbo.") + t);
                if ((general && !tablaGeneral) || (empresa && tablaGeneral))
                    continue;
                Estado(QStringLiteral("Procesando B.Datos/Tabla...") + bd + u'/' + t);
                // Only a table the database's catalog has gets further.
                ADOQuery->Close();
                // Asks the catalog for the table's columns of the listed types. A table the
                // database does not have returns no rows, so the column loop is simply skipped.
                ADOQuery->SQL().SetText(QStringLiteral("USE ") + Identificador(bd) +
                                        QStringLiteral("; SELECT C.Name   FROM SYSCOLUMNS C JOIN SYSOBJECTS O        "
                                                       "ON C.id = O.id   WHERE O.name = ") +
                                        EntrecomillarSQL(t) +
                                        QStringLiteral("    AND C.xtype IN (167, 35, 99, 175, 231, 239)"));
                ADOQuery->Open();
                // The column names are collected and the query closed before any UPDATE, because
                // the same query object runs those statements.
                QStringList columnas;
                for (; !ADOQuery->Eof(); ADOQuery->Next())
                    columnas << ADOQuery->Fields(0)->AsString();
                ADOQuery->Close();
                for (const QString& c : columnas) {
                    // With the name option, a column is kept when its name contains one of the
                    // listed texts, with case respected: "Nombre" matches NombreCliente but not
                    // NOMBRE. An empty list of names therefore leaves out every column.
                    if (SoloConElNombre->isChecked() &&
                        std::none_of(nombres.begin(), nombres.end(), [&](const QString& n) { return c.contains(n); }))
                        continue;
                    Estado(QStringLiteral("Procesando B.Datos/Tabla/Campo...") + bd + u'/' + t + u'/' + c);
                    // Pairs are applied in grid order, each to the result of the one before: with
                    // "A;B" followed by "B;C", an original A ends up as C. The order of the rows
                    // is therefore part of the conversion.
                    for (const auto& [anterior, nuevo] : equivalencias) {
                        Estado(QStringLiteral("Procesando B.Datos/Tabla/Campo/Carácter...") + bd + u'/' + t + u'/' + c +
                               u'/' + anterior);
                        ADOQuery->SQL().SetText(SentenciaConversion(bd, t, c, anterior, nuevo, VersionSQLServer));
                        ADOQuery->ExecSQL();
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        // The handler is outside all the loops, so the first failure ends the whole run. The
        // updates already executed are not undone here.
        ADOQuery->Close();
        MensajeError(MotivoDe(e));
    }
    // Reached after success and after a handled error alike, so the status text and the hourglass
    // cursor do not linger.
    Estado(QString());
    Screen()->SetCursor(crDefault);
}

void TfGENECCHR::pbProcesar_IniciarConversionClick(TComponent*) { IniciarConversion(); }

void TfGENECCHR::pbSalirClick(TComponent*) { close(); }
