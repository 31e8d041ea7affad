// Column widths and saved column layouts of the suite's grids.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The grid's last visible column; null when none is.
TColumn* UltimaColumnaVisible(TDBGridColumns* Columnas)
{
    // The search runs from the highest index down, so hidden columns at the end are skipped. With
    // columns A, B and C where C is hidden, the result is B, and B is the one that takes up the
    // spare width.
    for (int i = Columnas->Count() - 1; i >= 0; --i)
        if (Columnas->Items(i)->Visible())
            return Columnas->Items(i);
    return nullptr;
}

} // namespace

// Sums the width of the visible columns plus one pixel per column when column lines are drawn, and
// the indicator strip when the grid shows one. Two visible columns of 100 and 50 with lines give
// 152, and the indicator adds the scaled value of 12 to that. AjustarUltimaColumna compares this
// total with the viewport.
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

// Widens the last visible column until the columns fill the viewport. It never narrows one: when
// the columns already reach the edge, nothing is touched. In a viewport of 400 with columns adding
// up to 352 and a last column of 50, the last one becomes 98.
void TModuloDatos::AjustarUltimaColumna(TKVODBGrid* Grid, const QString& Opciones)
{
    if (!Grid || Grid->Columns()->Count() == 0)
        return;
    // A closed dataset has no columns of its own to fill with.
    if (TDataSet* datos = Grid->DataSet(); datos && !datos->Active())
        return;
    int ancho = Grid->viewport()->width();
    // The width of a vertical scroll bar is held back on request, so that the filled columns still
    // fit once the bar appears.
    if (Opciones.contains(QLatin1String("AjustarScrollBar")))
        ancho -= Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    const int total = GeTKVODBGridColumnsSize(Grid);
    if (total >= ancho)
        return;
    if (TColumn* columna = UltimaColumnaVisible(Grid->Columns()))
        columna->SetWidth(columna->Width() + ancho - total);
}

namespace {

// Rounding to the nearest integer, halves to the even one.
int RedondeoBancario(double Valor)
{
    // nearbyint follows the current rounding mode, which is half to even by default: 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(Valor));
}

// The number after "ColumnaInicial:" (options separated by ","); 0 when
// missing or not a number.
int ColumnaInicial(const QString& Opciones)
{
    // The text "ColumnaInicial:2,Otra" gives 2. A negative number is raised to 0, so the result
    // can be used as a starting index without a further check.
    const QString valor = ExtraerValorEntre(Opciones, QStringLiteral("ColumnaInicial:"), QStringLiteral(","));
    return std::max(0, StrToIntDef(valor.trimmed(), 0));
}

} // namespace

// Shares the grid's width among the visible columns from the initial one on, in proportion to the
// content width of their fields, and leaves the last visible column to absorb the rounding and the
// lines. With a width of 500 and contents of 100 and 150 the columns first get 200 and 300; total
// is then 502, and the last one ends at 300 + 500 - 502 - 1 = 297.
void TModuloDatos::RedimensionarDBGrid(TDBGrid* DBGrid, const QString& Opciones)
{
    if (!DBGrid || DBGrid->Columns()->Count() == 0)
        return;
    TDBGridColumns* columnas = DBGrid->Columns();
    const int ancho = DBGrid->Options().testFlag(TDBGrid::dgIndicator)
                          ? DBGrid->viewport()->width() - TfGENEINIC::ScaleValue(12)
                          : DBGrid->width();
    // The initial column is a zero-based index over all columns, hidden ones included. Visible
    // columns before it keep their present width.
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
            // This pass only measures, so leaving here finds the grid still untouched. It also
            // guarantees that the second loop can use the field of each visible column from the
            // initial one on without testing it again.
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
        // The conversion to double comes before the multiplication, so the product cannot overflow
        // an int and the division keeps its fraction for the rounding.
        const int nuevo = RedondeoBancario(static_cast<double>(AnchoCampo(columna->Field())) * ancho / suma);
        columna->SetWidth(nuevo);
        total += nuevo + 1;
    }
    // Something is visible: the sum above was not zero.
    TColumn* ultima = UltimaColumnaVisible(columnas);
    ultima->SetWidth(ultima->Width() + ancho - total - 1);
}

