// Column widths of the suite's grids.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/db/TDataSet.h"

#include <QStyle>

int TModuloDatos::GeTKVODBGridColumnsSize(TKVODBGrid* DBGrid)
{
    if (!DBGrid)
        return 0;
    const bool lineas = DBGrid->Options().testFlag(TDBGrid::dgColLines);
    int total = 0;
    for (int i = 0; i < DBGrid->Columns()->Count(); ++i) {
        const TColumn* columna = DBGrid->Columns()->Items(i);
        if (columna->Visible())
            total += columna->Width() + (lineas ? 1 : 0);
    }
    if (DBGrid->Options().testFlag(TDBGrid::dgIndicator))
        total += TfGENEINIC::ScaleValue(12);
    return total;
}

void TModuloDatos::AjustarUltimaColumna(TKVODBGrid* Grid, const QString& Opciones)
{
    if (!Grid || Grid->Columns()->Count() == 0)
        return;
    // A closed dataset has no columns of its own to fill with.
    if (TDataSet* datos = Grid->DataSet(); datos && !datos->Active())
        return;
    int ancho = Grid->viewport()->width();
    if (Opciones.contains(QLatin1String("AjustarScrollBar")))
        ancho -= Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    const int total = GeTKVODBGridColumnsSize(Grid);
    if (total >= ancho)
        return;
    for (int i = Grid->Columns()->Count() - 1; i >= 0; --i) {
        TColumn* columna = Grid->Columns()->Items(i);
        if (columna->Visible()) {
            columna->SetWidth(columna->Width() + ancho - total);
            return;
        }
    }
}
