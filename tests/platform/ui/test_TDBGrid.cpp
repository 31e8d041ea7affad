// The data grid over a dataset of rows held in memory: its columns, the
// window of rows it shows, its keys, its scroll bar and its row heights.
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TQuorixApplication.h"

#include "support/ColumnasPrueba.h"
#include "support/PintadoPrueba.h"
#include "support/PixelesPrueba.h"
#include "support/TestSupport.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Row i holds i, "Ni" and i+0.5, so the first field of the current row also tells its position,
// counted from 1. The tests rely on this to see where the cursor went.
std::shared_ptr<TRecordset> FilasEnMemoria(int n)
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{
        Col("Codigo", ftInteger), Col("Nombre", ftString), Col("Importe", ftFloat)});
    for (int i = 1; i <= n; ++i)
        rs->AppendRow({Variant(i), Variant(QStringLiteral("N%1").arg(i)), Variant(i + 0.5)});
    return rs;
}


} // namespace

// Joins dataset, source and grid over 30 rows, with six of them visible. The dataset is left
// closed, so each test that needs rows opens it itself and can also act on the grid before that.
class TDBGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.SetRecordset(FilasEnMemoria(30));
        fuente.SetDataSet(&ds);
        ventana.resize(600, 500);
        grid = new TDBGrid(nullptr, &ventana);
        grid->SetDefaultRowHeight(20);
        grid->SetDataSource(&fuente);
        ventana.show();
        Filas(6);
    }
    // Deleting the grid takes it off the window's list of children, so the window's destructor
    // does not delete it again.
    void TearDown() override { delete grid; }

    // Resizes the grid so that exactly n data rows fit under the titles.
    void Filas(int n)
    {
        // What the frame takes from the height is added back, so the viewport gets the exact size.
        // A row is 20 pixels plus a line of 1: six rows and the titles need 7*21 = 147, and the 10
        // spare pixels are too few for another row. A failed assertion here leaves only this
        // function, not the test that called it.
        const int borde = grid->height() - grid->viewport()->height();
        grid->setGeometry(0, 0, 400, (n + 1) * 21 + 10 + borde);
        ASSERT_EQ(grid->VisibleRowCount(), n);
    }
    // Equals the position of the current row counted from 1, as long as no row has been added or
    // deleted before it.
    int Codigo() { return static_cast<int>(ds.FieldByName(QStringLiteral("Codigo"))->AsInteger()); }

    TDataSet ds;
    TDataSource fuente;
    QWidget ventana;
    TDBGrid* grid = nullptr;
};

TEST_F(TDBGridTest, LasColumnasSonLosCamposYLasOcultasSiguenOcultasAlReabrir)
{
    ds.Open();
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_EQ(grid->Columns()->State(), TDBGridColumns::csDefault);
    EXPECT_EQ(grid->Columns()->Items(1)->Title().Caption(), QStringLiteral("Nombre"));
    EXPECT_EQ(grid->SelectedIndex(), 0);
    grid->Columns()->Items(0)->SetVisible(false);
    EXPECT_EQ(grid->SelectedIndex(), 1); // the selection leaves a hidden column
    EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("Nombre"));
    grid->Columns()->Items(2)->SetWidth(77);

    // Reopening makes new fields: the columns follow them, as they were.
    ds.Close();
    // Closing keeps the columns but drops their fields, which no longer exist.
    EXPECT_EQ(grid->Columns()->Items(1)->Field(), nullptr);
    ds.Open();
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_FALSE(grid->Columns()->Items(0)->Visible());
    EXPECT_EQ(grid->Columns()->Items(2)->Width(), 77);
    // The column must hold the new field object, not the one from before closing.
    EXPECT_EQ(grid->Columns()->Items(1)->Field(), ds.FieldByName(QStringLiteral("Nombre")));

    // Columns of the program's own replace the made ones.
    TColumn* c = grid->Columns()->Add();
    // Written in lower case on purpose: the column still finds the field "Importe", so case does
    // not count in field names.
    c->SetFieldName(QStringLiteral("importe"));
    c->Title().SetCaption(QStringLiteral("Euros"));
    EXPECT_EQ(grid->Columns()->State(), TDBGridColumns::csCustomized);
    ASSERT_EQ(grid->Columns()->Count(), 1);
    EXPECT_EQ(c->Field(), ds.FieldByName(QStringLiteral("Importe")));
    EXPECT_EQ(c->Title().Caption(), QStringLiteral("Euros"));
    grid->grab(); // drawing reads every row of the window
}

