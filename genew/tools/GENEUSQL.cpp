// The user SQL query window: loading the stored statement with the access
// check, the parameter panel, the checks of the values typed, running the
// statement as a query or a process, the grid and printing.
#include "genew/tools/GENEUSQL.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENELPRO.h"
#include "genew/tools/GENEVMEM.h"
#include "genew/tools/MarcadoresConsulta.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

using MarcadoresConsulta::CopiarMarcadoresRepetidos;
using MarcadoresConsulta::NombreMarcador;
using MarcadoresConsulta::SinTipo;
using MarcadoresConsulta::ValorMarcadorValido;
using MarcadoresConsulta::ValorOpcion;

// A marker whose name, once SinTipo has been applied, holds an underscore counts as a repeat of
// another marker. Repeats get no visible edit box, so they are left out of the count and the
// layout of the parameter panel.
bool EsRepeticion(const QString& Marcador) { return SinTipo(Marcador).contains(u'_'); }

// Every ":" + Marcador standing as a whole word, replaced.
QString SustituirMarcador(QString Sql, const QString& Marcador, const QString& Valor)
{
    // Replaces from left to right on its own copy of the text. With marker "*X", ":*X" is
    // replaced, but ":*X_1" is skipped because an underscore, letter or digit after the match
    // means a longer name.
    const QString buscado = u':' + Marcador;
    qsizetype p = 0;
    while ((p = Sql.indexOf(buscado, p)) >= 0) {
        const qsizetype fin = p + buscado.size();
        if (fin < Sql.size() && (Sql[fin].isLetterOrNumber() || Sql[fin] == u'_')) {
            p = fin;
            continue;
        }
        Sql.replace(p, buscado.size(), Valor);
        // Jumps past the inserted value, so a value that itself contains the marker text is not
        // replaced again and the loop ends.
        p += Valor.size();
    }
    return Sql;
}

// An MDI child is centred in the main window's area through its frame.
void Centrar(QWidget* Form)
{
    // A form that is a window of its own has no frame, so nothing is moved. Otherwise the parent
    // widget is the frame, and the frame's parent is the area it is centred in.
    QWidget* marco = Form->isWindow() ? nullptr : Form->parentWidget();
    if (!marco || !marco->parentWidget())
        return;
    const QRect area = marco->parentWidget()->rect();
    // The floor of 0 keeps the top left corner reachable when the frame is larger than the area:
    // an area 1000 wide and a frame 600 wide give x = 200, while a frame 1200 wide would give -100
    // and is put at 0.
    marco->move(qMax(0, (area.width() - marco->width()) / 2), qMax(0, (area.height() - marco->height()) / 2));
}

// An MDI child's size is carried by its frame.
void Redimensionar(QWidget* Form, int Ancho, int Alto)
{
    // Ancho and Alto are sizes of the form, not of the frame. The frame changes by the difference,
    // so its borders keep their thickness: a form 600 wide in a frame of 610, asked for 700, gives
    // a frame of 710.
    if (Form->isWindow() || !Form->parentWidget())
        Form->resize(Ancho, Alto);
    else
        Form->parentWidget()->resize(Form->parentWidget()->width() + Ancho - Form->width(),
                                     Form->parentWidget()->height() + Alto - Form->height());
}

QToolButton* Boton(QWidget* Padre, QHBoxLayout* Barra, const QString& Nombre, const QString& Texto,
                   const QString& Ayuda)
{
    auto* b = new QToolButton(Padre);
    b->setObjectName(Nombre);
    b->setText(Texto);
    b->setToolTip(Ayuda);
    Barra->addWidget(b);
    return b;
}

} // namespace

