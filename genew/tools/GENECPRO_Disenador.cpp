// The programmable listing designer form: its pages, the format table and
// the print or export of the chosen rows.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECPRO.h"
#include "genew/tools/GENELPRO.h"
#include "platform/db/DB.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/os/Procesos.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Runs the listing designer from the choice of fields to the print. ListadoProgramable sets the
// source and opens the format table, showEvent has InicializarListado fill the lists and the range
// grid, and PaginaCambiada keeps selection and grid in step and reads the rows on arriving at
// "Ajustar". pbConformeClick then exports the rows or hands them to the report. ModoDataSet
// decides the route: the caller's table is filtered in place, or a SELECT is built into Query1.
// ListaCampos, ListaTiposCampo and ListaClasesCampo run in parallel, and row i + 1 of the range
// grid belongs to entry i.
const QString kCampoLinea = QStringLiteral("GENEMLISLinea");
const QString kClaseCalculado = QStringLiteral("Calculado");
const QString kClaseData = QStringLiteral("Data");
constexpr int kLongitudPrefijo = 20;

// Fields refused here stay out of the ORDER BY and of the working table's key, where
// EstructuraClasificacion puts them after the sortable columns or leaves them out.
bool NoOrdenable(const TField* Campo)
{
    const TFieldType tipo = Campo->DataType();
    return Campo->Lookup() || IsMemoType(tipo) || tipo == ftBlob || tipo == ftGraphic;
}

// A field's column type and size in a working table; empty type for none.
std::pair<QString, int> TipoTrabajo(const TField* Campo)
{
    switch (Campo->DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
        // The size is held between 1 and 8000: a field reporting 0 gets 1 and one of 9000 gets
        // 8000.
        return {QStringLiteral("ftString"), qBound(1, Campo->Size(), 8000)};
    case ftBoolean:
        return {QStringLiteral("ftString"), 10};
    case ftSmallint: case ftWord:
        return {QStringLiteral("ftSmallint"), 0};
    case ftInteger: case ftAutoInc: case ftLargeint:
        return {QStringLiteral("ftInteger"), 0};
    case ftFloat: case ftCurrency: case ftBCD:
        return {QStringLiteral("ftFloat"), 0};
    case ftDate: case ftTime: case ftDateTime:
        return {QStringLiteral("ftDateTime"), 0};
    case ftMemo: case ftFmtMemo: case ftWideMemo:
        return {QStringLiteral("ftMemo"), 0};
    default:
        return {QString(), 0};
    }
}

// Copies the texts in row order, so a caller can clear or refill the list while it still holds the
// result.
QStringList Elementos(const TListBox* Lista)
{
    QStringList items;
    for (int i = 0; i < Lista->count(); ++i)
        items << Lista->item(i)->text();
    return items;
}

} // namespace

