// Analysis groups: the profiles' categories, the range dialog and its SQL
// restriction or record test, and the groups of records (read, assigned,
// copied, removed), with the saved range selections.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Separates lines in the dialog parameters, the range lists and the field lists given to
// InsertSQL.
const QString CRLF = QStringLiteral("\r\n");

// Failed statements answer with a text beginning "Error." instead of throwing, so each result must
// be tested before it is read as rows.
bool EsError(const QString& Texto)
{
    return Texto.startsWith(QLatin1String("Error."));
}

// The non-empty lines of a text (CR LF, CR or LF).
QStringList LineasNoVacias(const QString& Texto)
{
    // Dropping empty lines means a trailing line break adds no entry. A line made only of spaces
    // is kept, so callers that mind must trim it.
    QStringList lineas = Texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lineas.removeIf([](const QString& l) { return l.isEmpty(); });
    return lineas;
}

// The rows a statement answered; none after an error (already told).
QStringList FilasSQL(const QString& Sentencia)
{
    // A failed statement and one that found nothing look the same to the caller.
    const QString resultado = TModuloDatos::EjecutarSentenciaSQL(Sentencia, QStringLiteral("Database"), QString());
    return EsError(resultado) ? QStringList() : LineasNoVacias(resultado);
}

bool Igual(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Table names do not always follow from the profile: "Proveedor" is kept in PROVEEDR. A profile
// outside the list is taken to be named like its table, so "Equipo" gives "EQUIPO".
QString TablaDePerfil(const QString& Perfil)
{
    static const std::pair<const char*, const char*> tablas[] = {
        {"Articulo", "ARTICULO"}, {"Cliente", "CLIENTE"}, {"Proveedor", "PROVEEDR"}, {"Cuenta", "CUENTA"},
        {"Proceso", "PROCESO"},   {"Operario", "OPERARIO"}, {"Personal", "PERSONAL"}};
    for (const auto& [perfil, tabla] : tablas)
        if (Igual(Perfil, perfil))
            return QString::fromLatin1(tabla);
    return Perfil.toUpper();
}

// Column that identifies a record in the profile's table; the SQL conditions join on it. It must
// agree with the table that TablaDePerfil gives for the same profile.
QString CampoClaveDePerfil(const QString& Perfil)
{
    if (Igual(Perfil, "Personal"))
        return QStringLiteral("CodigoOperario");
    if (Igual(Perfil, "Equipo"))
        return QStringLiteral("CodigoEquipo");
    return QStringLiteral("Codigo");
}

// The profile that classifies the records of a table.
QString PerfilDeTabla(const QString& NombreTabla)
{
    static const std::pair<const char*, const char*> perfiles[] = {
        {"ARTICULO", "Articulo"}, {"CLIENTE", "Cliente"},   {"PROVEEDR", "Proveedor"},
        {"CUENTA", "Cuenta"},     {"PROCESO", "Proceso"},   {"OPERARIO", "Operario"},
        {"PERSONAL", "Personal"}, {"CANDIDAT", "Candidato"}, {"AGENTE", "Agente"}};
    // The listed name may appear anywhere in the table name, so "dbo.CLIENTE" gives "Cliente".
    // Entries are tried in order and the first that fits wins, which matters when adding a name
    // that contains another.
    const QString nombre = NombreTabla.toUpper();
    for (const auto& [tabla, perfil] : perfiles)
        if (nombre.contains(QLatin1String(tabla)))
            return QString::fromLatin1(perfil);
    // a qualified name ("dbo.EQUIPO") still finds its profile
    return TModuloDatos::NombreTablaOriginal(NombreTabla).toUpper();
}

// The key GRANTAB keeps for the current record: its primary-key values
// joined by ";".
QString ClaveRegistro(TKVOTable* Tabla)
{
    // A position such as "A1;" becomes "A1", while the separators inside a compound key stay:
    // "A1;2;" becomes "A1;2".
    return QuitarTerminacion(TModuloDatos::PosicionActual(Tabla), QStringLiteral(";"));
}

QString DialogoLista(const QString& Parametros, const QString& Datos)
{
    // An installed dialog function takes precedence over the main form's own dialog. With neither,
    // the answer is empty, which the range dialog reads as nothing chosen.
    if (TModuloDatos::DialogoMantenimientoLista)
        return TModuloDatos::DialogoMantenimientoLista(Parametros, Datos);
    return fGENEINIC ? fGENEINIC->MantenimientoLista(Parametros, Datos) : QString();
}

// Works like DialogoLista, but with no dialog to show it answers "Cancelar", so
// SeleccionarYAsignarGruposAnalisis stops before it deletes anything.
QString DialogoOpciones(const QString& Parametros, const QString& Datos)
{
    if (TModuloDatos::DialogoSeleccionOpciones)
        return TModuloDatos::DialogoSeleccionOpciones(Parametros, Datos);
    return fGENEINIC ? fGENEINIC->SeleccionOpciones(Parametros, Datos) : QStringLiteral("Cancelar");
}

// Labels for receipts have a file of their own and every other identification shares RANGOSTD.TXT.
// The file lives beside the current database, or is a bare relative name when no path is set.
QString ArchivoSeleccionRangos(const QString& Identificacion)
{
    const QString nombre = Identificacion == QLatin1String("Etiqueta Recepcion") ? QStringLiteral("ETIQRECE.TXT")
                                                                                : QStringLiteral("RANGOSTD.TXT");
    return PathBaseDatosActual.isEmpty() ? nombre : QDir(PathBaseDatosActual).filePath(nombre);
}

TStringList CargarSeleccionRangos(const QString& Archivo)
{
    TStringList lista;
    if (QFileInfo::exists(Archivo)) {
        // A file that does not exist gives an empty list, and one that cannot be read raises no
        // error: saved ranges are a convenience and must not stop the user.
        try {
            lista.LoadFromFile(Archivo);
        } catch (const std::exception&) {
        }
    }
    return lista;
}

void GrabarSeleccionRangos(const TStringList& Lista, const QString& Archivo)
{
    try {
        Lista.SaveToFile(Archivo);
    } catch (const std::exception&) {
        // a selection that cannot be kept is only lost for next time
    }
}

// A range line: category, From and To.
struct TRangoGA {
    // Both bounds are inclusive codes. LeerRango fills them in the order of the line, so the order
    // of these fields matters to its braced return.
    QString categoria, desde, hasta;
    bool Vacio() const { return desde.isEmpty() && hasta.isEmpty(); }
    bool Contiene(const QString& Codigo) const
    {
        // Plain character comparison, case included, not numeric: "10" comes before "9". From "A"
        // to "B" takes in "A5" but not "B1", which sorts after "B". An empty From admits any code
        // up to To.
        return QString::compare(desde, Codigo) <= 0 && QString::compare(Codigo, hasta) <= 0;
    }
};

TRangoGA LeerRango(const QString& Linea)
{
    // "Zona|A1|A9" gives category Zona from A1 to A9, and "Zona||" is the form of a category with
    // no range yet.
    return {ExtraerElemento(0, Linea, QStringLiteral("|")), ExtraerElemento(1, Linea, QStringLiteral("|")),
            ExtraerElemento(2, Linea, QStringLiteral("|"))};
}

// The (code, category) pairs of the rows selected in the grid.
std::vector<std::pair<QString, QString>> GruposSeleccionados(TDBGrid* ElGrid)
{
    std::vector<std::pair<QString, QString>> grupos;
    TDataSet* datos = ElGrid ? ElGrid->DataSet() : nullptr;
    if (!datos || !datos->Active())
        return grupos;
    // Reading the selected rows moves the dataset's cursor, so its place is kept first and sought
    // again at the end. ComoTabla hands the dataset to the lambda as its concrete table type,
    // which has the bookmark methods.
    const TBookmark actual = moduloDatos::ComoTabla(datos, [](auto* t) { return t->GetBookmark(); });
    for (int i = 0; i < ElGrid->SelectedRows().Count(); ++i) {
        try {
            moduloDatos::ComoTabla(datos, [&](auto* t) { t->GotoBookmark(ElGrid->SelectedRows().Items(i)); });
            grupos.emplace_back(datos->FieldByName(QStringLiteral("GrupoAnalisis"))->AsString(),
                                datos->FieldByName(QStringLiteral("CategoriaGA"))->AsString());
        } catch (const std::exception&) {
            // a row gone since it was chosen
        }
    }
    // Going back is a best effort: if the bookmark no longer holds, the groups already read are
    // still returned.
    try {
        moduloDatos::ComoTabla(datos, [&](auto* t) { t->GotoBookmark(actual); });
    } catch (const std::exception&) {
    }
    return grupos;
}

// The record's groups of one category in GRANTAB, after its table condition.
QString CondicionCategoria(const QString& Clave, const QString& Categoria)
{
    // GRANTAB stores only the code of the group, so its category has to be looked up in GRANALIS.
    // The text starts with AND and must follow another condition.
    return QStringLiteral("   AND ClaveTabla = ") + EntrecomillarSQL(Clave) +
        QStringLiteral("   AND GrupoAnalisis IN (SELECT Codigo FROM GRANALIS WHERE CategoriaGrupo = ") +
        EntrecomillarSQL(Categoria) + u')';
}

// Runs Accion on every record of the table (as filtered), then goes back
// to where the table was and refreshes it.
template <typename TAccion>
void RecorrerTabla(TKVOTable* Tabla, TAccion Accion)
{
    // The controls are switched off so that bound grids do not follow each step. Accion receives
    // only the key and must not move the table, because the loop goes on from the current record
    // with Next.
    const Variant marca = TModuloDatos::MarcarPosicion(Tabla);
    Tabla->DisableControls();
    try {
        for (Tabla->First(); !Tabla->Eof(); Tabla->Next())
            Accion(ClaveRegistro(Tabla));
    } catch (...) {
        // On an error the controls and position are put back before the exception goes on;
        // otherwise the screen would stay frozen on a half-finished pass.
        Tabla->EnableControls();
        TModuloDatos::IrAPosicion(Tabla, marca);
        throw;
    }
    Tabla->EnableControls();
    TModuloDatos::IrAPosicion(Tabla, marca);
    Tabla->Refresh();
}

} // namespace

