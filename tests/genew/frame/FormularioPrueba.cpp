/*
 * Assembles by hand, control by control, a form with menus, tabbed pages and a data chain, and
 * puts the global variables it depends on into a fixed state around each test. The constructor
 * works from the outside in: menus, panels, pages and their contents, then the table, its fields
 * and the data source, which is finally connected to the grid. The handlers only append text to
 * Recibidos, so a test can read back which of them ran and in what order. The variables that SetUp
 * writes are globals that outlive a test, which is why it assigns every one of them again instead
 * of relying on defaults.
 */
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TStyleManager.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Names a component and hands back the same pointer with its concrete type, so that creating,
// naming and storing it fit in one expression. It takes no ownership.
template <typename T>
T* Nombrado(T* componente, const QString& nombre)
{
    componente->SetName(nombre);
    return componente;
}

// Owner and padre play different parts: owner is the component the item is created under, padre is
// the menu level it appears in. Items are appended, so the order of the calls in the constructor
// is the order in the menu. padre must not be null; an empty atajo leaves the item without a
// shortcut.
TMenuItem* Item(TComponent* owner, TMenuItem* padre, const QString& nombre, const QString& titulo,
                const QString& atajo = QString())
{
    auto* item = Nombrado(new TMenuItem(owner), nombre);
    item->SetCaption(titulo);
    if (!atajo.isEmpty())
        item->SetShortCut(TextToShortCut(atajo));
    padre->Add(item);
    return item;
}

// nombre is the name of the component and campo the column it reads: Table1Peso, for instance, is
// bound to the column Peso. The column is set before the field is attached to the data set.
template <typename T>
T* Campo(TComponent* owner, TDataSet* tabla, const QString& nombre, const QString& campo)
{
    auto* f = Nombrado(new T(owner), nombre);
    f->SetFieldName(campo);
    f->SetDataSet(tabla);
    return f;
}

} // namespace