TfGENECPRO::TfGENECPRO(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECPRO"));
    SetCaption(QStringLiteral("Listado Programable"));
    auto* capas = new QVBoxLayout(this);

    auto* cabecera = new QGridLayout;
    NombreFormato = new TComboBox(this, this);
    NombreFormato->SetName(QStringLiteral("NombreFormato"));
    Titulo = new TEdit(this, this);
    Titulo->SetName(QStringLiteral("Titulo"));
    cabecera->addWidget(new QLabel(QStringLiteral("Formato"), this), 0, 0);
    cabecera->addWidget(NombreFormato, 0, 1);
    cabecera->addWidget(new QLabel(QStringLiteral("Título"), this), 1, 0);
    cabecera->addWidget(Titulo, 1, 1);
    capas->addLayout(cabecera);

    // Buttons and boxes start as children of the form; adding one to a page's layout later moves
    // it to that page, as happens with pbAgregar and FormatoFicha.
    auto boton = [this](const QString& Nombre, const QString& Texto, const QString& Ayuda = QString()) {
        auto* b = new TButton(this, this);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Ayuda);
        return b;
    };
    auto casilla = [this](const QString& Nombre, const QString& Texto, bool Marcada) {
        auto* c = new TCheckBox(this, this);
        c->SetName(Nombre);
        c->SetCaption(Texto);
        c->SetChecked(Marcada);
        return c;
    };

    auto* opciones = new QHBoxLayout;
    Apaisado = casilla(QStringLiteral("Apaisado"), QStringLiteral("Apaisado"), false);
    cbTamanio = new TComboBox(this, this);
    cbTamanio->SetName(QStringLiteral("cbTamanio"));
    cbTamanio->addItems({QStringLiteral("A3"), QStringLiteral("A4")});
    cbTamanio->setCurrentText(QStringLiteral("A4"));
    VisualizacionPrevia = casilla(QStringLiteral("VisualizacionPrevia"), QStringLiteral("Visualización Previa"), true);
    Clasificado = casilla(QStringLiteral("Clasificado"), QStringLiteral("Clasificado"), true);
    LimitarPalabras = casilla(QStringLiteral("LimitarPalabras"), QStringLiteral("Limitar Palabras"), false);
    pbExcel_Exportar = boton(QStringLiteral("pbExcel_Exportar"), QStringLiteral("Excel"),
                             QStringLiteral("Exportar los datos a una Hoja Excel"));
    pbExcel_Exportar->setCheckable(true);
    pbDatabase_TablaLogica =
        boton(QStringLiteral("pbDatabase_TablaLogica"), QStringLiteral("Origen"),
              QStringLiteral("Activar el origen de datos desde la Tabla Física/Lógica de la Base de Datos"));
    // The checked state is the only record of the mode: ModoDataSet reads it, so flipping the
    // button changes the source the other methods work on.
    pbDatabase_TablaLogica->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Apaisado, cbTamanio, VisualizacionPrevia, Clasificado,
                                                       LimitarPalabras, pbExcel_Exportar, pbDatabase_TablaLogica})
        opciones->addWidget(w);
    capas->addLayout(opciones);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSeleccion = new TTabSheet(this, PageControl1);
    TabSeleccion->SetCaption(QStringLiteral("Selección"));
    TabDesdeHasta = new TTabSheet(this, PageControl1);
    TabDesdeHasta->SetCaption(QStringLiteral("Desde-Hasta"));
    TabFiltros = new TTabSheet(this, PageControl1);
    TabFiltros->SetCaption(QStringLiteral("Filtros"));
    TabAjustar = new TTabSheet(this, PageControl1);
    TabAjustar->SetCaption(QStringLiteral("Ajustar"));
    capas->addWidget(PageControl1, 1);

    // Selección
    auto* seleccion = new QGridLayout(TabSeleccion);
    LBDisponible = new TListBox(this, TabSeleccion);
    LBDisponible->SetName(QStringLiteral("LBDisponible"));
    LBSeleccionado = new TListBox(this, TabSeleccion);
    LBSeleccionado->SetName(QStringLiteral("LBSeleccionado"));
    // Drag events reach a list's viewport, not the list itself, so the filter goes there. Both
    // lists must exist by now because eventFilter compares with both viewports.
    for (TListBox* lista : {LBDisponible, LBSeleccionado}) {
        lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lista->setDragEnabled(true);
        lista->setAcceptDrops(true);
        lista->setDragDropMode(QAbstractItemView::DragDrop);
        lista->setDefaultDropAction(Qt::MoveAction);
        lista->viewport()->installEventFilter(this);
    }
    seleccion->addWidget(new QLabel(QStringLiteral("Campos Disponibles"), TabSeleccion), 0, 0);
    seleccion->addWidget(new QLabel(QStringLiteral("Campos Seleccionados"), TabSeleccion), 0, 1);
    seleccion->addWidget(LBDisponible, 1, 0);
    seleccion->addWidget(LBSeleccionado, 1, 1);

    // Desde-Hasta
    auto* rangos = new QVBoxLayout(TabDesdeHasta);
    StringGrid = new TStringGrid(this, TabDesdeHasta);
    StringGrid->SetName(QStringLiteral("StringGrid"));
    StringGrid->SetColCount(3);
    rangos->addWidget(StringGrid);

    // Filtros
    auto* filtros = new QGridLayout(TabFiltros);
    ListaCamposFiltros = new TComboBox(this, TabFiltros);
    ListaCamposFiltros->SetName(QStringLiteral("ListaCamposFiltros"));
    Operador = new TComboBox(this, TabFiltros);
    Operador->SetName(QStringLiteral("Operador"));
    Operador->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">="),
                        QStringLiteral("<="), QStringLiteral("<>")});
    Valor = new TEdit(this, TabFiltros);
    Valor->SetName(QStringLiteral("Valor"));
    pbAgregar = boton(QStringLiteral("pbAgregar"), QStringLiteral("&Agregar"));
    MemoFiltros = new QPlainTextEdit(TabFiltros);
    MemoFiltros->setObjectName(QStringLiteral("MemoFiltros"));
    filtros->addWidget(ListaCamposFiltros, 0, 0);
    filtros->addWidget(Operador, 0, 1);
    filtros->addWidget(Valor, 0, 2);
    filtros->addWidget(pbAgregar, 0, 3);
    filtros->addWidget(MemoFiltros, 1, 0, 1, 4);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    const struct {
        const char* nombre;
        const char* caption;
        void (TfGENECPRO::*click)();
    } entradas[] = {
        {"SeleccionarTodoslosCamposDisponibles1", "Seleccionar Todos los Campos Disponibles",
         &TfGENECPRO::SeleccionarTodoslosCamposDisponibles1Click},
        {"DeseleccionarTodoslosCamposSeleccionados1", "Deseleccionar Todos los Campos Seleccionados",
         &TfGENECPRO::DeseleccionarTodoslosCamposSeleccionados1Click},
        {"Borrarfiltros1", "Borrar Filtros", &TfGENECPRO::Borrarfiltros1Click},
    };
    for (const auto& e : entradas) {
        // Copied so that the lambda holds the method pointer itself; the table is gone once the
        // constructor returns.
        const auto click = e.click;
        AgregarOpcionMenu(PopupMenu1, this, QString::fromLatin1(e.nombre), QString::fromUtf8(e.caption),
                          [this, click](TComponent*) { (this->*click)(); });
    }
    for (QWidget* control : std::initializer_list<QWidget*>{LBDisponible, LBSeleccionado, MemoFiltros}) {
        // The custom policy replaces the memo's own edit menu with PopupMenu1. The memo is a plain
        // Qt widget, so the cast below gives null for it.
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& p) {
            const QPoint g = control->mapToGlobal(p);
            PopupMenu1->SetPopupComponent(dynamic_cast<TComponent*>(control));
            PopupMenu1->Popup(g.x(), g.y());
        });
    }

    // Ajustar
    auto* ajustar = new QGridLayout(TabAjustar);
    DSAjustar = new TKVODataSource(this);
    DSAjustar->SetName(QStringLiteral("DSAjustar"));
    DBGrid1 = new TKVODBGrid(this, TabAjustar);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    FormatoFicha = casilla(QStringLiteral("FormatoFicha"), QStringLiteral("Formato Ficha"), false);
    NumeroColumnasFicha = new QSpinBox(TabAjustar);
    NumeroColumnasFicha->setObjectName(QStringLiteral("NumeroColumnasFicha"));
    NumeroColumnasFicha->setRange(1, 10);
    NumeroLineasMemoFicha = new QSpinBox(TabAjustar);
    NumeroLineasMemoFicha->setObjectName(QStringLiteral("NumeroLineasMemoFicha"));
    NumeroLineasMemoFicha->setRange(1, 50);
    NumeroLineasMemoFicha->setValue(3);
    SepararPorPagina = casilla(QStringLiteral("SepararPorPagina"), QStringLiteral("Separar por Página"), false);
    ajustar->addWidget(DBGrid1, 0, 0, 1, 4);
    ajustar->addWidget(FormatoFicha, 1, 0);
    ajustar->addWidget(NumeroColumnasFicha, 1, 1);
    ajustar->addWidget(NumeroLineasMemoFicha, 1, 2);
    ajustar->addWidget(SepararPorPagina, 1, 3);
    FormatoFichaClick();

    auto* botones = new QHBoxLayout;
    pbGuardar = boton(QStringLiteral("pbGuardar"), QStringLiteral("Guardar"));
    pbGuardar2_Como = boton(QStringLiteral("pbGuardar2_Como"), QStringLiteral("Guardar como"));
    pbEliminar = boton(QStringLiteral("pbEliminar"), QStringLiteral("Eliminar"));
    pbRestablecer_Standard = boton(QStringLiteral("pbRestablecer_Standard"), QStringLiteral("Restablecer"));
    pbPrimero = boton(QStringLiteral("pbPrimero"), QStringLiteral("|<"));
    pbAnterior = boton(QStringLiteral("pbAnterior"), QStringLiteral("<"));
    pbSiguiente = boton(QStringLiteral("pbSiguiente"), QStringLiteral(">"));
    pbUltimo = boton(QStringLiteral("pbUltimo"), QStringLiteral(">|"));
    pbFont = boton(QStringLiteral("pbFont"), QStringLiteral("Fuente"));
    pbAyuda = boton(QStringLiteral("pbAyuda"), QStringLiteral("Ayuda"));
    pbConforme = boton(QStringLiteral("pbConforme"), QStringLiteral("Conforme"));
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir "));
    for (TButton* b : {pbGuardar, pbGuardar2_Como, pbEliminar, pbRestablecer_Standard, pbPrimero, pbAnterior,
                       pbSiguiente, pbUltimo, pbFont, pbAyuda, pbConforme, pbSalir})
        botones->addWidget(b);
    capas->addLayout(botones);

    Formato = new TKVOTable(this);
    Formato->SetName(QStringLiteral("Formato"));
    Formato->SetTableName(QStringLiteral("FORMLIST"));
    // AbrirFuentes opens it in query mode under the source table's real name. It supplies the
    // field definitions and the SQL table name, while the rows come from Query1.
    LaTabla = new TKVOTable(this);
    LaTabla->SetName(QStringLiteral("LaTabla"));
    Temporal = new TKVOTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    Temporal->Mostrar100Percent = true;
    Query1 = new TKVOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));

    connect(pbAgregar, &QAbstractButton::clicked, this, [this] { pbAgregarClick(); });
    connect(pbGuardar, &QAbstractButton::clicked, this, [this] { pbGuardarClick(); });
    connect(pbGuardar2_Como, &QAbstractButton::clicked, this, [this] { pbGuardar2_ComoClick(); });
    connect(pbEliminar, &QAbstractButton::clicked, this, [this] { pbEliminarClick(); });
    connect(pbRestablecer_Standard, &QAbstractButton::clicked, this, [this] { InicializarListado(true); });
    connect(pbPrimero, &QAbstractButton::clicked, this, [this] { Navegar(-2); });
    connect(pbAnterior, &QAbstractButton::clicked, this, [this] { Navegar(-1); });
    connect(pbSiguiente, &QAbstractButton::clicked, this, [this] { Navegar(1); });
    connect(pbUltimo, &QAbstractButton::clicked, this, [this] { Navegar(2); });
    connect(pbFont, &QAbstractButton::clicked, this, [this] { pbFontClick(); });
    connect(pbAyuda, &QAbstractButton::clicked, this, [this] { pbAyudaClick(); });
    // Changes only what is painted. The cells keep the raw field names and the bounds as typed,
    // and CondicionRangos reads the bounds from them.
    StringGrid->OnDrawCell = [this](int ACol, int ARow, QStyleOptionViewItem& Option) {
        Option.text = TextoCeldaRangos(ACol, ARow, Option.text);
        Option.palette.setColor(QPalette::Text, Option.palette.color(QPalette::WindowText));
        Option.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        Option.rect.adjust(2, 2, 0, 0);
    };
    connect(pbConforme, &QAbstractButton::clicked, this, [this] { pbConformeClick(); });
    connect(pbSalir, &QAbstractButton::clicked, this, [this] { close(); });
    // toggled also fires when code changes the box, which clicked would not, so the dependent
    // controls follow in both cases.
    connect(FormatoFicha, &QAbstractButton::toggled, this, [this] { FormatoFichaClick(); });
    // activated fires only on the user's choice. CargarNombresFormato refills the box and sets its
    // index, and with currentIndexChanged that would lead back here through InicializarListado.
    connect(NombreFormato, &QComboBox::activated, this, [this] { NombreFormatoChange(); });
    // Connected after the pages were added, so building them does not run PaginaCambiada. It also
    // fires when code changes the page, and pbConformeClick relies on that.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PaginaCambiada(i); });
    // The button has already flipped when clicked arrives, so ListadoProgramable sees the new
    // mode. As the form is visible it is not shown again and no showEvent refills the lists;
    // NombreFormatoChange does that instead.
    connect(pbDatabase_TablaLogica, &QAbstractButton::clicked, this, [this] {
        if (TablaOrigen) {
            ListadoProgramable(TablaOrigen, QString(), QString(), QString());
            NombreFormatoChange();
        }
    });

    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
}

