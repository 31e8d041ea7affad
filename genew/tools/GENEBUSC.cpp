/*
 * Runs a record search from parameters to result. The entries fill the shared ParamBuscar, show
 * one of two modal forms as BusquedaClasicaActivada says, and turn the text lines the form leaves
 * into a Variant array. The entry that takes an open table also moves it to the chosen record,
 * while those that take a table name only hand back values. A filter and a start value travel
 * through ParamBuscar, so they must be set before the search begins; a guard object clears the
 * filter on the way out.
 */
#include "genew/tools/GENEBUSC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEBUSG.h"
#include "genew/tools/GENEBUSQ.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/TEdit.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Filtro and CamposVisibles never reach the next search, however this one ends.
struct TLimpiezaParametros {
    // Being a destructor, it also runs on the early returns and when a form throws. PosicionActual
    // and IndiceBusqueda are left alone and keep their last values until the next search sets
    // them.
    ~TLimpiezaParametros()
    {
        ParamBuscar.Filtro.clear();
        ParamBuscar.CamposVisibles.clear();
        ParamBuscar.NombreTabla.clear();
    }
};

TfGENEBUSQ* FormularioBusqueda()
{
    // The pointer from new is dropped, so this relies on the form's constructor to set fGENEBUSQ;
    // one instance then serves later searches.
    if (!fGENEBUSQ)
        new TfGENEBUSQ(Application());
    return fGENEBUSQ;
}

int IndiceUsuario(const QString& NombreTabla)
{
    return ModuloDatos ? ModuloDatos->IndiceBusquedaUsuario(NombreTabla) : -1;
}

// The value of the line "CamposVisibles=" of the options, to the line's end.
QString CamposVisiblesDe(const QString& Opciones)
{
    const QString clave = QStringLiteral("CamposVisibles=");
    for (const QString& linea : Opciones.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // The key may stand anywhere in its line and in any case: "Titulo=X,camposvisibles=Codigo,
        // Nombre" gives "Codigo, Nombre", commas included.
        const qsizetype p = linea.indexOf(clave, 0, Qt::CaseInsensitive);
        if (p >= 0)
            return linea.mid(p + clave.size()).trimmed();
    }
    return QString();
}

// Shows the classic form; the result lines when the user chose a row.
bool MostrarFormulario(const QString& Tabla, const QString& Inicio, QStringList& Lineas)
{
    TfGENEBUSQ* form = FormularioBusqueda();
    form->NombreTabla = Tabla;
    form->Filtro = ParamBuscar.Filtro;
    form->CamposVisibles = ParamBuscar.CamposVisibles;
    form->DatoABuscar->SetText(Inicio);
    form->IndiceBusqueda = ParamBuscar.IndiceBusqueda;
    // The form outlives the search, so an earlier result must go before it is shown; otherwise
    // accepting without a choice could hand back the old one.
    form->Resultado.clear();
    const TModalResult resultado = form->ShowModal();
    form->DatoABuscar->SetText(QString());
    if ((resultado != mrYes && resultado != mrOk) || form->Resultado.isEmpty())
        return false;
    Lineas = form->Resultado.split(QStringLiteral("\r\n"));
    return true;
}

// Shows the general form; the result lines when the user chose a row.
bool MostrarGeneral(const QString& Tabla, const QString& Opciones, QStringList& Lineas)
{
    if (!fGENEBUSG)
        new TfGENEBUSG(Application());
    fGENEBUSG->CamposVisibles = ParamBuscar.CamposVisibles;
    QString resultado;
    EjecutarBusquedaGeneral(Tabla, ParamBuscar.Filtro, Opciones, resultado);
    // EjecutarBusquedaGeneral returns nothing, so acceptance is read from the form afterwards. An
    // accepted search without rows leaves resultado empty and counts as no choice.
    const TModalResult modal = fGENEBUSG->ModalResult();
    if ((modal != mrYes && modal != mrOk) || resultado.isEmpty())
        return false;
    Lineas = resultado.split(QStringLiteral("\r\n"));
    return true;
}

Variant ValoresDe(const QStringList& Lineas)
{
    std::vector<Variant> valores;
    // "NULL" becomes an empty text instead of being dropped, so that values keep the position of
    // their key column: "5", "NULL", "A" gives "5", "", "A".
    for (const QString& linea : Lineas)
        valores.emplace_back(linea == QLatin1String("NULL") ? QString() : linea);
    return Variant(valores);
}

// One element per chosen row: its key values joined by "|", "NULL" left out.
Variant ValoresMultiples(const QStringList& Lineas)
{
    std::vector<Variant> valores;
    // The separators stay, so "7|NULL|3" becomes "7||3" and the third key is still third.
    for (const QString& linea : Lineas)
        valores.emplace_back(QString(linea).remove(QStringLiteral("NULL")));
    return Variant(valores);
}

} // namespace