void TModuloDatos::RedimensionarDBGrid(TComponent* DBGrid)
{
    // A component that is not a grid, or a null one, becomes null in the cast and is ignored by
    // the other overload.
    RedimensionarDBGrid(dynamic_cast<TDBGrid*>(DBGrid), QString());
}

// ---------------------------------------------------------------- layouts

namespace {

const QString SeparadorExtendido = QStringLiteral("$SEPARADOR$");
const QString MensajeCampoCambiado =
    QStringLiteral("El nombre del campo %1 ha cambiado, se recomienda Restaurar la Configuración Original de la Rejilla");

// The layout key of a grid: its form's name, "." and its own name.
QString ClaveRejilla(const QString& NombreForm, const TComponent* Grid)
{
    return NombreForm + u'.' + Grid->Name();
}

QString ClaveRejilla(const TComponent* Grid)
{
    // This form takes the name from the grid's owner, while saving and applying receive it from
    // the caller. The caller's form name must match the owner's name, or the key noted by
    // GuardarRejillaCambiada will not be found when the layout is to be saved.
    return ClaveRejilla(Grid->Owner() ? Grid->Owner()->Name() : QString(), Grid);
}

// The changed-grids list in use: waits while another use holds it, with
// the hourglass, and lets it go on every path. The holder can only be
// below us on the stack (message processing), where it would never finish:
// the wait is bounded so the program cannot hang on it.
class TUsoListaRejillas {
public:
    explicit TUsoListaRejillas(TModuloDatos& Modulo) : m_modulo(Modulo), m_cursor(Screen()->Cursor())
    {
        Screen()->SetCursor(crHourGlass);
        QElapsedTimer reloj;
        reloj.start();
        // Events are processed in slices of up to 10 ms to keep the program responsive. After five
        // seconds the loop ends even if the flag is still set, and the list is then taken all the
        // same.
        while (m_modulo.HayQueEsperarALaListaRejillasCambiadas && reloj.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_modulo.HayQueEsperarALaListaRejillasCambiadas = true;
    }
    ~TUsoListaRejillas()
    {
        Screen()->SetCursor(m_cursor);
        m_modulo.HayQueEsperarALaListaRejillasCambiadas = false;
    }
    // A copy would clear the flag and restore the cursor a second time, while the first object was
    // still using the list.
    TUsoListaRejillas(const TUsoListaRejillas&) = delete;
    TUsoListaRejillas& operator=(const TUsoListaRejillas&) = delete;

private:
    TModuloDatos& m_modulo;
    TCursor m_cursor;
};

// The table FILTRO on a component of its own, open on its primary index.
std::unique_ptr<TKVOTable> AbrirFiltro(TComponent* Propietario)
{
    auto tabla = std::make_unique<TKVOTable>(Propietario);
    tabla->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("FILTRO")));
    if (!TModuloDatos::AbrirEIniciarTablaOK(tabla.get()))
        return nullptr;
    return tabla;
}

// A title goes between separators: the ones it would break become harmless.
QString TituloSeguro(const QString& Titulo, bool SinComas)
{
    // The replacement is one way, since reading a layout does not undo it. Without commas allowed,
    // "Debe, Haber|Saldo" is stored as "Debe; Haber/Saldo"; the extended text keeps the comma
    // because its items use a longer separator.
    QString t = Titulo;
    t.replace(u'|', u'/');
    if (SinComas)
        t.replace(u',', u';');
    return t;
}