// ---------------------------------------------------------------- profiles

QString TModuloDatos::ListaCategoriasGAPerfil(const QString& Perfil) const
{
    TStringList perfiles;
    // The general parameter holds one line per profile in the form "Cliente=Zona,Sector". That
    // profile's categories come out as one block of two lines, "Zona" and "Sector".
    perfiles.SetText(ParamGeneral(QStringLiteral("PerfilesCategoriasGA")));
    TStringList bloques;
    // In a TStringList, Duplicates only takes effect while the list is sorted. Blocks therefore
    // come out in alphabetical order, not in the order of Perfil. Duplicates are compared as whole
    // blocks, so a category shared by two profiles with different lists appears twice.
    bloques.Duplicates = TDuplicates::dupIgnore;
    bloques.SetSorted(true);
    for (const QString& nombre : Perfil.split(u',')) {
        // The first empty name ends the reading: in "Articulo,,Cliente" only Articulo counts.
        if (nombre.isEmpty())
            break;
        QString bloque = perfiles.Values(nombre.trimmed());
        bloque.replace(u',', CRLF);
        // a profile without categories adds no empty line
        if (!bloque.isEmpty())
            bloques.Add(bloque);
    }
    return bloques.Text();
}

// Turns the profile's categories into a filter such as (CategoriaGrupo = 'Zona') OR
// (CategoriaGrupo = 'Sector'). With no categories the text is empty, and an empty text restricts
// nothing by itself.
QString TModuloDatos::FiltroGrupoAnalisis(const QString& Perfil) const
{
    QStringList condiciones;
    for (const QString& linea : LineasNoVacias(ListaCategoriasGAPerfil(Perfil))) {
        const QString categoria = linea.trimmed();
        if (!categoria.isEmpty())
            condiciones << QStringLiteral("(CategoriaGrupo = ") + EntrecomillarSQL(categoria) + u')';
    }
    return condiciones.join(QStringLiteral(" OR "));
}

