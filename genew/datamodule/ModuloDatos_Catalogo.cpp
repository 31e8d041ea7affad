// Questions about tables and SQL objects, SELECT lists and From/To WHERE
// clauses, and the working tables of the general database.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// EjecutarSentenciaSQL hands a failure back as text in place of data, so its answers pass through
// here before they are read as names or lists.
bool EsError(const QString& Texto)
{
    return Texto.startsWith(QLatin1String("Error."));
}

// An empty text gives a list holding one empty string, not an empty list, because split keeps
// empty parts. Code that walks the lines as column names therefore skips the empty ones.
QStringList Lineas(const QString& Texto)
{
    return SustituirSaltosLinea(Texto, QStringLiteral("\n")).split(u'\n');
}

// The range dialog: a From and a To box per field, OK and Cancel.
QString DialogoDesdeHasta(const QString& Parametros, const QString& Valores)
{
    TStringList parametros;
    parametros.SetText(Parametros);
    // Each entry is itself a comma list whose first part is the field name; that part becomes the
    // row's label, and the other parts are not used in this dialog.
    const QStringList campos = parametros.Values(QStringLiteral("DefinicionCampos")).split(u';', Qt::SkipEmptyParts);
    const QStringList valores = Lineas(Valores);
    QDialog dialogo;
    dialogo.setWindowTitle(parametros.Values(QStringLiteral("Titulo")));
    // The grid belongs to the dialog, and the widgets put in it become the dialog's children. They
    // are freed when the dialog leaves scope, after the texts of the boxes have been read.
    auto* rejilla = new QGridLayout(&dialogo);
    rejilla->addWidget(new QLabel(QStringLiteral("Desde")), 0, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Hasta")), 0, 2);
    QList<QPair<QLineEdit*, QLineEdit*>> cajas;
    for (int i = 0; i < campos.size(); ++i) {
        // value() answers an empty string past the end, so fewer lines than fields simply leave
        // the last boxes blank.
        const QString valor = valores.value(i);
        auto* desde = new QLineEdit(valor.section(u'|', 0, 0));
        // Takes everything after the first bar: "10|20" fills the boxes with 10 and 20, while "10"
        // alone leaves the To box empty.
        auto* hasta = new QLineEdit(valor.section(u'|', 1));
        rejilla->addWidget(new QLabel(campos[i].section(u',', 0, 0)), i + 1, 0);
        rejilla->addWidget(desde, i + 1, 1);
        rejilla->addWidget(hasta, i + 1, 2);
        cajas << qMakePair(desde, hasta);
    }
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    rejilla->addWidget(botones, static_cast<int>(campos.size()) + 1, 0, 1, 3);
    // Cancelling is told by the first line of the answer. GetClausulaWHERETabla tests only how the
    // text starts, so the old values that follow do no harm.
    if (dialogo.exec() != QDialog::Accepted)
        return QStringLiteral("Cancelar\r\n") + Valores;
    QStringList respuesta;
    for (const auto& [desde, hasta] : cajas)
        respuesta << desde->text() + u'|' + hasta->text();
    return respuesta.join(CRLF);
}

} // namespace

bool TModuloDatos::ExisteTabla(const QString& NombreTabla)
{
    // The query returns the name itself, so an empty answer means that nothing is registered under
    // it.
    const QString nombre = EjecutarSentenciaSQL(QStringLiteral("SELECT T.name FROM SYSOBJECTS T   WHERE T.name = ") +
                                                    EntrecomillarSQL(NombreTabla),
                                                QStringLiteral("Database"), QStringLiteral("Silenciosa,No Crear Tabla"));
    // An error text is not the table answering back.
    return !nombre.isEmpty() && !EsError(nombre);
}

// A null or closed data set counts as empty, which also means IsEmpty is asked only of an open
// one.
bool TModuloDatos::EsTablaVacia(TDataSet* Tabla)
{
    return !Tabla || !Tabla->Active() || Tabla->IsEmpty();
}