// "Font=name|size|colour" and the styles; the size in points, or the
// height in pixels (negative, as the character height) for the extended text.
QString LineaFuente(const TDBGrid* Grid, bool EnPixeles)
{
    const QFont fuente = Grid->font();
    const int dpi = Grid->logicalDpiY() > 0 ? Grid->logicalDpiY() : 96;
    int puntos = fuente.pointSize();
    // A font whose size was set in pixels reports no point size, so the points are worked out from
    // its real pixel height: 16 pixels at 96 dpi are 12 points.
    if (puntos <= 0)
        puntos = qRound(QFontInfo(fuente).pixelSize() * 72.0 / dpi);
    // In the extended text, 10 points at 96 dpi become 13.33 pixels and are written as -13.
    const int tamano = EnPixeles ? -qRound(puntos * dpi / 72.0) : puntos;
    QString linea = QStringLiteral("Font=") + fuente.family() + u'|' + QString::number(tamano) + u'|' +
                    NombreColor(ControlFontColor(Grid));
    if (fuente.bold())
        linea += QStringLiteral("|fsBold");
    if (fuente.italic())
        linea += QStringLiteral("|fsItalic");
    if (fuente.underline())
        linea += QStringLiteral("|fsUnderline");
    if (fuente.strikeOut())
        linea += QStringLiteral("|fsStrikeout");
    return linea;
}

// The font line and the "Campos=" line of a layout: one entry per column,
// each followed by "|".
QString TextoConfiguracion(const TDBGrid* Grid, bool FuenteEnPixeles,
                           const std::function<QString(const TColumn*)>& Entrada)
{
    // The result looks like "Campos=CODIGO,80,Código|NOMBRE,200,Nombre|" in the compact form.
    // Column order is not stored as a number: it is the order of the entries, and reading them
    // back in sequence restores it.
    QString campos = QStringLiteral("Campos=");
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        campos += Entrada(Grid->Columns()->Items(i)) + u'|';
    return LineaFuente(Grid, FuenteEnPixeles) + QStringLiteral("\r\n") + campos;
}

// The entries of the line named "Campos" (the name before the first "="),
// up to the first empty one.
QStringList EntradasCampos(const QString& Texto)
{
    QString campos;
    for (QString linea : Texto.split(u'\n')) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        // Only the first "=" separates name and value, so a title may contain the sign. The font
        // line is passed over here, and the first "Campos" line found is the one used.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual >= 0 && linea.left(igual) == QLatin1String("Campos")) {
            campos = linea.mid(igual + 1);
            break;
        }
    }
    QStringList entradas;
    for (const QString& entrada : campos.split(u'|')) {
        // The "|" after the last column leaves an empty piece at the end of the split, and this is
        // where the reading stops.
        if (entrada.isEmpty())
            break;
        entradas << entrada;
    }
    return entradas;
}

// A missing or unreadable width becomes 50, so a damaged entry still gives a visible column.
int AnchoGuardado(const QString& Texto) { return StrToIntDef(Texto.trimmed(), 50); }

// The pick lists of the grid's columns by field name (upper case).
QHash<QString, QStringList> ListasSeleccion(const TDBGrid* Grid)
{
    // Clearing the columns loses their pick lists, and the saved text does not carry them. Callers
    // must therefore collect them before the Clear and hand them to AgregarColumna.
    QHash<QString, QStringList> listas;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        const TColumn* columna = Grid->Columns()->Items(i);
        if (!columna->PickList().isEmpty())
            listas.insert(columna->FieldName().toUpper(), columna->PickList());
    }
    return listas;
}

// A new last column of the field; null, with the warning, when the grid's
// dataset has no such field (the column is removed again).
TColumn* AgregarColumna(TDBGrid* Grid, const QString& Campo, const QString& Titulo, int Ancho,
                        const QHash<QString, QStringList>& Listas)
{
    TColumn* columna = Grid->Columns()->Add();
    columna->Title().SetCaption(Titulo);
    columna->SetFieldName(Campo);
    columna->SetWidth(Ancho);
    const TDataSet* datos = Grid->DataSet();
    // The field is looked up only when the dataset already has fields. A grid without a dataset,
    // or one whose dataset has none yet, accepts the name as it comes, so a layout can be applied
    // before the fields exist. An empty name is refused in either case.
    if (Campo.isEmpty() || (datos && datos->FieldCount() > 0 && !datos->FindField(Campo))) {
        MensajeAviso(MensajeCampoCambiado.arg(Campo));
        Grid->Columns()->Delete(columna->Index());
        return nullptr;
    }
    // The dots in the title are the only sign that the column had an ellipsis button, because the
    // button style is not part of the saved text.
    if (Titulo.contains(QLatin1String("...")))
        columna->SetButtonStyle(cbsEllipsis);
    const auto lista = Listas.constFind(Campo.toUpper());
    if (lista != Listas.constEnd())
        columna->PickList() = *lista;
    return columna;
}