// The first category of the list, or an empty text when there is none. With several profiles in
// Perfil, it is the first of the sorted blocks.
QString TModuloDatos::CategoriaGrupoPorDefecto(const QString& Perfil) const
{
    return LineasNoVacias(ListaCategoriasGAPerfil(Perfil)).value(0);
}

// Inverse of ListaCategoriasGAPerfil: the profiles that include a category, in the order of the
// parameter and each followed by a comma, as in "Cliente,Agente,". Callers split it skipping empty
// parts because of that last comma.
QString TModuloDatos::PerfilDeCategoria(const QString& CategoriaGrupo) const
{
    TStringList perfiles;
    perfiles.SetText(ParamGeneral(QStringLiteral("PerfilesCategoriasGA")));
    QString resultado;
    // Commas on both sides make the match cover a whole name, so "Zona" is not found inside
    // "Zona2". Case and spaces must agree exactly.
    const QString buscado = u',' + CategoriaGrupo + u',';
    for (int i = 0; i < perfiles.Count(); ++i) {
        if (perfiles.Names(i).isEmpty())
            continue;
        if ((u',' + perfiles.ValueFromIndex(i) + u',').contains(buscado))
            resultado += perfiles.Names(i) + u',';
    }
    return resultado;
}

// One table for each profile of the category, with the same trailing comma as PerfilDeCategoria. A
// category in no profile gives an empty text, and so adds no SQL later.
QString TModuloDatos::TablaDeCategoria(const QString& CategoriaGrupo) const
{
    QString resultado;
    for (const QString& perfil : PerfilDeCategoria(CategoriaGrupo).split(u',', Qt::SkipEmptyParts))
        resultado += TablaDePerfil(perfil) + u',';
    return resultado;
}

QString TModuloDatos::CampoClaveDeCategoria(const QString& CategoriaGrupo) const
{
    const QStringList perfiles = PerfilDeCategoria(CategoriaGrupo).split(u',', Qt::SkipEmptyParts);
    // The first profile in the parameter decides the key column for the whole category; the others
    // are not looked at.
    return perfiles.isEmpty() ? QString() : CampoClaveDePerfil(perfiles.first());
}

// ------------------------------------------------------------ range dialog