// Classifies an object by its catalog description or, for the suite's own prefixes, by its name.
// It returns "Table", "Trigger", "Function", "Stored Procedure", "View" or "Other", or the error
// text if a query fails, so a caller has to tell that last case apart.
QString TModuloDatos::TipoObjetoSQLServer(const QString& NombreObjeto, const QString& NombreDatabase)
{
    QString nombre = NombreObjeto;
    // The catalog stores bare names, so brackets and schema go first. With the alias "General",
    // "[General].[dbo].[Clientes]" becomes "General.Clientes" here; the step below then cuts it to
    // "Clientes" and turns the search to the general database.
    nombre.remove(u'[').remove(u']').remove(QStringLiteral("dbo."));
    QString base = NombreDatabase;
    if (!AliasBaseDatosGeneral.isEmpty() && nombre.startsWith(AliasBaseDatosGeneral, Qt::CaseInsensitive) &&
        nombre.contains(u'.')) {
        nombre = nombre.mid(nombre.indexOf(u'.') + 1);
        base = QStringLiteral("DatabaseGeneral");
    }
    const auto tipo = [&](const QString& Base) {
        return EjecutarSentenciaSQL(QStringLiteral("SELECT type_desc FROM SYS.OBJECTS WHERE name = ") +
                                        EntrecomillarSQL(nombre),
                                    Base, QStringLiteral("Silenciosa,No Crear Tabla"));
    };
    QString descripcion = tipo(base);
    if (EsError(descripcion))
        return descripcion;
    // At most two rounds: the first judges the answer of the requested database, the second that
    // of the general one. The second takes place only when the name belongs to the general
    // database and that database has not been asked already.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        if (descripcion == QLatin1String("SYSTEM_TABLE") || descripcion == QLatin1String("USER_TABLE"))
            return QStringLiteral("Table");
        if (descripcion == QLatin1String("SQL_TRIGGER"))
            return QStringLiteral("Trigger");
        // From here on the kind comes from the name's prefix, whatever the catalog answered. The
        // comparison is case sensitive.
        if (nombre.startsWith(QLatin1String("fnQuorix")))
            return QStringLiteral("Function");
        if (nombre.startsWith(QLatin1String("spQuorix")))
            return QStringLiteral("Stored Procedure");
        if (nombre.startsWith(QLatin1String("vwQuorix")))
            return QStringLiteral("View");
        if (vuelta > 0 || !EsTablaBaseDatosGeneral(nombre) || base == QLatin1String("DatabaseGeneral"))
            break;
        descripcion = tipo(QStringLiteral("DatabaseGeneral"));
        if (EsError(descripcion))
            return descripcion;
    }
    return QStringLiteral("Other");
}

namespace {

// The columns of a table named "Catalogo.Esquema.Tabla" in its catalog's
// order, one a line, or the error text.
QString ColumnasEnCatalogo(const QString& Nombre)
{
    // The first part chooses the database to query and the last one the table; the schema in the
    // middle takes no part in the search.
    const QStringList partes = Nombre.split(u'.');
    return TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ") +
            EntrecomillarSQL(partes.last()) + QStringLiteral(" ORDER BY ORDINAL_POSITION"),
        partes.first(), QStringLiteral("Silenciosa,No Crear Tabla"));
}

} // namespace

