// Record positions by primary key, bookmarks that keep index and range,
// index and column lists, and single-key navigation in a query.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h" // ModuloDatosCreado
#include "genew/kvo/KVOHelpers.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A date-time column counts as an hour when its name contains "hora" in either case, so
// "HoraInicio" of type ftDateTime is handled as a time of day. A ftTime column counts whatever its
// name.
bool EsCampoHora(const TField* Campo)
{
    return Campo->DataType() == ftTime ||
        (Campo->DataType() == ftDateTime && Campo->FieldName().contains(QLatin1String("hora"), Qt::CaseInsensitive));
}

// This also holds for date-time hour columns, so code that treats hours apart has to test
// EsCampoHora first, as IrAPosicion does.
bool EsFecha(const TField* Campo)
{
    return Campo->DataType() == ftDateTime || Campo->DataType() == ftDate;
}

QString TextoCampo(const TField* Campo)
{
    // Null is tested before the hour case, so a null hour gives empty text and not a formatted
    // time.
    if (Campo->IsNull())
        return QString();
    if (EsCampoHora(Campo))
        return TimeToStr(Campo->AsDateTime());
    return Campo->AsString();
}

// The key text over a list of fields: each value followed by ";".
QString TextoClave(const TDataSet* Tabla, const QString& Campos)
{
    // Splitting an empty text would still give one empty name, and the result would be ";" instead
    // of nothing.
    if (Campos.isEmpty())
        return QString();
    QString texto;
    for (const QString& nombre : Campos.split(u';')) {
        const TField* campo = Tabla->FindField(nombre);
        // A field that is not found still gets its empty slot, so the values stay aligned with the
        // names. With fields "A;B", where A is 12 and B is null, the result is "12;;".
        texto += (campo ? TextoCampo(campo) : QString()) + u';';
    }
    return texto;
}

// The name comes straight from a table component, or from the SQL text of a query, in upper case.
// Any other dataset gives an empty name.
QString NombreTablaDe(TDataSet* Tabla)
{
    if (const auto* tabla = qobject_cast<TKVOTable*>(Tabla))
        return tabla->TableName();
    if (const auto* consulta = qobject_cast<TADOQuery*>(Tabla))
        return TablaDeSentenciaSQL(consulta->SQL().Text()).toUpper();
    return QString();
}

// Where a table lives: temporary tables in their database, general tables
// in the general one, the rest in the company's.
QString BaseDatosDeTabla(const QString& NombreTabla)
{
    // The temporary test goes first, so a temporary table never reaches the other two rules.
    // Without an alias for temporaries they are looked up in the general database.
    if (EsTablaTemporal(NombreTabla))
        return AliasBaseDatosTemporales.isEmpty() ? QStringLiteral("DatabaseGeneral") : AliasBaseDatosTemporales;
    if (EsTablaBaseDatosGeneral(NombreTabla))
        return QStringLiteral("DatabaseGeneral");
    return QStringLiteral("Database");
}

// Turns a result with one row per line into the ";" list that the callers split.
QString Lista(const QString& Resultado)
{
    return SustituirSaltosLinea(Resultado, QStringLiteral(";"));
}

// Index and column lists of permanent tables, once the module is ready,
// through its statement cache; they live as long as that module.
QString EjecutarCatalogo(const QString& Sentencia, const QString& Base, const QString& NombreTabla)
{
    // Before the module exists, and for temporary tables, the statement goes straight to the
    // database and leaves nothing in the cache.
    if (!ModuloDatosCreado || !::ModuloDatos || EsTablaTemporal(NombreTabla))
        return TModuloDatos::EjecutarSentenciaSQL(Sentencia, Base, QStringLiteral("No Crear Tabla"));
    static QPointer<TModuloDatos> modulo;
    static TStringList cache;
    // The guarded pointer becomes null when its module is destroyed, so a later module counts as a
    // change even if it is created at the same address, and the old lists are dropped.
    if (modulo != ::ModuloDatos) {
        modulo = ::ModuloDatos;
        cache.Clear();
    }
    return ::ModuloDatos->EjecutarSentenciaSQLBuffer(Sentencia, cache, Base, QStringLiteral("BufferActivado,No Crear Tabla"));
}

