// The paging grid: keys, scroll bar, thumb, row heights, the multi-select
// reload and the columns' visibility.
#include "genew/kvo/KVODBGrid.h"

#include "genew/kvo/KVODataSource.h"
#include "platform/rtl/NumConv.h"

#include <QFontMetrics>

namespace {

// "-1" and "0" as the column texts write them; any integer, "True", "False".
bool TextoBooleano(const QString& Texto)
{
    qint64 n = 0;
    if (TryStrToInt64(Texto, n))
        return n != 0;
    if (Texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (Texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Text that is neither an integer nor True/False ends here, so a bad entry stops the caller
    // instead of counting as hidden.
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Texto));
}

} // namespace

TKVODBGrid::TKVODBGrid(TComponent* AOwner, QWidget* parent) : TDBGrid(AOwner, parent)
{
    FCustomRowHeight = 20;
    FUseCustomRowHeight = false;
}

TKVODBGrid::~TKVODBGrid() = default;

TKVOTable* TKVODBGrid::Tabla() const
{
    // A closed table has no rows to page: the grid is then the plain one.
    if (!DataLink().Active())
        return nullptr;
    // Null for any other dataset as well, which the paging methods take as the signal to leave the
    // work to TDBGrid.
    return dynamic_cast<TKVOTable*>(DataLink().DataSet());
}

// ---------------------------------------------------------------- loading

void TKVODBGrid::Loaded()
{
    TDBGrid::Loaded();
    // The assigned handler is kept before OnKeyDown is replaced. In the other order
    // FOldKeyDownEvent would hold this lambda and KeyDownInterno would call itself without end.
    FOldKeyDownEvent = OnKeyDown.handler();
    OnKeyDown = [this](TComponent* Sender, int& Key, TShiftState Shift) { KeyDownInterno(Sender, Key, Shift); };
    if (FUseCustomRowHeight)
        AplicarAlturaFilas();
    AgregarOpcionesPopup();
}

void TKVODBGrid::CreateWnd()
{
    TDBGrid::CreateWnd();
    // AplicarAlturaFilas returns early while there is no window handle, so a height chosen before
    // this point takes effect here.
    if (FUseCustomRowHeight)
        AplicarAlturaFilas();
}

// ---------------------------------------------------------------- properties

TDataSource* TKVODBGrid::DataSource() const
{
    if (!Options().testFlag(dgColLines)) {
        // Reading the property has this side effect on the titles; an exception during the
        // alignment is dropped so that the caller still gets the source.
        try {
            for (int i = 0; i < Columns()->Count(); ++i) {
                TColumn* columna = Columns()->Items(i);
                columna->Title().SetAlignment(columna->Alignment());
            }
        } catch (const std::exception&) {
        }
    }
    return TDBGrid::DataSource();
}

void TKVODBGrid::SetDataSource(TDataSource* value)
{
    // Done before the base call, while DataLink still points to the source being left. Setting the
    // same source again clears it and then restores it.
    if (auto* anterior = dynamic_cast<TKVODataSource*>(DataLink().DataSource()))
        anterior->SetMyGrid(nullptr);
    TDBGrid::SetDataSource(value);
    if (auto* nueva = dynamic_cast<TKVODataSource*>(value))
        nueva->SetMyGrid(this);
}

void TKVODBGrid::SetOptions(TDBGridOptions value)
{
    // Read before the base call changes the options: only the step from off to on reloads, not
    // setting the options again with dgMultiSelect already present.
    const bool antes = Options().testFlag(dgMultiSelect);
    TDBGrid::SetOptions(value);
    TKVOTable* tabla = Tabla();
    if (!tabla || antes || !value.testFlag(dgMultiSelect))
        return;
    // With multiple selection showing, the table opens with every row.
    const QString marca = tabla->BookMark();
    // Row and visibility are both taken before Close and put back after Open, since the reload may
    // lose them. Three columns with the second hidden travel as "-1;0;-1;".
    const QString visibilidad = ObtenerVisibilidadColumnas();
    tabla->Close();
    tabla->Open();
    AsignarVisibilidadColumnas(visibilidad);
    tabla->SetBookMark(marca);
}

QString TKVODBGrid::ObtenerVisibilidadColumnas() const
{
    QString texto;
    for (int i = 0; i < Columns()->Count(); ++i)
        texto += Columns()->Items(i)->Visible() ? QStringLiteral("-1;") : QStringLiteral("0;");
    return texto;
}

void TKVODBGrid::AsignarVisibilidadColumnas(const QString& Texto)
{
    // "-1;0;" splits into "-1", "0" and an empty tail, which two columns never reach. With fewer
    // entries than columns, value(i) gives an empty text and TextoBooleano throws, leaving the
    // earlier columns already changed.
    const QStringList elementos = Texto.split(u';');
    for (int i = 0; i < Columns()->Count(); ++i)
        Columns()->Items(i)->SetVisible(TextoBooleano(elementos.value(i)));
}

bool TKVODBGrid::GridVisible() const { return isVisible(); }

bool TKVODBGrid::MultiSeleccion() const { return Options().testFlag(dgMultiSelect); }

int TKVODBGrid::FilasVisibles() const { return VisibleRowCount(); }

// ---------------------------------------------------------------- row heights

void TKVODBGrid::SetCustomRowHeight(int value)
{
    if (value == FCustomRowHeight || value < 9)
        return;
    FCustomRowHeight = value;
    if (FUseCustomRowHeight)
        AplicarAlturaFilas();
}

void TKVODBGrid::SetUseCustomRowHeight(bool value)
{
    if (value == FUseCustomRowHeight)
        return;
    FUseCustomRowHeight = value;
    AplicarAlturaFilas();
}