TEST_F(TDBGridTest, LaVentanaSonLasFilasVisiblesYSigueAlCursor)
{
    ds.Open();
    // The link buffers as many records as the grid shows rows, so resizing the grid changes the
    // buffer too.
    EXPECT_EQ(grid->DataLink().BufferCount(), 6);
    EXPECT_EQ(grid->RowCount(), 7); // titles and six rows
    ds.MoveBy(8);
    // From row 1 the cursor goes to row 9. The window scrolls just far enough to hold it, showing
    // rows 4 to 9, and row 9 has index 5.
    EXPECT_EQ(grid->DataLink().ActiveRecord(), 5); // the current row at the bottom
    Filas(4);
    EXPECT_EQ(grid->DataLink().BufferCount(), 4);
    // A shorter window still keeps the current row inside, now at its last index.
    EXPECT_EQ(grid->DataLink().ActiveRecord(), 3);
    // Without titles one more row fits.
    grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgTitles));
    // The viewport is 5*21+10 = 115 pixels high, which holds five rows of 21 once the titles are
    // gone.
    EXPECT_EQ(grid->VisibleRowCount(), 5);
}

TEST_F(TDBGridTest, LasTeclasMuevenElCursorDelDataSet)
{
    ds.Open();
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers mod;
        int codigo;
    };
    // Each case starts where the one before it ended, so their order matters. A page is the six
    // visible rows: PageDown goes from 2 to 8, and PageUp from 7 to 1.
    const Caso casos[] = {
        {Qt::Key_Down, Qt::NoModifier, 2},      {Qt::Key_PageDown, Qt::NoModifier, 8},
        {Qt::Key_Up, Qt::NoModifier, 7},        {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_End, Qt::ControlModifier, 30}, {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_End, Qt::NoModifier, 1}, // End alone goes to the last column
    };
    for (const Caso& c : casos) {
        QTest::keyClick(grid, static_cast<Qt::Key>(c.tecla), c.mod);
        EXPECT_EQ(Codigo(), c.codigo) << "tecla " << c.tecla;
    }
    // The plain End of the last case moved the column to index 2 and left the row alone.
    EXPECT_EQ(grid->SelectedIndex(), 2);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

TEST_F(TDBGridTest, MoverElCursorRepintaSoloLasFilasQueCambian)
{
    // Qt sends no paint events to a window that is not yet exposed, and the test would record
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    ds.Open();
    const int ancho = grid->viewport()->width();
    // Data row i of the window, its line below included (titles are 21 high).
    auto filas = [&](int desde, int hasta) { return QRegion(0, 21 * (desde + 1), ancho, 21 * (hasta - desde + 1)); };
    struct Caso {
        const char* nombre;
        std::function<void()> mover;
        QRegion esperada;
        bool editando = false;
    };
    // The cases form one chain. The cursor visits window rows 0, 1, 2, 1 and 4; a jump from 1 to 4
    // repaints those two rows and none between. The next move of two goes one row past the bottom:
    // the old current row slides up to index 3, the new one enters at 5, and the rest are moved
    // without being painted again.
    const Caso casos[] = {
        {"abajo desde la primera", [&] { QTest::keyClick(grid, Qt::Key_Down); }, filas(0, 1)},
        {"abajo dentro de la ventana", [&] { QTest::keyClick(grid, Qt::Key_Down); }, filas(1, 2)},
        {"arriba", [&] { QTest::keyClick(grid, Qt::Key_Up); }, filas(1, 2)},
        {"salto de tres filas", [&] { ds.MoveBy(3); }, filas(1, 1) + filas(4, 4)},
        {"la ventana baja una fila: entra la de abajo", [&] { ds.MoveBy(2); }, filas(3, 3) + filas(5, 5)},
        {"un salto mayor que la ventana: todas sus filas", [&] { ds.MoveBy(10); }, QRegion(grid->viewport()->rect())},
        {"escribir en un campo", [&] { ds.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("X")); },
         filas(5, 5), true},
    };
    for (const Caso& c : casos) {
        // Editing starts before the recording, so what Edit itself repaints is not counted as part
        // of the typing.
        if (c.editando)
            ds.Edit();
        // Flushes the paints still pending from the setup or the case before; otherwise they would
        // be added to this one's region.
        QCoreApplication::processEvents();
        TPintado pintado(grid->viewport());
        c.mover();
        // Updates are only queued by the move. They have to be delivered before the region is
        // read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(pintado.zona == c.esperada)
            << c.nombre << ": " << pintado.zona.boundingRect().y() << "+" << pintado.zona.boundingRect().height()
            << " en " << pintado.zona.rectCount() << " rectangulos";
    }
    ds.Cancel();
}