// Returns the column names found in both tables, joined by commas and without the excluded ones,
// or the error text of the query that failed. Names are compared without regard to case, and the
// result keeps the spelling of the first table.
QString TModuloDatos::GetCommonFields(const QString& NombreTabla1, const QString& NombreTabla2,
                                      const QString& CamposAExcluir)
{
    // Tables of two catalogs ("Catalogo.dbo.Tabla"): each catalog is asked
    // for its own columns, kept in the order of the first table.
    if (NombreTabla1.count(u'.') == 2 || NombreTabla2.count(u'.') == 2) {
        // Gives a name without a catalog the three parts that ColumnasEnCatalogo splits: both
        // "Clientes" and "dbo.Clientes" become "Database.dbo.Clientes".
        const auto enCatalogo = [](const QString& Nombre) {
            return Nombre.count(u'.') == 2 ? Nombre : QStringLiteral("Database.dbo.") + Nombre.section(u'.', -1);
        };
        const QString primeras = ColumnasEnCatalogo(enCatalogo(NombreTabla1));
        if (EsError(primeras))
            return primeras;
        const QString segundas = ColumnasEnCatalogo(enCatalogo(NombreTabla2));
        if (EsError(segundas))
            return segundas;
        QStringList excluidos;
        for (const QString& c : CamposAExcluir.split(u','))
            excluidos << c.trimmed().toUpper();
        QStringList otras;
        for (const QString& c : Lineas(segundas))
            otras << c.toUpper();
        QStringList campos;
        // With the columns Codigo, Nombre, Fecha in the first table, NOMBRE and CODIGO in the
        // second, and " codigo" excluded, only "Nombre" is left: Fecha has no partner and Codigo
        // is excluded after trimming and upper-casing.
        for (const QString& c : Lineas(primeras))
            if (!c.isEmpty() && otras.contains(c.toUpper()) && !excluidos.contains(c.toUpper()))
                campos << c;
        return campos.join(u',');
    }
    // Neither name carries a catalog, so a single query can intersect the columns on the server.
    // It has no ORDER BY, so unlike the branch above it promises no column order.
    const QString resultado = EjecutarSentenciaSQL(
        QStringLiteral("SELECT COLUMN_NAME   FROM INFORMATION_SCHEMA.COLUMNS   WHERE TABLE_NAME = ") +
            EntrecomillarSQL(NombreTabla1) + QStringLiteral("    AND COLUMN_NAME IN (SELECT COLUMN_NAME ") +
            QStringLiteral("                          FROM INFORMATION_SCHEMA.COLUMNS ") +
            QStringLiteral("                          WHERE TABLE_NAME = ") + EntrecomillarSQL(NombreTabla2) +
            QStringLiteral(") "),
        QStringLiteral("Database"), QStringLiteral("Silenciosa,No Crear Tabla"));
    if (EsError(resultado))
        return resultado;
    QStringList excluidos;
    for (const QString& c : CamposAExcluir.split(u','))
        excluidos << c.trimmed().toUpper();
    QStringList campos;
    for (const QString& c : Lineas(resultado))
        if (!c.isEmpty() && !excluidos.contains(c.toUpper()))
            campos << c;
    return campos.join(u',');
}

QString TModuloDatos::ListaCamposTabla(const QString& NombreTabla, const QString& Condiciones)
{
    QString opciones = Condiciones;
    // Translates the wording used by callers into the option name handed to NombreCamposTabla.
    opciones.replace(QStringLiteral("Sin Campos Memo"), QStringLiteral("SinMemos"));
    QString lista = NombreCamposTabla(NombreTabla, opciones);
    // One replacement pass is not enough for longer runs: ";;;;" first becomes ";;" and only the
    // next pass makes it ";".
    while (lista.contains(QLatin1String(";;")))
        lista.replace(QStringLiteral(";;"), QStringLiteral(";"));
    QStringList entradas = lista.split(u';');
    // A closing semicolon would leave an empty last line. An empty list also ends here as an empty
    // result, since split gives one empty entry for it.
    while (!entradas.isEmpty() && entradas.back().isEmpty())
        entradas.removeLast();
    return entradas.join(CRLF);
}

QString TModuloDatos::GetClausulaSELECTTabla(const QString& NombreTabla, const QString& Opciones)
{
    return NombreCamposTabla(NombreTabla, Opciones).replace(u';', u',');
}