TfGENECPRO::~TfGENECPRO()
{
    // Pages removed while the form goes would change the page after its
    // controls are gone.
    PageControl1->blockSignals(true);
    if (fGENECPRO == this)
        fGENECPRO = nullptr;
}

bool TfGENECPRO::ModoDataSet() const { return pbDatabase_TablaLogica->isChecked(); }

TDataSet* TfGENECPRO::DatosListado() const { return ModoDataSet() ? static_cast<TDataSet*>(TablaOrigen) : Query1; }

QString TfGENECPRO::TablaPlana() const
{
    const TKVOTable* fuente = ModoDataSet() ? TablaOrigen : LaTabla;
    return fuente ? TModuloDatos::NombreTablaOriginal(fuente->TableName()) : QString();
}

// The key is cut to its first 20 characters. The range in ListadoProgramable and the record
// written by pbGuardar2_ComoClick both take it from here, so a new format falls within the range.
QString TfGENECPRO::PrefijoFormatos() const
{
    return (NombreTablaAlternativo.isEmpty() ? TablaPlana() : NombreTablaAlternativo).left(kLongitudPrefijo);
}

QString TfGENECPRO::TipoCampo(const QString& Campo) const
{
    const int i = ListaCampos.indexOf(Campo);
    // Entries read like "CODIGO=ftString", and the section from part 1 on is "ftString". A field
    // not in the list gives an empty type, which the filter builders treat as text.
    return i < 0 ? QString() : ListaTiposCampo[i].section(u'=', 1);
}

// LaTabla is closed before its name changes and is opened only in query mode; the format table is
// needed in both. An exception counts as a failure, so the caller has one result to test.
bool TfGENECPRO::AbrirFuentes()
{
    if (!fGENEINIC)
        return false;
    try {
        if (!ModoDataSet()) {
            LaTabla->Close();
            LaTabla->SetTableName(TModuloDatos::NombreTablaReal(TablaOrigen->TableName()));
            if (!fGENEINIC->AperturaTablaOK(LaTabla))
                return false;
        }
        return Formato->Active() || fGENEINIC->AperturaTablaOK(Formato);
    } catch (const std::exception&) {
        return false;
    }
}

// Order matters: TablaOrigen and the alternative name are set before AbrirFuentes and
// PrefijoFormatos read them. A null table ends the call with nothing changed.
void TfGENECPRO::ListadoProgramable(TKVOTable* Tabla, QString NombreTablaAlt, QString TituloListado, QString Opciones)
{
    if (!Tabla)
        return;
    TituloListadoPorDefecto = TituloListado;
    // Set before the list is filled: with sorting on, the items are placed by their text, and with
    // "CamposOrdenadosOFF" they keep the order of ListaCampos.
    LBDisponible->setSortingEnabled(!Opciones.contains(QLatin1String("CamposOrdenadosOFF")));
    TablaOrigen = Tabla;
    Formato->Close();
    NombreTablaAlternativo = NombreTablaAlt;
    if (ModoDataSet()) {
        // Kept so that closeEvent can give the caller its own filters back after
        // AplicarFiltrosTabla has replaced them.
        FiltrosAnteriores = Tabla->Filter();
        FiltrosAnterioresCalculados = Tabla->FiltroCalculado();
        FilteredAnterior = Tabla->Filtered();
        // Columns moved in a former call follow the fields again.
        DBGrid1->Columns()->SetState(TDBGridColumns::csDefault);
        DSAjustar->SetDataSet(Tabla);
    } else {
        DSAjustar->SetDataSet(Query1);
    }
    DBGrid1->SetDataSource(DSAjustar);
    if (!AbrirFuentes()) {
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir las tablas!"));
        return;
    }
    try {
        const QString prefijo = PrefijoFormatos();
        // With equal lower and upper bounds, the navigation buttons and the name list work on the
        // formats of this prefix.
        Formato->SetRange({TVarRec(prefijo)}, {TVarRec(prefijo)});
        Formato->First();
    } catch (const std::exception&) {
    }
    // A call from the "Origen" button arrives with the form already open, and showing it modally a
    // second time is skipped.
    if (!isVisible())
        ShowModal();
}