TfArticulosPrueba::TfArticulosPrueba(TComponent* owner, const QString& nombre) : TForm(owner)
{
    SetName(nombre);
    SetCaption(QStringLiteral("Ficha de Artículos"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(640, 480);

    MainMenu1 = Nombrado(new TMainMenu(this), QStringLiteral("MainMenu1"));
    Ficha1 = Item(this, MainMenu1->Items(), QStringLiteral("Ficha1"), QStringLiteral("&Ficha"));
    Grabar1 = Item(this, Ficha1, QStringLiteral("Grabar1"), QStringLiteral("Grabar"), QStringLiteral("Ctrl+G"));
    Eliminar1 = Item(this, Ficha1, QStringLiteral("Eliminar1"), QStringLiteral("Eliminar"), QStringLiteral("Ctrl+Del"));
    // By the VCL convention, a caption of a single dash makes the item a separator line.
    N1 = Item(this, Ficha1, QStringLiteral("N1"), QStringLiteral("-"));
    Salir1 = Item(this, Ficha1, QStringLiteral("Salir1"), QStringLiteral("Salir"), QStringLiteral("Esc"));
    // The only menu item given a handler in this constructor. It records a bare "Grabar", without
    // the sender's name that the two slots below add.
    Grabar1->OnClick = [this](TComponent*) { Recibidos << QStringLiteral("Grabar"); };

    PopupMenu1 = Nombrado(new TPopupMenu(this), QStringLiteral("PopupMenu1"));
    Buscar1 = Item(this, PopupMenu1->Items(), QStringLiteral("Buscar1"), QStringLiteral("Buscar..."));
    FiltrarRegistrosporValorIgualA = Item(this, PopupMenu1->Items(), QStringLiteral("FiltrarRegistrosporValorIgualA"),
                                          QStringLiteral("Filtrar Registros por Valor Igual a..."));
    QuitarFiltro1 = Item(this, PopupMenu1->Items(), QStringLiteral("QuitarFiltro1"), QStringLiteral("Quitar Filtro"));

    // From here on the first constructor argument is the form as owner and the second is the
    // container the control sits in. Geometry is relative to that container, so pbGrabar2 at (8,
    // 8) is measured from the corner of PanelControl, not of the form.
    PanelControl = Nombrado(new TPanel(this, this), QStringLiteral("PanelControl"));
    PanelControl->setGeometry(0, 0, 640, 40);
    PanelControl->SetBevelOuter(bvRaised);
    pbGrabar2 = Nombrado(new TBitBtn(this, PanelControl), QStringLiteral("pbGrabar2"));
    pbGrabar2->SetCaption(QStringLiteral("Grabar"));
    pbGrabar2->setGeometry(8, 8, 75, 25);
    pb_Salir = Nombrado(new TBitBtn(this, PanelControl), QStringLiteral("pb_Salir"));
    pb_Salir->SetCaption(QStringLiteral("Salir"));
    pb_Salir->setGeometry(88, 8, 75, 25);
    pbx_Buscar = Nombrado(new TSpeedButton(this, PanelControl), QStringLiteral("pbx_Buscar"));
    pbx_Buscar->setGeometry(168, 8, 25, 25);
    // A plain coloured square serves as the glyph, so no image file is needed. At 16 × 16 it fits
    // inside the 25 × 25 button.
    QPixmap lupa(16, 16);
    lupa.fill(Qt::darkCyan);
    pbx_Buscar->SetGlyph(lupa);
    PanelNavegador = Nombrado(new TPanel(this, PanelControl), QStringLiteral("PanelNavegador"));
    PanelNavegador->setGeometry(430, 4, 200, 32);
    PanelNavegador->SetBevelOuter(bvRaised);

    LabelCodigo = Nombrado(new TLabel(this, this), QStringLiteral("LabelCodigo"));
    LabelCodigo->SetCaption(QStringLiteral("Código"));
    LabelCodigo->setGeometry(10, 52, 60, 16);
    EditCodigo = Nombrado(new TEdit(this, this), QStringLiteral("EditCodigo"));
    EditCodigo->setGeometry(80, 50, 100, 21);
    // Read-only blocks typing but not changes from code, so the text set on the next line still
    // goes in.
    EditCodigo->setReadOnly(true);
    EditCodigo->SetText(QStringLiteral("A001"));
    LabelDescripcion = Nombrado(new TLabel(this, this), QStringLiteral("LabelDescripcion"));
    LabelDescripcion->SetCaption(QStringLiteral("Descripción"));
    LabelDescripcion->setGeometry(10, 78, 60, 16);
    EditDescripcion = Nombrado(new TEdit(this, this), QStringLiteral("EditDescripcion"));
    EditDescripcion->setGeometry(80, 76, 300, 21);
    EditDescripcion->SetText(QStringLiteral("Tornillo de acero"));
    ComboFamilia = Nombrado(new TComboBox(this, this), QStringLiteral("ComboFamilia"));
    ComboFamilia->setGeometry(400, 50, 150, 21);
    ComboFamilia->addItems({QStringLiteral("Ferretería"), QStringLiteral("Pintura")});

    PageControl1 = Nombrado(new TPageControl(this, this), QStringLiteral("PageControl1"));
    // Ends at y = 110 + 330 = 440, which leaves 16 pixels before the status bar at 456; that one
    // ends exactly at the form's height, 456 + 24 = 480.
    PageControl1->setGeometry(10, 110, 620, 330);
    TabGeneral = Nombrado(new TTabSheet(this, PageControl1), QStringLiteral("TabGeneral"));
    TabGeneral->SetCaption(QStringLiteral("General"));
    TabPrecios = Nombrado(new TTabSheet(this, PageControl1), QStringLiteral("TabPrecios"));
    TabPrecios->SetCaption(QStringLiteral("Precios"));
    TabNotas = Nombrado(new TTabSheet(this, PageControl1), QStringLiteral("TabNotas"));
    TabNotas->SetCaption(QStringLiteral("Notas"));

    GridLineas = Nombrado(new TStringGrid(this, TabGeneral), QStringLiteral("GridLineas"));
    GridLineas->setGeometry(5, 5, 600, 150);
    GridLineas->SetColCount(3);
    // Row 0 holds the titles and row 1 the sample line; rows 2 and 3 stay empty.
    GridLineas->SetRowCount(4);
    GridLineas->SetFixedCols(0);
    const QStringList titulos = {QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Precio")};
    const QStringList fila = {QStringLiteral("A001"), QStringLiteral("Tornillo"), QStringLiteral("0,15")};
    // The bound must match both the column count set above and the length of the two lists, which
    // are indexed without a check. SetCells takes the column first, then the row. Three columns of
    // 180 take 540 of the grid's 600 pixels.
    for (int c = 0; c < 3; ++c) {
        GridLineas->SetCells(c, 0, titulos[c]);
        GridLineas->SetCells(c, 1, fila[c]);
        GridLineas->setColumnWidth(c, 180);
    }
    ListaTarifas = Nombrado(new TListBox(this, TabPrecios), QStringLiteral("ListaTarifas"));
    ListaTarifas->setGeometry(5, 5, 200, 120);
    ListaTarifas->addItems({QStringLiteral("Tarifa general"), QStringLiteral("Tarifa mayorista")});
    // Created without data: its source is assigned near the end of the constructor, once Table1
    // and DataSource1 exist.
    DBGrid1 = Nombrado(new TKVODBGrid(this, TabPrecios), QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(210, 5, 390, 120);
    VisualizacionPrevia = Nombrado(new TCheckBox(this, TabNotas), QStringLiteral("VisualizacionPrevia"));
    VisualizacionPrevia->SetCaption(QStringLiteral("Visualización previa"));
    VisualizacionPrevia->setGeometry(5, 5, 200, 20);

    StatusBar1 = Nombrado(new TStatusBar(this, this), QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 456, 640, 24);
    StatusBar1->SetSimplePanel(true);
    StatusBar1->SetSimpleText(QStringLiteral("Preparado"));

    // Nothing in this constructor opens the table or gives it a database; it only gets its name,
    // table and fields.
    Table1 = Nombrado(new TKVOTable(this), QStringLiteral("Table1"));
    Table1->SetTableName(QStringLiteral("ARTICULO"));
    DataSource1 = Nombrado(new TDataSource(this), QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    Table1PrecioVenta = Campo<TFloatField>(this, Table1, QStringLiteral("Table1PrecioVenta"), QStringLiteral("PrecioVenta"));
    Table1ImporteNeto = Campo<TFloatField>(this, Table1, QStringLiteral("Table1ImporteNeto"), QStringLiteral("ImporteNeto"));
    Table1TotalBruto = Campo<TFloatField>(this, Table1, QStringLiteral("Table1TotalBruto"), QStringLiteral("TotalBruto"));
    Table1Peso = Campo<TFloatField>(this, Table1, QStringLiteral("Table1Peso"), QStringLiteral("Peso"));
    Table1Coste = Campo<TFloatField>(this, Table1, QStringLiteral("Table1Coste"), QStringLiteral("Coste"));
    Table1Cambio = Campo<TFloatField>(this, Table1, QStringLiteral("Table1Cambio"), QStringLiteral("Cambio"));
    // Coste is left out because it gets its own mask below. Under the Delphi mask rules # drops a
    // missing digit and 0 pads it, so 0.5 reads ".5" with this mask and "0.500" with the one for
    // Coste.
    for (TFloatField* f : {Table1PrecioVenta, Table1ImporteNeto, Table1TotalBruto, Table1Peso, Table1Cambio})
        f->SetDisplayFormat(QStringLiteral("#,###.##"));
    Table1Coste->SetDisplayFormat(QStringLiteral("#,##0.000"));
    Table1FechaAlta = Campo<TDateTimeField>(this, Table1, QStringLiteral("Table1FechaAlta"), QStringLiteral("FechaAlta"));
    Table1HoraAlta = Campo<TDateTimeField>(this, Table1, QStringLiteral("Table1HoraAlta"), QStringLiteral("HoraAlta"));
    DBGrid1->SetDataSource(DataSource1);
    for (const char* campo : {"PrecioVenta", "Cambio"}) {
        TColumn* columna = DBGrid1->Columns()->Add();
        columna->SetFieldName(QLatin1String(campo));
    }
    // Columns are numbered in the order they were added above, so 0 is PrecioVenta and 1 is
    // Cambio. Changing the list in the loop means changing these indices too.
    DBGrid1->Columns()->Items(0)->Title().SetCaption(QStringLiteral("Precio"));
    DBGrid1->Columns()->Items(1)->Title().SetCaption(QStringLiteral("Cambio"));
}

// Records the sender's name after the prefix: Buscar1 as sender gives "Filtrar:Buscar1", and a
// null sender just "Filtrar:".
void TfArticulosPrueba::FiltrarRegistrosporValorClick(TComponent* Sender)
{
    Recibidos << QStringLiteral("Filtrar:") + (Sender ? Sender->Name() : QString());
}

void TfArticulosPrueba::FormActivate(TComponent* Sender)
{
    Recibidos << QStringLiteral("FormActivate:") + (Sender ? Sender->Name() : QString());
}

void AspectoPrueba::SetUp()
{
    // applicationDirPath returns no trailing slash, so it is added here for code that appends a
    // file or folder name directly.
    DirectorioEjecutable = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    ModosAplicacion = QStringLiteral("ADO,evo,Coat");
    AspectoAplicacion = QStringLiteral("Donostia");
    AnularModalidadCoat = QStringLiteral("NO");
    PlataformaWindows = QStringLiteral("Debian GNU/Linux 12");
    ModalidadInterfazOperativa = QStringLiteral("Clasica");
    DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
    // All three DPI values are equal, so the starting ratio between application and forms is 1;
    // Escala changes it for a test.
    DPISistema = 96;
    DPIFormularios = 96;
    DPIAplicacion = 96;
    DesplazamientoMenuLateral = 0;
    IdiomaAplicacion.clear();
    // Goes together with clearing the language, so that no translation cached by an earlier test
    // survives.
    CacheTraducciones.Clear();
    FuenteAplicacion = QFont(QStringLiteral("DejaVu Sans"), 8);
    ModuloDatosCreado = false;
    ModoAdministradorActivado = false;
    ModoControlesNoVisiblesActivado = false;
    VisualizacionPreviaActivada = true;
    VisualizarLogoEmpresaEnMenu = false;
    CodigoUsuarioActual = QStringLiteral("ADMIN");
    FormatoImporte = QStringLiteral("#,##0.00");
    PlantillasNumericas = {QStringLiteral("#,##0.0"), QStringLiteral("#,##0.0000"), QStringLiteral("#,##0.00 €"),
                           QStringLiteral("#,##0.000 kg"), QStringLiteral("0.00%")};
    // The loop variable must be a reference: with a copy, the global lists would keep their
    // entries.
    for (TStringList& campos : CamposPlantillasNumericas)
        campos.Clear();
    ListaControlesNoVisibles.Clear();
    ColorFondoFormulario = clGradientInactiveCaption;
    ColorFondoDialogo = TColor(0xFFEAEA);
    ColorFondoPrincipal = clBtnFace;
    ColorFondoInfo = clInfoBk;
    ColorFondoFijo = clScrollBar;
    URLAccesoMenuWebDistribuidor.clear();
}

// Puts back only the variables listed here; the others keep the last value that SetUp or the test
// gave them.
void AspectoPrueba::TearDown()
{
    TStyleManager::SetStyle(nullptr);
    // TearDown runs after the test body has returned, so a form local to the body is already
    // destroyed. Clearing the pointer keeps the application from holding on to it.
    Application()->SetMainForm(nullptr);
    ModuloDatosCreado = false;
    IdiomaAplicacion.clear();
    CacheTraducciones.Clear();
    DPIAplicacion = 96;
}

// Only writes variables, so call it before the code that reads them. With dpi = 144 the ratio to
// the forms' 96 is 1.5. DPISistema is left alone.
void AspectoPrueba::Escala(int dpi)
{
    ModosAplicacion = QStringLiteral("ADO,evo,Coat");
    DPIFormularios = 96;
    DPIAplicacion = dpi;
}

// Creates the folder, parents included, and returns it with a trailing slash ready for a file
// name. absolutePath also resolves the "..": a program in /build/bin gets
// /build/test-artifacts/aspecto/.
QString AspectoPrueba::CarpetaArtefactos()
{
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artifacts/aspecto");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absolutePath() + QLatin1Char('/');
}