TEST_F(TDBGridTest, LasFilasMovidasSeVenComoDibujadasDeNuevo)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    ds.Open();
    grid->setFocus();
    // Painting after each key moves the rows already drawn; without it the
    // moves pile up before one paint.
    auto teclas = [&](Qt::Key tecla, int veces, bool pintarCadaVez) {
        for (int i = 0; i < veces; ++i) {
            QTest::keyClick(grid, tecla);
            if (pintarCadaVez)
                QCoreApplication::processEvents();
        }
    };
    struct Caso {
        const char* nombre;
        std::function<void()> mover;
    };
    // These too follow one another from row 1: nine downs reach row 10, eight ups return to row 2,
    // and both cross an edge of the six-row window. The dataset is never reset between cases.
    const Caso casos[] = {
        {"bajar pasando el borde", [&] { teclas(Qt::Key_Down, 9, true); }},
        {"subir pasando el borde", [&] { teclas(Qt::Key_Up, 8, true); }},
        {"bajar sin pintar en medio", [&] { teclas(Qt::Key_Down, 9, false); }},
        {"saltos de varias filas", [&] { ds.MoveBy(8); ds.MoveBy(-3); ds.MoveBy(4); }},
        {"una fila cambiada y luego bajar",
         [&] {
             ds.Edit();
             ds.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cambiada"));
             ds.Post();
             teclas(Qt::Key_Down, 3, true);
         }},
        {"una fila borrada y luego subir", [&] { ds.Delete(); teclas(Qt::Key_Up, 7, true); }},
        {"filas sin lineas",
         [&] {
             grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgRowLines));
             QCoreApplication::processEvents();
             teclas(Qt::Key_Down, 9, true);
         }},
    };
    for (const Caso& c : casos) {
        c.mover();
        // The view as the moves left it is taken first, because a full redraw would replace any
        // row that had been moved wrongly.
        const QImage vista = Pantalla(grid->viewport());
        const QImage nueva = PantallaRedibujada(grid->viewport());
        EXPECT_TRUE(vista == nueva) << c.nombre;
        // Only the current row is marked (the first column's cell, left of its number).
        int marcadas = 0;
        // Looks at one point per row, about halfway down: y is 31 for row 0 and 52 for row 1. A
        // mark left behind by a moved row would make the count two.
        for (int fila = 0; fila < grid->DataLink().RecordCount(); ++fila)
            if (nueva.pixelColor(TDBGrid::IndicatorWidth + 4, 21 * (fila + 1) + 10) == ColorToQColor(clHighlight))
                ++marcadas;
        EXPECT_EQ(marcadas, 1) << c.nombre;
    }
}