void TfGENECPRO::CargarNombresFormato()
{
    NombreFormato->clear();
    if (!Formato->Active())
        return;
    // Filling the box walks all the formats, so the current name is noted first and located again
    // afterwards; InicializarListado goes on to read the record found there. With no formats the
    // name stays empty and nothing is selected.
    const QString actual = Formato->IsEmpty() ? QString() : Formato->FieldByName(QStringLiteral("Nombre"))->AsString();
    Formato->DisableControls();
    for (Formato->First(); !Formato->Eof(); Formato->Next())
        NombreFormato->addItem(Formato->FieldByName(QStringLiteral("Nombre"))->AsString());
    if (!actual.isEmpty())
        Formato->Locate(QStringLiteral("Nombre"), Variant(actual));
    Formato->EnableControls();
    NombreFormato->setCurrentIndex(NombreFormato->findText(actual));
}

void TfGENECPRO::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window;
    // filling everything again would throw away the user's choices.
    if (event->spontaneous())
        return;
    // The page first: leaving "Ajustar" reads the grid, which belongs to
    // the former call.
    PageControl1->setCurrentWidget(TabSeleccion);
    InicializarListado();
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENECPRO::closeEvent(QCloseEvent* event)
{
    if (ModoDataSet() && TablaOrigen) {
        try {
            // The filter is switched off while both texts change and its former state is set last,
            // so the rows are not filtered by one restored text and one of the listing's.
            TablaOrigen->SetFiltered(false);
            TablaOrigen->SetFiltroCalculado(FiltrosAnterioresCalculados);
            TablaOrigen->SetFilter(FiltrosAnteriores);
            TablaOrigen->SetFiltered(FilteredAnterior);
        } catch (const std::exception&) {
            MensajeAviso(QStringLiteral("¡No ha sido posible restaurar los filtros de la tabla!"));
        }
    }
    TForm::closeEvent(event);
}

// Rebuilds the form's contents from the current source and the current format record. With
// Estandar, a closed format table or no saved format, all available fields are selected and the
// memo is empty; otherwise title, selection and memo come from the record. Bounds are not part of
// a format, so the range grid is cleared each time.
void TfGENECPRO::InicializarListado(bool Estandar)
{
    CargarNombresFormato();
    ListaCampos.clear();
    ListaTiposCampo.clear();
    ListaClasesCampo.clear();
    ListaCamposGA.clear();
    NombreTablaGA.clear();
    LBDisponible->clear();
    LBSeleccionado->clear();

    // In query mode the fields come from LaTabla, since Query1 holds only those selected for its
    // last run.
    TDataSet* fuente = ModoDataSet() ? static_cast<TDataSet*>(TablaOrigen) : LaTabla;
    if (!fuente)
        return;
    for (int i = 0; i < fuente->FieldCount(); ++i) {
        const TField* campo = fuente->Fields(i);
        const QString nombre = campo->FieldName();
        if (nombre.compare(kCampoLinea, Qt::CaseInsensitive) == 0 || TModuloDatos::EsCampoNoVisibleUsuarioActual(nombre))
            continue;
        // The three lists grow together, one entry each per field; TipoCampo and CondicionRangos
        // use one index for all of them.
        ListaCampos << nombre;
        ListaTiposCampo << nombre + u'=' + NombreTipoCampo(campo->DataType());
        ListaClasesCampo << (campo->FieldKind() == fkCalculated ? kClaseCalculado : kClaseData);
    }
    // Analysis groups are subqueries of the SELECT, so they are offered only in query mode.
    // ListaCamposGA keeps the category as named, such as "Zona Norte", for the SQL literal, while
    // ListaCampos gets the column name "GA_ZonaNorte".
    if (!ModoDataSet() && ModuloDatos) {
        const QString perfil = PerfilGrupoAnalisis(TablaPlana());
        if (!perfil.isEmpty()) {
            NombreTablaGA = TablaPlana();
            for (const QString& categoria : ModuloDatos->ListaCategoriasGAPerfil(perfil).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                const QString campo = CampoGrupoAnalisis(categoria);
                ListaCamposGA << categoria;
                ListaCampos << campo;
                ListaTiposCampo << campo + QStringLiteral("=ftString");
                ListaClasesCampo << kClaseData;
            }
        }
    }
    LBDisponible->addItems(ListaCampos);

    ListaCamposFiltros->clear();
    for (const QString& campo : Elementos(LBDisponible)) {
        const TField* f = fuente->FindField(campo);
        // Analysis-group columns are not fields of the source, so a name that is not found is
        // accepted; fields that exist but are not stored data, such as calculated and lookup ones,
        // are left out.
        if (!f || f->FieldKind() == fkData)
            ListaCamposFiltros->addItem(campo);
    }
    Operador->setCurrentIndex(-1);
    Valor->clear();

    if (Estandar || !Formato->Active() || Formato->IsEmpty()) {
        Titulo->setText(TituloListadoPorDefecto.isEmpty()
                            ? QStringLiteral("Listado programable de la tabla ") + TablaPlana()
                            : TituloListadoPorDefecto);
        LBSeleccionado->addItems(Elementos(LBDisponible));
        MemoFiltros->clear();
    } else {
        Titulo->setText(Formato->FieldByName(QStringLiteral("Titulo"))->AsString());
        const QStringList guardados =
            Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->AsString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Names no longer available (gone, or hidden from this user) are dropped.
        for (const QString& guardado : guardados)
            for (const QString& campo : ListaCampos)
                if (campo.compare(guardado, Qt::CaseInsensitive) == 0) {
                    // The saved list drives the outer loop, so its order is kept, while the text
                    // added is the source's own spelling of the name.
                    LBSeleccionado->addItem(campo);
                    break;
                }
        MemoFiltros->setPlainText(Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))->AsString());
    }

    StringGrid->clear();
    // One row more than the fields, for the titles. The row count is set before the widths because
    // AnchosRejillaRangos depends on it.
    StringGrid->SetRowCount(ListaCampos.size() + 1);
    StringGrid->SetCells(0, 0, QStringLiteral("Campo"));
    StringGrid->SetCells(1, 0, QStringLiteral("Desde Valor"));
    StringGrid->SetCells(2, 0, QStringLiteral("Hasta Valor"));
    AnchosRejillaRangos();
    for (int i = 0; i < ListaCampos.size(); ++i)
        StringGrid->SetCells(0, i + 1, ListaCampos[i]);
}

void TfGENECPRO::AnchosRejillaRangos()
{
    StringGrid->setColumnWidth(0, 120);
    // The two bound columns share what the field column leaves: at 527 wide they get 200 each, or
    // 192 with more than 10 rows. Neither goes below 40.
    const int ancho = (StringGrid->width() - 127) / 2 - (StringGrid->RowCount() > 10 ? 8 : 0);
    StringGrid->setColumnWidth(1, qMax(40, ancho));
    StringGrid->setColumnWidth(2, qMax(40, ancho));
}

