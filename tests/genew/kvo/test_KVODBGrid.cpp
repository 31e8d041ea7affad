// The paging grid over a table of the embedded engine larger than its
// blocks, shown offscreen with eight rows: keys and scroll bar across the
// edges of the rows held, the thumb rule, row heights, the multi-select
// reload and the columns' visibility.
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "support/PintadoPrueba.h"
#include "test_KVOTableSoporte.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kFilas = 2600;

QStringList Secuencia(int desde, int hasta)
{
    QStringList r;
    for (int i = desde; i <= hasta; ++i)
        r << QString::number(i);
    return r;
}


} // namespace

class KVODBGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        e.CrearClientes(kFilas);
        t = e.Tabla(QStringLiteral("CLIENTE"));
        t->SetName(QStringLiteral("Table1"));
        fuente = new TKVODataSource(e.formulario);
        fuente->SetName(QStringLiteral("DataSource1"));
        grid = new TKVODBGrid(e.formulario, &ventana);
        grid->SetName(QStringLiteral("DBGrid1"));
        grid->OnKeyDown = [this](TComponent*, int& Key, TShiftState) {
            if (Key != Qt::Key_Control && Key != Qt::Key_Shift)
                teclasDelFormulario << Key;
        };
        e.formulario->LoadedAll();
        fuente->SetDataSet(t);
        grid->SetDataSource(fuente);
        grid->SetDefaultRowHeight(20);
        ventana.resize(700, 600);
        ventana.show();
        const int borde = grid->height() - grid->viewport()->height();
        grid->setGeometry(0, 0, 600, 9 * 21 + 10 + borde);
        ASSERT_EQ(grid->VisibleRowCount(), 8);
    }

    QString Codigo() { return t->Valor(QStringLiteral("Codigo")); }
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(grid, tecla, mod); }
    // The codes of the rows the grid shows.
    QStringList Mostradas()
    {
        QStringList r;
        TDataLink& link = grid->DataLink();
        for (int i = 0; i < link.RecordCount(); ++i) {
            link.SetActiveRecord(i);
            r << Codigo();
        }
        link.SetActiveRecord(-1);
        return r;
    }
    // The table on code 51 of its second block (rows 44 to 1043 held).
    void AlCentro()
    {
        t->First();
        for (int i = 0; i < 50; ++i)
            t->Next();
        ASSERT_EQ(Codigo(), QStringLiteral("51"));
        ASSERT_EQ(t->RecordCount(), 1000);
    }

    EntornoTablas e;
    QWidget ventana;
    TTablaPrueba* t = nullptr;
    TKVODataSource* fuente = nullptr;
    TKVODBGrid* grid = nullptr;
    QList<int> teclasDelFormulario;
};

TEST_F(KVODBGrid, LasFlechasCruzanLosBordesDelBloqueSinMoverLasFilasMostradas)
{
    t->Open();
    EXPECT_EQ(Mostradas(), Secuencia(1, 8));
    for (int i = 0; i < 49; ++i)
        Tecla(Qt::Key_Down);
    EXPECT_EQ(Codigo(), QStringLiteral("50"));
    EXPECT_EQ(Mostradas(), Secuencia(43, 50));
    EXPECT_TRUE(teclasDelFormulario.isEmpty()); // inside the table the key goes no further

    Tecla(Qt::Key_Down); // the last row held: the next block comes
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    EXPECT_EQ(t->RecordCount(), 1000);
    EXPECT_EQ(Mostradas(), Secuencia(44, 51));
    EXPECT_FALSE(t->Bof());

    for (int i = 0; i < 7; ++i)
        Tecla(Qt::Key_Up);
    EXPECT_EQ(Codigo(), QStringLiteral("44"));
    Tecla(Qt::Key_Up); // the first row held: the block before it
    EXPECT_EQ(Codigo(), QStringLiteral("43"));
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_EQ(Mostradas(), Secuencia(43, 50));
    EXPECT_TRUE(teclasDelFormulario.isEmpty());
}

