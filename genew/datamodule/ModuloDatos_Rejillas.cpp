// Column widths of the suite's grids.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/db/TDataSet.h"

#include <QStyle>
#include <cmath>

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

namespace {

// Rounding to the nearest integer, halves to the even one.
int RedondeoBancario(double Valor)
{
    return static_cast<int>(std::nearbyint(Valor));
}

// The number after "ColumnaInicial:" (options separated by ","); 0 when
// missing or not a number.
int ColumnaInicial(const QString& Opciones)
{
    const QString marca = QStringLiteral("ColumnaInicial:");
    const qsizetype inicio = Opciones.indexOf(marca);
    if (inicio < 0)
        return 0;
    bool numero = false;
    const int valor = Opciones.mid(inicio + marca.size()).section(u',', 0, 0).trimmed().toInt(&numero);
    return numero && valor > 0 ? valor : 0;
}

} // namespace

void TModuloDatos::RedimensionarDBGrid(TDBGrid* DBGrid, const QString& Opciones)
{
    if (!DBGrid || DBGrid->Columns()->Count() == 0)
        return;
    TDBGridColumns* columnas = DBGrid->Columns();
    const int ancho = DBGrid->Options().testFlag(TDBGrid::dgIndicator)
                          ? DBGrid->viewport()->width() - TfGENEINIC::ScaleValue(12)
                          : DBGrid->width();
    const int inicial = ColumnaInicial(Opciones);

    // The content widths first: a column without a field changes nothing.
    int fijo = 0;
    int contenido = 0;
    for (int i = 0; i < columnas->Count(); ++i) {
        const TColumn* columna = columnas->Items(i);
        if (!columna->Visible())
            continue;
        if (i < inicial) {
            fijo += columna->Width();
        } else {
            if (!columna->Field())
                return;
            contenido += AnchoCampo(columna->Field());
        }
    }
    // Nothing visible to share the width with.
    const int suma = fijo + contenido;
    if (suma <= 0)
        return;

    int total = fijo;
    for (int i = inicial; i < columnas->Count(); ++i) {
        TColumn* columna = columnas->Items(i);
        if (!columna->Visible())
            continue;
        const int nuevo = RedondeoBancario(static_cast<double>(AnchoCampo(columna->Field())) * ancho / suma);
        columna->SetWidth(nuevo);
        total += nuevo + 1;
    }
    TColumn* ultima = columnas->Items(0);
    for (int i = columnas->Count() - 1; i >= 0; --i)
        if (columnas->Items(i)->Visible()) {
            ultima = columnas->Items(i);
            break;
        }
    ultima->SetWidth(ultima->Width() + ancho - total - 1);
}

void TModuloDatos::RedimensionarDBGrid(TComponent* DBGrid)
{
    RedimensionarDBGrid(dynamic_cast<TDBGrid*>(DBGrid), QString());
}