void TfGENECPRO::pbAgregarClick()
{
    if (Valor->text().isEmpty())
        return;
    const QString campo = ListaCamposFiltros->currentText();
    const QString tipo = TipoCampo(campo);
    if (tipo == QLatin1String("ftFloat") && Valor->text().contains(u'.') && !Valor->text().contains(u','))
        Valor->setText(Valor->text().replace(u'.', u','));
    const QString linea = LineaFiltroListado(campo, Operador->currentText(), Valor->text(), tipo,
                                             FormatoFechaListado(ModoDataSet()));
    // The editor works with "\n" and the SQL text with "\r\n", so the memo is converted on the way
    // in and back on the way out. A date that does not parse gives an empty line, and the memo
    // keeps its text.
    MemoFiltros->setPlainText(AgregarLineaFiltro(MemoFiltros->toPlainText().replace(u'\n', QStringLiteral("\r\n")), linea)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString TfGENECPRO::CondicionRangos(bool Calculados) const
{
    QList<TRangoListado> rangos;
    const QString clase = Calculados ? kClaseCalculado : kClaseData;
    // Row i + 1 of the grid belongs to field i, as InicializarListado laid it out. Each call takes
    // one class of field: the calculated ones are meant for the client-side filter, the others for
    // the SELECT or the table's own filter.
    for (int i = 0; i < ListaCampos.size() && i + 1 < StringGrid->RowCount(); ++i) {
        if (ListaClasesCampo[i] != clase)
            continue;
        rangos.append({ListaCampos[i], TipoCampo(ListaCampos[i]), StringGrid->Cells(1, i + 1),
                       StringGrid->Cells(2, i + 1)});
    }
    return CondicionRangosListado(rangos, FormatoFechaListado(ModoDataSet()), Calculados);
}

bool TfGENECPRO::AbrirConsultaListado()
{
    TCursorEspera espera;
    bool bien = false;
    try {
        Query1->Close();
        if (TKVODatabase* base = fGENEINIC ? fGENEINIC->ConexionKVO(QStringLiteral("Database")) : nullptr)
            Query1->SetDatabaseName(base->DatabaseName());
        TConsultaListado c;
        c.Seleccionados = Elementos(LBSeleccionado);
        // The types come from LaTabla, the table behind the SELECT. Analysis-group columns are not
        // among its fields and so remain sortable.
        for (int i = 0; i < LaTabla->FieldCount(); ++i)
            if (NoOrdenable(LaTabla->Fields(i)))
                c.NoOrdenables << LaTabla->Fields(i)->FieldName();
        c.CategoriasGA = ListaCamposGA;
        c.NombreTablaGA = NombreTablaGA;
        c.TablaSQL = LaTabla->TableName();
        c.Filtros = MemoFiltros->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        c.Rangos = CondicionRangos();
        c.Clasificado = Clasificado->isChecked();
        // What a user types in the memo must stay one condition of the WHERE.
        if (!c.Filtros.trimmed().isEmpty())
            ComprobarCondicionSQL(c.Filtros, QStringLiteral("Filtros"));
        // Reached only if ComprobarCondicionSQL has not thrown; a refused memo goes to the handler
        // below and no SQL is set.
        Query1->SQL().SetText(SentenciaListado(c));
        bien = TModuloDatos::EjecutarQuery(Query1, QStringLiteral("Open,Silencio"));
        if (!bien)
            MensajeAviso(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ") +
                         QStringLiteral("la sentencia no se ha podido abrir"));
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ") + QString::fromUtf8(e.what()));
        bien = false;
    }
    // The grid is dressed only when its page is the one shown. pbConformeClick calls this method
    // from other pages just for the rows.
    if (bien && PageControl1->currentWidget() == TabAjustar) {
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            TColumn* columna = DBGrid1->Columns()->Items(i);
            columna->Title().SetCaption(AbreviarTexto(columna->FieldName(), 1));
        }
        for (int i = 0; i < Query1->FieldCount(); ++i) {
            auto* fecha = dynamic_cast<TDateTimeField*>(Query1->Fields(i));
            if (!fecha || fecha->DataType() == ftTime)
                continue;
            fecha->SetDisplayWidth(10);
            // The name decides how a date-time field is shown: one containing "HORA", such as
            // "HoraAlta", is set up as a time and the others as dates. Pure time fields were
            // skipped above.
            if (fecha->FieldName().contains(QLatin1String("HORA"), Qt::CaseInsensitive)) {
                fecha->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
                fecha->OnGetText = &TModuloDatos::GetTextHora;
            } else {
                fecha->OnGetText = &TModuloDatos::GetTextFecha;
            }
        }
    }
    TfGENEINIC::SetInternacionalizacion(this, QString());
    return bien;
}

bool TfGENECPRO::AplicarFiltrosTabla()
{
    if (!TablaOrigen)
        return false;
    QString memo = MemoFiltros->toPlainText();
    // One pass turns four line ends into two, so the replacement is repeated until no empty line
    // is left.
    while (memo.contains(QStringLiteral("\n\n")))
        memo.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    memo = memo.trimmed();
    MemoFiltros->setPlainText(memo);
    try {
        // The filter stays off while its parts change and is switched on once they are complete.
        TablaOrigen->SetFiltered(false);
        // Calculated fields have their own filter text, built without parentheses; the memo and
        // the ranges of stored fields share the normal one.
        TablaOrigen->SetFiltroCalculado(CondicionRangos(true));
        QStringList partes;
        if (!memo.isEmpty()) {
            ComprobarCondicionSQL(memo, QStringLiteral("Filtros"));
            partes << QStringLiteral("(") + memo + QStringLiteral(")");
        }
        const QString rangos = CondicionRangos();
        if (!rangos.isEmpty())
            partes << rangos;
        // The memo's line ends become spaces so that the filter is a single line; the parentheses
        // around the memo keep an OR in it apart from the ranges.
        TablaOrigen->SetFilter(partes.join(QStringLiteral(" AND ")).replace(u'\n', u' '));
        TablaOrigen->SetFiltered(true);
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ") + QString::fromUtf8(e.what()));
        return false;
    }
    SincronizarListaRejilla(QStringLiteral("De Lista a Rejilla"));
    return true;
}

void TfGENECPRO::Borrarfiltros1Click() { MemoFiltros->clear(); }

void TfGENECPRO::SeleccionarTodoslosCamposDisponibles1Click()
{
    // Appended in the available list's order, after those already chosen.
    for (int i = 0; i < LBDisponible->count(); ++i) {
        const QString campo = LBDisponible->item(i)->text();
        if (LBSeleccionado->findItems(campo, Qt::MatchExactly).isEmpty())
            LBSeleccionado->addItem(campo);
    }
}

void TfGENECPRO::DeseleccionarTodoslosCamposSeleccionados1Click() { LBSeleccionado->clear(); }

// Only the exact text "De Lista a Rejilla" copies from list to grid; another value copies the
// grid's order into the list. In data set mode the first direction reorders the table's fields
// themselves, and ClasificarRegistros takes its sort order from them.
void TfGENECPRO::SincronizarListaRejilla(const QString& Modo)
{
    const QStringList seleccion = Elementos(LBSeleccionado);
    if (Modo == QLatin1String("De Lista a Rejilla")) {
        TDBGridColumns* columnas = DBGrid1->Columns();
        TDataSet* datos = DSAjustar->DataSet();
        if (ModoDataSet() && datos && datos->Active()) {
            // The report prints in field order: the fields take the order of
            // the selection, and the columns follow with their widths.
            QHash<QString, int> anchos;
            // Widths are noted by upper-case field name before anything moves, since changing a
            // field's place may lay the columns out again.
            for (int i = 0; i < columnas->Count(); ++i)
                anchos.insert(columnas->Items(i)->FieldName().toUpper(), columnas->Items(i)->Width());
            // Two counters, because a field can lack a grid column: with A, B and C selected and
            // no column for B, the fields take places 0, 1, 2 and the columns 0, 1. Selected names
            // missing from the data set use up neither.
            int posicion = 0, columnaPosicion = 0;
            for (const QString& nombre : seleccion) {
                TField* campo = datos->FindField(nombre);
                if (!campo)
                    continue;
                campo->SetIndex(posicion++);
                if (TColumn* columna = columnas->ColumnOfField(nombre))
                    columna->SetIndex(columnaPosicion++);
            }
            for (int i = 0; i < columnas->Count(); ++i) {
                TColumn* columna = columnas->Items(i);
                const auto ancho = anchos.constFind(columna->FieldName().toUpper());
                if (ancho != anchos.constEnd() && columna->Width() != *ancho)
                    columna->SetWidth(*ancho);
            }
        }
        for (int i = 0; i < columnas->Count(); ++i) {
            TColumn* columna = columnas->Items(i);
            // Unselected fields keep their column but hidden. In data set mode the other direction
            // skips hidden columns; otherwise these fields would come back into the selection.
            columna->SetVisible(seleccion.contains(columna->FieldName(), Qt::CaseInsensitive));
        }
    } else {
        QStringList orden;
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            TColumn* columna = DBGrid1->Columns()->Items(i);
            if (!ModoDataSet() || columna->Visible())
                orden << columna->FieldName();
        }
        // A grid without columns says nothing about the order, and copying it would wipe the
        // user's selection.
        if (!orden.isEmpty()) {
            LBSeleccionado->clear();
            LBSeleccionado->addItems(orden);
        }
    }
}