TEST_F(TDBGridTest, BajarEnLaUltimaFilaAnadeUnaSoloSiLaRejillaEdita)
{
    ds.Open();
    ds.Last();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsInsert);
    QTest::keyClick(grid, Qt::Key_Down); // an untouched new row gets no second one
    EXPECT_EQ(ds.State(), dsInsert);
    // The untouched row is discarded rather than posted, so there are still 30 rows and the cursor
    // is back on the last.
    QTest::keyClick(grid, Qt::Key_Up); // and going up drops it
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 30);
    EXPECT_EQ(Codigo(), 30);

    // The cursor is still on row 30, where Down would add a row if the grid allowed it.
    grid->SetReadOnly(true);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsBrowse);
    // Writable again, so that the missing dgEditing option alone has to stop the new row.
    grid->SetReadOnly(false);
    grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgEditing));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(TDBGridTest, ElManejadorDelFormularioVePrimeroLaTeclaYPuedeQuedarsela)
{
    ds.Open();
    QList<int> vistas;
    // The key comes by reference, and setting it to 0 keeps it from the grid. It is noted before
    // that, so the list also holds the swallowed PageDown.
    grid->OnKeyDown = [&](TComponent* Sender, int& Key, TShiftState) {
        EXPECT_EQ(Sender, grid);
        vistas << Key;
        if (Key == Qt::Key_PageDown)
            Key = 0;
    };
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(Codigo(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(vistas, (QList<int>{Qt::Key_PageDown, Qt::Key_Down}));
}

TEST_F(TDBGridTest, LaBarraVerticalEsLaPosicionEntreLasFilasTenidas)
{
    ds.Open();
    QScrollBar* barra = grid->verticalScrollBar();
    // Starts at -1 so that a call that wrote nothing would fail the checks below.
    int min = -1, max = -1;
    grid->GetVertScrollRange(min, max);
    EXPECT_EQ(min, 0);
    // Positions count from 0 and codes from 1, so 30 rows give 0 to 29 and the thumb stands at the
    // code minus one.
    EXPECT_EQ(max, 29);
    EXPECT_EQ(grid->VertScrollPos(), 0);

    // An arrow of the bar moves one row, and the thumb is the grid's.
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(barra->value(), 1);
    // A page is the six visible rows: position 1 goes to 7, which is code 8.
    barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Codigo(), 8);
    EXPECT_EQ(barra->value(), 7);
    barra->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Codigo(), 30);

    // Dragging moves nothing until the thumb is let go.
    barra->setSliderDown(true);
    barra->setSliderPosition(10);
    EXPECT_EQ(Codigo(), 30);
    // Letting go applies the pending position 10, which is the row with code 11.
    barra->setSliderDown(false);
    EXPECT_EQ(Codigo(), 11);
    EXPECT_EQ(barra->value(), 10);

    // A notch of the wheel is one line.
    QWheelEvent rueda(QPointF(5, 40), grid->mapToGlobal(QPointF(5, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area takes its wheel events. The angle of -120 is one
    // notch downwards.
    QApplication::sendEvent(grid->viewport(), &rueda);
    EXPECT_EQ(Codigo(), 12);

    ds.Close();
    grid->GetVertScrollRange(min, max);
    // A closed dataset has no rows, and the range shrinks to 0 instead of keeping the old 29.
    EXPECT_EQ(max, 0);
}

TEST_F(TDBGridTest, UnClicEligeLaFilaYLaColumna)
{
    ds.Open();
    // Row 3 of the window (the title row is 21 pixels with its line).
    const int y = 21 + 2 * 21 + 5;
    // Skips the indicator, its line and the first column, and lands a few pixels inside the second
    // column.
    const int x = TDBGrid::IndicatorWidth + 1 + grid->Columns()->Items(0)->Width() + 5;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_EQ(Codigo(), 3);
    EXPECT_EQ(grid->SelectedIndex(), 1);

    // With multiple selection, Ctrl+click picks rows.
    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    // Ctrl+click also moves the cursor to the row it picks.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(x, y + 21));
    EXPECT_EQ(Codigo(), 4);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    EXPECT_TRUE(grid->SelectedRows().CurrentRowSelected());
    // A plain click clears the picked rows and picks none itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_EQ(grid->SelectedRows().Count(), 0);

    TColumn* clicada = nullptr;
    grid->SetOptions(grid->Options() | TDBGrid::dgTitleClick);
    grid->OnTitleClick = [&](TColumn* c) { clicada = c; };
    // At y 5 the click falls in the title row. The same x as before makes it the second column's
    // title.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
    EXPECT_EQ(clicada, grid->Columns()->Items(1));
}

TEST_F(TDBGridTest, ElBotonDeElipsisDeLaCeldaActualLanzaSuEvento)
{
    ds.Open();
    grid->setFocus();
    int pulsaciones = 0;
    grid->OnEditButtonClick = [&](TComponent* Sender) {
        EXPECT_EQ(Sender, static_cast<TComponent*>(grid));
        ++pulsaciones;
    };
    TColumn* nombre = grid->Columns()->Items(1);
    nombre->SetButtonStyle(cbsEllipsis);
    grid->SetSelectedIndex(0);
    EXPECT_TRUE(grid->EditButtonRect().isEmpty()) << "only the current cell of the column shows it";

    grid->SetSelectedIndex(1);
    // Goes to row 3, which has index 2 in the window, so the button must move down with the
    // cursor.
    ds.MoveBy(2);
    const QRect boton = grid->EditButtonRect();
    // The first pixel of the second column, past the line that follows the first.
    const int izquierda = TDBGrid::IndicatorWidth + 1 + grid->Columns()->Items(0)->Width() + 1;
    // QRect's right() is the last pixel inside, hence the -1: the button sits flush with the end
    // of the cell.
    EXPECT_EQ(boton.right(), izquierda + nombre->Width() - 1);
    EXPECT_EQ(boton.top(), 21 + 2 * 21);
    EXPECT_EQ(boton.width(), 20);
    // Drawn over the cell in the button's face.
    const QImage imagen = Captura(*grid->viewport());
    // Over half the area is enough, since part of the button is drawn in other colours.
    EXPECT_GT(Pixeles(imagen, boton, clBtnFace), boton.width() * boton.height() / 2);

    // The button's click fires the event and leaves the row; a click beside
    // it, or on the button's place in another row, is an ordinary click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, boton.center());
    EXPECT_EQ(pulsaciones, 1);
    EXPECT_EQ(Codigo(), 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(izquierda + 3, boton.center().y()));
    EXPECT_EQ(pulsaciones, 1);
    // Row 4 was not current when clicked, so this click only moves the cursor there. The next one,
    // at the same point, finds the button in place and fires the event.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, boton.center() + QPoint(0, 21));
    EXPECT_EQ(pulsaciones, 1);
    EXPECT_EQ(Codigo(), 4);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, boton.center() + QPoint(0, 21));
    EXPECT_EQ(pulsaciones, 2);

    // Another style, or a closed dataset, shows no button.
    nombre->SetButtonStyle(cbsAuto);
    EXPECT_TRUE(grid->EditButtonRect().isEmpty());
    nombre->SetButtonStyle(cbsEllipsis);
    ds.Close();
    EXPECT_TRUE(grid->EditButtonRect().isEmpty());
}

TEST_F(TDBGridTest, LaSeleccionMultipleDibujaCadaFilaElegida)
{
    ds.Open();
    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    // A point in the second column, used for the clicks and, 20 pixels further right, for reading
    // the colours.
    const int x = TDBGrid::IndicatorWidth + 1 + grid->Columns()->Items(0)->Width() + 5;
    for (int fila : {1, 3, 4})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(x, 21 * (fila + 1) + 5));
    ASSERT_EQ(grid->SelectedRows().Count(), 3);
    // The current row elsewhere, and the grid without focus: only the chosen
    // rows are highlighted.
    ds.First();
    grid->clearFocus();
    const QImage imagen = Captura(*grid->viewport());
    QList<int> resaltadas;
    // Reads one pixel per row, three below its top. Row 0 is the current one and was not picked,
    // so it must not appear in the list.
    for (int fila = 0; fila < grid->DataLink().RecordCount(); ++fila)
        if (imagen.pixelColor(x + 20, 21 * (fila + 1) + 3) == ColorToQColor(clHighlight))
            resaltadas << fila;
    EXPECT_EQ(resaltadas, QList<int>({1, 3, 4}));

    grid->SelectedRows().Clear();
    // With the picks cleared and no focus, not even the current row is highlighted.
    EXPECT_EQ(Pixeles(Captura(*grid->viewport()), grid->viewport()->rect(), clHighlight), 0);
}

TEST_F(TDBGridTest, LaAlturaPorDefectoValeParaTodasLasFilas)
{
    // One row may differ from the default: row 2 becomes 40 high while row 1 stays at 20.
    grid->SetRowHeights(2, 40);
    EXPECT_EQ(grid->RowHeights(2), 40);
    EXPECT_EQ(grid->RowHeights(1), 20);
    // A new default also overrides the height set for row 2 alone. The loop starts at 0 and so
    // includes the title row.
    grid->SetDefaultRowHeight(15);
    for (int fila = 0; fila < grid->RowCount(); ++fila)
        EXPECT_EQ(grid->RowHeights(fila), 15);
    grid->setFont(QFont(grid->font().family(), 30));
    // A change of font recomputes the default from the font's height plus 4, and the 15 set before
    // is lost.
    EXPECT_EQ(grid->DefaultRowHeight(), QFontMetrics(grid->font()).height() + 4);
    EXPECT_TRUE(grid->HandleAllocated());
}

TEST_F(TDBGridTest, UnErrorAlMoverDesdeLaBarraVaAlManejadorDeLaAplicacion)
{
    ds.Open();
    QString recibido;
    QObject* origen = nullptr;
    // The handler is global and captures locals by reference, so the former one must be put back
    // before this test ends.
    const TExceptionHandler anterior = SetApplicationExceptionHandler([&](QObject* Sender, const Exception& E) {
        origen = Sender;
        recibido = E.Message();
    });
    // Thrown before the move takes place, so the cursor has to stay on row 1.
    ds.BeforeScroll = [](TDataSet*) { throw EDatabaseError(QStringLiteral("no se puede mover")); };
    QScrollBar* barra = grid->verticalScrollBar();
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(recibido, QStringLiteral("no se puede mover"));
    EXPECT_EQ(origen, grid);
    EXPECT_EQ(Codigo(), 1);
    // The bar had already been asked to step to 1; it must return to the grid's real position.
    EXPECT_EQ(barra->value(), 0);
    // The slider still works once the dataset moves again.
    ds.BeforeScroll = nullptr;
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(barra->value(), 1);
    SetApplicationExceptionHandler(anterior);
}