// Builds the whole window in code, with no statement loaded yet. EjecutarConsultaSQL must be
// called afterwards to load and start one; until then the run buttons do nothing because Cargado
// is false.
TfGENEUSQL::TfGENEUSQL(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEUSQL"));
    SetFormStyle(fsMDIChild);
    // Closing the window also deletes it, so a pointer kept to it is invalid after close; the
    // destructor clears the global one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The grid is fed from ClientDataSet1 and not from the query, which lets EjecutarConsulta
    // close the query once the rows have been loaded.
    const auto consulta = MarcadoresConsulta::CrearConsultaEnMemoria(this);
    QryConsultasSQL = consulta.Query;
    DataSetProvider1 = consulta.Provider;
    ClientDataSet1 = consulta.ClientDataSet;
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(ClientDataSet1);

    auto* capas = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    pbEditar = Boton(this, barra, QStringLiteral("pbEditar"), QStringLiteral("Modificar"),
                     QStringLiteral("Activar/Desactivar Modificación de Datos"));
    // The pressed state of this button is the modification mode itself: EjecutarConsulta and
    // ActivarModificacionDatos read it, and no separate flag exists.
    pbEditar->setCheckable(true);
    pbImprimir = Boton(this, barra, QStringLiteral("pbImprimir"), QStringLiteral("Imprimir"),
                       QStringLiteral("Imprimir los datos (en impresora)"));
    pbImprimirApaisado = Boton(this, barra, QStringLiteral("pbImprimirApaisado"), QStringLiteral("Apaisado"),
                               QStringLiteral("Imprimir los datos (en impresora en formato apaisado)"));
    pbEjecutar = Boton(this, barra, QStringLiteral("pbEjecutar"), QStringLiteral("Ejecutar"),
                       QStringLiteral("Ejecutar la sentencia SQL (F9)"));
    pbEjecutar->setShortcut(QKeySequence(Qt::Key_F9));
    pbExportar = Boton(this, barra, QStringLiteral("pbExportar"), QStringLiteral("Exportar"),
                       QStringLiteral("Exportar los datos a un fichero de texto (ASCII)"));
    pbImportar = Boton(this, barra, QStringLiteral("pbImportar"), QStringLiteral("Importar"),
                       QStringLiteral("Importar los datos desde un fichero de texto (ASCII)"));
    pbExcel_Exportar = Boton(this, barra, QStringLiteral("pbExcel_Exportar"), QStringLiteral("Excel"),
                             QStringLiteral("Exportar los datos a una Hoja Excel"));
    pbGuardar_Cambios = Boton(this, barra, QStringLiteral("pbGuardar_Cambios"), QStringLiteral("Guardar"),
                              QStringLiteral("Guardar los cambios realizados en la consulta"));
    pbFont = Boton(this, barra, QStringLiteral("pbFont"), QStringLiteral("Letra"),
                   QStringLiteral("Cambio de Tipo de Letra (Pantalla e Impresora)"));
    barra->addStretch();
    pbSalir = Boton(this, barra, QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QStringLiteral("Salir"));
    capas->addLayout(barra);
    // These buttons need rows to work on, so they start disabled and EjecutarConsulta enables them
    // after a query has opened.
    for (QToolButton* b : {pbImprimir, pbImprimirApaisado, pbExportar, pbImportar, pbExcel_Exportar, pbGuardar_Cambios})
        b->setEnabled(false);

    PanelParametros = new TPanel(this, this);
    PanelParametros->SetName(QStringLiteral("PanelParametros"));
    LabelParametros = new TLabel(this, PanelParametros);
    LabelParametros->SetName(QStringLiteral("LabelParametros"));
    LabelParametros->setText(QStringLiteral("Introduzca los valores para la consulta"));
    LabelParametros->setGeometry(8, 2, 400, 17);
    PanelInterior = new TPanel(this, PanelParametros);
    PanelInterior->SetName(QStringLiteral("PanelInterior"));
    pbAplicar = new TButton(this, PanelInterior);
    pbAplicar->SetName(QStringLiteral("pbAplicar"));
    pbAplicar->setText(QStringLiteral("Aplicar"));
    capas->addWidget(PanelParametros);
    // Stays hidden for statements without markers; EjecutarConsultaInteractiva shows it after
    // creating the edit boxes.
    PanelParametros->setVisible(false);

    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDrawColumnCell = [this](TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol,
                                       TColumn* Column, TGridDrawState State) {
        DBGrid1DrawColumnCell(Sender, Canvas, Rect, DataCol, Column, State);
    };
    DBGrid1->OnEditButtonClick = [this](TComponent* Sender) { DBGrid1EditButtonClick(Sender); };
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    const auto opcion = [this](const QString& Nombre, const QString& Texto) {
        return AgregarOpcionMenu(PopupMenu1, this, Nombre, Texto);
    };
    FiltrarRegistrosporValorIgualA = opcion(QStringLiteral("FiltrarRegistrosporValorIgualA"),
                                            QStringLiteral("Filtrar Registros por Valor &Igual a..."));
    FiltrarRegistrosporValorDesde = opcion(QStringLiteral("FiltrarRegistrosporValorDesde"),
                                           QStringLiteral("Filtrar Registros por Valor &Desde..."));
    FiltrarRegistrosporValorHasta = opcion(QStringLiteral("FiltrarRegistrosporValorHasta"),
                                           QStringLiteral("Filtrar Registros por Valor &Hasta..."));
    CancelarFiltros1 = opcion(QStringLiteral("CancelarFiltros1"), QStringLiteral("&Cancelar Filtros"));
    // The three filter items share one handler, which passes Sender on so that the main window can
    // tell which comparison was chosen.
    for (TMenuItem* m : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde, FiltrarRegistrosporValorHasta})
        m->OnClick = [this](TComponent* Sender) { FiltrarRegistrosporValorClick(Sender); };
    CancelarFiltros1->OnClick = [this](TComponent*) { CancelarFiltros1Click(); };
    DBGrid1->SetPopupMenu(PopupMenu1);
    capas->addWidget(DBGrid1, 1);
    StatusBar1 = new TStatusBar(this, this);
    capas->addWidget(StatusBar1);

    // The Aplicar button of the panel and the Ejecutar button of the bar run the same slot, so
    // both go through the same checks.
    connect(pbAplicar, &QPushButton::clicked, this, &TfGENEUSQL::pbEjecutarClick);
    connect(pbEjecutar, &QToolButton::clicked, this, &TfGENEUSQL::pbEjecutarClick);
    // Both print buttons share a slot that looks at sender() to choose the orientation, so a new
    // print button must be told apart there too.
    connect(pbImprimir, &QToolButton::clicked, this, &TfGENEUSQL::pbImprimirClick);
    connect(pbImprimirApaisado, &QToolButton::clicked, this, &TfGENEUSQL::pbImprimirClick);
    connect(pbExportar, &QToolButton::clicked, this, &TfGENEUSQL::pbExportarClick);
    connect(pbImportar, &QToolButton::clicked, this, &TfGENEUSQL::pbImportarClick);
    connect(pbExcel_Exportar, &QToolButton::clicked, this, &TfGENEUSQL::pbExcel_ExportarClick);
    connect(pbGuardar_Cambios, &QToolButton::clicked, this, &TfGENEUSQL::pbGuardar_CambiosClick);
    connect(pbEditar, &QToolButton::clicked, this, &TfGENEUSQL::ActivarModificacionDatos);
    connect(pbFont, &QToolButton::clicked, this, &TfGENEUSQL::pbFontClick);
    connect(pbSalir, &QToolButton::clicked, this, &TfGENEUSQL::pbSalirClick);
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    // With several of these windows open, the global points to the one created last.
    fGENEUSQL = this;
}