void TfGENECPRO::PaginaCambiada(int Indice)
{
    // The signal gives only the new page, so PaginaAnterior remembers the one being left. It is
    // updated before any work because the page change on failure, further down, enters this method
    // again.
    QWidget* anterior = PageControl1->widget(PaginaAnterior);
    PaginaAnterior = Indice;
    // Query mode needs nothing here: the SELECT is built again from the list on arriving at
    // "Ajustar".
    if (anterior == TabSeleccion && ModoDataSet())
        SincronizarListaRejilla(QStringLiteral("De Lista a Rejilla"));
    else if (anterior == TabAjustar)
        SincronizarListaRejilla(QStringLiteral("De Rejilla a Lista"));
    // The grid has its real width only once its page is shown.
    if (PageControl1->widget(Indice) == TabDesdeHasta)
        AnchosRejillaRangos();
    if (PageControl1->widget(Indice) == TabAjustar) {
        bool bien = true;
        if (ModoDataSet())
            bien = AplicarFiltrosTabla();
        else
            bien = AbrirConsultaListado();
        if (!bien) {
            // Back without reading the grid: its columns are those of the
            // former listing, not the user's selection.
            PaginaAnterior = PageControl1->indexOf(TabSeleccion);
            PageControl1->setCurrentWidget(TabSeleccion);
            // The nested call has already done the rest for the page now shown.
            return;
        }
    }
    OcultarControlesNoVisiblesUsuario(this);
}

void TfGENECPRO::NombreFormatoChange()
{
    const QString nombre = NombreFormato->currentText();
    if (Formato->Active() && !nombre.isEmpty())
        Formato->Locate(QStringLiteral("Nombre"), Variant(nombre));
    // The page changes before the lists are filled: leaving "Ajustar" copies the grid's order into
    // the selection, and done afterwards that would overwrite the format just loaded.
    PageControl1->setCurrentWidget(TabSeleccion);
    InicializarListado();
}

void TfGENECPRO::Navegar(int Paso)
{
    if (!Formato->Active())
        return;
    if (Paso == -2)
        Formato->First();
    else if (Paso == 2)
        Formato->Last();
    else if (Paso == -1)
        Formato->Prior();
    else
        Formato->Next();
    // As in NombreFormatoChange, the page goes first so that the grid's order does not replace the
    // loaded selection.
    PageControl1->setCurrentWidget(TabSeleccion);
    InicializarListado();
}

void TfGENECPRO::pbGuardarClick()
{
    // This overwrites the current format; with none saved yet there is nothing to edit, and
    // pbGuardar2_ComoClick creates the first one.
    if (!Formato->Active() || Formato->IsEmpty())
        return;
    try {
        Formato->Edit();
        Formato->FieldByName(QStringLiteral("Titulo"))->SetAsString(Titulo->text());
        // One field name per line, separated by the "\r\n" that InicializarListado splits by; the
        // order of the lines is the print order.
        Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->SetAsString(Elementos(LBSeleccionado).join(QStringLiteral("\r\n")));
        Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))
            ->SetAsString(MemoFiltros->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        Formato->Post();
    } catch (const std::exception&) {
        // Leaves edit mode, so the failed changes do not remain pending on the record.
        Formato->Cancel();
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
    }
}

void TfGENECPRO::pbGuardar2_ComoClick()
{
    if (!Formato->Active())
        return;
    QString nombre = NombreFormato->currentText();
    // The current format's name goes in as the starting text and the answer comes back in the same
    // variable; a blank one creates nothing.
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Formato:"), nombre);
    if (nombre.trimmed().isEmpty())
        return;
    try {
        Formato->Insert();
        // The range was set with the same PrefijoFormatos, so the new record is among the formats
        // shown.
        Formato->FieldByName(QStringLiteral("Prefijo"))->SetAsString(PrefijoFormatos());
        Formato->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        Formato->FieldByName(QStringLiteral("Titulo"))->SetAsString(Titulo->text());
        Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->SetAsString(Elementos(LBSeleccionado).join(QStringLiteral("\r\n")));
        Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))
            ->SetAsString(MemoFiltros->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        Formato->Post();
    } catch (const std::exception&) {
        Formato->Cancel();
        MensajeAviso(QStringLiteral("¡Ya existe el formato!"));
        return;
    }
    // CargarNombresFormato selects the name of the current record, so the new one must be current
    // first.
    Formato->Locate(QStringLiteral("Nombre"), Variant(nombre));
    CargarNombresFormato();
}

