// The standard dataset handlers (empty values before a post, the print
// control and the associated rows on a delete), the close query and the
// filter by the value of a grid cell.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"

#include <vector>

namespace {

// dsSetKey counts as editing too, so a dataset waiting for a search key is also treated as
// pending.
bool EnEdicion(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey);
}

// Removes the first "dbo." wherever it stands, case-sensitively: "dbo.FACTURAS" becomes
// "FACTURAS", and a name without it is returned unchanged.
QString SinDbo(QString Nombre)
{
    const int i = Nombre.indexOf(QLatin1String("dbo."));
    if (i >= 0)
        Nombre.remove(i, 4);
    return Nombre;
}

// Rows are split by CR LF and columns by "|": "A|B\r\nC|D" gives "A". An empty result gives an
// empty string.
QString PrimeraColumna(const QString& Resultado)
{
    return Resultado.section(QStringLiteral("\r\n"), 0, 0).section(u'|', 0, 0);
}

} // namespace

// Replaces nulls with an empty text or a zero according to the field type; values already present
// are not touched. The try is inside the loop so that one field refusing its value does not stop
// the rest or the post.
void TfGENEINIC::DataSetBeforePostStandard(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        try {
            TField* campo = DataSet->Fields(i);
            if (!campo->IsNull())
                continue;
            switch (campo->DataType()) {
            case ftString:
            case ftMemo:
                campo->SetAsString(QString());
                break;
            case ftInteger:
            case ftSmallint:
                campo->SetAsInteger(0);
                break;
            case ftFloat:
                campo->SetAsFloat(0);
                break;
            case ftDateTime:
                campo->SetAsDateTime(TDateTime(0));
                break;
            // Fields of other types stay null.
            default:
                break;
            }
        } catch (const std::exception&) {
            // the next field still gets its value
        }
    }
}

// Runs once the row is already posted. It may show the user fields of the record and then, for
// tables, ask for the document responsibility if none is recorded yet.
void TfGENEINIC::DataSetAfterPostStandard(TDataSet* DataSet)
{
    UltimaActividad = Now();
    if (!DataSet)
        return;
    const TComponent* propietario = DataSet->Owner();
    if (propietario && propietario->Name() == QLatin1String("fFACTFAC3"))
        return;
    auto* tabla = dynamic_cast<TKVOTable*>(DataSet);
    // A query has no table name of its own, so it is taken from its SQL. If no name is found, the
    // general database test is skipped and the handler goes on.
    QString nombre;
    if (tabla)
        nombre = tabla->TableName();
    else if (auto* query = dynamic_cast<TKVOQuery*>(DataSet))
        nombre = TablaDeSentenciaSQL(query->SQL().Text());
    if (!nombre.isEmpty() && EsTablaBaseDatosGeneral(nombre))
        return;

    // By name: a viewer that fails leaves the posting done.
    if (TModuloDatos::ParamGeneralesSolicitarCamposUsuario == QLatin1String("SI"))
        EjecutarMetodoConObjeto(this, QStringLiteral("VisualizarCamposUsuarioRegistro"), DataSet);
    if (ResponsabilidadDocumentalActivada && tabla) {
        // The key may be stored with or without its final separator, so both forms are searched. A
        // position "A;B;" gives p = "A|B|" and p2 = "A|B".
        const QString p = TModuloDatos::PosicionActual(tabla).replace(u';', u'|');
        const QString p2 = p.left(p.size() - 1);
        const QString hay = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT NombreTabla FROM RESPDOC   WHERE NombreTabla= ") +
                EntrecomillarSQL(TModuloDatos::NombreTablaOriginal(tabla->TableName())) +
                QStringLiteral("    AND ((ClaveTabla = ") + EntrecomillarSQL(p) + QStringLiteral(") ") +
                QStringLiteral("      OR (ClaveTabla = ") + EntrecomillarSQL(p2) + QStringLiteral(")) "),
            QStringLiteral("Database"), QString());
        // Only a table row without an entry in RESPDOC opens the viewer.
        if (hay.isEmpty())
            EjecutarMetodoConObjeto(this, QStringLiteral("VisualizarResponsabilidadDocumental"), tabla);
    }
}

