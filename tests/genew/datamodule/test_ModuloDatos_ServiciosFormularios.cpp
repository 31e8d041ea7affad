// Services of the data module for forms and controls: extended grid layouts
// in memory, user-hidden columns, edit states, menu caption paths, MDI
// children called by class name, the calendar scale and the filter over
// calculated fields.
#include "MensajesPrueba.h"
#include "RejillasPrueba.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TStringGrid.h"

#include "platform/db/DataSetFixture.h"
#include "support/PixelesPrueba.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test here drives static methods of TModuloDatos and compares the result with exact text,
// column lists, child windows or pixel counts. Two fixtures hold the setup: one opens a dataset
// with a grid bound to it, the other shows a main form with an MDI area and registers a small
// program class. Both swap the global ServicioMensaje for a recorder that fills avisos, and put
// the old one back at the end. The calendar, calculated-field and filter tests use no fixture and
// build their own images and datasets. Global state changed by a test has to be restored, because
// the tests share one process.
class Servicios : public ::testing::Test {
protected:
    TServicioMensaje servicioAnterior = nullptr;
    QString ocultosAnterior;
    TDataSet datos;
    TDataSource fuente;
    std::unique_ptr<TKVODBGrid> grid;

    void SetUp() override
    {
        // The message service and the hidden-field list are globals, so their values are saved
        // before anything is replaced. The recordset has to be in place before Open(), and the
        // grid comes last so that it binds to a dataset that already has its fields.
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        ocultosAnterior = ListaCamposNoVisiblesUsuario;
        avisos.clear();
        datos.SetRecordset(std::make_shared<TRecordset>(std::vector<TColumnDef>{
            Col("Codigo", ftInteger), Col("Nombre", ftString, 20), Col("Precio", ftFloat),
            Col("Coste", ftFloat)}));
        fuente.SetDataSet(&datos);
        datos.Open();
        grid = std::make_unique<TKVODBGrid>(nullptr);
        grid->SetDataSource(&fuente);
    }
    void TearDown() override
    {
        // The grid goes first, while the recorder is still installed and the data source it points
        // to still exists.
        grid.reset();
        ServicioMensaje = servicioAnterior;
        ListaCamposNoVisiblesUsuario = ocultosAnterior;
    }
    // Each column comes back as "field:width:title:V", with H instead of V when it is hidden, so
    // one list comparison covers order, width, title and visibility.
    QStringList Columnas() const { return ColumnasRejilla(grid.get()); }
    TColumn* Agregar(const char* campo, int ancho, const QString& titulo, bool visible = true)
    {
        TColumn* c = grid->Columns()->Add();
        c->SetFieldName(campo);
        c->SetWidth(ancho);
        c->Title().SetCaption(titulo);
        c->SetVisible(visible);
        return c;
    }
};

} // namespace