TfGENEUSQL::~TfGENEUSQL()
{
    // Compared first because a newer window may have taken over the global; closing the older one
    // must not clear it.
    if (fGENEUSQL == this)
        fGENEUSQL = nullptr;
}

// Decides between query and process by the first word alone. A statement such as "\r\n select *
// from T" becomes "SELECT * FROM T" and is a query; one that opens in another way, even with a
// parenthesis, is run as a process with no result rows.
bool TfGENEUSQL::EsSentenciaConsulta(const QString& Sentencia)
{
    QString texto = Sentencia;
    texto.replace(u'\r', u' ').replace(u'\n', u' ');
    texto = texto.trimmed().toUpper();
    return texto.startsWith(QLatin1String("SELECT")) || texto.startsWith(QLatin1String("WITH"));
}

// Entry point after construction: reads the stored row, checks the user's access, and then either
// shows the parameter panel and waits, or runs the statement at once when it has no markers.
void TfGENEUSQL::EjecutarConsultaSQL(const QString& Descripcion)
{
    SetCaption(Descripcion);
    NombreConsulta = TraducirNombreConsulta(Descripcion, TipoFiltroConsultaSQL);
    // The same condition serves both reads below, so the statement and its instructions come from
    // the same row selection. Both values go through EntrecomillarSQL, since a name may hold a
    // quote.
    const QString donde = QStringLiteral(" FROM FILTRO   WHERE NombreTabla = ") + EntrecomillarSQL(QStringLiteral("SQL")) +
                          QStringLiteral("    AND Descripcion = ") + EntrecomillarSQL(NombreConsulta);
    SentenciaSQL = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT Filtro") + donde, QStringLiteral("Database"),
                                                      QString());
    // A failed read is recognised by its text, which begins with "Error. ". It is cleared so that
    // the message is never run as a statement.
    if (SentenciaSQL.startsWith(QLatin1String("Error. ")))
        SentenciaSQL.clear();
    // Leaves the window open but idle: Cargado stays false, so pbEjecutarClick returns without
    // running anything.
    if (SentenciaSQL.trimmed().isEmpty())
        return;
    // The menu only hides what a user may not run: the row itself decides.
    if (!ModuloDatos || !ModuloDatos->EsConsultaSQLAutorizada(NombreConsulta, CodigoUsuarioActual)) {
        MensajeAviso(QStringLiteral("Vd. no tiene acceso al programa ") + NombreConsulta);
        // Clearing the text, with Cargado still false, keeps F9 and the buttons from running the
        // statement in the time before the queued close takes place.
        SentenciaSQL.clear();
        // The close is queued because it deletes the form; a direct call could free it while this
        // method or its caller is still using it.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    Instrucciones = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT Instrucciones") + donde,
                                                       QStringLiteral("Database"), QString());
    // Missing instructions are not fatal: with an empty text the grid simply keeps its present
    // font.
    if (Instrucciones.startsWith(QLatin1String("Error. ")))
        Instrucciones.clear();
    // Set only after both the statement and the access check have passed, as pbEjecutarClick
    // relies on it.
    Cargado = true;
    // One marker is enough to make the statement interactive. AjustarVentana also reads this flag,
    // to know whether the window has been centred already.
    EsConsultaInteractiva =
        !TModuloDatos::GetParametrosSentenciaSQL(SentenciaSQL, QStringLiteral("ConValoresPorDefecto")).trimmed().isEmpty();
    if (EsConsultaInteractiva) {
        EjecutarConsultaInteractiva(SentenciaSQL, Instrucciones);
        return;
    }
    const QString resultado = EjecutarConsulta(SentenciaSQL, Instrucciones);
    // Without markers, a failed statement or a finished process leaves nothing to show, so the
    // window closes. Only a query that ran without error keeps it open.
    if (!resultado.isEmpty() || !EsSentenciaConsulta(SentenciaSQL))
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