// Resolves the general setting to the control that applies to one table. A setting without "Por
// Impreso" is returned as it is; otherwise the most recently printed form linked to the table
// decides, and "Por Defecto" there falls back to the text in brackets of the general setting.
QString TfGENEINIC::GetControlImpresionEfectivo(const QString& NombreTabla)
{
    const QString general = TModuloDatos::ParamGeneralesControlImpresionGeneral;
    if (general.isEmpty())
        return QStringLiteral("Ninguno");
    if (!general.contains(QLatin1String("Por Impreso")))
        return general;
    const QString impreso = PrimeraColumna(TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT TOP 1 IMPRESO.ControlImpresion   FROM CTRLIMPR   JOIN IMPRESO ON CTRLIMPR.CodigoImpreso = "
                       "IMPRESO.Codigo   WHERE IMPRESO.TablaControlImpresion = ") +
            EntrecomillarSQL(NombreTabla) + QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC"),
        QStringLiteral("Database"), QString()));
    if (impreso.isEmpty())
        return QStringLiteral("Ninguno");
    if (impreso == QLatin1String("Por Defecto")) {
        // "Por Impreso (Bloqueo)" has its brackets at 12 and 20, so mid(13, 7) returns "Bloqueo".
        // Without a pair of brackets the result is empty, which matches neither of the words the
        // delete handler looks for.
        const int a = general.indexOf(u'('), b = general.indexOf(u')', a + 1);
        return a >= 0 && b > a ? general.mid(a + 1, b - a - 1) : QString();
    }
    return impreso;
}

// Abort raises an exception that stops the delete. The print check comes before the associated
// rows are removed, so a refused delete leaves them in place.
void TfGENEINIC::DataSetBeforeDeleteStandard(TDataSet* DataSet)
{
    UltimaActividad = Now();
    auto* tabla = dynamic_cast<TKVOTable*>(DataSet);
    if (!tabla)
        return;
    // Tables of the general database are deleted without the print check and without touching
    // associated rows.
    const auto* general = ComponentCast<TKVODatabase>(FindComponent(QStringLiteral("DatabaseGeneral")));
    if (general && tabla->DatabaseName() == general->DatabaseName())
        return;

    const QString nombre = SinDbo(tabla->TableName());
    // The key is compared in the form "A|B": the last ";" is dropped before the others become "|",
    // or a "|" would be left at the end.
    QString clave = TModuloDatos::PosicionActual(tabla);
    if (clave.endsWith(u';'))
        clave.chop(1);
    clave.replace(u';', u'|');

    const QString control = GetControlImpresionEfectivo(nombre);
    if (control != QLatin1String("Ninguno")) {
        const QString impreso = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT TOP 1 * FROM CTRLIMPR   WHERE NombreTabla = ") + EntrecomillarSQL(nombre) +
                QStringLiteral("    AND ClaveRegistro = ") + EntrecomillarSQL(clave) +
                QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC"),
            QStringLiteral("Database"), QString());
        if (!impreso.isEmpty() && !impreso.startsWith(QLatin1String("Error."))) {
            // Tested before the warning, so a control holding both words blocks without asking.
            if (control.contains(QLatin1String("Bloqueo"))) {
                ::MensajeAviso(
                    QStringLiteral("¡El documento actual no puede ser eliminado porque ha sido impreso previamente!"));
                Abort();
            }
            if (control.contains(QLatin1String("Advertencia"))) {
                // Starts empty: anything other than an explicit "SI" stops the delete.
                QString respuesta;
                ::MensajeConfirmacion(QStringLiteral("¡El documento actual ha sido impreso previamente! ¿Está seguro de "
                                                     "que desea eliminarlo?"),
                                      QStringLiteral("NO"), respuesta);
                if (respuesta != QLatin1String("SI"))
                    Abort();
            }
        }
    }
    // The last step, because it changes data: by now the print control has let the delete through.
    if (!TModuloDatos::EliminarRegistrosAsociados(tabla))
        Abort();
}