// Builds the clause in stages: field definitions, starting values, the user's answer, then one or
// two conditions per field. ValoresDesdeHasta goes in as the starting values and comes out as the
// values used. The result is "WHERE ...", an empty string when no limit was given, or "Cancelar",
// in which case ValoresDesdeHasta keeps what it had.
QString TModuloDatos::GetClausulaWHERETabla(const QString& NombreTabla, QString& ValoresDesdeHasta,
                                            const QString& InstruccionesCampos, const QString& Opciones)
{
    // For "Clientes AS C" the mark is found at 8, so the first 8 characters give the table and the
    // text from 12 on gives the alias "C". Without a mark the table serves as its own alias.
    const qsizetype as = NombreTabla.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive);
    const QString tabla = (as >= 0 ? NombreTabla.left(as) : NombreTabla).trimmed();
    const QString alias = as >= 0 ? NombreTabla.mid(as + 4).trimmed() : tabla;

    QStringList entradas;
    for (const QString& e : NombreCamposTabla(tabla, QStringLiteral("CfgExtendida")).split(u';'))
        if (!e.isEmpty())
            entradas << e;
    TStringList instrucciones;
    instrucciones.SetText(InstruccionesCampos);
    // An instruction is added at the end of the entry, so that the name stays the first part; the
    // code below reads the name and the type by their position.
    for (QString& e : entradas) {
        const QString instruccion = instrucciones.Values(e.section(u',', 0, 0));
        if (!instruccion.isEmpty())
            e += u',' + instruccion;
    }

    const bool formatoINI = Opciones.contains(QLatin1String("FormatoINI"));
    QStringList valores;
    // In this format values are found by field name, so their order is free and absent fields come
    // out empty. In the other format line i belongs to field i.
    if (formatoINI) {
        TStringList dados;
        dados.SetText(ValoresDesdeHasta);
        for (const QString& e : entradas)
            valores << dados.Values(e.section(u',', 0, 0));
    } else if (!ValoresDesdeHasta.isEmpty()) {
        valores = Lineas(ValoresDesdeHasta);
    }
    // The loop that builds the conditions indexes valores with the field's position, so there must
    // be at least one entry per field, even if empty.
    while (valores.size() < entradas.size())
        valores << QString();

    if (!Opciones.contains(QLatin1String("SinInterfaz"))) {
        const QString parametros = QStringLiteral("Titulo=Preselección de Datos (") + tabla + QStringLiteral(")") +
            CRLF + QStringLiteral("DefinicionCampos=") + entradas.join(u';');
        // An assigned SeleccionDesdeHasta takes the place of the built-in dialog. It must keep the
        // same contract: an answer starting with "Cancelar", or one "from|to" line per field in
        // the order received.
        const QString respuesta =
            (SeleccionDesdeHasta ? SeleccionDesdeHasta : &DialogoDesdeHasta)(parametros, valores.join(CRLF));
        if (respuesta.startsWith(QLatin1String("Cancelar")))
            return QStringLiteral("Cancelar");
        valores = Lineas(respuesta);
        // The answer replaced the whole list and may be shorter, so it is filled up again for the
        // same reason as before.
        while (valores.size() < entradas.size())
            valores << QString();
    }

    QString condiciones;
    QStringList devueltos;
    for (int i = 0; i < entradas.size(); ++i) {
        const QString nombre = entradas[i].section(u',', 0, 0);
        const QString tipo = entradas[i].section(u',', 1, 1);
        const QString desde = valores[i].section(u'|', 0, 0);
        const QString hasta = valores[i].section(u'|', 1);
        QString campo = Opciones.contains(QLatin1String("CamposCualificados")) ? alias + u'.' + nombre : nombre;
        // SQL Server does not allow >= and <= on TEXT columns, so a memo is compared through its
        // first 8000 characters.
        if (tipo == QLatin1String("ftMemo"))
            campo = QStringLiteral("CAST(") + campo + QStringLiteral(" AS VARCHAR(8000))");
        // Each end stands alone: "10|" adds only the lower limit, "|20" only the upper one, and
        // "|" or an empty value adds nothing.
        if (!desde.isEmpty())
            condiciones += QStringLiteral(" AND ") + campo + QStringLiteral(" >= ") + EntrecomillarSQL(desde);
        if (!hasta.isEmpty())
            condiciones += QStringLiteral(" AND ") + campo + QStringLiteral(" <= ") + EntrecomillarSQL(hasta);
        // Named values can leave out the fields without limits. Positional ones must keep a line
        // for every field, or the next call would give the values to the wrong fields.
        if (formatoINI) {
            if (!desde.isEmpty() || !hasta.isEmpty())
                devueltos << nombre + u'=' + desde + u'|' + hasta;
        } else {
            devueltos << valores[i];
        }
    }
    ValoresDesdeHasta = devueltos.join(CRLF);
    if (condiciones.trimmed().isEmpty())
        return QString();
    // Every condition starts with " AND ", five characters, and the first of them is cut off: "
    // AND Codigo >= '1' AND Codigo <= '9'" becomes "WHERE Codigo >= '1' AND Codigo <= '9'".
    return QStringLiteral("WHERE ") + condiciones.mid(5);
}