QString TModuloDatos::SeleccionGruposAnalisis(const QString& PerfilCategoriasGA, const QString& ValoresIniciales,
                                              const QString& /*Opciones*/)
{
    // Offers one line per category of the profile, filled from the initial values where they have
    // one and as "Zona||" where not. Initial lines of categories outside the profile are dropped.
    const QStringList iniciales = LineasNoVacias(ValoresIniciales);
    QStringList lineas;
    for (const QString& categoria : LineasNoVacias(ListaCategoriasGAPerfil(PerfilCategoriasGA))) {
        QString linea = categoria + QStringLiteral("||");
        for (const QString& inicial : iniciales)
            if (ExtraerElemento(0, inicial, QStringLiteral("|")) == categoria) {
                // If the initial values repeat a category, its first line is the one used.
                linea = inicial;
                break;
            }
        lineas << linea;
    }

    const QString parametros = QStringLiteral("Titulo=Selección de Rangos de Grupos de Análisis") + CRLF +
        QStringLiteral("NumeroCampos=3") + CRLF +
        QStringLiteral("DefinicionCampos=Categoria,ftString,30,ReadOnly;ValorDesde,ftString,12,,ValorHasta->Copiar,,"
                       "GRANALIS;ValorHasta,ftString,12,,,,GRANALIS;") +
        CRLF;
    QString datos = lineas.join(CRLF);
    QStringList elegidas;
    // The dialog comes back until every line is in order or the answer is empty, which counts as
    // leaving without a selection.
    for (;;) {
        const QString respuesta = DialogoLista(parametros, datos);
        elegidas = LineasNoVacias(respuesta);
        if (elegidas.isEmpty())
            break;
        // an empty To is lower than any From
        const auto mal = std::find_if(elegidas.cbegin(), elegidas.cend(), [](const QString& linea) {
            const TRangoGA rango = LeerRango(linea);
            return QString::compare(rango.hasta, rango.desde) < 0;
        });
        // "Zona||B" passes, as does "Zona||", but "Zona|A|" is rejected: once From is given, To is
        // required.
        if (mal == elegidas.cend())
            break;
        ::MensajeAviso(QStringLiteral("¡El valor Desde es mayor que el valor Hasta en la categoría ") +
                       LeerRango(*mal).categoria);
        // The user's own answer goes back into the dialog, so only the faulty line has to be typed
        // again.
        datos = respuesta;
    }

    // Categories left without either bound restrict nothing and are taken out. The result is also
    // kept in the global variable of the same name, hence the "::", and an empty answer clears
    // what was there.
    QStringList resultado;
    for (const QString& linea : elegidas)
        if (!LeerRango(linea).Vacio())
            resultado << linea;
    ::SeleccionGruposAnalisis = resultado.join(CRLF);
    return ::SeleccionGruposAnalisis;
}

// ----------------------------------------------------------- SQL and tests

void TModuloDatos::AsignaCondicionesSQLGA(const QString& GruposAnalisisSeleccionados,
                                          const QString& ConexionTablaCampo, QString& SentenciaJOIN,
                                          QString& SentenciaWHERE) const
{
    // Both texts are cleared first, so with no ranges the caller can append them to its query and
    // change nothing.
    SentenciaJOIN.clear();
    SentenciaWHERE.clear();
    if (GruposAnalisisSeleccionados.isEmpty())
        return;

    // table as listed -> column of the main query holding its key
    std::vector<std::pair<QString, QString>> conexiones;
    // Reads pairs such as "CLIENTE=CodigoCliente": the table to join and the column of the main
    // query that holds its key. A piece with no "=" or with nothing before it is skipped.
    for (const QString& elemento : ConexionTablaCampo.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype igual = elemento.indexOf(u'=');
        if (igual <= 0)
            continue;
        conexiones.emplace_back(elemento.left(igual).trimmed(), elemento.mid(igual + 1).trimmed());
    }

    QStringList rechazados;
    int i = 0;
    for (const QString& linea : LineasNoVacias(GruposAnalisisSeleccionados)) {
        const TRangoGA rango = LeerRango(linea);
        if (rango.Vacio())
            continue;
        // Number that keeps the aliases of one range apart from the next: TAB0, GRT0 and GRA0,
        // then TAB1, GRT1 and GRA1. Empty ranges do not use one up.
        const QString n = QString::number(i);
        const QString K = CampoClaveDeCategoria(rango.categoria);
        for (const QString& T : TablaDeCategoria(rango.categoria).split(u',', Qt::SkipEmptyParts)) {
            for (const auto& [tabla, C] : conexiones) {
                // Qualifiers are removed before comparing, so a connection written as
                // "dbo.CLIENTE" serves the table CLIENTE.
                if (NombreTablaOriginal(tabla).compare(T, Qt::CaseInsensitive) != 0)
                    continue;
                // Table and column go into the statement as names, where quoting as a value is not
                // possible, so they must have the form of an identifier. Those refused are
                // gathered and told in one message after the loop.
                if (!EsIdentificadorSQL(tabla) || !EsIdentificadorSQL(C)) {
                    rechazados << tabla + u'=' + C;
                    continue;
                }
                // Goes from the main query's column to the master table, from there to the
                // record's rows in GRANTAB, and then to GRANALIS for groups of the range's
                // category. These are inner joins, so a record with no group in that category
                // drops out of the result.
                SentenciaJOIN += QStringLiteral(" JOIN ") + tabla + QStringLiteral(" TAB") + n +
                    QStringLiteral("     ON ") + C + QStringLiteral(" = ") + QStringLiteral(" TAB") + n + u'.' + K +
                    QStringLiteral(" JOIN GRANTAB GRT") + n + QStringLiteral("     ON GRT") + n +
                    QStringLiteral(".NombreTabla = ") + EntrecomillarSQL(NombreTablaOriginal(T)) +
                    QStringLiteral("     AND GRT") + n + QStringLiteral(".ClaveTabla = TAB") + n + u'.' + K +
                    QStringLiteral(" JOIN GRANALIS GRA") + n + QStringLiteral("     ON GRT") + n +
                    QStringLiteral(".GrupoAnalisis = GRA") + n + QStringLiteral(".Codigo ") +
                    QStringLiteral("     AND GRA") + n + QStringLiteral(".CategoriaGrupo = ") +
                    EntrecomillarSQL(rango.categoria);
                // Tests the group's code against the range. The ranges are tied with AND, so a
                // record has to meet all of them.
                SentenciaWHERE += QStringLiteral(" AND ") +
                    CondicionRangoSQL(QStringLiteral("GRA") + n + QStringLiteral(".Codigo"), rango.desde, rango.hasta,
                                      QStringLiteral("ftString"));
                // The first connection that fits the table is the one used; later ones for the
                // same table are ignored.
                break;
            }
        }
        ++i;
    }
    if (!rechazados.isEmpty())
        ::MensajeAviso(QStringLiteral("¡Las conexiones de tablas de grupos de análisis «") +
                       rechazados.join(QStringLiteral(", ")) +
                       QStringLiteral("» no son nombres válidos y no se han tenido en cuenta!"));

    if (!SentenciaJOIN.isEmpty())
        SentenciaJOIN = u' ' + SentenciaJOIN + u' ';
    // Removes the four characters " AND" from the front and wraps the rest in parentheses. The
    // caller has to supply its own WHERE or AND before it.
    if (!SentenciaWHERE.isEmpty())
        SentenciaWHERE = QStringLiteral(" (") + SentenciaWHERE.mid(4) + QStringLiteral(") ");
}