// The layout text must be enough to restore columns that the rebuilt grid no longer has, and must
// win over the widths, titles and order of those it does have.
TEST_F(Servicios, TheExtendedLayoutCarriesAGridAcrossARebuild)
{
    Agregar("Codigo", 60, "Código");
    Agregar("Precio", 70, "Precio, euros|IVA...");
    Agregar("Nombre", 120, "Nombre", false);
    // The pick list is not part of the layout text. It survives only if SetConfiguracionGrid takes
    // it from the column that the grid already holds for that field.
    grid->Columns()->Items(2)->PickList() = QStringList{"A", "B"};
    dynamic_cast<TNumericField*>(datos.FieldByName("Precio"))->SetDisplayFormat("#,##0.00");
    const QString texto = TModuloDatos::GetConfiguracionGrid(grid.get());
    const QStringList lineas = texto.split("\r\n");
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].startsWith("Font=" + grid->font().family() + "|-")) << lineas[0].toStdString();
    // Each column is written as field, width, title, display format and visibility, each followed
    // by $SEPARADOR$, and the record ends with "|". A "|" inside a title would cut the record
    // short, which is why "euros|IVA" is stored as "euros/IVA" and comes back that way.
    EXPECT_EQ(lineas[1], "Campos=Codigo$SEPARADOR$60$SEPARADOR$Código$SEPARADOR$$SEPARADOR$Visible$SEPARADOR$|"
                         "Precio$SEPARADOR$70$SEPARADOR$Precio, euros/IVA...$SEPARADOR$#,##0.00$SEPARADOR$Visible$SEPARADOR$|"
                         "Nombre$SEPARADOR$120$SEPARADOR$Nombre$SEPARADOR$$SEPARADOR$NoVisible$SEPARADOR$|");

    // The dialog rebuilds its grid (new columns in design order) and puts the layout back.
    dynamic_cast<TNumericField*>(datos.FieldByName("Precio"))->SetDisplayFormat("");
    // Precio is left out of the rebuilt grid on purpose and its display format has just been
    // blanked, so both can only come back from the text.
    grid->Columns()->Clear();
    Agregar("Nombre", 10, "N");
    grid->Columns()->Items(0)->PickList() = QStringList{"A", "B"};
    Agregar("Codigo", 10, "C");
    TModuloDatos::SetConfiguracionGrid(grid.get(), texto);
    EXPECT_EQ(Columnas(), QStringList({"Codigo:60:Código:V", "Precio:70:Precio, euros/IVA...:V", "Nombre:120:Nombre:H"}));
    // No button style is set on this column by the test, so the ellipsis has to come from the
    // layout call; Precio is the column whose title ends in "...".
    EXPECT_EQ(grid->Columns()->Items(1)->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(grid->Columns()->Items(2)->PickList(), QStringList({"A", "B"}));
    EXPECT_EQ(dynamic_cast<TNumericField*>(datos.FieldByName("Precio"))->DisplayFormat(), "#,##0.00");
    EXPECT_TRUE(avisos.isEmpty());

    // A lost field is warned about and left out; a bad width is 50; only "Visible" shows.
    TModuloDatos::SetConfiguracionGrid(
        grid.get(), "Campos=Viejo$SEPARADOR$5$SEPARADOR$V$SEPARADOR$$SEPARADOR$Visible$SEPARADOR$|"
                    "Coste$SEPARADOR$x$SEPARADOR$Coste$SEPARADOR$$SEPARADOR$visible$SEPARADOR$|");
    // The three earlier columns are gone: a layout replaces the whole set instead of merging into
    // it.
    EXPECT_EQ(Columnas(), QStringList({"Coste:50:Coste:H"}));
    EXPECT_EQ(avisos, QStringList({"A|El nombre del campo Viejo ha cambiado, se recomienda Restaurar la "
                                     "Configuración Original de la Rejilla"}));
}

TEST_F(Servicios, ColumnsOfFieldsTheUserMayNotSeeAreHidden)
{
    // The list is upper case with a trailing comma while the field is "Precio", so the match must
    // ignore case and the empty last entry must hide nothing.
    ListaCamposNoVisiblesUsuario = "PRECIO,";
    // Each line is title, field, width. The second has a width that is no number, yet its column
    // is still added, and the blanks around the third field name are trimmed before the field is
    // looked up.
    TModuloDatos::AgregarColumnasDBGrid("Código,Codigo,60\r\nPrecio,Precio,ancho\r\nNombre, Nombre ,90", grid.get());
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_EQ(Columnas()[0], "Codigo:60:Código:V");
    EXPECT_FALSE(grid->Columns()->Items(1)->Visible());
    EXPECT_EQ(Columnas()[2], "Nombre:90:Nombre:V");

    TModuloDatos::OcultarColumnaNoVisibleUsuario("precio", grid.get());
    EXPECT_FALSE(grid->Columns()->Items(1)->Visible());
    // With the list empty the same call shows the column again. The method sets visibility both
    // ways from the list, whereas OcultarColumna below hides without consulting it.
    ListaCamposNoVisiblesUsuario.clear();
    TModuloDatos::OcultarColumnaNoVisibleUsuario("Precio", grid.get());
    EXPECT_TRUE(grid->Columns()->Items(1)->Visible());
    TModuloDatos::OcultarColumna("Codigo", grid.get());
    EXPECT_FALSE(grid->Columns()->Items(0)->Visible());
    // Unknown field names are ignored; the untouched Nombre column proves that nothing else was
    // hidden in their place.
    TModuloDatos::OcultarColumna("NoHay", grid.get());
    TModuloDatos::OcultarColumnaNoVisibleUsuario("NoHay", grid.get());
    EXPECT_TRUE(grid->Columns()->Items(2)->Visible());
}