// Settles the datasets still being edited before the form closes. CanClose is left as it came, so
// the answer decides between posting and cancelling, not whether the form closes.
void TfGENEINIC::FormCloseQueryStandard(TComponent* Sender, bool& CanClose)
{
    Q_UNUSED(CanClose);
    if (!Sender)
        return;
    // These are deleted before the components are walked by index, as a deletion during the walk
    // would shift the positions.
    for (const char* nombre : {"pbContextMenuPanelControl", "PanelPopupMainMenu1", "PopupMainMenu1"})
        if (TComponent* c = Sender->FindComponent(QLatin1String(nombre)))
            delete c;

    // Collected first so that one question names all the pending datasets before any of them is
    // posted or cancelled.
    std::vector<TDataSet*> pendientes;
    QString lista;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto* ds = dynamic_cast<TDataSet*>(Sender->Components(i)); EnEdicion(ds)) {
            pendientes.push_back(ds);
            lista += ds->Name() + QStringLiteral(", ");
        }
    if (pendientes.empty())
        return;
    auto* form = dynamic_cast<TForm*>(Sender);
    QString respuesta;
    ::MensajeConfirmacion(QStringLiteral("Hay registros de ") + (form ? form->Caption() : QString()) +
                              QStringLiteral(" (") + lista + QStringLiteral(") ") +
                              QStringLiteral(" cuya grabación no ha sido confirmada. ¿Desea cancelar la grabación?"),
                          QStringLiteral("NO"), respuesta);
    for (TDataSet* ds : pendientes) {
        // A record whose first field is empty is cancelled even when the user answers "NO". The
        // count is tested before Fields(0) is read. If a Post throws, the datasets after it are
        // still pending.
        if (respuesta == QLatin1String("SI") || ds->FieldCount() == 0 || ds->Fields(0)->AsString().isEmpty())
            ds->Cancel();
        else
            ds->Post();
    }
}