bool TModuloDatos::CumpleCondicionesRangoGA(const QString& NombreTabla, const QString& ValorCampoDeReferencia,
                                            const QString& RangoGruposAnalisis, const QString& Origen)
{
    // Record-by-record counterpart of the SQL conditions. It reads the groups with a query, or
    // through the open tables when Origen is "Filtro". With no ranges, every record passes.
    if (RangoGruposAnalisis.isEmpty())
        return true;
    const QStringList categorias = LineasNoVacias(ListaCategoriasGAPerfil(PerfilDeTabla(NombreTabla)));
    std::vector<TRangoGA> rangos;
    for (const QString& linea : LineasNoVacias(RangoGruposAnalisis)) {
        const TRangoGA rango = LeerRango(linea);
        // Ranges of categories that do not belong to this table's profile say nothing about its
        // records and are left out; if none remains, the record passes.
        if (!rango.Vacio() && categorias.contains(rango.categoria))
            rangos.push_back(rango);
    }
    if (rangos.empty())
        return true;
    const QString tabla = NombreTablaOriginal(NombreTabla);

    // the record's groups as (category, code)
    std::vector<std::pair<QString, QString>> grupos;
    if (Origen != QLatin1String("Filtro")) {
        for (const QString& fila :
             FilasSQL(QStringLiteral("SELECT G.CategoriaGrupo, G.Codigo FROM GRANTAB T JOIN GRANALIS G   ON "
                                     "T.GrupoAnalisis = G.Codigo   WHERE T.NombreTabla = ") +
                      EntrecomillarSQL(tabla) + QStringLiteral("  AND T.ClaveTabla = ") +
                      EntrecomillarSQL(ValorCampoDeReferencia)))
            grupos.emplace_back(ExtraerElemento(0, fila, QStringLiteral("|")),
                                ExtraerElemento(1, fila, QStringLiteral("|")));
        // All ranges must hold, but within one range a single group of its category between the
        // bounds is enough.
        for (const TRangoGA& rango : rangos) {
            bool tieneCategoria = false, cumple = false;
            for (const auto& [categoria, codigo] : grupos) {
                if (categoria != rango.categoria)
                    continue;
                tieneCategoria = true;
                cumple = cumple || rango.Contiene(codigo);
            }
            // A record with no group in the category passes only if From is empty. With "Zona||B"
            // a record without any Zona group is accepted; with "Zona|A|B" it is refused.
            if (!cumple && !(rango.desde.isEmpty() && !tieneCategoria))
                return false;
        }
        return true;
    }

    // If either table cannot be opened the test cannot be made, and the record is let through
    // rather than hidden.
    if (!AbrirEIniciarTablaOK(GATablas) || !AbrirEIniciarTablaOK(GAnalisis))
        return true;
    // An empty key is replaced by a filler, so the range below is still set on both values.
    const QString clave = ValorCampoDeReferencia.isEmpty() ? QStringLiteral("???") : ValorCampoDeReferencia;
    try {
        // The same pair at both ends limits GATablas to the rows of this one record, which needs
        // an index starting with table and key.
        GATablas->SetRange({tabla, clave}, {tabla, clave});
        for (GATablas->First(); !GATablas->Eof(); GATablas->Next()) {
            const QString codigo = GATablas->FieldByName(QStringLiteral("GrupoAnalisis"))->AsString();
            // GRANTAB gives only the code, so its category is looked up in GAnalisis. A code not
            // found there gets an empty category.
            const QString categoria = GAnalisis->FindKey({Variant(codigo)})
                ? GAnalisis->FieldByName(QStringLiteral("CategoriaGrupo"))->AsString()
                : QString();
            grupos.emplace_back(categoria, codigo);
        }
        // Lifts the range again, because GATablas is shared and its next user expects to see all
        // its rows.
        GATablas->CancelRange();
    } catch (const std::exception&) {
        return true;
    }
    for (const TRangoGA& rango : rangos) {
        // Here an empty From passes only when the record has no groups at all, whereas the query
        // route looks for groups of the range's own category.
        if (rango.desde.isEmpty() && grupos.empty())
            continue;
        if (rango.hasta.isEmpty())
            continue; // From without To is not tested here
        bool cumple = false;
        // Category and code must both fit in the same group; a code inside the bounds but of
        // another category does not count.
        for (const auto& [categoria, codigo] : grupos)
            cumple = cumple || (categoria == rango.categoria && rango.Contiene(codigo));
        if (!cumple)
            return false;
    }
    return true;
}