// Builds one label and one edit box for each marker and then waits for the user; the statement is
// run later by pbEjecutarClick.
void TfGENEUSQL::EjecutarConsultaInteractiva(const QString& Sentencia, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    // The old controls are deleted before the lists are cleared, so a second call does not leave
    // stale boxes in the panel.
    qDeleteAll(lbParametros);
    qDeleteAll(edParametros);
    lbParametros.clear();
    edParametros.clear();
    Parametros.clear();
    for (const QString& linea :
         TStringList::TextLines(TModuloDatos::GetParametrosSentenciaSQL(Sentencia, QStringLiteral("ConValoresPorDefecto")))) {
        // The default is the text between the parentheses: a line "X(10)" gives 10, and
        // "X(DiaActual)", in upper or lower case, gives today's date. Without a closed pair of
        // parentheses the default is empty.
        QString valor;
        const qsizetype abre = linea.indexOf(u'(');
        const qsizetype cierra = linea.indexOf(u')', abre + 1);
        if (abre >= 0 && cierra > abre)
            valor = linea.mid(abre + 1, cierra - abre - 1);
        if (valor.compare(QLatin1String("DiaActual"), Qt::CaseInsensitive) == 0)
            valor = DateToStr(Date());
        // Parametros, lbParametros and edParametros run in parallel: entry i of each belongs to
        // the same marker. ValidarParametros and EjecutarConsulta depend on it, so an entry must
        // not be added to or removed from just one of them.
        Parametros << NombreMarcador(linea) + u'=' + valor;
    }
    const auto S = [](int v) { return TfGENEINIC::ScaleValue(v); };
    // Only visible markers decide the size of the panel.
    int visibles = 0;
    for (const QString& p : Parametros)
        if (!EsRepeticion(p.section(u'=', 0, 0)))
            ++visibles;
    // Counts the visible boxes placed so far, which differs from i as soon as a repeat has been
    // passed.
    int v = 0;
    QRect ultima;
    for (int i = 0; i < Parametros.size(); ++i) {
        const QString nombre = SinTipo(Parametros[i].section(u'=', 0, 0));
        const bool repeticion = nombre.contains(u'_');
        auto* etiqueta = new TLabel(this, PanelInterior);
        etiqueta->SetName(QStringLiteral("lb") + nombre);
        // Falls back to the plain name when splitting it into words gives nothing, so a label is
        // not left blank by that.
        etiqueta->setText(SepararPalabras(nombre).isEmpty() ? nombre : SepararPalabras(nombre));
        etiqueta->setStyleSheet(QStringLiteral("color: #000080"));
        const int pos = repeticion ? 0 : v;
        // Two markers to a row, by position: even ones at x = 1, odd ones at x = 249, with rows 24
        // apart. Position 3 gives x = 249 and y = 1 + 24 + 4 = 29, before scaling. Repeats are
        // hidden, so they can all share position 0.
        etiqueta->setGeometry(S(pos % 2 ? 249 : 1), S(1 + 24 * (pos / 2) + 4), S(100), S(13));
        auto* edicion = new TEdit(this, PanelInterior);
        edicion->SetName(QStringLiteral("ed") + nombre);
        edicion->setGeometry(etiqueta->geometry().left() + S(104), etiqueta->geometry().top() - S(4), S(140), S(21));
        edicion->SetText(Parametros[i].section(u'=', 1));
        // A repeat still gets its controls, though hidden and without focus, so that it holds a
        // value at its own index when the parameters are assigned.
        etiqueta->setVisible(!repeticion);
        edicion->setVisible(!repeticion);
        edicion->setFocusPolicy(repeticion ? Qt::NoFocus : Qt::StrongFocus);
        lbParametros << etiqueta;
        edParametros << edicion;
        if (!repeticion) {
            // Remembers the last visible box, beside which the Aplicar button is placed.
            ultima = edicion->geometry();
            ++v;
        }
    }
    // The width leaves room for Aplicar after the last box. With one marker a single column is
    // enough; with an odd count the button falls inside the empty right half of the last row; with
    // an even count the right column ends at 249 + 104 + 140 = 493, so the panel has to be wider.
    const int ancho = visibles <= 1 ? 325 : (visibles % 2 ? 494 : 573);
    // Rounds up to whole rows: 3 markers need 2 rows, which gives a height of 24 * 2 + 2 = 50
    // before scaling.
    const int filas = (visibles + 1) / 2;
    PanelInterior->setGeometry(0, S(8) + S(17), S(ancho), S(24 * filas + 2));
    PanelParametros->setFixedHeight(PanelInterior->height() + S(30));
    PanelParametros->setMinimumWidth(PanelInterior->width());
    // QRect::right() is the last pixel inside the box, hence the + 1 before the gap.
    pbAplicar->setGeometry(ultima.right() + 1 + S(4), ultima.top(), pbAplicar->sizeHint().width(), ultima.height());
    PanelParametros->setVisible(true);
    // A process returns no rows, so the editing and font buttons are of no use and the grid is
    // taken away.
    if (!EsSentenciaConsulta(Sentencia)) {
        LabelParametros->setText(QStringLiteral("Introduzca los datos para realizar el proceso"));
        pbEditar->setEnabled(false);
        pbFont->setEnabled(false);
        // isVisibleTo also answers correctly while the form itself is not yet shown. Once the grid
        // is hidden the test fails, so the window is not shrunk a second time.
        if (DBGrid1->isVisibleTo(this)) {
            const int alto = DBGrid1->height();
            DBGrid1->setVisible(false);
            // Gives back the height of the grid, but never goes below what the remaining controls
            // need.
            Redimensionar(this, width(), qMax(minimumSizeHint().height(), height() - alto));
        }
    } else {
        LabelParametros->setText(QStringLiteral("Introduzca los valores para la consulta"));
    }
    Centrar(this);
    if (isMinimized() || isMaximized())
        showNormal();
    for (TEdit* e : edParametros)
        if (e->focusPolicy() != Qt::NoFocus) {
            // Puts the cursor in the first box the user can type in, passing over repeats.
            e->setFocus();
            break;
        }
}