// Opening errors end here as a message and false, so callers need no handler of their own and only
// test the result.
bool AbrirConsulta(TKVOQuery* Query)
{
    try {
        Query->Open();
        return true;
    } catch (const Exception& e) {
        MensajeError(e.Message());
    } catch (const std::exception& e) {
        MensajeError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace

// Gives the index's columns as "A;B;C" in key order. For a table whose original name is LINEAS, an
// empty index name becomes "LINEAS_Clave1" and "Clave2" becomes "LINEAS_Clave2", while a name that
// already holds "_" is used unchanged. The result can also be a text starting with "Error.", which
// callers have to tell from a list.
QString TModuloDatos::NombreCamposIndice(const QString& NombreTabla, const QString& NombreIndice)
{
    QString indice = NombreIndice;
    if (indice.isEmpty())
        indice = NombreTablaOriginal(NombreTabla) + QStringLiteral("_Clave1");
    else if (!indice.contains(u'_'))
        indice = NombreTablaOriginal(NombreTabla) + u'_' + indice;
    // The catalog is searched by index name alone, so the table prefix is what ties the index to
    // its table. The order by KeyNo matters because callers pair key values with these columns by
    // position.
    const QString sentencia =
        QStringLiteral("SELECT C.Name   FROM SYSINDEXES I JOIN SYSINDEXKEYS K   ON I.id = K.id AND I.indid = K.indid  "
                       " JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = C.colid   WHERE I.Name = ") +
        EntrecomillarSQL(indice) + QStringLiteral("  ORDER BY K.KeyNo");
    return Lista(EjecutarCatalogo(sentencia, BaseDatosDeTabla(NombreTabla), NombreTabla));
}

QString TModuloDatos::NombreCamposIndice(TKVOTable* Tabla, const QString& NombreIndice)
{
    return Tabla ? NombreCamposIndice(Tabla->TableName(), NombreIndice) : QString();
}

int TModuloDatos::NumeroCamposIndice(const QString& NombreTabla, const QString& NombreIndice)
{
    Q_UNUSED(NombreIndice); // the count is always that of the primary index
    const QString campos = NombreCamposIndice(NombreTabla, QString());
    // The list has no closing ";", so "A;B;C" has two separators and gives 3. An empty list is
    // tested apart because it would otherwise count as 1.
    return campos.isEmpty() ? 0 : static_cast<int>(campos.count(u';')) + 1;
}

int TModuloDatos::NumeroCamposIndice(TKVOTable* Tabla, const QString& NombreIndice)
{
    return Tabla ? NumeroCamposIndice(Tabla->TableName(), NombreIndice) : 0;
}

// Gives the columns of a table in their table order. Several tables separated by commas give only
// the columns common to them all, in the order of the first: "A;B;C" and "B;C;D" result in "B;C;",
// here with a closing ";". With CfgExtendida each entry is "name,type,length" instead of the bare
// name.
QString TModuloDatos::NombreCamposTabla(const QString& NombreTabla, const QString& Opciones)
{
    if (NombreTabla.contains(u',')) {
        const QStringList tablas = NombreTabla.split(u',');
        QList<QStringList> otras;
        for (int i = 1; i < tablas.size(); ++i)
            otras << NombreCamposTabla(tablas[i].trimmed(), Opciones).split(u';');
        QString resultado;
        for (const QString& entrada : NombreCamposTabla(tablas[0].trimmed(), Opciones).split(u';')) {
            if (entrada.isEmpty())
                continue;
            bool enTodas = true;
            // Entries are compared whole and with their case, so under CfgExtendida a column is
            // common only if its type and length agree too.
            for (const QStringList& otra : otras)
                enTodas = enTodas && otra.contains(entrada);
            if (enTodas)
                resultado += entrada + u';';
        }
        return resultado;
    }
    QString tabla = NombreTabla;
    QString base = BaseDatosDeTabla(NombreTabla);
    // The first part of a qualified name replaces the database chosen above, unless the table is
    // temporary or general. "VENTAS.dbo.CLIENTES" is thus looked up in VENTAS under its original
    // name, since the catalog stores names without qualifiers.
    if (tabla.contains(u'.') && !EsTablaTemporal(tabla) && !EsTablaBaseDatosGeneral(tabla)) {
        base = tabla.section(u'.', 0, 0);
        tabla = NombreTablaOriginal(tabla);
    } else if (tabla.contains(u'.') && !EsTablaTemporal(tabla)) {
        // A general table named with its schema: the catalog knows it by its name.
        tabla = NombreTablaOriginal(tabla);
    }
    const bool extendida = Opciones.contains(QLatin1String("CfgExtendida"));
    QString sentencia;
    // The condition T.xtype = T.xusertype keeps only the base types. Without it, a column would
    // come back once for every user type that shares its xtype.
    if (extendida)
        sentencia = QStringLiteral("SELECT C.Name, T.name, C.length   FROM SYSCOLUMNS C JOIN SYSTYPES T ON C.xtype = T.xtype"
                                   " AND T.xtype = T.xusertype   JOIN SYSOBJECTS O ON C.id = O.id   WHERE O.name = ") +
            EntrecomillarSQL(tabla);
    else
        sentencia = QStringLiteral("SELECT C.Name   FROM SYSCOLUMNS C JOIN SYSOBJECTS O        ON C.id = O.id   WHERE O.name = ") +
            EntrecomillarSQL(tabla);
    if (Opciones.contains(QLatin1String("SinMemos")))
        sentencia += QStringLiteral(" AND C.xtype <> 35 ");
    sentencia += QStringLiteral(" ORDER BY C.colid ");
    QString resultado = EjecutarCatalogo(sentencia, base, NombreTabla);
    // An error text skips the conversion and goes back as it is, so callers can still recognise it
    // by its first word.
    if (extendida && !resultado.startsWith(QLatin1String("Error."))) {
        // Each row: name, type of the field and length.
        QStringList filas;
        // Each row arrives as "name|type|length" and leaves as "name,type,length":
        // "Importe|decimal|9" becomes "Importe,ftFloat,9". A type outside the chain below stays as
        // ftUnknown.
        for (const QString& fila : Lista(resultado).split(u';', Qt::SkipEmptyParts)) {
            const QString tipo = fila.section(u'|', 1, 1).toLower();
            const QString longitud = fila.section(u'|', 2, 2);
            QString ft = QStringLiteral("ftUnknown");
            // A varchar of length -1 is varchar(max), so it has to be caught as a memo before the
            // plain varchar case takes it.
            if (tipo == QLatin1String("text") || (tipo == QLatin1String("varchar") && longitud == QLatin1String("-1")))
                ft = QStringLiteral("ftMemo");
            else if (tipo == QLatin1String("varchar"))
                ft = QStringLiteral("ftString");
            else if (tipo == QLatin1String("datetime"))
                ft = QStringLiteral("ftDateTime");
            else if (tipo == QLatin1String("int"))
                ft = QStringLiteral("ftInteger");
            else if (tipo == QLatin1String("smallint"))
                ft = QStringLiteral("ftSmallInt");
            else if (tipo == QLatin1String("decimal"))
                ft = QStringLiteral("ftFloat");
            filas << fila.section(u'|', 0, 0) + u',' + ft + u',' + longitud;
        }
        resultado = filas.join(CRLF);
        resultado.replace(QStringLiteral("ftMemo,-1"), QStringLiteral("ftMemo,10;"));
    }
    return Lista(resultado);
}

// The name has to match in case. Zero is the answer both for the first field and for a name that
// is not found or a null table, and if a name is repeated the last one wins.
int TModuloDatos::IndiceCampo(TDataSet* Tabla, const QString& Campo)
{
    int indice = 0;
    if (Tabla)
        for (int i = 0; i < Tabla->FieldCount(); ++i)
            if (Tabla->Fields(i)->FieldName() == Campo)
                indice = i;
    return indice;
}

// The primary key of the current record as text, each value closed by ";": a key of A and 3 gives
// "A;3;". A closed or null dataset gives empty text.
QString TModuloDatos::PosicionActual(TDataSet* Tabla)
{
    if (!Tabla || !Tabla->Active())
        return QString();
    return TextoClave(Tabla, NombreCamposIndice(NombreTablaDe(Tabla), QString()));
}

// Finds the last record that shares the leading key values of the current one, on a table of its
// own so that the caller's cursor stays put. When no record is found the group is widened by
// dropping one value at a time. Any exception gives empty text.
QString TModuloDatos::PosicionUltima(TKVOTable* Tabla)
{
    QString resultado;
    try {
        if (!Tabla)
            return resultado;
        const QString posicion = PosicionActual(Tabla);
        QStringList valores = posicion.split(u';');
        // The position ends in ";", so the split leaves an empty last piece that is not a key
        // value.
        valores.removeLast();
        auto privada = std::make_unique<TKVOTable>(Tabla->Owner());
        privada->SetDatabaseName(Tabla->DatabaseName());
        privada->SetTableName(Tabla->TableName());
        privada->Open();
        // With "A;3;7;" k starts at 3 and the range is fixed on A and 3; if that is empty, k = 2
        // leaves only A, and k = 1 removes the range and takes the end of the whole table. The
        // limit of 5 means at most four values in a range.
        int k = qMin(static_cast<int>(valores.size()), 5);
        for (;;) {
            if (k <= 1) {
                privada->CancelRange();
            } else {
                std::vector<TVarRec> rango;
                for (int i = 0; i < k - 1; ++i)
                    rango.emplace_back(valores[i]);
                privada->SetRange(rango, rango);
            }
            privada->Last();
            if (!privada->Fields(0)->AsString().isEmpty() || k <= 1)
                break;
            --k;
        }
        resultado = PosicionActual(privada.get());
    } catch (const std::exception&) {
    }
    return resultado;
}

// The primary key as an array of typed values, even when it has a single field. Null means that
// there is no current record, no usable index or a key field missing from the dataset; a partial
// key is never returned.
Variant TModuloDatos::GetPosicion(TDataSet* Tabla)
{
    if (!Tabla || !Tabla->Active() || Tabla->IsEmpty())
        return Variant::Null();
    const QString campos = NombreCamposIndice(NombreTablaDe(Tabla), QString());
    if (campos.isEmpty() || campos.startsWith(QLatin1String("Error.")))
        return Variant::Null();
    std::vector<Variant> valores;
    for (const QString& nombre : campos.split(u';')) {
        const TField* campo = Tabla->FindField(nombre);
        if (!campo)
            return Variant::Null();
        valores.push_back(EsFecha(campo) ? Variant::FromDateTime(campo->AsDateTime()) : campo->AsVariant());
    }
    return Variant(std::move(valores));
}

bool TModuloDatos::GotoPosicion(TDataSet* Tabla, const Variant& Posicion)
{
    if (!Tabla || Posicion.IsEmpty() || Posicion.IsNull())
        return false;
    const QString campos = NombreCamposIndice(NombreTablaDe(Tabla), QString());
    // GetPosicion wraps even a single key value in an array, while a search on one field is given
    // the bare value, so an array of one is unwrapped.
    const Variant valores = Posicion.IsArray() && Posicion.ArrayCount() == 1 ? Posicion[0] : Posicion;
    try {
        if (auto* tabla = qobject_cast<TKVOTable*>(Tabla))
            return tabla->Locate(campos, valores);
        return Tabla->Locate(campos, valores);
    } catch (const std::exception&) {
        return false;
    }
}

void TModuloDatos::SituarCursorEnUltimoRegistro(TKVOTable* Tabla)
{
    // The table's own Last asks for the last block by key in reverse order:
    // no sentinel can fall short of keys that sort after it.
    if (Tabla)
        Tabla->Last();
}

// Builds the bookmark that IrAPosicion reads: element 0 is the index name, 1 and 2 are the index
// values of the first and last records, and the primary key values follow from 3 on. Without a
// current record there is no key, the array stops at three elements and IrAPosicion rejects it.
Variant TModuloDatos::MarcarPosicion(TKVOTable* Tabla)
{
    if (!Tabla || !Tabla->Active())
        return Variant();
    std::vector<Variant> marca;
    marca.emplace_back(Tabla->IndexName());
    const QString camposIndice = Tabla->IndexFieldNames().isEmpty()
        ? NombreCamposIndice(Tabla, Tabla->IndexName())
        : Tabla->IndexFieldNames();
    // The cursor has to visit both ends to read them, so the place is kept first. It must be
    // restored before GetPosicion, which reads the current record.
    const TBookmark marcador = Tabla->GetBookmark();
    Tabla->First();
    marca.emplace_back(TextoClave(Tabla, camposIndice));
    SituarCursorEnUltimoRegistro(Tabla);
    marca.emplace_back(TextoClave(Tabla, camposIndice));
    Tabla->GotoBookmark(marcador);
    Tabla->FreeBookmark(marcador);
    const Variant clave = GetPosicion(Tabla);
    if (clave.IsArray())
        for (const Variant& v : clave.Items())
            marca.push_back(v);
    return Variant(std::move(marca));
}

// Restores index, range and record from a mark of MarcarPosicion, opening the table if needed.
// False means an unusable mark or a record that cannot be located; by then the index and range may
// already have changed.
bool TModuloDatos::IrAPosicion(TKVOTable* Tabla, const Variant& Marca)
{
    if (!Tabla || !Marca.IsArray() || Marca.ArrayCount() < 4)
        return false;
    if (!Tabla->Active())
        Tabla->Open();
    // The index goes first because the range limits that follow are values of its fields, and the
    // old range is removed before new ones are set.
    Tabla->SetIndexName(Marca[0].AsString());
    Tabla->CancelRange();
    const QString campos = Tabla->IndexFieldNames().isEmpty() ? NombreCamposIndice(Tabla, Tabla->IndexName())
                                                              : Tabla->IndexFieldNames();
    const QStringList nombres = campos.split(u';');
    const QStringList primeros = Marca[1].AsString().split(u';');
    const QStringList ultimos = Marca[2].AsString().split(u';');
    std::vector<TVarRec> desde, hasta;
    // Half a second as a fraction of a day. Hour limits are widened by it on both sides, so
    // 10:30:00 becomes 10:29:59.500 to 10:30:00.500 and a stored time that differs slightly from
    // its text stays inside.
    const double medioSegundo = 0.5 / 86400.0;
    for (int i = 0; i < nombres.size(); ++i) {
        const TField* campo = Tabla->FindField(nombres[i]);
        const QString primero = primeros.value(i), ultimo = ultimos.value(i);
        QString inicio = primero, fin = ultimo;
        if (campo && EsCampoHora(campo)) {
            TDateTime t1 = 0, t2 = 0;
            const bool bien1 = TryStrToTime(primero, t1), bien2 = TryStrToTime(ultimo, t2);
            // A time within half a second of midnight is not lowered, as the result would be
            // negative. A text that is no time leaves the limit empty.
            inicio = !bien1 ? QString()
                            : (t1 >= medioSegundo ? FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), t1 - medioSegundo)
                                                  : primero);
            fin = bien2 ? FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), t2 + medioSegundo) : QString();
        } else if (campo && EsFecha(campo)) {
            // A lower limit that already shows midnight is left alone, so the time is not added
            // twice.
            if (!inicio.contains(QLatin1String("00:00")))
                inicio += QStringLiteral(" 00:00:00");
            fin = ultimo + QStringLiteral(" 23:59:59");
        }
        desde.emplace_back(inicio);
        hasta.emplace_back(fin);
    }
    // An index of more than five fields gets no range, and the record is then searched in the
    // whole table.
    if (!nombres.isEmpty() && nombres.size() <= 5)
        Tabla->SetRange(desde, hasta);
    std::vector<Variant> clave(Marca.Items().begin() + 3, Marca.Items().end());
    const Variant valores = clave.size() == 1 ? clave[0] : Variant(std::move(clave));
    try {
        // The search is by primary key whatever index is active, since the values from element 3
        // on came from GetPosicion.
        return Tabla->Locate(NombreCamposIndice(Tabla, QString()), valores);
    } catch (const std::exception&) {
        return false;
    }
}