// The design settings of a column, kept while the saved layout is applied.
struct TColumnaDiseno {
    QString Campo;
    QString Titulo;
    int Ancho = 0;
    bool Visible = true;
};

} // namespace

bool TModuloDatos::QuitarRejillaCambiada(const QString& Clave)
{
    // The hold ends when this method returns, so the question and the database work in
    // GuardarConfiguracionGrid run with the list free for other uses.
    TUsoListaRejillas uso(*this);
    if (!ListaRejillasCambiadas)
        return false;
    const int indice = ListaRejillasCambiadas->IndexOf(Clave);
    if (indice < 0)
        return false;
    ListaRejillasCambiadas->Delete(indice);
    return true;
}

// Handler for a moved column. It notes only that this grid's layout differs from the saved one;
// the indexes are not needed because saving reads the columns as they stand at that moment.
void TModuloDatos::GuardarRejillaCambiada(TComponent* Sender, int FromIndex, int ToIndex)
{
    Q_UNUSED(FromIndex);
    Q_UNUSED(ToIndex);
    auto* grid = dynamic_cast<TKVODBGrid*>(Sender);
    if (!grid)
        return;
    TUsoListaRejillas uso(*this);
    if (!ListaRejillasCambiadas)
        return;
    const QString clave = ClaveRejilla(grid);
    // Each key is kept once, so a single Delete in QuitarRejillaCambiada is enough to forget all
    // the moves of a grid.
    if (ListaRejillasCambiadas->IndexOf(clave) < 0)
        ListaRejillasCambiadas->Add(clave);
}

void TModuloDatos::GuardarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid)
{
    if (!ElGrid)
        return;
    const QString clave = ClaveRejilla(NombreForm, ElGrid);
    // The key leaves the list before the user is asked. Answering no therefore drops the change,
    // and the question returns only after another column is moved. A grid with no noted change
    // ends here without a message.
    if (!QuitarRejillaCambiada(clave))
        return;
    if (!moduloDatos::Confirmado(QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")))
        return;
    const auto filtro = AbrirFiltro(this);
    if (!filtro)
        Abort();
    // Visibility is not written in this compact form. AplicarConfiguracionGrid takes it from the
    // columns the grid has before they are rebuilt.
    const QString configuracion = TextoConfiguracion(ElGrid, false, [](const TColumn* Columna) {
        return Columna->FieldName() + u',' + QString::number(Columna->Width()) + u',' +
            TituloSeguro(Columna->Title().Caption(), true);
    });
    try {
        // The row is found by the grid's key and an empty description, the same pair the insert
        // writes, so saving again replaces the earlier layout instead of adding a second row.
        if (filtro->FindKey({Variant(clave), Variant(QString())})) {
            filtro->Edit();
        } else {
            filtro->Insert();
            filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(clave);
            filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString());
        }
        filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(configuracion);
        filtro->Post();
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("No ha sido posible guardar la configuración de la Rejilla"));
        // A failure while cancelling is swallowed, since the user has already been told that the
        // layout was not saved.
        try {
            filtro->Cancel();
        } catch (const std::exception&) {
        }
    }
}