bool TfGENEUSQL::ValidarParametros()
{
    // Must come before the checks: the boxes of repeated markers are hidden, so their values can
    // only come from this copy and not from the user.
    CopiarMarcadoresRepetidos(this, Parametros, edParametros);
    for (int i = 0; i < edParametros.size(); ++i) {
        const QString marcador = Parametros[i].section(u'=', 0, 0);
        const QString nombre = SinTipo(marcador);
        // The name handed to the check is built the same way as the label, so the user can match
        // it to a box.
        const QString visible = SepararPalabras(nombre).isEmpty() ? nombre : SepararPalabras(nombre);
        // Stops at the first value refused; later boxes are not checked until the next attempt.
        if (!ValorMarcadorValido(marcador, edParametros[i]->Text(), visible))
            return false;
    }
    return true;
}

// Runs the statement with the values now in the edit boxes. The result is empty both on success
// and when a value is refused, so an empty result does not prove that the statement ran; only a
// failed run gives an "Error: ..." text.
QString TfGENEUSQL::EjecutarConsulta(const QString& Sentencia, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    // Disabled before anything can fail, and enabled again only after a successful open.
    for (QToolButton* b : {pbExportar, pbImportar, pbGuardar_Cambios})
        b->setEnabled(false);
    // The data sets must be closed before the statement is changed. A failure to close the
    // previous result is ignored, so that it does not block the new run.
    try {
        ClientDataSet1->Close();
        QryConsultasSQL->Close();
    } catch (const std::exception&) {
    }
    if (!ValidarParametros())
        return QString();
    // Defaults are no part of the statement run.
    QString sql = Sentencia;
    for (const QString& linea :
         TStringList::TextLines(TModuloDatos::GetParametrosSentenciaSQL(Sentencia, QStringLiteral("ConValoresPorDefecto")))) {
        const QString conDefecto = linea.section(u'=', 0, 0);
        // Turns ":X(10)" into ":X" in the local copy, so that the marker in the statement has the
        // same name as in Parametros. The stored statement keeps its defaults and can be run
        // again.
        if (conDefecto.contains(u'(') && !EsRepeticion(conDefecto))
            sql.replace(u':' + conDefecto, u':' + NombreMarcador(conDefecto));
    }
    // A list marker becomes its values, each a literal (never bound).
    for (int i = 0; i < Parametros.size(); ++i) {
        const QString marcador = Parametros[i].section(u'=', 0, 0);
        // Only markers beginning with "*" are treated as lists. The replacement is made in the
        // local copy, so the next run finds the marker again and can put other values in its
        // place.
        if (marcador.startsWith(u'*') && !EsRepeticion(marcador))
            sql = SustituirMarcador(sql, marcador, EntrecomillarLista(edParametros[i]->Text()));
    }
    QryConsultasSQL->SQL().SetText(sql);
    QString valores;
    // The values are joined in marker order, each followed by a bar: 5 and 7 give "5|7|".
    for (int i = 0; i < edParametros.size(); ++i) {
        QString valor = edParametros[i]->Text();
        // Markers beginning with "#" accept a point as decimal sign: where the separator is a
        // comma, "2.5" is passed as "2,5".
        if (Parametros[i].startsWith(u'#'))
            valor.replace(u'.', FormatSettings().DecimalSeparator);
        valores += valor + u'|';
    }
    TModuloDatos::AsignaParametrosQuery(QryConsultasSQL, valores);
    // Decided on the statement as stored, and used below for the status text, for the way of
    // running and for what happens with the result.
    const bool consulta = EsSentenciaConsulta(Sentencia);
    QString resultado;
    {
        // Lives until the end of this block, so it is released on each way out, exceptions
        // included, before the buttons are set.
        const TCursorEspera cursor;
        StatusBar1->SetSimpleText(consulta ? QStringLiteral("Ejecutando la consulta...")
                                           : QStringLiteral("Procesando datos..."));
        try {
            if (TModuloDatos::EjecutarQuery(QryConsultasSQL, consulta ? QStringLiteral("Open") : QStringLiteral("ExecSQL"))) {
                if (consulta) {
                    ClientDataSet1->Open();
                    ClientDataSet1->First();
                    pbExportar->setEnabled(true);
                    // Importing and saving depend on the mode at the moment of the run, which is
                    // why ActivarModificacionDatos asks the user to run the query again.
                    pbImportar->setEnabled(pbEditar->isChecked());
                    pbGuardar_Cambios->setEnabled(pbEditar->isChecked());
                    ConfigurarRejilla();
                    AjustarVentana();
                } else {
                    MensajeInformacion(QStringLiteral("El proceso ha finalizado correctamente"));
                }
                // Cleared only after AjustarVentana has used it, and only on success, so a failed
                // first attempt still leaves the initial sizing for the next one.
                EsPrimeraConsulta = false;
            } else {
                // Reached when EjecutarQuery returns false without throwing. No message is shown
                // from here; only the exception path below shows one with its reason.
                resultado = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");
            }
        } catch (const std::exception& e) {
            MensajeAviso(QStringLiteral("¡No ha sido posible realizar la consulta SQL! Motivo: ") + MotivoDe(e));
            resultado = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");
        }
    }
    try {
        // The rows are already held by ClientDataSet1, so the query is no longer needed.
        QryConsultasSQL->Close();
    } catch (const std::exception&) {
    }
    // These three follow pbExportar, which is enabled only when a query has opened; after an error
    // or a process they end up disabled.
    for (QToolButton* b : {pbExcel_Exportar, pbImprimir, pbImprimirApaisado})
        b->setEnabled(pbExportar->isEnabled());
    StatusBar1->SetSimpleText(QString());
    return resultado;
}