bool BuscarRegistroTablaInstalada(TKVOTable* Tabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    if (!Tabla)
        return false;
    TLimpiezaParametros limpieza;
    ParamBuscar.NombreTabla = Tabla->TableName();
    ParamBuscar.IndiceMaestro.clear();
    const int usuario = IndiceUsuario(Tabla->TableName());
    ParamBuscar.IndiceBusqueda = usuario == -1 ? Indice : usuario;
    ParamBuscar.PosicionActual = TModuloDatos::PosicionActual(Tabla);
    ParamBuscar.PosicionActual.chop(1);
    // The search runs with all columns.
    ParamBuscar.CamposVisibles.clear();

    QStringList lineas;
    // Opciones reach the general form alone; with the classic one "Multiseleccion" has no effect
    // here.
    if (BusquedaClasicaActivada) {
        if (!MostrarFormulario(Tabla->TableName(), ParamBuscar.PosicionActual, lineas))
            return false;
    } else {
        if (!MostrarGeneral(Tabla->TableName(), Opciones, lineas))
            return false;
        // Several rows chosen: their key lines, and the table stays where it is.
        if (Opciones.contains(QLatin1String("Multiseleccion"))) {
            Valores = ValoresMultiples(lineas);
            return true;
        }
    }
    Valores = ValoresDe(lineas);

    // A detail table is positioned within its master: the master's part of
    // the key is not searched for, nor a final time.
    TArrayVariant posicion;
    for (const QString& linea : lineas)
        posicion.emplace_back(linea == QLatin1String("NULL") ? QString() : linea);
    if (Tabla->MasterSource() && !posicion.empty())
        posicion.pop_back();
    if (!posicion.empty()) {
        // The last value's place is used as field number as well, and beyond FieldCount no time
        // test is made.
        const int ultimo = static_cast<int>(posicion.size()) - 1;
        TField* campo = ultimo < Tabla->FieldCount() ? Tabla->Fields(ultimo) : nullptr;
        if (campo && TModuloDatos::EsCampoHora(campo))
            posicion.pop_back();
    }
    // An exception from FindKey costs only the positioning: the user is warned, and the caller
    // still gets true and the chosen key in Valores.
    try {
        Tabla->FindKey(posicion);
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡No ha sido posible encontrar el dato solicitado!"));
    }
    return true;
}

bool BuscarDatosInstalada(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    TLimpiezaParametros limpieza;
    if (NombreTabla.isEmpty()) {
        ParamBuscar.PosicionActual.clear();
        return false;
    }
    const QString tabla = TModuloDatos::NombreTablaReal(NombreTabla);
    ParamBuscar.NombreTabla = tabla;
    ParamBuscar.IndiceMaestro.clear();
    int indice = Indice;
    if (!DesactivarIndicesPorUsuarioEnBusquedas) {
        const int usuario = IndiceUsuario(tabla);
        if (usuario != -1)
            indice = usuario;
    }
    ParamBuscar.IndiceBusqueda = indice;
    QString inicio;
    const QString marcador = QStringLiteral("PorDefecto=");
    // PosicionActual counts as start value only with its marker: "PorDefecto=AB" gives "AB", while
    // a position text left by a table search is ignored. It is cleared right after, so a start
    // value serves one search.
    if (ParamBuscar.PosicionActual.contains(marcador))
        inicio = QString(ParamBuscar.PosicionActual).remove(marcador);
    ParamBuscar.PosicionActual.clear();
    ParamBuscar.CamposVisibles = CamposVisiblesDe(Opciones);

    QStringList lineas;
    if (BusquedaClasicaActivada) {
        if (!MostrarFormulario(tabla, inicio, lineas))
            return false;
    } else {
        // The start value is the general form's first text.
        const QString opciones =
            inicio.isEmpty() ? Opciones : Opciones + QStringLiteral(",DatoABuscar=") + inicio;
        if (!MostrarGeneral(tabla, opciones, lineas))
            return false;
        if (Opciones.contains(QLatin1String("Multiseleccion"))) {
            Valores = ValoresMultiples(lineas);
            return true;
        }
    }
    Valores = ValoresDe(lineas);
    return true;
}

bool BuscarDatosFiltradosInstalada(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                                   const QString& PorDefecto, const QString& Opciones, Variant& Valores)
{
    // BuscarDatosInstalada has no parameter for these two, so they go through ParamBuscar and must
    // be set before the call, which clears them before it returns.
    ParamBuscar.Filtro = FiltroRestrictivo;
    ParamBuscar.PosicionActual = QStringLiteral("PorDefecto=") + PorDefecto;
    return BuscarDatosInstalada(NombreTabla, Indice, Opciones, Valores);
}

void RegistrarBusquedaDatos()
{
    // Each call shows the form BusquedaClasicaActivada chooses.
    OnBuscarDatos = &BuscarDatosInstalada;
    OnBuscarDatosFiltrados = &BuscarDatosFiltradosInstalada;
    OnBuscarRegistroTabla = &BuscarRegistroTablaInstalada;
}