// Moves by the query's first field, which acts as the key: a first statement finds the target key
// and the query is then rewritten to show just that record. It returns empty text on a normal
// move, "Primer_Registro" or "Ultimo_Registro" when there was nothing further on that side, and
// "Registro_No_Encontrado" when there is no target.
QString TModuloDatos::NavegarDataSet(TKVOQuery* Query, const QString& Accion, const QString& Opciones)
{
    if (!Query || !Query->Active() || Query->FieldCount() == 0)
        return QString();
    const QString clave = Query->Fields(0)->FieldName();
    const QString tabla = TablaDeSentenciaSQL(Query->SQL().Text());
    const bool vivo = Query->RequestLive();
    // Names that become identifiers must be the table's own columns.
    const QStringList columnas = NombreCamposTabla(tabla, QString()).split(u';');
    // An error text from the catalog does not contain the key as a column either, so it ends here
    // too.
    if (tabla.isEmpty() || !columnas.contains(clave, Qt::CaseInsensitive))
        return QStringLiteral("Registro_No_Encontrado");
    const auto literal = [&](const QString& v) { return ValorALiteralSQL(v, QStringLiteral("varchar"), clave); };
    const QString actual = Query->Fields(0)->AsString();
    const auto ejecutar = [](const QString& s) {
        return EjecutarSentenciaSQL(s, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    };
    const QString primero = QStringLiteral("SELECT MIN(") + clave + QStringLiteral(") FROM ") + tabla;
    const QString ultimo = QStringLiteral("SELECT MAX(") + clave + QStringLiteral(") FROM ") + tabla;
    const auto siguiente = [&](const QString& op, const QString& valor, const QString& orden) {
        return QStringLiteral("SELECT TOP 1 ") + clave + QStringLiteral(" FROM ") + tabla + QStringLiteral("  WHERE ") +
            clave + op + literal(valor) + orden;
    };
    QString sentencia;
    int direccion = 0; // 1 forwards, -1 backwards
    const qsizetype igual = Accion.indexOf(u'=');
    // The forms with a value, such as "Anterior=25", start from that value instead of the current
    // record. They leave direccion at 0, so a missing neighbour is reported as not found rather
    // than replaced by the first or last record.
    if (Accion.contains(QLatin1String("Anterior")) && igual >= 0) {
        sentencia = siguiente(QStringLiteral(" < "), Accion.mid(igual + 1), QStringLiteral("  ORDER BY 1 DESC"));
    } else if (Accion.contains(QLatin1String("Actual")) && igual >= 0) {
        sentencia = siguiente(QStringLiteral(" = "), Accion.mid(igual + 1), QString());
    } else if (Accion == QLatin1String("Primero")) {
        sentencia = primero;
        direccion = -1;
    } else if (Accion == QLatin1String("Ultimo")) {
        sentencia = ultimo;
        direccion = 1;
    } else if (Accion == QLatin1String("Siguiente")) {
        sentencia = siguiente(QStringLiteral(" > "), actual, QStringLiteral("  ORDER BY 1"));
        direccion = 1;
    } else if (Accion == QLatin1String("Anterior")) {
        sentencia = siguiente(QStringLiteral(" < "), actual, QStringLiteral("  ORDER BY 1 DESC"));
        direccion = -1;
    } else {
        // Any other action reads the current key again, which reloads the record.
        sentencia = siguiente(QStringLiteral(" = "), actual, QString());
    }
    QString valor = ejecutar(sentencia);
    if (valor.startsWith(QLatin1String("Error.")))
        valor.clear();
    QString resultado;
    // Running off an end falls back to that end. With keys A, B and C, "Siguiente" on C finds
    // nothing greater, takes MAX, which is C, and answers "Ultimo_Registro".
    if (valor.isEmpty()) {
        if (direccion > 0) {
            valor = ejecutar(ultimo);
            resultado = QStringLiteral("Ultimo_Registro");
        } else if (direccion < 0) {
            valor = ejecutar(primero);
            resultado = QStringLiteral("Primer_Registro");
        } else {
            if (!Opciones.contains(QLatin1String("Silenciosa")))
                MensajeInformacion(QStringLiteral("¡El registro no existe!"));
            return QStringLiteral("Registro_No_Encontrado");
        }
    }
    // The query is closed only once a target is known, so the not-found exits above leave the
    // caller's query open on its record.
    Query->Close();
    Query->SetRequestLive(vivo);
    Query->SQL().SetText(QStringLiteral("SELECT ") + NombreCamposTabla(tabla, QString()).replace(u';', u',') +
                         QStringLiteral(" FROM ") + tabla + QStringLiteral("  WHERE ") + clave + QStringLiteral(" = ") +
                         literal(valor));
    AbrirConsulta(Query);
    if (!Opciones.contains(QLatin1String("Silenciosa"))) {
        if (resultado == QLatin1String("Primer_Registro"))
            MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
        else if (resultado == QLatin1String("Ultimo_Registro"))
            MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
    }
    return resultado;
}

// Parametros is the table followed by conditions, as in "CLIENTES|Codigo=7|Zona=A", which are
// joined with AND; without conditions the whole table is selected. True means that the query
// opened and has at least one row. The query is closed at the start, so the early exits leave it
// closed.
bool TModuloDatos::BuscarEnQuery(TKVOQuery* Query, const QString& Parametros, const QString& Opciones)
{
    if (!Query)
        return false;
    Query->Close();
    if (Opciones.contains(QLatin1String("RequestLive")))
        Query->SetRequestLive(true);
    const QStringList partes = Parametros.split(u'|');
    const QString tabla = partes.value(0).trimmed();
    const QStringList columnas = NombreCamposTabla(tabla, QString()).split(u';');
    // A table without columns in the catalog gives a list with one empty entry, so the first entry
    // is enough to detect both that and an error text.
    if (columnas.value(0).isEmpty() || columnas[0].startsWith(QLatin1String("Error."))) {
        MensajeError(QStringLiteral("La tabla ") + tabla + QStringLiteral(" no existe."));
        return false;
    }
    QStringList condiciones;
    for (int i = 1; i < partes.size(); ++i) {
        if (partes[i].trimmed().isEmpty())
            continue;
        const QString nombre = partes[i].section(u'=', 0, 0).trimmed();
        // A name that is not a column of the table never reaches the SQL.
        if (!columnas.contains(nombre, Qt::CaseInsensitive)) {
            MensajeError(QStringLiteral("El campo ") + nombre + QStringLiteral(" no existe en la tabla ") + tabla + u'.');
            return false;
        }
        // Only the first "=" separates name from value, so "Zona=A=B" compares Zona with "A=B".
        condiciones << nombre + QStringLiteral(" = ") +
                ValorALiteralSQL(partes[i].section(u'=', 1), QStringLiteral("varchar"), nombre);
    }
    const QString clausula = condiciones.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    if (Opciones.contains(QLatin1String("SinMemos")))
        Query->SQL().SetText(QStringLiteral("SELECT ") + GetClausulaSELECTTabla(tabla, QStringLiteral("SinMemos")) +
                             QStringLiteral("  FROM ") + tabla + u' ' + clausula);
    else
        Query->SQL().SetText(QStringLiteral("SELECT * FROM ") + tabla + u' ' + clausula);
    return AbrirConsulta(Query) && !Query->IsEmpty();
}