void TfGENEUSQL::AjustarVentana()
{
    // Total width of the columns, compared below with the window and with the grid.
    const int columnas = TModuloDatos::GeTKVODBGridColumnsSize(DBGrid1);
    // The window grows only on the first successful run; later runs keep the size the user has
    // given it. Columns adding up to 900 in a window 700 wide give 940, and the result is at least
    // 640.
    if (EsPrimeraConsulta) {
        int ancho = qMax(width(), columnas + 40);
        ancho = qMax(ancho, 640);
        if (PanelParametros->isVisibleTo(this))
            ancho = qMax(ancho, PanelInterior->width() + 40);
        Redimensionar(this, ancho, height());
        // An interactive window was already centred when its panel was built, and the user may
        // have moved it since.
        if (!EsConsultaInteractiva)
            Centrar(this);
    }
    // Narrow columns share the grid's width.
    if (columnas < DBGrid1->width())
        TModuloDatos::RedimensionarDBGrid(DBGrid1, QString());
    if (isMinimized() || isMaximized())
        showNormal();
}

void TfGENEUSQL::AplicarFuente(const QString& Fuente)
{
    // The setting is a comma separated list of family, style, colour and size, in which missing
    // parts are allowed: "Arial,,,10" sets the family and the size and leaves the colour as it is.
    const QStringList partes = Fuente.split(u',');
    const QFont aplicacion = FuenteAplicacion.value_or(QApplication::font());
    QFont fuente = DBGrid1->font();
    QString nombre = partes.value(0).trimmed();
    // This old bitmap font name is taken to mean the application's own font family.
    if (nombre == QLatin1String("MS Sans Serif"))
        nombre = aplicacion.family();
    if (!nombre.isEmpty())
        fuente.setFamily(nombre);
    if (partes.size() > 1) {
        // One style at most; any other name is the regular style.
        const uint8_t estilo = EstiloFuenteDeNombre(partes[1].trimmed());
        fuente.setBold(estilo == fsBold);
        fuente.setItalic(estilo == fsItalic);
        fuente.setUnderline(estilo == fsUnderline);
        fuente.setStrikeOut(estilo == fsStrikeOut);
    }
    if (partes.size() > 2 && !partes[2].trimmed().isEmpty())
        SetControlFontColor(DBGrid1, ColorDeNombre(partes[2].trimmed()));
    bool ok = false;
    // A missing, non-numeric or non-positive size leaves ok false or fails the test below, and the
    // grid keeps its present size.
    const int tamano = partes.value(3).trimmed().toInt(&ok);
    if (ok && tamano > 0) {
        // The designed system size follows the application's font and the screen.
        if (tamano == 8 || tamano == 9)
            fuente.setPointSize(TfGENEINIC::ScaleValue(aplicacion.pointSize() > 0 ? aplicacion.pointSize() : tamano));
        else
            fuente.setPointSize(tamano);
    }
    DBGrid1->setFont(fuente);
    DBGrid1->SetTitleFont(fuente);
    DBGrid1->SetTitleFontColor(fGENEINIC ? fGENEINIC->GetBetterColor(clNavy) : clNavy);
}