// ------------------------------------------------------ groups of a record

QString TModuloDatos::GrupoAnalisisDelDato(const QString& NombreTabla, const QString& CategoriaGrupo,
                                           const QString& ClaveTabla, const QString& Opciones)
{
    // "Verbose" returns the rows as they come, with category, code and description separated by
    // "|". Otherwise only codes are returned: all of them joined by commas for the category
    // "Todas", and at most one for a given category.
    const bool verbose = Opciones.contains(QLatin1String("Verbose"));
    const bool todas = CategoriaGrupo == QLatin1String("Todas");
    QString sql = verbose ? QStringLiteral("SELECT G.CategoriaGrupo, T.GrupoAnalisis, G.Descripcion ")
                          : QStringLiteral("SELECT T.GrupoAnalisis ");
    sql += QStringLiteral("  FROM GRANTAB T ") + QStringLiteral("  JOIN GRANALIS G ") +
        QStringLiteral("    ON T.GrupoAnalisis = G.Codigo ") + QStringLiteral("  WHERE T.NombreTabla = ") +
        EntrecomillarSQL(NombreTablaOriginal(NombreTabla)) + QStringLiteral("    AND T.ClaveTabla = ") +
        EntrecomillarSQL(ClaveTabla);
    if (!todas)
        sql += QStringLiteral("  AND G.CategoriaGrupo = ") + EntrecomillarSQL(CategoriaGrupo);
    // The order makes the answer repeatable: when only one code is returned, it is the first in
    // the server's sort order.
    sql += verbose ? QStringLiteral("  ORDER BY 1, 2, 3") : QStringLiteral("  ORDER BY 1");
    const QString resultado = EjecutarSentenciaSQL(sql, QStringLiteral("Database"), QString());
    // An error is returned as no groups, so callers never take the message for a code.
    if (EsError(resultado))
        return QString();
    if (verbose)
        return resultado;
    QStringList codigos = LineasNoVacias(resultado);
    if (!todas && codigos.size() > 1)
        codigos = codigos.mid(0, 1);
    return codigos.join(u',');
}