TEST_F(Servicios, DraggingATitleMovesTheColumnAndTellsTheForm)
{
    Agregar("Codigo", 60, "Código");
    Agregar("Nombre", 80, "Nombre");
    Agregar("Precio", 70, "Precio");
    // The mouse positions below are pixels in the viewport, so the grid needs a fixed size and
    // must be shown before events are sent to it.
    grid->resize(400, 150);
    grid->show();
    QList<QPair<int, int>> movidas;
    grid->OnColumnMoved = [&movidas](TComponent*, int desde, int hasta) { movidas << qMakePair(desde, hasta); };
    const int y = 5;
    // Indicator (11 + line), then 60 + 1, 80 + 1: Precio's title starts at x = 154.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(170, y));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    // The callback gets column indexes from 0, not counting the indicator: Precio goes from 2 to
    // 0.
    EXPECT_EQ(movidas, (QList<QPair<int, int>>{{2, 0}}));
    EXPECT_EQ(grid->Columns()->Items(0)->FieldName(), "Precio");
    // A click on a title moves nothing; without dgColumnResize nothing moves.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    // After the first move x = 170 falls on Nombre's title (12 + 71 + 61 = 144 is its left edge),
    // so this drag would move a column if the option were still set. The count of one at the end
    // covers both the click and this drag.
    grid->SetOptions(grid->Options() & ~TDBGrid::dgColumnResize);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(170, y));
    EXPECT_EQ(movidas.size(), 1);
}

TEST_F(Servicios, EditStatesAndDisplayHandlers)
{
    TEdit edit(nullptr, nullptr);
    TDBEdit dbedit(nullptr, nullptr);
    // The cast gives both list entries the same type, so the plain edit and the data-bound one go
    // through the same checks.
    for (TEdit* e : {&edit, static_cast<TEdit*>(&dbedit)}) {
        TModuloDatos::CambiarEstadoDBEdit(e, "Desactivado");
        EXPECT_TRUE(e->isReadOnly() || dbedit.ReadOnly());
        EXPECT_EQ(e->Color(), clBtnFace);
        // ClickFocus takes the control out of the Tab order but still lets the user click into it;
        // StrongFocus, after "Activado", restores both.
        EXPECT_EQ(e->focusPolicy(), Qt::ClickFocus);
        TModuloDatos::CambiarEstadoDBEdit(e, "desactivado"); // other texts change nothing
        EXPECT_EQ(e->Color(), clBtnFace);
        TModuloDatos::CambiarEstadoDBEdit(e, "Activado");
        EXPECT_EQ(e->Color(), clWindow);
        EXPECT_EQ(e->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_FALSE(dbedit.ReadOnly());
    // A grid is not an edit control. There is nothing to compare; the call only has to return
    // without failing.
    TModuloDatos::CambiarEstadoDBEdit(grid.get(), "Desactivado");

    datos.Append();
    // Starting from "x" shows that a field without a value clears the text instead of leaving what
    // was there.
    QString texto = "x";
    TModuloDatos::GetTextInteger(datos.FieldByName("Codigo"), texto, true);
    EXPECT_EQ(texto, "");
    datos.FieldByName("Codigo")->SetAsInteger(12);
    TModuloDatos::GetTextInteger(datos.FieldByName("Codigo"), texto, true);
    EXPECT_EQ(texto, "12");

    TStringGrid cuadro(nullptr, nullptr);
    cuadro.SetColCount(2);
    cuadro.SetRowCount(3);
    // Cells take the column first and then the row: (1, 2) is the last cell of this grid of two
    // columns and three rows. Clearing must also reach the first row and column, hence (0, 0).
    cuadro.SetCells(1, 2, "a");
    cuadro.SetCells(0, 0, "b");
    TModuloDatos::VaciarStringGrid(&cuadro);
    EXPECT_EQ(cuadro.Cells(1, 2), "");
    EXPECT_EQ(cuadro.Cells(0, 0), "");
}

TEST_F(Servicios, MenuCaptionPaths)
{
    TMainMenu menu;
    // A null parent hangs the item from the menu's root. The tag matters because it changes how
    // ExtraerCaptiondeArbol treats that level.
    auto nuevo = [&menu](TMenuItem* padre, const char* titulo, int tag = 0) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(QString::fromUtf8(titulo));
        item->SetTag(tag);
        (padre ? padre : menu.Items())->Add(item);
        return item;
    };
    TMenuItem* ventas = nuevo(nullptr, "Ventas");
    TMenuItem* informes = nuevo(ventas, "Informes");
    TMenuItem* clientes = nuevo(informes, "Clientes");
    TMenuItem* agrupado = nuevo(ventas, "Listados > Mensuales", 101);
    TMenuItem* facturas = nuevo(agrupado, "Facturas");
    TMenuItem* oculto = nuevo(informes, "Grupo", 102);
    TMenuItem* pedidos = nuevo(oculto, "Pedidos");
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(ventas), "Ventas");
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(informes), "Informes");
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(clientes), "Informes Clientes");
    // Under a parent with tag 101, the part after ">" goes before the item's caption and the part
    // before it goes at the end in brackets: "Listados > Mensuales" and "Facturas" give "Mensuales
    // Facturas (Listados)".
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(facturas), "Mensuales Facturas (Listados)");
    // A parent with tag 102 is skipped and the next one up is used, so "Grupo" does not appear. As
    // with Clientes, the top-level "Ventas" is left out of the path.
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(pedidos), "Informes Pedidos");
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(grid.get()), "");
    EXPECT_EQ(TModuloDatos::ExtraerCaptiondeArbol(nullptr), "");
}