TEST_F(KVODBGrid, LasPaginasAvanzanUnaFilaMasLaPaginaYCarganEnElBorde)
{
    t->Open();
    struct Paso {
        Qt::Key tecla;
        const char* codigo;
        int filas;
    };
    // One row within the rows held (or the block beyond), then a page of eight.
    const Paso pasos[] = {
        {Qt::Key_PageDown, "10", 50},   {Qt::Key_PageDown, "19", 50}, {Qt::Key_PageDown, "28", 50},
        {Qt::Key_PageDown, "37", 50},   {Qt::Key_PageDown, "46", 50}, {Qt::Key_PageDown, "50", 50},
        {Qt::Key_PageDown, "59", 1000}, {Qt::Key_PageUp, "50", 1000}, {Qt::Key_PageUp, "44", 1000},
        {Qt::Key_PageUp, "35", 50},
    };
    for (const Paso& p : pasos) {
        Tecla(p.tecla);
        EXPECT_EQ(Codigo(), QLatin1String(p.codigo));
        EXPECT_EQ(t->RecordCount(), p.filas) << p.codigo;
    }
    EXPECT_EQ(teclasDelFormulario.size(), 10); // the grid's own handling follows
}

TEST_F(KVODBGrid, ControlInicioYFinCarganLosExtremosSoloConControlSolo)
{
    t->Open();
    Tecla(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(Mostradas(), Secuencia(kFilas - 7, kFilas));
    // Ctrl+Shift is not Ctrl: the first row held, no block.
    Tecla(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Codigo(), QString::number(kFilas - 49));
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_FALSE(t->Bof());
    Tecla(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    EXPECT_TRUE(t->Bof());
    // The form's handler saw every key, after the table's move.
    EXPECT_EQ(teclasDelFormulario, (QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Home}));
}

TEST_F(KVODBGrid, BajarEnLaUltimaFilaDeLaTablaLaDejaALaRejilla)
{
    t->Open();
    Tecla(Qt::Key_End, Qt::ControlModifier);
    Tecla(Qt::Key_Up);
    Tecla(Qt::Key_Down); // the last row: nothing more
    EXPECT_EQ(t->State(), dsBrowse);
    teclasDelFormulario.clear();
    Tecla(Qt::Key_Down); // beyond it the grid appends a row
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(teclasDelFormulario, QList<int>{Qt::Key_Down});
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Codigo(), QString::number(kFilas));

    grid->SetReadOnly(true);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(t->State(), dsBrowse);
}

TEST_F(KVODBGrid, LaReglaDelPulgarSegunElRangoDeLaBarra)
{
    t->Open();
    struct Caso {
        int min, max, p;
        const char* resultado; // "ultimo", "primero" or the code the grid's own move reaches
    };
    const Caso casos[] = {
        {0, 100, 71, "ultimo"}, {0, 100, 70, "114"},    {0, 100, 10, "primero"}, {0, 100, 11, "55"},
        {0, 15, 10, "ultimo"},  {0, 15, 9, "53"},       {0, 9, 5, "ultimo"},     {0, 9, 4, "48"},
        {0, 9, 0, "primero"},   {20, 100, 20, "primero"}, {20, 100, 21, "45"},
    };
    for (const Caso& c : casos) {
        AlCentro();
        grid->SetVertScrollRange(c.min, c.max);
        grid->Mensaje_VScroll(scPosition, c.p);
        const QString esperado = QLatin1String(c.resultado);
        const QString r = QStringLiteral("%1..%2 en %3").arg(c.min).arg(c.max).arg(c.p);
        if (esperado == QLatin1String("ultimo")) {
            EXPECT_EQ(Codigo(), QString::number(kFilas)) << r.toStdString();
            EXPECT_TRUE(t->Eof()) << r.toStdString();
        } else if (esperado == QLatin1String("primero")) {
            EXPECT_EQ(Codigo(), QStringLiteral("1")) << r.toStdString();
            EXPECT_TRUE(t->Bof()) << r.toStdString();
        } else {
            EXPECT_EQ(Codigo(), esperado) << r.toStdString();
            EXPECT_EQ(t->RecordCount(), 1000) << r.toStdString();
        }
    }
}