void TModuloDatos::AplicarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid)
{
    if (!ElGrid)
        return;
    try {
        const auto filtro = AbrirFiltro(this);
        if (!filtro)
            throw Exception(QStringLiteral("FILTRO"));
        // The handler stays on the grid and may be called after this module is gone. The guarded
        // pointer turns null then, and the call does nothing.
        QPointer<TModuloDatos> modulo(this);
        // The handler is set before the search, so a grid with no saved layout also has its first
        // move noted.
        ElGrid->OnColumnMoved = [modulo](TComponent* Sender, int FromIndex, int ToIndex) {
            if (modulo)
                modulo->GuardarRejillaCambiada(Sender, FromIndex, ToIndex);
        };
        if (filtro->FindKey({Variant(ClaveRejilla(NombreForm, ElGrid)), Variant(QString())})) {
            const QStringList entradas = EntradasCampos(filtro->FieldByName(QStringLiteral("Filtro"))->AsString());
            TDBGridColumns* columnas = ElGrid->Columns();
            const QHash<QString, QStringList> listas = ListasSeleccion(ElGrid);
            // The columns are copied by value because Clear is about to destroy them. The copy
            // supplies the visibility, and also the columns that the saved text does not mention.
            std::vector<TColumnaDiseno> diseno;
            for (int i = 0; i < columnas->Count(); ++i) {
                const TColumn* c = columnas->Items(i);
                diseno.push_back({c->FieldName(), c->Title().Caption(), c->Width(), c->Visible()});
            }
            auto buscarDiseno = [&diseno](const QString& Campo) {
                return std::find_if(diseno.begin(), diseno.end(), [&Campo](const TColumnaDiseno& d) {
                    return d.Campo.compare(Campo, Qt::CaseInsensitive) == 0;
                });
            };
            columnas->Clear();
            for (const QString& entrada : entradas) {
                const QStringList items = entrada.split(u',');
                const QString campo = items.value(0);
                TColumn* columna =
                    AgregarColumna(ElGrid, campo, items.value(2), AnchoGuardado(items.value(1)), listas);
                const auto d = buscarDiseno(campo);
                // A saved field that the grid did not have before is still added, and there is no
                // earlier visibility to apply to it.
                if (d == diseno.end())
                    continue;
                if (columna && !d->Visible)
                    columna->SetVisible(false);
                // The design entry is removed even when the column could not be created. What
                // remains for the last loop is only what the layout did not name, and a field that
                // is gone does not cause the warning twice.
                diseno.erase(d);
            }
            // Fields the form got after the layout was saved.
            for (const TColumnaDiseno& d : diseno)
                if (TColumn* columna = AgregarColumna(ElGrid, d.Campo, d.Titulo, d.Ancho, listas))
                    columna->SetVisible(d.Visible);
        }
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡Imposible restablecer la configuración de la rejilla!"));
    }
    // This runs after a failure too. The columns may have just been rebuilt with stored titles, so
    // visibility and language are applied again over the whole owner.
    if (TComponent* propietario = ElGrid->Owner()) {
        if (fGENEINIC)
            fGENEINIC->ReasignaVisible(propietario);
        TfGENEINIC::SetInternacionalizacion(propietario, IdiomaAplicacion);
    }
}

// Only the stored row is deleted; the columns on screen stay as they are, which is why the message
// speaks of the next time. A grid without a saved layout is not an error.
void TModuloDatos::EliminarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid)
{
    if (!ElGrid)
        return;
    MensajeInformacion(
        QStringLiteral("La Configuración de la Rejilla estará disponible la próxima vez que ejecute la consulta"));
    const auto filtro = AbrirFiltro(this);
    if (!filtro)
        Abort();
    try {
        if (filtro->FindKey({Variant(ClaveRejilla(NombreForm, ElGrid)), Variant(QString())}))
            filtro->Delete();
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("No ha sido posible restaurar la configuración de la Rejilla"));
    }
}