QString TModuloDatos::SeleccionarYAsignarGruposAnalisis(const QString& NombreTabla, const QString& ClaveTabla,
                                                        const QString& /*Opciones*/)
{
    // The categories offered are those of the "Proceso" profile whatever NombreTabla is. With none
    // defined there is nothing to choose and nothing is changed.
    const QStringList categorias = LineasNoVacias(ListaCategoriasGAPerfil(QStringLiteral("Proceso")));
    if (categorias.isEmpty())
        return QString();
    QStringList literales;
    for (const QString& categoria : categorias)
        literales << EntrecomillarSQL(categoria);
    const QStringList grupos =
        FilasSQL(QStringLiteral("SELECT CategoriaGrupo, Codigo, Descripcion   FROM GRANALIS   WHERE CategoriaGrupo IN (") +
                 literales.join(u',') + QStringLiteral(") ") + QStringLiteral("  ORDER BY 1, 2, 3"));
    // GRANTAB keeps table names without qualifiers
    const QString tabla = NombreTablaOriginal(NombreTabla);
    // The groups the record has now, used to mark them in the dialog. This must be read before the
    // delete further down.
    const QStringList actuales =
        LineasNoVacias(GrupoAnalisisDelDato(tabla, QStringLiteral("Todas"), ClaveTabla, QStringLiteral("Verbose")));
    QStringList opciones;
    for (const QString& grupo : grupos) {
        const QString categoria = ExtraerElemento(0, grupo, QStringLiteral("|"));
        const QString codigo = ExtraerElemento(1, grupo, QStringLiteral("|"));
        bool marcado = false;
        for (const QString& actual : actuales)
            marcado = marcado || (ExtraerElemento(0, actual, QStringLiteral("|")) == categoria &&
                                  ExtraerElemento(1, actual, QStringLiteral("|")) == codigo);
        // Builds lines such as "*Zona - A1 - Norte", where the asterisk marks a group the record
        // already has. The code is later recovered from the second piece.
        opciones << (marcado ? QStringLiteral("*") : QString()) + categoria + QStringLiteral(" - ") + codigo +
                QStringLiteral(" - ") + ExtraerElemento(2, grupo, QStringLiteral("|"));
    }

    const QString respuesta = DialogoOpciones(QStringLiteral("Titulo=Seleccione los Grupos de Análisis") + CRLF +
                                                  QStringLiteral("Formato=0,0,300,0") + CRLF +
                                                  QStringLiteral("Modo=Multiple") + CRLF +
                                                  QStringLiteral("Opciones=AccionCancelarON") + CRLF,
                                              opciones.join(CRLF));
    // Must come before the delete, so that cancelling leaves the record's groups untouched.
    if (respuesta.startsWith(QLatin1String("Cancelar")))
        return QString();

    const QString T = EntrecomillarSQL(tabla);
    const QString K = EntrecomillarSQL(ClaveTabla);
    // The assignment is replaced as a whole: all groups of the record go, whatever their category,
    // and the chosen ones are inserted after. Choosing none leaves the record without groups.
    EjecutarSentenciaSQL(QStringLiteral("DELETE GRANTAB   WHERE NombreTabla = ") + T +
                             QStringLiteral("    AND ClaveTabla = ") + K,
                         QStringLiteral("Database"), QString());
    QStringList codigos;
    for (const QString& eleccion : LineasNoVacias(respuesta)) {
        // From "Zona - A1 - Norte" takes "A1". This relies on neither category nor code containing
        // " - ". The first line without a code ends the reading.
        const QString codigo = eleccion.section(QStringLiteral(" - "), 1, 1);
        if (codigo.isEmpty())
            break;
        EjecutarSentenciaSQL(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis)   VALUES (") +
                                 T + u',' + K + u',' + EntrecomillarSQL(codigo) + u')',
                             QStringLiteral("Database"), QString());
        codigos << codigo;
    }
    return codigos.join(u',');
}

// Gives the groups selected in the grid to every record the table shows under its present filter,
// leaving out the current record. It needs an active table and at least one selected row.
void TModuloDatos::CopiarGAEnTabla(TKVOTable* Tabla, TDBGrid* ElGrid)
{
    if (!Tabla || !ElGrid || ElGrid->SelectedRows().Count() == 0 || !Tabla->Active())
        return;
    if (!moduloDatos::Confirmado(QStringLiteral("¡Esta opción copia los GA seleccionados en todos los registros "
                                                "activos de la tabla!. Puede utilizar previamente la opción Filtrar "
                                                "Registros del Menú Ficha para limitar los registros a insertar. "
                                                "¿Desea continuar?")))
        return;
    // Answering No does not cancel the copy: records that already have a group in a category keep
    // it, and only the others receive the new one.
    const bool sobreescribir = moduloDatos::Confirmado(
        QStringLiteral("¿Desea sobreescribir los grupos de análisis en aquellos registros que ya existan?"));

    const TCursorEspera cursor;
    // The grid's selection and the current record's key are both read before the walk starts,
    // because RecorrerTabla moves the table.
    const auto grupos = GruposSeleccionados(ElGrid);
    const QString origen = ClaveRegistro(Tabla);
    const QString nombre = NombreTablaOriginal(Tabla->TableName());
    const QString T = EntrecomillarSQL(nombre);
    RecorrerTabla(Tabla, [&](const QString& clave) {
        // The record the copy starts from is the source and is left as it is.
        if (clave == origen)
            return;
        for (const auto& [codigo, categoria] : grupos) {
            const QString condiciones = QStringLiteral("NombreTabla = ") + T + CondicionCategoria(clave, categoria);
            // Overwriting clears the record's groups in the category of the one being copied; its
            // groups in other categories stay.
            if (sobreescribir)
                EjecutarSentenciaSQL(QStringLiteral("DELETE FROM GRANTAB WHERE ") + condiciones,
                                     QStringLiteral("Database"), QString());
            else if (!FilasSQL(QStringLiteral("SELECT GrupoAnalisis FROM GRANTAB WHERE ") + condiciones).isEmpty())
                continue;
            // values kept exactly as the key and code are (quotes too)
            InsertSQL(QStringLiteral("GRANTAB") + CRLF + QStringLiteral("NombreTabla=") + nombre + CRLF +
                          QStringLiteral("ClaveTabla=") + clave + CRLF + QStringLiteral("GrupoAnalisis=") + codigo,
                      QStringLiteral("Database"), QStringLiteral("NoSustituirComillaSimple,NoSustituirComillaDoble"));
        }
    });
}