TEST_F(KVODBGrid, ElPulgarEstaArribaAbajoOEnMedioSegunDondeEsteLaTabla)
{
    t->Open();
    QScrollBar* barra = grid->verticalScrollBar();
    EXPECT_EQ(barra->value(), barra->minimum());
    for (int i = 0; i < 49; ++i)
        barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Codigo(), QStringLiteral("50"));
    EXPECT_EQ(barra->value(), barra->maximum() / 2);
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the next block
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    EXPECT_EQ(barra->maximum(), 999);
    EXPECT_EQ(barra->value(), 499);
    barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Codigo(), QStringLiteral("50"));
    // The page areas: the grid's page, then the table's move.
    barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Codigo(), QStringLiteral("59"));
    barra->triggerAction(QAbstractSlider::SliderToMaximum); // the last row held only
    EXPECT_EQ(Codigo(), QStringLiteral("1043"));
    // The thumb let go near the bottom: the last block.
    barra->setSliderDown(true);
    barra->setSliderPosition(barra->maximum() - 10);
    EXPECT_EQ(Codigo(), QStringLiteral("1043"));
    barra->setSliderDown(false);
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_EQ(barra->value(), barra->maximum());
    barra->setSliderDown(true);
    barra->setSliderPosition(0);
    barra->setSliderDown(false);
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    EXPECT_EQ(barra->value(), barra->minimum());
}

TEST_F(KVODBGrid, UnaFilaMasNoTocaLaBarraYRepintaSoloLasDosFilas)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    t->Open();
    AlCentro(); // the thumb in the middle
    QScrollBar* barra = grid->verticalScrollBar();
    ASSERT_EQ(barra->value(), barra->maximum() / 2);
    int cambios = 0;
    QObject::connect(barra, &QScrollBar::valueChanged, [&] { ++cambios; });
    const int ancho = grid->viewport()->width();
    // The window's activation, focus and hover repaint the bar and the rows,
    // later the busier the machine: measured once both have rested a while.
    grid->setFocus();
    for (int intento = 0; intento < 40; ++intento) {
        TPintado quieta(barra);
        TPintado quietas(grid->viewport());
        QTest::qWait(50);
        if (quieta.zona.isEmpty() && quietas.zona.isEmpty())
            break;
    }
    for (int paso = 0; paso < 3; ++paso) {
        QCoreApplication::processEvents();
        const int antes = grid->DataLink().ActiveRecord();
        TPintado filas(grid->viewport());
        TPintado pulgar(barra);
        Tecla(Qt::Key_Up);
        QCoreApplication::processEvents();
        EXPECT_EQ(Codigo(), QString::number(50 - paso));
        // The row left and the one above it, under the titles.
        EXPECT_EQ(grid->DataLink().ActiveRecord(), antes - 1);
        EXPECT_TRUE(filas.zona == QRegion(0, 21 * antes, ancho, 42))
            << "paso " << paso << ": " << filas.zona.boundingRect().y() << "+"
            << filas.zona.boundingRect().height();
        EXPECT_TRUE(pulgar.zona.isEmpty()) << "paso " << paso;
    }
    EXPECT_EQ(cambios, 0);
    EXPECT_EQ(barra->value(), barra->maximum() / 2);
}

TEST_F(KVODBGrid, AlCruzarElBordeDelBloqueLasFilasSeVenComoDibujadasDeNuevo)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    t->Open();
    grid->setFocus();
    // Down over the edge of the first block held (50 rows), then back up
    // over it, a paint after each key: a block loaded in between must not
    // leave rows of the other one on screen.
    const struct {
        Qt::Key tecla;
        int veces;
        const char* codigo;
    } tramos[] = {{Qt::Key_Down, 48, "49"}, {Qt::Key_Down, 4, "53"}, {Qt::Key_Up, 12, "41"}, {Qt::Key_Down, 3, "44"}};
    for (const auto& tramo : tramos) {
        for (int i = 0; i < tramo.veces; ++i) {
            Tecla(tramo.tecla);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(Codigo(), QString::fromLatin1(tramo.codigo));
        const QImage vista = Pantalla(grid->viewport());
        EXPECT_TRUE(vista == PantallaRedibujada(grid->viewport())) << "en el codigo " << tramo.codigo;
    }
}

