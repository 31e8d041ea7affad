// The last visible column of a grid filling the grid's width.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/db/DataSetFixture.h"

#include <QStyle>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture with a grid on a data set in memory, which needs no database: three text columns with
// widths of 60, 70 and 80.
class Rejillas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.SetRecordset(std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Codigo", ftString), Col("Nombre", ftString), Col("Notas", ftString)}));
        fuente.SetDataSet(&ds);
        grid = std::make_unique<TKVODBGrid>(nullptr);
        grid->resize(400, 150);
        grid->SetDataSource(&fuente);
        ds.Open();
        // Shown so that the viewport gets its real width, which the tests take as the space to
        // fill.
        grid->show();
        for (int i = 0; i < 3; ++i)
            grid->Columns()->Items(i)->SetWidth(60 + 10 * i); // 60, 70, 80
    }
    int Ancho(int i) const { return grid->Columns()->Items(i)->Width(); }

    // Members are destroyed in reverse order, so the grid goes before the source and the data set
    // it reads.
    TDataSet ds;
    TDataSource fuente;
    std::unique_ptr<TKVODBGrid> grid;
};

} // namespace

TEST_F(Rejillas, TheLastVisibleColumnTakesTheSpaceLeft)
{
    // 60 + 70 + 80, a line after each, the indicator (12).
    EXPECT_EQ(TModuloDatos::GeTKVODBGridColumnsSize(grid.get()), 225);
    const int cliente = grid->viewport()->width();
    TModuloDatos::AjustarUltimaColumna(grid.get(), "");
    // The column grows by what is left over: with a viewport of 380 it would go from 80 to 80 +
    // 380 - 225 = 235.
    EXPECT_EQ(Ancho(2), 80 + cliente - 225);
    EXPECT_EQ(TModuloDatos::GeTKVODBGridColumnsSize(grid.get()), cliente);
    EXPECT_EQ(Ancho(0), 60);

    // Room for a scroll bar; a hidden last column leaves it to the one before.
    grid->Columns()->Items(2)->SetWidth(80);
    grid->Columns()->Items(2)->SetVisible(false);
    const int barra = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.get());
    TModuloDatos::AjustarUltimaColumna(grid.get(), "AjustarScrollBar");
    // With the third column hidden the total is 60 + 70, two lines and the indicator: 144.
    EXPECT_EQ(Ancho(1), 70 + cliente - barra - 144);
    EXPECT_EQ(Ancho(2), 80);
}

TEST_F(Rejillas, NothingChangesOnAClosedDataSetOrAFullGrid)
{
    ds.Close();
    grid->Columns()->Items(2)->SetWidth(80);
    TModuloDatos::AjustarUltimaColumna(grid.get(), "");
    EXPECT_EQ(Ancho(2), 80);

    ds.Open();
    // 600 is wider than the 400 of the whole grid, so no space is left to share out.
    grid->Columns()->Items(0)->SetWidth(600);
    TModuloDatos::AjustarUltimaColumna(grid.get(), "");
    EXPECT_EQ(Ancho(2), 80); // never narrowed
    TModuloDatos::AjustarUltimaColumna(nullptr, "");
}