class TfPRUEBAPROG : public TForm {
    Q_OBJECT
public:
    // The name set here is the one the tests pass to LlamarPrograma, which uses it to recognise a
    // child that is already open.
    explicit TfPRUEBAPROG(TComponent* owner) : TForm(owner) { SetName(QStringLiteral("fPRUEBAPROG")); }
};

namespace {

// A main form with an MDI area; the program's class registered.
class Programas : public ::testing::Test {
protected:
    TForm principal;
    QMdiArea* area = nullptr;
    TServicioMensaje servicioAnterior = nullptr;

    void SetUp() override
    {
        RegisterClass<TfPRUEBAPROG>();
        principal.setGeometry(0, 0, 800, 600);
        area = new QMdiArea(&principal);
        area->setGeometry(0, 0, 800, 600);
        principal.show();
        // Children are created in and searched for through the application's main form, so this
        // must be set before the first LlamarPrograma.
        Application()->SetMainForm(&principal);
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        avisos.clear();
    }
    void TearDown() override
    {
        Application()->SetMainForm(nullptr);
        // subWindowList() returns a list of its own, so deleting the windows does not disturb the
        // loop. The area belongs to principal and goes with it.
        for (QMdiSubWindow* s : area->subWindowList())
            delete s;
        UnRegisterClass("TfPRUEBAPROG");
        ServicioMensaje = servicioAnterior;
    }
    QList<TForm*> Hijos() const
    {
        QList<TForm*> r;
        for (int i = 0; i < principal.MDIChildCount(); ++i)
            r << principal.MDIChildren(i);
        return r;
    }
    // No event loop runs in a test, so a form closed with a deferred delete would stay alive.
    // Sending the DeferredDelete events by hand destroys it before the checks look.
    static void Vaciar() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST_F(Programas, AFormIsCreatedOnceThenShownRestoredOrReplaced)
{
    TForm* form = nullptr;
    ASSERT_TRUE(TModuloDatos::LlamarPrograma("TfPRUEBAPROG", form, "fPRUEBAPROG", "Tag2"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormStyle(), fsMDIChild);
    EXPECT_EQ(form->Tag(), 2);
    EXPECT_EQ(Hijos(), QList<TForm*>({form}));
    EXPECT_TRUE(TModuloDatos::FormActivado("fPRUEBAPROG"));

    // Called again: the same form, restored when minimised; a copy's name counts up to its "_".
    auto* marco = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(marco, nullptr);
    marco->showMinimized();
    form->SetName("fPRUEBAPROG_1");
    TForm* otra = nullptr;
    ASSERT_TRUE(TModuloDatos::LlamarPrograma("TfPRUEBAPROG", otra, "fPRUEBAPROG", "Tag2"));
    EXPECT_EQ(otra, form);
    EXPECT_FALSE(marco->isMinimized());
    // With no tag option any child of that name will do, so the one with Tag 2 is found again.
    ASSERT_TRUE(TModuloDatos::LlamarPrograma("TfPRUEBAPROG", otra, "fPRUEBAPROG", ""));
    EXPECT_EQ(otra, form);
    EXPECT_EQ(Hijos().size(), 1);
    // With "Tag1" only a child of Tag 1 counts: a second one is created.
    ASSERT_TRUE(TModuloDatos::LlamarPrograma("TfPRUEBAPROG", otra, "fPRUEBAPROG", "Tag1"));
    EXPECT_NE(otra, form);
    EXPECT_EQ(otra->Tag(), 1);
    EXPECT_EQ(Hijos().size(), 2);

    // "Create" always makes a new one and closes the one found (the last of that name).
    TForm* anterior = otra;
    // The QPointer becomes null when the form is destroyed, which a plain pointer could not show.
    // The form closed is the Tag 1 child, the later of the two open, so form stays in the list.
    QPointer<TForm> vigilada(anterior);
    TForm* nueva = nullptr;
    ASSERT_TRUE(TModuloDatos::LlamarPrograma("TfPRUEBAPROG", nueva, "fPRUEBAPROG", "Create"));
    Vaciar();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(Hijos(), QList<TForm*>({form, nueva}));

    // Closing a child that is open, with a short wait.
    QPointer<TForm> primera(form);
    TForm suelta;
    suelta.SetName("fSUELTA");
    suelta.show();
    EXPECT_EQ(TModuloDatos::CerrarForm(&suelta, "Delay=1"), ""); // not an MDI child: left open
    EXPECT_TRUE(suelta.isVisible());
    // form takes the plain name again, the same one nueva's constructor sets. The checks that
    // follow show that the pointer passed, not the name, decides which of them closes.
    form->SetName("fPRUEBAPROG");
    EXPECT_EQ(TModuloDatos::CerrarForm(form, "Delay=1,Otra"), "");
    Vaciar();
    EXPECT_TRUE(primera.isNull());
    EXPECT_EQ(Hijos(), QList<TForm*>({nueva}));
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(Programas, AProgramThisInstallationLacksIsReportedNotFaked)
{
    // form starts with a valid address so that the check after the failed call can tell "left
    // alone" from "set to null".
    TForm* form = reinterpret_cast<TForm*>(&principal);
    EXPECT_FALSE(TModuloDatos::LlamarPrograma("TfGENEDASH", form, "fGENEDASH", ""));
    EXPECT_EQ(form, &principal); // untouched
    EXPECT_EQ(avisos, QStringList({"A|El programa TfGENEDASH no está disponible en esta instalación."}));
    EXPECT_TRUE(Hijos().isEmpty());
    // A class that is not a form is no program either.
    RegisterClass("TNoEsForm", [](TComponent* owner) -> TComponent* { return new TMenuItem(owner); });
    EXPECT_FALSE(TModuloDatos::LlamarPrograma("TNoEsForm", form, "fNoEsForm", ""));
    UnRegisterClass("TNoEsForm");
    EXPECT_EQ(TModuloDatos::CerrarForm(nullptr, ""), "");
}

TEST(CalendarioHorizonte, DayOffsetsAcrossTheHorizon)
{
    // The expected value is ancho × (fecha − inicio) / days, with days = whole days from inicio to
    // fin, both included. For inicio + 3 in a horizon ending at inicio + 7 and 10 pixels wide,
    // that is 10 × 3 / 8 = 3.75, giving 4. Halves go to the even number, so 2.5 gives 2 but 3.5
    // gives 4. A horizon of zero days must return 0 before the division.
    const TDateTime inicio = EncodeDate(2025, 3, 1);
    struct Caso {
        TDateTime fecha, fin;
        int ancho, esperado;
    } casos[] = {
        {inicio, inicio + 9, 100, 0},            // first day at the left edge
        {inicio + 1, inicio + 9, 100, 10},       // ten days of 10 pixels
        {inicio + 9, inicio + 9, 100, 90},       // last day's cell
        {inicio + 10, inicio + 9, 100, 100},     // the day after ends the rectangle
        {inicio + 1, inicio + 3, 10, 2},         // 2.5 rounds to even
        {inicio + 3, inicio + 7, 10, 4},         // 3.75 → 4
        {inicio + 7, inicio + 19, 10, 4},        // 3.5 rounds to 4 (even)
        {inicio + 0.5, inicio, 10, 5},           // mid-day of a one-day horizon
        {inicio + 1, inicio + 0.9, 30, 30},      // times in the horizon count as whole days
        {inicio + 1, inicio - 1, 30, 0},         // an empty horizon draws at the edge
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TModuloDatos::DesplazamientoFechaHorizonte(c.fecha, inicio, c.fin, c.ancho), c.esperado)
            << c.fecha - inicio << " " << c.fin - inicio << " " << c.ancho;
}

TEST(CalendarioHorizonte, WeekMonthAndTodayLinesFallOnTheirDays)
{
    // 28 February to 13 March 2025 (14 days of 20 pixels): Mondays 3 and 10
    // March, first of March on day 1.
    const TDateTime inicio = EncodeDate(2025, 2, 28);
    const TDateTime fin = EncodeDate(2025, 3, 13);
    // The clock is fixed at noon so that the line for today has a known place: 5 March is day 5
    // counting from 0, and 5.5 × 20 = 110.
    SetClock([] { return EncodeDate(2025, 3, 5) + 0.5; });
    QImage imagen(280, 40, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter pintor(&imagen);
        TCanvas canvas(pintor, QFont(), clBlack, clWhite);
        // An option with a part is written between two copies of its group's word, as in "Semanas
        // Linea Semanas"; "Hoy" stands alone. Day letters are not requested, which is why no red
        // may appear.
        TModuloDatos::DibujaDatosDiasCanvas(canvas, QRect(0, 0, 280, 40), inicio, fin,
                                            "Semanas Linea Semanas Meses Linea Meses Hoy Dias Linea Dias");
        EXPECT_EQ(canvas.BrushColor(), clWhite);
    }
    SetClock(nullptr);
    // Counts the pixels of one colour in a strip one pixel wide, so 40 means an unbroken line over
    // the full height.
    auto columna = [&imagen](int x, TColor color) { return Pixeles(imagen, QRect(x, 0, 1, 40), color); };
    EXPECT_EQ(columna(60, clSilver), 40); // Monday 3 March
    EXPECT_EQ(columna(200, clSilver), 40); // Monday 10 March
    // The month line must cover the day's mark at the same x; a silver pixel left on top would
    // make this 39.
    EXPECT_EQ(columna(20, clGray), 40);   // 1 March
    EXPECT_EQ(columna(110, clFuchsia), 40); // 5 March at noon
    EXPECT_EQ(columna(40, clSilver), 1);   // the day mark of 2 March, at mid-height
    EXPECT_EQ(Pixeles(imagen, QRect(41, 0, 19, 40), clSilver), 0);
    EXPECT_EQ(Pixeles(imagen, imagen.rect(), clRed), 0); // no letters
}

TEST(CalendarioHorizonte, LettersAndLabelsOnlyWhereAsked)
{
    const TDateTime inicio = EncodeDate(2025, 3, 3); // Monday
    auto dibujar = [&](int ancho, const QString& opciones) {
        QImage imagen(ancho, 30, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        QFont fuente;
        // Antialiasing would blend the edges of the letters into other shades, and the counts look
        // for exact colours.
        fuente.setStyleStrategy(QFont::NoAntialias);
        TCanvas canvas(pintor, fuente, clBlack, clWhite);
        TModuloDatos::DibujaDatosDiasCanvas(canvas, QRect(0, 0, ancho, 30), inicio, inicio + 6, opciones);
        // Painting must finish before the image is handed back, as the painter is still alive at
        // the return.
        pintor.end();
        return imagen;
    };
    // Seven days of 20 pixels: the Sunday letter "D" in red, in the last cell.
    const QImage letras = dibujar(140, "Dias Cabecera Dias");
    // The horizon ends on Sunday 9 March, day 6 from 0, so its cell starts at 6 × 20 = 120. Red
    // anywhere to the left would mean a weekday drawn as a Sunday.
    EXPECT_GT(Pixeles(letras, QRect(120, 0, 20, 30), clRed), 0);
    EXPECT_EQ(Pixeles(letras, QRect(0, 0, 120, 30), clRed), 0);
    EXPECT_EQ(Pixeles(letras, letras.rect(), clSilver), 0);
    // Cells of 5 pixels are too narrow for letters.
    EXPECT_EQ(Pixeles(dibujar(35, "Dias Cabecera Dias"), QRect(0, 0, 35, 30), clRed), 0);
    // Nothing asked, nothing drawn.
    const QImage vacia = dibujar(140, "");
    EXPECT_EQ(Pixeles(vacia, vacia.rect(), clWhite), 140 * 30);
}

TEST(FiltroCamposCalculados, EveryConditionOfEveryCalculatedField)
{
    TDataSet datos;
    datos.SetRecordset(std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftInteger)}));
    // The order of these calls matters: the values passed to the filter are matched by position,
    // so element 0 is Unidades, 1 Importe, 2 Entrega and 3 Estado. The fields must exist before
    // the dataset is opened.
    auto calculado = [&datos](TField* f, const char* nombre) {
        f->SetFieldName(nombre);
        f->SetFieldKind(fkCalculated);
        f->SetDataSet(&datos);
    };
    calculado(new TIntegerField(&datos), "Unidades");
    calculado(new TFloatField(&datos), "Importe");
    calculado(new TDateTimeField(&datos), "Entrega");
    calculado(new TStringField(&datos), "Estado");
    datos.Open();

    // Each filter line is field;operator;value, and all lines must hold for the record to pass.
    // Field names ignore case ("unidades") but string values do not ("b" is not "B"). Numbers use
    // a decimal comma and dates are day/month/year. Conditions on a field that is not calculated
    // are skipped, so "Codigo;=;99" lets the record through.
    struct Caso {
        Variant valores;
        QString filtros;
        bool esperado;
    } casos[] = {
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "", true},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "unidades;=;5", true},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Unidades;=;6", false},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Unidades;>=;5\r\nUnidades;<=;5", true},
        {VarArrayOf({"x", 10.5, EncodeDate(2025, 3, 1), "B"}), "Unidades;=;0", true}, // a bad value is 0
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Importe;>=;10,5", true},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Importe;>=;10,6", false},
        {VarArrayOf({5, Null(), EncodeDate(2025, 3, 1), "B"}), "Importe;<=;0", true}, // Null counts as 0
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Entrega;>=;01/03/2025", true},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Entrega;>=;02/03/2025", false},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Entrega;<=;28/02/2025", false},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Estado;>=;A\r\nEstado;<=;C", true},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Estado;=;b", false},
        {VarArrayOf({5, 10.5, EncodeDate(2025, 3, 1), "B"}), "Codigo;=;99", true}, // not calculated
    };
    // The cases are taken by non-const reference because the call may write into valores.
    for (Caso& c : casos) {
        TStringList filtros;
        filtros.SetText(c.filtros);
        EXPECT_EQ(TModuloDatos::FiltrarCamposCalculadosOK(&datos, c.valores, filtros), c.esperado)
            << c.filtros.toStdString();
    }
    // Shows that side effect: the Null for Importe is replaced in the caller's own array, so a
    // caller that needs the original values must keep a copy.
    Variant nulo = VarArrayOf({5, Null(), 0.0, "B"});
    TStringList filtros;
    filtros.SetText("Importe;=;0");
    EXPECT_TRUE(TModuloDatos::FiltrarCamposCalculadosOK(&datos, nulo, filtros));
    EXPECT_FALSE(nulo[1].IsNull());
}

TEST(TieneFiltros, FilterOrUserFilterWithoutLineBreaks)
{
    TKVOTable tabla;
    EXPECT_FALSE(TModuloDatos::TieneFiltros(&tabla));
    // A filter that holds nothing but a line break counts as no filter.
    tabla.SetFiltroUsuario("\r\n");
    EXPECT_FALSE(TModuloDatos::TieneFiltros(&tabla));
    tabla.SetFiltroUsuario("Codigo > 1");
    EXPECT_TRUE(TModuloDatos::TieneFiltros(&tabla));
    // The user filter is emptied first so that the next result depends on Filter alone.
    tabla.SetFiltroUsuario("");
    tabla.SetFilter("Nombre = 'A'");
    EXPECT_TRUE(TModuloDatos::TieneFiltros(&tabla));
    EXPECT_FALSE(TModuloDatos::TieneFiltros(nullptr));
}

#include "test_ModuloDatos_ServiciosFormularios.moc"