void TfGENEUSQL::ConfigurarRejilla()
{
    // The font has to be applied first, because the column widths below are measured with it.
    const QString fuente = ValorOpcion(Instrucciones, QStringLiteral("Font"));
    if (!fuente.trimmed().isEmpty())
        AplicarFuente(fuente);
    OcultarControlesNoVisiblesUsuario(this);
    // Approximate width of one character, taken from a capital A plus 2 pixels. If it comes to 10,
    // a field of 12 characters gets a column of 120.
    const int letra = QFontMetrics(DBGrid1->font()).horizontalAdvance(u'A') + 2;
    TDBGridColumns* columnas = DBGrid1->Columns();
    for (int i = 0; i < columnas->Count(); ++i) {
        TColumn* columna = columnas->Items(i);
        TField* campo = columna->Field();
        if (!campo)
            continue;
        columna->Title().SetCaption(AbreviarTexto(campo->FieldName(), 1));
        // A memo has no useful length to measure, so it gets a fixed width and a button that leads
        // to DBGrid1EditButtonClick. The continue skips the number and date settings.
        if (IsMemoType(campo->DataType())) {
            columna->SetButtonStyle(cbsEllipsis);
            columna->SetWidth(TfGENEINIC::ScaleValue(200));
            continue;
        }
        columna->SetWidth(AnchoCampo(campo) * letra);
        if (auto* numero = dynamic_cast<TFloatField*>(campo))
            numero->SetDisplayFormat(TfGENEINIC::ReasignaPlantilla(campo->FieldName()));
        if (auto* fecha = dynamic_cast<TDateTimeField*>(campo)) {
            fecha->SetDisplayWidth(10);
            // A date field is shown as a time when its name contains "HORA" in any case, as in
            // "HoraEntrada"; other date fields are shown as dates. The choice rests on the name
            // alone, so renaming a column in the statement can change its format.
            if (campo->FieldName().toUpper().contains(QLatin1String("HORA"))) {
                fecha->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
                campo->OnGetText = &TModuloDatos::GetTextHora;
            } else {
                campo->OnGetText = &TModuloDatos::GetTextFecha;
            }
        }
    }
}

void TfGENEUSQL::DBGrid1DrawColumnCell(TDBGrid*, TCanvas& Canvas, const QRect& Rect, int, TColumn* Column, int State)
{
    TField* campo = Column ? Column->Field() : nullptr;
    if (!campo)
        return;
    // The grid writes in the window text colour: a colour of the "Font"
    // setting is put on the cells here.
    const TColor color = ControlFontColor(DBGrid1);
    // Selected cells are left out so that their text keeps the selection colour.
    const bool coloreado = color != clWindowText && !(State & gdSelected);
    if (coloreado)
        Canvas.SetFontColor(color);
    if (IsMemoType(campo->DataType())) {
        QString texto = campo->AsString();
        // The pair "\r\n" is replaced first so that it gives one space; the other way round it
        // would give two. The memo is then drawn as a single line.
        texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        Canvas.TextRect(Rect, Rect.left() + 4, Rect.top() + 2, texto);
    } else if (coloreado) {
        // Only reached for a coloured, unselected cell; other non-memo cells keep what the grid
        // has drawn.
        const QString texto = campo->DisplayText();
        const int ancho = QFontMetrics(Canvas.Font()).horizontalAdvance(texto);
        // Right-aligned text is placed by its measured width: with a right edge of 100 and a text
        // 30 wide, it starts at 69.
        const int x = Column->Alignment() == taRightJustify ? Rect.right() - 1 - ancho : Rect.left() + 2;
        Canvas.TextRect(Rect, x, Rect.top() + 2, texto);
    }
}

void TfGENEUSQL::DBGrid1EditButtonClick(TComponent*)
{
    AbrirCeldaMemo(DBGrid1, ClientDataSet1, QStringLiteral("Consultas SQL"));
}

void TfGENEUSQL::FiltrarRegistrosporValorClick(TComponent* Sender)
{
    if (fGENEINIC && ClientDataSet1->Active())
        fGENEINIC->FiltrarRegistrosporValorClick(Sender, DBGrid1, QString());
}

void TfGENEUSQL::pbFontClick() { TfGENEINIC::ElegirFuenteRejilla(DBGrid1, DBGrid1->font()); }

void TfGENEUSQL::ActivarModificacionDatos()
{
    // The access is looked up only when the mode is being switched on; switching it off is always
    // allowed.
    if (pbEditar->isChecked() && ModuloDatos &&
        ModuloDatos->TipoAccesoPrograma(CodigoUsuarioActual, NombreConsulta, QStringLiteral("Silenciosa")) ==
            QLatin1String("Solo Lectura")) {
        // A read-only user may look but not change.
        pbEditar->setChecked(false);
        MensajeAviso(QStringLiteral("Vd. sólo tiene acceso de consulta a ") + NombreConsulta);
        return;
    }
    DBGrid1->SetReadOnly(!pbEditar->isChecked());
    // Importing stops at once when the mode is switched off, while switching it on takes full
    // effect only with the next run. The save button is not touched here, so changes already made
    // can still be saved.
    if (!pbEditar->isChecked())
        pbImportar->setEnabled(false);
    else
        MensajeInformacion(QStringLiteral(
            "Para hacer efectiva la activación de la Modificación de Datos debe volver a ejecutar la consulta."));
}