TEST_F(KVODBGrid, LaMultiseleccionRecargaTodasLasFilasEnElMismoRegistroYColumnas)
{
    t->Open();
    for (int i = 0; i < 29; ++i)
        Tecla(Qt::Key_Down);
    ASSERT_EQ(Codigo(), QStringLiteral("30"));
    grid->Columns()->Items(2)->SetVisible(false);
    EXPECT_EQ(grid->ObtenerVisibilidadColumnas(), QStringLiteral("-1;-1;0;-1;"));

    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    EXPECT_EQ(t->RecordCount(), kFilas);
    EXPECT_EQ(Codigo(), QStringLiteral("30"));
    EXPECT_EQ(grid->ObtenerVisibilidadColumnas(), QStringLiteral("-1;-1;0;-1;"));
    EXPECT_EQ(fuente->MyGrid(), grid);
    // Off again: nothing is reloaded.
    const auto filas = t->Recordset();
    grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgMultiSelect));
    EXPECT_EQ(t->Recordset(), filas);

    // Columns of the form's own keep theirs across the reload too.
    t->Close();
    t->Open();
    for (const char* nombre : {"Nombre", "Codigo"})
        grid->Columns()->Add()->SetFieldName(QLatin1String(nombre));
    grid->AsignarVisibilidadColumnas(QStringLiteral("0;-1;"));
    t->FindKey({77});
    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    EXPECT_EQ(grid->ObtenerVisibilidadColumnas(), QStringLiteral("0;-1;"));
    EXPECT_EQ(Codigo(), QStringLiteral("77"));
    EXPECT_THROW(grid->AsignarVisibilidadColumnas(QStringLiteral("-1;si;")), EConvertError);
}

TEST_F(KVODBGrid, UnaTablaCerradaNoSeAbreNiSeMueveDesdeLaRejilla)
{
    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    EXPECT_FALSE(t->TDataSet::Active());
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_End, Qt::ControlModifier);
    grid->Mensaje_VScroll(scPosition, 0);
    EXPECT_FALSE(t->TDataSet::Active());
}

TEST_F(KVODBGrid, AlturaDeFilasFijaOSegunLaFuente)
{
    TDataSource simple;
    simple.SetDataSet(t);
    t->Open();
    auto* otra = new TKVODBGrid(e.formulario, &ventana);
    otra->SetDataSource(&simple);
    otra->SetDefaultRowHeight(17);
    otra->SetUseCustomRowHeight(true); // no window yet: nothing applied
    EXPECT_EQ(otra->DefaultRowHeight(), 17);
    otra->show(); // the window is made: the height applies
    EXPECT_EQ(otra->DefaultRowHeight(), 20);
    for (int fila = 0; fila < otra->RowCount(); ++fila)
        EXPECT_EQ(otra->RowHeights(fila), 20);

    otra->SetCustomRowHeight(8); // below 9: ignored
    EXPECT_EQ(otra->CustomRowHeight(), 20);
    otra->SetCustomRowHeight(30);
    EXPECT_EQ(otra->DefaultRowHeight(), 30);
    EXPECT_EQ(otra->RowHeights(0), 30);
    // Drawing gives a row changed meanwhile its fixed height back.
    otra->SetRowHeights(1, 50);
    otra->grab();
    EXPECT_EQ(otra->RowHeights(1), 30);

    otra->SetUseCustomRowHeight(false);
    const int fuenteWg = QFontMetrics(otra->font()).height() + 4;
    EXPECT_EQ(otra->DefaultRowHeight(), fuenteWg);
    EXPECT_EQ(otra->RowHeights(1), fuenteWg);
}

TEST_F(KVODBGrid, LaFuenteConoceSuRejillaYLosTitulosTomanLaAlineacion)
{
    EXPECT_EQ(fuente->MyGrid(), grid);
    TDataSource simple;
    grid->SetDataSource(&simple);
    EXPECT_EQ(fuente->MyGrid(), nullptr);
    grid->SetDataSource(fuente);
    EXPECT_EQ(fuente->MyGrid(), grid);

    t->Open();
    TColumn* c = grid->Columns()->Items(0);
    c->SetAlignment(taCenter);
    EXPECT_EQ(grid->DataSource(), fuente);
    EXPECT_EQ(c->Title().Alignment(), taLeftJustify); // with column lines titles keep theirs
    // Without them, reading the data source (as the frame does, by name)
    // gives each title its column's alignment.
    grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgColLines));
    EXPECT_EQ(grid->property("DataSource").value<QObject*>(), fuente);
    EXPECT_EQ(c->Title().Alignment(), taCenter);
    EXPECT_EQ(grid->Columns()->Items(1)->Title().Alignment(), grid->Columns()->Items(1)->Alignment());
}