// Finds the table of the outer SELECT by first collecting the tables of the parenthesised
// sub-selects and then taking the first FROM whose table is not among them. In "SELECT A, (SELECT
// MAX(B) FROM Lineas) FROM Pedidos" LINEAS is put aside and PEDIDOS is returned. The name comes
// back in upper case, or empty when none is found.
QString TModuloDatos::GetMainSQLTable(const QString& SentenciaSQL)
{
    // The patterns for sub-selects ask for white space around FROM; the added blanks let a word at
    // either end of the sentence have it too.
    const QString sentencia = u' ' + SentenciaSQL + u' ';
    QStringList excluidas;
    static const QRegularExpression subSelect(QStringLiteral("\\(\\s*SELECT.*?\\sFROM\\s.*?\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desde(QStringLiteral("\\sFROM\\s+(\\w*)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = subSelect.globalMatch(sentencia); it.hasNext();) {
        const QString sub = it.next().captured(0);
        const auto m = desde.match(sub);
        if (m.hasMatch())
            excluidas << m.captured(1).toUpper();
    }
    static const QRegularExpression cada(QStringLiteral("\\s*FROM\\s*(\\w*)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = cada.globalMatch(sentencia); it.hasNext();) {
        const QString palabra = it.next().captured(1).toUpper();
        if (!palabra.isEmpty() && !excluidas.contains(palabra))
            return palabra;
    }
    return QString();
}

QString TModuloDatos::GetServerDateTime(const QString& Opciones)
{
    QString sentencia;
    // "DateTime" has to be tested first, since it also contains "Date" and "Time". Style 103 gives
    // dd/mm/yyyy, and cutting style 14 to 8 characters leaves hh:mm:ss without the milliseconds.
    // Options with none of the three words get date and time.
    if (Opciones.contains(QLatin1String("DateTime")))
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(10), GETDATE(), 103) + ' ' + CONVERT(VARCHAR(8), GETDATE(), 14)");
    else if (Opciones.contains(QLatin1String("Date")))
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(10), GETDATE(), 103)");
    else if (Opciones.contains(QLatin1String("Time")))
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(8), GETDATE(), 14)");
    else
        sentencia = QStringLiteral("SELECT CONVERT(VARCHAR(10), GETDATE(), 103) + ' ' + CONVERT(VARCHAR(8), GETDATE(), 14)");
    return EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
}

// Turns a short index name into the full one, made of the table's original name and a suffix. For
// a table whose original name is "Clientes", "Nombre" gives "Clientes_Nombre", and an empty suffix
// or "<Primary>" gives "Clientes_Clave1".
QString TModuloDatos::IndexNameReal(TKVOTable* Tabla, const QString& Sufijo)
{
    if (!Tabla)
        return Sufijo;
    // An open table that reports no index fields keeps the suffix as it came; a closed one goes on
    // to the full name without this test.
    if (Tabla->Active() && Tabla->IndexFieldCount() == 0)
        return Sufijo;
    const QString original = NombreTablaOriginal(Tabla->TableName());
    if (Sufijo.isEmpty() || Sufijo == QLatin1String("<Primary>"))
        return original + QStringLiteral("_Clave1");
    return original + u'_' + Sufijo;
}