// Takes the selected groups away from every record under the present filter. Unlike the copy, this
// includes the current record.
void TModuloDatos::EliminarGADeTabla(TKVOTable* Tabla, TDBGrid* ElGrid)
{
    if (!Tabla || !ElGrid || ElGrid->SelectedRows().Count() == 0 || !Tabla->Active())
        return;
    if (!moduloDatos::Confirmado(QStringLiteral("¡Esta opción elimina los GA seleccionados en todos los registros "
                                                "activos de la tabla!. Puede utilizar previamente la opción Filtrar "
                                                "Registros del Menú Ficha para limitar los registros a eliminar. "
                                                "¿Desea continuar?")))
        return;
    // With A1 of Zona selected, Yes removes every Zona group from each record, while No removes
    // only A1. Neither answer cancels the operation; that was the question before.
    const bool todos = moduloDatos::Confirmado(QStringLiteral("¿Desea eliminar todos los valores de los grupos "
                                                              "seleccionados (Pulse \"No\" si sólo desea eliminar "
                                                              "los valores seleccionados)?"));

    const auto grupos = GruposSeleccionados(ElGrid);
    const QString nombre = NombreTablaOriginal(Tabla->TableName());
    const QString T = EntrecomillarSQL(nombre);
    RecorrerTabla(Tabla, [&](const QString& clave) {
        for (const auto& [codigo, categoria] : grupos) {
            // The wide form goes by category through GRANALIS; the narrow one names the exact code
            // and needs no lookup.
            const QString sql = todos
                ? QStringLiteral("DELETE FROM GRANTAB WHERE NombreTabla = ") + T +
                    CondicionCategoria(clave, categoria)
                : QStringLiteral("DELETE FROM GRANTAB WHERE NombreTabla = ") + T +
                    QStringLiteral("   AND ClaveTabla = ") + EntrecomillarSQL(clave) +
                    QStringLiteral("   AND GrupoAnalisis = ") + EntrecomillarSQL(codigo);
            EjecutarSentenciaSQL(sql, QStringLiteral("Database"), QString());
        }
    });
}

// ---------------------------------------------------- saved range selections

QString TModuloDatos::MantenimientoSeleccionRangos(const QString& Identificacion, const QString& Parametros,
                                                   const QString& ValoresIniciales)
{
    const QString archivo = ArchivoSeleccionRangos(Identificacion);
    // Values passed by the caller take precedence; the saved file is read only when there are
    // none.
    const QString lineas = ValoresIniciales.isEmpty() ? CargarSeleccionRangos(archivo).Text() : ValoresIniciales;
    const QString resultado = DialogoLista(Parametros, lineas);
    TStringList lista;
    lista.SetText(resultado);
    // The file is rewritten with whatever the dialog answered, even an empty text, and so becomes
    // the starting point next time.
    GrabarSeleccionRangos(lista, archivo);
    return resultado;
}

// "Inicializar" empties the saved list and ignores Datos, and "Agregar" adds Datos at the end. Any
// other action only reads. In every case the list as it now stands is returned.
QString TModuloDatos::GestionSeleccionRangos(const QString& Identificacion, const QString& Accion,
                                             const QString& Datos)
{
    const QString archivo = ArchivoSeleccionRangos(Identificacion);
    TStringList lista = CargarSeleccionRangos(archivo);
    if (Accion == QLatin1String("Inicializar") || Accion == QLatin1String("Agregar")) {
        if (Accion == QLatin1String("Inicializar"))
            lista.Clear();
        else
            lista.Add(Datos);
        GrabarSeleccionRangos(lista, archivo);
    }
    return lista.Text();
}

// An account code shorter than the configured number of digits is a group. With DigitosCuentas at
// 8, "430" is a group and "43000000" is an account.
bool TModuloDatos::EsGrupo(const QString& CodigoCuenta)
{
    try {
        const Variant valor = MirarRegistroSinTabla(QStringLiteral("PARACONT"), QStringLiteral("1"),
                                                    QStringLiteral("DigitosCuentas"));
        if (valor.IsNull())
            return false;
        // The lookup may answer with a single value or an array; from an array the first element
        // is used, and an empty one gives an empty text.
        const QString texto = valor.IsArray() ? (valor.ArrayCount() > 0 ? valor.Items().front().AsString() : QString())
                                              : valor.AsString();
        bool ok = false;
        const int digitos = texto.trimmed().toInt(&ok);
        // A setting that is not a number makes no account a group; the same answer is given when
        // the setting is null or cannot be read.
        return ok && CodigoCuenta.size() < digitos;
    } catch (const std::exception&) {
        return false;
    }
}