void TKVODBGrid::AplicarAlturaFilas()
{
    // Without a window the fields alone keep the setting; CreateWnd calls again once there is one.
    if (!HandleAllocated())
        return;
    if (FUseCustomRowHeight) {
        SetDefaultRowHeight(FCustomRowHeight);
        for (int fila = 0; fila < RowCount(); ++fila)
            SetRowHeights(fila, FCustomRowHeight);
    } else {
        // The plain height follows the font: a font 15 pixels high gives rows of 19.
        SetDefaultRowHeight(QFontMetrics(font()).height() + 4);
    }
    viewport()->update();
}

void TKVODBGrid::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    // Set again at each painting, so a row that appeared after AplicarAlturaFilas ran also gets
    // the fixed height.
    if (FUseCustomRowHeight && ARow >= 0)
        SetRowHeights(ARow, FCustomRowHeight);
    TDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------- scroll bar

void TKVODBGrid::SetScrollPosicion()
{
    TKVOTable* tabla = Tabla();
    if (!tabla)
        return;
    // Most moves leave the thumb where it was: the bar is not touched then.
    const int pos = ThumbPosition();
    if (pos != VertScrollPos())
        SetVertScrollPos(pos, true);
}

int TKVODBGrid::ThumbPosition() const
{
    TKVOTable* tabla = Tabla();
    if (!tabla)
        return TDBGrid::ThumbPosition();
    int min = 0, max = 0;
    GetVertScrollRange(min, max);
    // With a range of 0 to 100 the thumb goes to 0, 100 or 50. Bof is asked first, so a table
    // standing at both ends shows the thumb at the top.
    return tabla->Bof() ? min : tabla->Eof() ? max : max / 2;
}

void TKVODBGrid::Mensaje_VScroll(TScrollCode Code, int Pos)
{
    TKVOTable* tabla = Tabla();
    if (!tabla) {
        TDBGrid::WMVScroll(Code, Pos);
        return;
    }
    switch (Code) {
    case scLineUp: tabla->Prior(); break;
    case scLineDown: tabla->Next(); break;
    // The base grid pages first, then the table's own Prior moves one row more and can bring in
    // the preceding block; scPageDown mirrors this with Next.
    case scPageUp:
        TDBGrid::WMVScroll(Code, Pos);
        tabla->Prior();
        break;
    case scPageDown:
        TDBGrid::WMVScroll(Code, Pos);
        tabla->Next();
        break;
    case scPosition: {
        // Near the bottom the last block, near the top the first; the
        // fractions are compared in whole numbers (P > 0.7 max is 10 P > 7 max).
        int min = 0, max = 0;
        GetVertScrollRange(min, max);
        // Only the low 16 bits of the position count, and 64-bit products keep the comparisons
        // below from overflowing.
        const qint64 p = Pos & 0xFFFF;
        const qint64 m = max;
        // Short ranges reach the end sooner. With max 100, position 71 goes to Last, 10 to First
        // and 50 to the base grid; with max 15, 10 is enough for Last (100 > 90), and with max 9,
        // 5 is (10 > 9).
        if (10 * p > 7 * m || (m < 20 && 10 * p > 6 * m) || (m < 10 && 2 * p > m))
            tabla->Last();
        else if (p <= min || 10 * p <= m)
            tabla->First();
        else
            TDBGrid::WMVScroll(Code, Pos);
        break;
    }
    case scTrack:
    case scTop:
    case scBottom:
    case scEndScroll: TDBGrid::WMVScroll(Code, Pos); break;
    }
}

// ---------------------------------------------------------------- keys

void TKVODBGrid::KeyDownInterno(TComponent* Sender, int& Key, TShiftState Shift)
{
    // The modifiers must be exactly Ctrl: Ctrl+Shift+End does not move the table here. The kept
    // handler runs afterwards in every case and finds the table already moved.
    if (TKVOTable* tabla = Tabla(); tabla && Shift == Qt::ControlModifier) {
        if (Key == Qt::Key_End)
            tabla->Last();
        else if (Key == Qt::Key_Home)
            tabla->First();
    }
    FOldKeyDownEvent(Sender, Key, Shift);
}

void TKVODBGrid::Mensaje_KeyDown(int& Key, TShiftState Shift)
{
    TKVOTable* tabla = Tabla();
    if (!tabla) {
        TDBGrid::WMKeyDown(Key, Shift);
        return;
    }
    switch (Key) {
    case Qt::Key_PageUp:
        // One row back within the rows held; at their first, the block before.
        tabla->TDataSet::Prior();
        if (tabla->TDataSet::Bof())
            tabla->Prior();
        TDBGrid::WMKeyDown(Key, Shift);
        break;
    case Qt::Key_PageDown:
        tabla->TDataSet::Next();
        if (tabla->TDataSet::Eof())
            tabla->Next();
        TDBGrid::WMKeyDown(Key, Shift);
        break;
    case Qt::Key_Up: {
        // Taken before Prior, because leaving the record ends the insert and the state would no
        // longer tell.
        const TDataSetState estado = tabla->State();
        tabla->Prior();
        if (tabla->Bof())
            TDBGrid::WMKeyDown(Key, Shift);
        else if (estado == dsInsert)
            tabla->Next();
        break;
    }
    case Qt::Key_Down:
        // The table makes the move itself, and the base grid sees the key only when no row
        // follows; passing it on in every case could move twice.
        tabla->Next();
        if (tabla->Eof())
            TDBGrid::WMKeyDown(Key, Shift);
        break;
    default: TDBGrid::WMKeyDown(Key, Shift); break;
    }
}