bool TModuloDatos::CambiarIndiceTabla(TKVOTable* Tabla, const QString& Indice)
{
    if (!Tabla)
        return false;
    const QString nuevo = IndexNameReal(Tabla, Indice);
    // An index already in place counts as success and is not set again. False is left for a null
    // table or a change that throws.
    if (Tabla->IndexName() == nuevo)
        return true;
    try {
        Tabla->SetIndexName(nuevo);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TModuloDatos::RefrescarTabla(TDataSet* Tabla, const QString& Modo)
{
    // Only a set that is open and browsing is refreshed, so a pending edit or insert is not lost
    // and a closed set stays closed.
    if (!Tabla || Tabla->State() != dsBrowse)
        return;
    if (auto* tabla = qobject_cast<TKVOTable*>(Tabla)) {
        // The position is taken before closing, because closing drops the current record. For this
        // class Modo plays no part, and an exception goes on to the caller; for the other data
        // sets below it is swallowed.
        const Variant posicion = GetPosicion(tabla);
        tabla->Close();
        tabla->Open();
        GotoPosicion(tabla, posicion);
        return;
    }
    try {
        if (!Modo.contains(QLatin1String("Apertura/Cierre"))) {
            Tabla->Refresh();
            return;
        }
        const Variant posicion = GetPosicion(Tabla);
        Tabla->Close();
        Tabla->Open();
        GotoPosicion(Tabla, posicion);
    } catch (const std::exception&) {
    }
}

void TModuloDatos::VaciarTabla(TKVOTable* Tabla)
{
    if (!Tabla)
        return;
    // A record still being edited is given up first, so that its changes are not posted while the
    // table is being emptied.
    if (Tabla->State() == dsEdit || Tabla->State() == dsInsert)
        Tabla->Cancel();
    try {
        Tabla->EmptyTable();
        // Reopening makes an open table show that its records are gone. When this or EmptyTable
        // throws, the record-by-record way below takes over.
        if (Tabla->Active()) {
            Tabla->Close();
            Tabla->Open();
        }
        return;
    } catch (const std::exception&) {
    }
    // One by one; a record that resists is stepped past, so the walk ends
    // at the end of the table.
    int resistentes = 0;
    try {
        if (!Tabla->Active())
            Tabla->Open();
        Tabla->First();
        while (!Tabla->Eof()) {
            try {
                // A successful Delete already leaves the cursor on the following record, so Next
                // is called only after a failure; calling it every time would skip records.
                Tabla->Delete();
            } catch (const std::exception&) {
                ++resistentes;
                Tabla->Next();
            }
        }
    } catch (const std::exception&) {
        // A failure to open or to move counts as well, so that the user is told the table may
        // still hold records.
        ++resistentes;
    }
    if (resistentes > 0)
        MensajeAviso(QStringLiteral("¡La tabla ") + Tabla->Name() + QStringLiteral("(") + Tabla->TableName() +
                     QStringLiteral(") no se ha sido vaciada completamente!"));
}

// Leaves the table open with no rows of the current session and showing only that session. Rows
// with another IdSesion are not deleted, since the table is shared between sessions.
void TModuloDatos::InicializarDatosTemporales(TKVOTable* Tabla)
{
    if (!Tabla)
        return;
    RefrescarTabla(Tabla, QString());
    EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + Tabla->TableName() + QStringLiteral("  WHERE IdSesion = ") +
                             IntToStr(IdSesionSQL),
                         QStringLiteral("Database"), QString());
    if (!Tabla->Active())
        Tabla->Open();
    // The range works on the leading field of the current index, so that index has to start with
    // IdSesion.
    Tabla->SetRange({TVarRec(IdSesionSQL)}, {TVarRec(IdSesionSQL)});
}

// Copies the query's result into a working table of the general database and points the query at
// the copy. The columns are derived from the fields, so the query must have them available on
// entry. If the creation or the copy fails it throws, and the query stays closed with its original
// SQL.
void TModuloDatos::VolcarQueryEnTablaTemporal(TKVOQuery* Query)
{
    if (!Query)
        return;
    const QString nombre = NombreTablaTemporal(this, 0);
    if (nombre.isEmpty())
        throw EDatabaseError(QStringLiteral("No es posible registrar la tabla temporal."));
    QString definiciones;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const TField* campo = Query->Fields(i);
        const QString n = campo->FieldName();
        QString tipo;
        switch (campo->DataType()) {
        case ftString: case ftFixedChar: case ftWideString:
            // A field reporting size 0 still needs a length of at least 1, as VARCHAR(0) is not
            // valid.
            tipo = QStringLiteral(" VARCHAR(") + IntToStr(qMax(1, campo->Size())) + QStringLiteral(") DEFAULT ''");
            break;
        case ftSmallint: case ftWord: case ftBoolean:
            tipo = QStringLiteral(" SMALLINT DEFAULT 0");
            break;
        case ftInteger: case ftLargeint:
            tipo = QStringLiteral(" INTEGER DEFAULT 0");
            break;
        case ftAutoInc:
            tipo = QStringLiteral(" INTEGER IDENTITY(1,1)");
            break;
        case ftDate: case ftTime: case ftDateTime:
            tipo = QStringLiteral(" DATETIME DEFAULT ") + EntrecomillarSQL(FechaCeroSQL);
            break;
        case ftFloat: case ftCurrency: case ftBCD:
            // Exchange rates and factors keep 12 decimals in place of 8. "Cambio" must be the
            // whole name, in any case, while "Factor" may stand anywhere in it but with that exact
            // case.
            tipo = (n.compare(QLatin1String("Cambio"), Qt::CaseInsensitive) == 0 || n.contains(QLatin1String("Factor")))
                ? QStringLiteral(" DECIMAL(28,12) DEFAULT 0")
                : QStringLiteral(" DECIMAL(28,8) DEFAULT 0");
            break;
        case ftMemo: case ftFmtMemo: case ftWideMemo:
            tipo = QStringLiteral(" TEXT");
            break;
        case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
        case ftParadoxOle: case ftDBaseOle:
            tipo = QStringLiteral(" IMAGE");
            break;
        default:
            // A type without a rule of its own still gets a column: a nameless
            // definition would break the CREATE TABLE and the INSERT's count.
            tipo = QStringLiteral(" VARCHAR(255) DEFAULT ''");
            break;
        }
        definiciones += n + tipo + (campo->Required() ? QStringLiteral(", ") : QStringLiteral(" NULL, "));
    }
    // The sentence is kept before the query is closed and rewritten, since the INSERT below runs
    // it again to fill the table.
    const QString sql = Query->SQL().Text().trimmed();
    Query->Close();
    // The result is not looked at: the table may well not exist yet, and a real obstacle would
    // show up in the CREATE TABLE.
    EjecutarSentenciaSQL(QStringLiteral("DROP TABLE ") + nombre, QStringLiteral("DatabaseGeneral"),
                         QStringLiteral("Silenciosa,No Crear Tabla"));
    const QString creacion = EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE ") + nombre + QStringLiteral(" (") +
                                                      definiciones + u')',
                                                  QStringLiteral("DatabaseGeneral"), QStringLiteral("No Crear Tabla"));
    if (EsError(creacion))
        throw EDatabaseError(creacion);
    // Runs in "Database", where the query's own tables are found, so the target is qualified with
    // the general database. No column list is given: values are matched by position, and the
    // definitions must follow the order of the fields.
    const QString copia = EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + AliasBaseDatosGeneral +
                                                   QStringLiteral(".dbo.") + nombre + u' ' + sql,
                                               QStringLiteral("Database"), QStringLiteral("No Crear Tabla"));
    if (EsError(copia))
        throw EDatabaseError(copia);
    Query->SQL().SetText(QStringLiteral("SELECT * FROM ") + AliasBaseDatosGeneral + QStringLiteral(".dbo.") + nombre);
    Query->Open();
}