void TfGENECPRO::pbEliminarClick()
{
    if (!Formato->Active() || Formato->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Esta seguro de querer eliminar el formato actual ?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        Formato->Delete();
    } catch (const std::exception& e) {
        MensajeAviso(QString::fromUtf8(e.what()));
    }
    // Loads whichever format is now current, or the standard listing if the deleted one was the
    // last.
    InicializarListado();
}

void TfGENECPRO::FormatoFichaClick()
{
    const bool ficha = FormatoFicha->isChecked();
    NumeroColumnasFicha->setEnabled(ficha);
    NumeroLineasMemoFicha->setEnabled(ficha);
    SepararPorPagina->setEnabled(ficha);
    // Turning the box off restores 1 column, 3 memo lines and no page separation, so
    // pbConformeClick can pass the values on without asking whether the format is in use.
    if (!ficha) {
        NumeroColumnasFicha->setValue(1);
        NumeroLineasMemoFicha->setValue(3);
        SepararPorPagina->SetChecked(false);
    }
}

QString TfGENECPRO::TextoCeldaRangos(int ACol, int ARow, const QString& Texto)
{
    // The title row is tested first, so the corner cell counts as a title and is not abbreviated.
    if (ARow == 0)
        return TModuloDatos::GetMsgIdioma(Texto, QString(), QString());
    if (ACol == 0)
        return TModuloDatos::GetMsgIdioma(AbreviarTexto(Texto, 1), QString(), QString());
    return Texto;
}

void TfGENECPRO::pbFontClick()
{
    // The grid shows the font the report will print with.
    TfGENEINIC::ElegirFuenteRejilla(DBGrid1, DBGrid1->font());
}

void TfGENECPRO::pbAyudaClick()
{
    // xdg-open leaves the choice of viewer to the desktop; a result other than 0 is taken as a
    // failure.
    if (LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {GetArchivoAyuda()}) != 0)
        MensajeAviso(QStringLiteral("¡ No ha sido posible abrir la ayuda de la aplicación !"));
}