// Gives the layout as text for the caller to keep, without touching the table FILTRO. Unlike the
// compact form, it carries the numeric display format and the visibility, and the long separator
// lets titles and formats such as "#,##0.00" contain commas.
QString TModuloDatos::GetConfiguracionGrid(TDBGrid* ElGrid)
{
    if (!ElGrid)
        return QString();
    return TextoConfiguracion(ElGrid, true, [](const TColumn* Columna) {
        const auto* numerico = dynamic_cast<const TNumericField*>(Columna->Field());
        const QStringList items{Columna->FieldName(),
                                QString::number(Columna->Width()),
                                TituloSeguro(Columna->Title().Caption(), false),
                                numerico ? numerico->DisplayFormat() : QString(),
                                Columna->Visible() ? QStringLiteral("Visible") : QStringLiteral("NoVisible"),
                                QString()};
        return items.join(SeparadorExtendido);
    });
}

// Rebuilds the columns from the text of GetConfiguracionGrid, reading the items by position:
// field, width, title, format, visibility. The font line is not applied. Columns the text does not
// name are not brought back, so a text without a "Campos" line leaves the grid with no columns.
void TModuloDatos::SetConfiguracionGrid(TDBGrid* ElGrid, const QString& ConfiguracionGrid)
{
    if (!ElGrid)
        return;
    const QStringList entradas = EntradasCampos(ConfiguracionGrid);
    const QHash<QString, QStringList> listas = ListasSeleccion(ElGrid);
    ElGrid->Columns()->Clear();
    for (const QString& entrada : entradas) {
        const QStringList items = entrada.split(SeparadorExtendido);
        TColumn* columna =
            AgregarColumna(ElGrid, items.value(0), items.value(2), AnchoGuardado(items.value(1)), listas);
        if (!columna)
            continue;
        // Only the exact word shows the column; an entry without a fifth item gives a hidden one.
        columna->SetVisible(items.value(4) == QLatin1String("Visible"));
        // An empty format leaves the field's own format in place, and the cast skips fields that
        // are not numeric.
        if (!items.value(3).isEmpty())
            if (auto* numerico = dynamic_cast<TNumericField*>(columna->Field()))
                numerico->SetDisplayFormat(items.value(3));
    }
}

// Adds one column per line of "title,field,width" after those already in the grid, so
// "Nombre,NOMBRE,200" gives a column of 200 whose title goes through the language lookup. A width
// that is not a number leaves the column's default.
void TModuloDatos::AgregarColumnasDBGrid(const QString& ParametrosColumnas, TDBGrid* DBGrid)
{
    if (!DBGrid)
        return;
    TStringList lineas;
    lineas.SetText(ParametrosColumnas);
    for (int i = 0; i < lineas.Count(); ++i) {
        const QStringList items = lineas[i].split(u',');
        TColumn* columna = DBGrid->Columns()->Add();
        columna->Title().SetCaption(GetMsgIdioma(items.value(0), QString(), QString()));
        columna->SetFieldName(items.value(1).trimmed());
        bool numero = false;
        const int ancho = items.value(2).trimmed().toInt(&numero);
        if (numero)
            columna->SetWidth(ancho);
    }
    // The loop covers the columns that were there before as well as the new ones. It only hides,
    // so a column already hidden for another reason stays hidden.
    for (int i = 0; i < DBGrid->Columns()->Count(); ++i) {
        TColumn* columna = DBGrid->Columns()->Items(i);
        if (EsCampoNoVisibleUsuarioActual(columna->FieldName()))
            columna->SetVisible(false);
    }
}

void TModuloDatos::OcultarColumnaNoVisibleUsuario(const QString& NombreCampo, TDBGrid* Grid)
{
    // Sets the visibility both ways: a hidden column is shown again when the field is not barred
    // to the current user. A null grid or a field without a column changes nothing.
    if (TColumn* columna = Grid ? Grid->Columns()->ColumnOfField(NombreCampo) : nullptr)
        columna->SetVisible(!EsCampoNoVisibleUsuarioActual(NombreCampo));
}

void TModuloDatos::OcultarColumna(const QString& NombreCampo, TDBGrid* Grid)
{
    if (TColumn* columna = Grid ? Grid->Columns()->ColumnOfField(NombreCampo) : nullptr)
        columna->SetVisible(false);
}