void TfGENEUSQL::CancelarFiltros1Click()
{
    try {
        // The filter is switched off before its text is cleared, so the data set is not filtering
        // while the expression changes.
        ClientDataSet1->SetFiltered(false);
        ClientDataSet1->SetFilter(QString());
    } catch (const std::exception&) {
    }
}

void TfGENEUSQL::pbEjecutarClick()
{
    // Covers a row that could not be read and a user without access; in both cases Cargado is
    // still false.
    if (SentenciaSQL.trimmed().isEmpty() || !Cargado)
        return;
    EjecutarConsulta(SentenciaSQL, Instrucciones);
}

void TfGENEUSQL::pbImprimirClick()
{
    if (!ClientDataSet1->Active())
        return;
    // The listing form lives only for this call, so the preview or the printing must be finished
    // with it before the method returns.
    auto listado = std::make_unique<TfGENELPRO>(this);
    listado->TieneWordWrap = true;
    listado->ColumnasConTotales = QStringLiteral("Todas");
    const QFont fuente = DBGrid1->font();
    TQRFont lbFont;
    lbFont.Name = fuente.family();
    // A font sized in pixels reports a point size of -1; the listing font then keeps its own
    // default size.
    lbFont.Size = fuente.pointSize() > 0 ? fuente.pointSize() : lbFont.Size;
    lbFont.Bold = fuente.bold();
    lbFont.Italic = fuente.italic();
    // The colour is passed on only when one has been set for the grid; otherwise the default
    // colour of the listing font stays.
    if (ControlFontColor(DBGrid1) != clWindowText)
        lbFont.Color = ControlFontColor(DBGrid1);
    listado->LBFont = lbFont;
    TQuickRep* informe = listado->QuickReport;
    informe->DataSet = ClientDataSet1;
    informe->ReportTitle = Caption();
    // Only the landscape button gives landscape; a direct call, where sender() is null, prints in
    // portrait.
    informe->Page.Orientation = sender() == pbImprimirApaisado ? TQRPrinterOrientation::poLandscape
                                                                : TQRPrinterOrientation::poPortrait;
    // Starts as "NO", so unless the question sets it to "SI" the report goes to the printer path
    // and not to the preview.
    QString respuesta = QStringLiteral("NO");
    MensajePregunta(QStringLiteral("¿Desea realizar una visualización previa?"), respuesta);
    if (respuesta == QLatin1String("SI"))
        informe->Preview();
    else if (ModuloDatos)
        ModuloDatos->ImprimirQR(informe, QString());
}

void TfGENEUSQL::pbGuardar_CambiosClick()
{
    if (!ClientDataSet1->Active() || !ClientDataSet1->Recordset())
        return;
    // A row still being edited is posted first, so that its changes are among those applied below.
    if (ClientDataSet1->State() != dsBrowse)
        ClientDataSet1->Post();
    // The user's closed tables stay untouched, whatever the statement read.
    for (const TColumnDef& c : ClientDataSet1->Recordset()->Columns())
        if (!c.OriginTable.isEmpty() && ModuloDatos && !ModuloDatos->EsTablaAccesible(CodigoUsuarioActual, c.OriginTable)) {
            MensajeAviso(QStringLiteral("Vd. no tiene acceso a la tabla ") + c.OriginTable);
            return;
        }
    try {
        const TCursorEspera cursor;
        // Errors while applying are shown with their reason and do not leave this slot; the window
        // stays open.
        ClientDataSet1->ApplyUpdates();
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No ha sido posible guardar los cambios! Motivo: ") + MotivoDe(e));
    }
}

void TfGENEUSQL::pbExportarClick()
{
    if (ModuloDatos && ClientDataSet1->Active())
        ModuloDatos->ExportarRegistros(ClientDataSet1, nullptr, QStringLiteral("SQL.TXT"), QString());
}

void TfGENEUSQL::pbImportarClick()
{
    if (ModuloDatos && ClientDataSet1->Active())
        ModuloDatos->ImportarRegistros(ClientDataSet1, nullptr, QStringLiteral("SQL.TXT"), QString());
}

void TfGENEUSQL::pbExcel_ExportarClick()
{
    if (ModuloDatos && ClientDataSet1->Active())
        ModuloDatos->ExportarRegistrosAExcel(ClientDataSet1, nullptr, QStringLiteral("SQL.XLS"), QString());
}

// Closing also deletes the form, because of WA_DeleteOnClose.
void TfGENEUSQL::pbSalirClick() { close(); }