// Adds one condition to the grid's current filter. The name of the sender chooses the operator,
// the column comes from Campo=, from a list or from the selected cell, and the user confirms the
// value. Returns true only when the new filter has been set.
bool TfGENEINIC::FiltrarRegistrosporValorClick(TComponent* Sender, TKVODBGrid* DBGrid, const QString& Opciones)
{
    if (!Sender || !DBGrid || !DBGrid->DataSource() || !DBGrid->DataSource()->DataSet())
        return false;
    TDataSet* ds = DBGrid->DataSource()->DataSet();
    const QString origen = Sender->Name();
    // "<=" is the default, used for any sender not named below.
    QString operador = QStringLiteral("<=");
    QString prompt = QStringLiteral("Introduzca el valor Hasta ");
    if (origen == QLatin1String("FiltrarRegistrosporValorIgualA")) {
        operador = QStringLiteral("=");
        prompt = QStringLiteral("Introduzca el valor del campo ");
    } else if (origen == QLatin1String("FiltrarRegistrosporContieneA")) {
        operador = QStringLiteral("LIKE");
        prompt = QStringLiteral("Introduzca un valor contenido en el campo ");
    } else if (origen == QLatin1String("FiltrarRegistrosporValorDesde")) {
        operador = QStringLiteral(">=");
        prompt = QStringLiteral("Introduzca el valor Desde ");
    }
    // This applies to the selected field even when Opciones names another column.
    if (EnEdicion(ds) || !DBGrid->SelectedField() || DBGrid->SelectedField()->Calculated())
        return false;

    QString nombreCampo = DBGrid->SelectedField()->FieldName();
    // "Campo=" has 6 characters, so "Campo=Codigo,X" gives "Codigo". A field named here takes
    // precedence over the list and the selected cell.
    const int p = Opciones.indexOf(QLatin1String("Campo="));
    if (p >= 0) {
        nombreCampo = Opciones.mid(p + 6).section(u',', 0, 0);
    } else if (DBGrid->Options() & TDBGrid::dgRowSelect) {
        // A whole-row grid has no selected cell: the user names the column.
        QStringList campos;
        // Columns without a field, and GENEMLISLinea, are not offered.
        for (int i = 0; i < DBGrid->Columns()->Count(); ++i) {
            const QString nombre = DBGrid->Columns()->Items(i)->FieldName();
            if (!nombre.isEmpty() && nombre != QLatin1String("GENEMLISLinea"))
                campos << nombre;
        }
        const QString elegido = SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo\r\nFormato=0,0,400,0"),
                                                  campos.join(QStringLiteral("\r\n")))
                                    .section(QStringLiteral("\r\n"), 0, 0)
                                    .trimmed();
        if (elegido.isEmpty() || elegido == QLatin1String("Cancelar"))
            return false;
        nombreCampo = elegido;
    }
    // The name may come from Opciones or from the list, so it must exist in the dataset before it
    // goes into the filter text.
    TField* campo = ds->FindField(nombreCampo);
    if (!campo)
        return false;
    const bool texto = campo->DataType() == ftString || campo->DataType() == ftMemo;
    if (operador == QLatin1String("LIKE") && !texto)
        return false;

    // The value of the current record is proposed; clearing it gives up the filter.
    QString valor = campo->AsString();
    ::MensajePregunta(prompt + AbreviarTexto(nombreCampo, 1), valor);
    if (valor.isEmpty())
        return false;

    auto* tabla = dynamic_cast<TKVOTable*>(ds);
    try {
        // The condition is joined with AND, so repeated calls narrow the rows: "(Zona = '1')"
        // becomes "(Zona = '1') AND (Codigo <= '5')". Tables keep this text in FiltroUsuario,
        // other datasets in Filter.
        QString filtro = tabla ? tabla->FiltroUsuario() : ds->Filter();
        if (!filtro.isEmpty())
            filtro += QStringLiteral(" AND ");
        auto condicion = [&](const QString& op, const QString& literal) {
            return u'(' + nombreCampo + u' ' + op + u' ' + literal + u')';
        };
        // With both marks present the dots are taken as thousands separators: "1.234,5" becomes
        // "1234,5". A dot alone is kept.
        if (campo->DataType() == ftFloat || campo->DataType() == ftBCD) {
            if (valor.contains(u'.') && valor.contains(u','))
                valor.remove(u'.');
            // Real values are compared with a margin of 0.1, since an exact match on them is
            // unreliable. For 10, "=" gives ">= 9.9" and "<= 10.1", ">=" uses 9.9 and "<=" uses
            // 10.1.
            const double x = TextoAReal(valor, QString());
            // Plain numbers with "." whatever the user's settings.
            const QString lo = QString::number(x - 0.1, 'g', 15);
            const QString hi = QString::number(x + 0.1, 'g', 15);
            if (operador == QLatin1String("="))
                filtro += condicion(QStringLiteral(">="), lo) + QStringLiteral(" AND ") +
                    condicion(QStringLiteral("<="), hi);
            else if (operador == QLatin1String(">="))
                filtro += condicion(operador, lo);
            else
                filtro += condicion(operador, hi);
        } else {
            // The wildcards are added before quoting so that they end up inside the literal: "ana"
            // becomes '%ana%'. Integers and dates also go through this branch and are quoted.
            if (operador == QLatin1String("LIKE"))
                valor = u'%' + valor + u'%';
            filtro += condicion(operador, EntrecomillarSQL(valor));
        }
        if (tabla) {
            // The text is set before filtering is switched on, so the old filter is not applied
            // first.
            tabla->SetFiltroUsuario(filtro);
            if (!tabla->Filtered())
                tabla->SetFiltered(true);
        } else {
            ds->SetFilter(filtro);
            ds->SetFiltered(true);
        }
        return true;
    } catch (const std::exception& e) {
        // The platform's own exceptions carry their text in Message(); others only have what().
        const auto* ex = dynamic_cast<const Exception*>(&e);
        ::MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros! Motivo: ") +
                       (ex ? ex->Message() : QString::fromUtf8(e.what())));
        return false;
    }
}