void TfGENECPRO::keyPressEvent(QKeyEvent* event)
{
    // The frame's keyboard filter has already run the standard keys (Enter
    // as Tab among them); F1 is the form's own.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        pbAyudaClick();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

// The available list neither gains nor loses items here. Dropping on the selected list appends the
// names it lacks; dropping the other way just removes them from the selection.
void TfGENECPRO::ArrastrarCampos(TListBox* Origen, TListBox* Destino)
{
    const QList<QListWidgetItem*> elegidos = Origen->selectedItems();
    if (Destino == LBSeleccionado) {
        const QStringList presentes = Elementos(LBSeleccionado);
        for (const QListWidgetItem* item : elegidos)
            if (!presentes.contains(item->text()))
                LBSeleccionado->addItem(item->text());
    } else {
        // takeItem gives up ownership, so the item has to be deleted here. The pointers were
        // copied before the loop, so removing rows does not disturb it.
        for (QListWidgetItem* item : elegidos)
            delete LBSeleccionado->takeItem(LBSeleccionado->row(item));
    }
}

// Describes the working table as text: sortable fields with the row counter among them, then
// memos, then the primary key. The first ten sortable fields form the key in the data set's field
// order, which SincronizarListaRejilla has set to the selection's, so the rows sort by the fields
// as chosen.
QString TfGENECPRO::EstructuraClasificacion(TDataSet* Datos)
{
    QString columnas, claves, resto;
    int numero = 0, ordenables = 0;
    // Writes the counter's line and takes the next column number, so it must be called exactly
    // where the column belongs.
    const auto contador = [&] { columnas += QStringLiteral("/C/%1/ContadorAutoLP/ftInteger/0/*/\r\n").arg(++numero); };
    for (int i = 0; i < Datos->FieldCount(); ++i) {
        const TField* campo = Datos->Fields(i);
        const auto [tipo, longitud] = TipoTrabajo(campo);
        // Calculated and lookup fields are left out altogether, while memos wait for the second
        // pass below.
        if (tipo.isEmpty() || campo->FieldKind() != fkData || NoOrdenable(campo))
            continue;
        const bool clave = ordenables < 10;
        columnas += QStringLiteral("/C/%1/%2/%3/%4/%5\r\n")
                        .arg(++numero)
                        .arg(campo->FieldName(), tipo)
                        .arg(longitud)
                        .arg(clave ? QStringLiteral("*/") : QString());
        if (clave)
            claves += campo->FieldName() + u';';
        // The counter follows the last key field, keeping the key columns together at the front.
        // With 12 sortable fields it is column 11 and the last two become 12 and 13; with 3 it is
        // added after the loop as column 4.
        if (++ordenables == 10)
            contador();
    }
    if (ordenables < 10)
        contador();
    for (int i = 0; i < Datos->FieldCount(); ++i) {
        const TField* campo = Datos->Fields(i);
        const auto [tipo, longitud] = TipoTrabajo(campo);
        if (!tipo.isEmpty() && campo->FieldKind() == fkData && NoOrdenable(campo))
            resto += QStringLiteral("/C/%1/%2/%3/%4/\r\n").arg(++numero).arg(campo->FieldName(), tipo).arg(longitud);
    }
    // For fields A and B the key ends up as "A;B;ContadorAutoLP"; the counter tells apart rows
    // whose other key values are equal.
    return QStringLiteral("Tabla Temporal 2\r\n") + columnas + resto + QStringLiteral("/I/1/<Primary>/") + claves +
           QStringLiteral("ContadorAutoLP");
}

bool TfGENECPRO::ClasificarRegistros()
{
    if (!fGENEINIC || !TablaOrigen)
        return false;
    try {
        Temporal->Close();
        // Removes a working table left by an earlier run; there may be none, so a failure is
        // ignored.
        Temporal->DeleteTable();
    } catch (const std::exception&) {
    }
    try {
        if (!fGENEINIC->CreacionTablaOK(Temporal, EstructuraClasificacion(TablaOrigen), -1))
            return false;
        if (!Temporal->Active())
            Temporal->Open();
        MostrarProgreso(QStringLiteral("ON"), QStringLiteral("Clasificación de Registros"), QStringLiteral("Clasificando..."),
                        QString());
        int fila = 0;
        TablaOrigen->DisableControls();
        // Walks the table as AplicarFiltrosTabla filtered it, so only the rows of the listing are
        // copied.
        for (TablaOrigen->First(); !TablaOrigen->Eof(); TablaOrigen->Next()) {
            try {
                Temporal->Append();
                TModuloDatos::CopiaCamposCoincidentes(TablaOrigen, Temporal, QString(), QString());
                // fila rises only after a successful Post, so the numbers run 1, 2, 3 without a
                // gap for refused rows.
                Temporal->FieldByName(QStringLiteral("ContadorAutoLP"))->SetAsInteger(fila + 1);
                Temporal->Post();
                ++fila;
            } catch (const std::exception&) {
                // A row the working table refuses is left out.
                Temporal->Cancel();
            }
        }
        TablaOrigen->EnableControls();
        TModuloDatos::RefrescarTabla(Temporal, QStringLiteral("Apertura/Cierre"));
        // The working table has fields of its own, so the display widths of the caller's fields
        // are carried over by name.
        for (int i = 0; i < Temporal->FieldCount(); ++i)
            if (const TField* fuente = TablaOrigen->FindField(Temporal->Fields(i)->FieldName()))
                Temporal->Fields(i)->SetDisplayWidth(fuente->DisplayWidth());
        MostrarProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
        return true;
    } catch (const std::exception& e) {
        MostrarProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
        MensajeAviso(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfGENECPRO::pbConformeClick()
{
    // On "Ajustar" the query is already open with what the user sees; from the other pages it is
    // built now.
    if (!ModoDataSet()) {
        if (PageControl1->currentWidget() != TabAjustar && !AbrirConsultaListado())
            return;
    } else {
        // Leaving the page the user is on keeps what was done there: columns
        // moved on "Ajustar" become the selection's order.
        if (PageControl1->currentWidget() == TabAjustar) {
            SincronizarListaRejilla(QStringLiteral("De Rejilla a Lista"));
            if (!AplicarFiltrosTabla())
                return;
        } else {
            // The page change runs PaginaCambiada, which applies the filters; on failure that
            // returns to "Selección", so the page shown afterwards tells whether to go on.
            PageControl1->setCurrentWidget(TabAjustar);
            if (PageControl1->currentWidget() != TabAjustar)
                return;
        }
        // If sorting fails, DSAjustar keeps the caller's table and the listing goes on in that
        // table's order.
        if (Clasificado->isChecked()) {
            SincronizarListaRejilla(QStringLiteral("De Rejilla a Lista"));
            if (ClasificarRegistros())
                DSAjustar->SetDataSet(Temporal);
        }
        TDataSet* origen = DSAjustar->DataSet();
        const QStringList seleccion = Elementos(LBSeleccionado);
        for (int i = 0; i < origen->FieldCount(); ++i) {
            TField* campo = origen->Fields(i);
            const int posicion = seleccion.indexOf(campo->FieldName());
            // Selected fields are tagged 1, 2, 3 and so on in print order, and the others 999.
            campo->SetTag(posicion < 0 ? 999 : posicion + 1);
        }
        // DSAjustar may now hold Temporal, whose columns still need the selection's order and
        // visibility.
        SincronizarListaRejilla(QStringLiteral("De Lista a Rejilla"));
    }
    // Its destructor runs on each exit from here on, by return or exception, and puts the caller's
    // table back in the grid. Declared before the report, it is destroyed after it, so Temporal is
    // not deleted while the report object still exists.
    struct TVuelta {
        TfGENECPRO* f;
        ~TVuelta()
        {
            if (!f->ModoDataSet())
                return;
            try {
                // The grid leaves Temporal before that table is closed and deleted.
                f->DSAjustar->SetDataSet(f->TablaOrigen);
                f->Temporal->Close();
                f->Temporal->DeleteTable();
            } catch (const std::exception&) {
            }
            f->SincronizarListaRejilla(QStringLiteral("De Lista a Rejilla"));
        }
    } vuelta{this};
    TDataSet* datos = ModoDataSet() ? DSAjustar->DataSet() : Query1;
    if (!datos || !datos->Active())
        return;
    if (pbExcel_Exportar->isChecked()) {
        if (ModuloDatos)
            ModuloDatos->ExportarRegistrosAExcel(datos, nullptr, QStringLiteral("LISTPRG.XLS"), QString());
        return;
    }
    auto listado = std::make_unique<TfGENELPRO>(this);
    listado->NumeroColumnasFicha = NumeroColumnasFicha->value();
    listado->NumeroLineasMemoFicha = NumeroLineasMemoFicha->value();
    listado->EsFormatoFicha = FormatoFicha->isChecked();
    listado->SepararPorPaginas = SepararPorPagina->isChecked();
    // The box is the opposite of the report's option: ticked means no word wrap.
    listado->TieneWordWrap = !LimitarPalabras->isChecked();
    listado->ColumnasConTotales = QStringLiteral("Todas");
    listado->TamanioPagina = cbTamanio->currentText();
    // The report leaves out the fields it is told of; the query holds only the selected ones.
    if (ModoDataSet()) {
        const QStringList seleccion = Elementos(LBSeleccionado);
        QStringList ocultos;
        for (int i = 0; i < datos->FieldCount(); ++i)
            if (!seleccion.contains(datos->Fields(i)->FieldName(), Qt::CaseInsensitive))
                ocultos << datos->Fields(i)->FieldName();
        listado->CamposNoVisibles = ocultos.join(u',');
    }
    const QFont fuente = DBGrid1->font();
    TQRFont lbFont;
    lbFont.Name = fuente.family();
    // Qt gives -1 as the point size of a font set in pixels; the report font's default size then
    // stays.
    lbFont.Size = fuente.pointSize() > 0 ? fuente.pointSize() : lbFont.Size;
    lbFont.Bold = fuente.bold();
    lbFont.Italic = fuente.italic();
    listado->LBFont = lbFont;
    TQuickRep* informe = listado->QuickReport;
    informe->DataSet = datos;
    informe->ReportTitle = Titulo->text();
    informe->Page.Orientation =
        Apaisado->isChecked() ? TQRPrinterOrientation::poLandscape : TQRPrinterOrientation::poPortrait;
    if (VisualizacionPrevia->isChecked())
        informe->Preview();
    else if (ModuloDatos)
        ModuloDatos->ImprimirQR(informe, QString());
}

bool TfGENECPRO::eventFilter(QObject* Objeto, QEvent* Evento)
{
    // Maps a viewport back to its list; other objects give null and take the normal path at the
    // end.
    TListBox* destino = Objeto == LBDisponible->viewport()     ? LBDisponible
                        : Objeto == LBSeleccionado->viewport() ? LBSeleccionado
                                                               : nullptr;
    if (destino && (Evento->type() == QEvent::DragEnter || Evento->type() == QEvent::DragMove ||
                    Evento->type() == QEvent::Drop)) {
        // Enter and move events derive from QDropEvent in Qt, so one cast serves the three types.
        auto* arrastre = static_cast<QDropEvent*>(Evento);
        TListBox* origen = destino == LBDisponible ? LBSeleccionado : LBDisponible;
        // Only a drag from the opposite list is accepted; one within the same list or from another
        // widget is refused.
        if (arrastre->source() != origen) {
            arrastre->ignore();
            return true;
        }
        if (Evento->type() == QEvent::Drop) {
            ArrastrarCampos(origen, destino);
            // After a move action Qt's source list deletes the dragged rows itself: the available
            // list would lose its fields, and ArrastrarCampos has already removed those of the
            // selected one. IgnoreAction prevents that.
            arrastre->setDropAction(Qt::IgnoreAction);
        }
        arrastre->accept();
        // Returning true keeps the list's own drop code from inserting the items a second time.
        return true;
    }
    return TForm::eventFilter(Objeto, Evento);
}
