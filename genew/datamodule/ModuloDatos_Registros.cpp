// Records of any table read, tested, changed, deleted and summed by position
// or by field values, without moving the caller's table; and the
// renumbering that frees a document line for an insertion.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QString AvisoInsercionLinea = QStringLiteral("¡ Se ha producido un error insertando la línea !");

// Names that go into a statement as identifiers: a column, or a table with
// up to two qualifiers.
bool EsNombreSQL(const QString& Nombre)
{
    // Brackets are optional and each part needs at least one character: "LINEAS", "dbo.LINEAS" and
    // "[dbo].[LINEAS]" pass, while "A B", "SUM(X)" and "BASE..LINEAS" do not. The pattern is
    // static, so it is built only once.
    static const QRegularExpression patron(
        QStringLiteral("^\\[?[A-Za-z_#][A-Za-z0-9_#$@]*\\]?(\\.\\[?[A-Za-z_#][A-Za-z0-9_#$@]*\\]?){0,2}$"));
    return patron.match(Nombre).hasMatch();
}

// A ";" list up to its first empty name.
QStringList ListaNombres(const QString& Lista)
{
    // "A; B;;C" gives A and B, and a closing ";" adds nothing. An empty text gives an empty list.
    QStringList nombres;
    for (const QString& nombre : Lista.split(u';')) {
        if (nombre.trimmed().isEmpty())
            break;
        nombres << nombre.trimmed();
    }
    return nombres;
}

// An empty list passes, so a caller that needs at least one name has to test that itself, as
// ConsultarRegistro does with its columns.
bool SonNombresSQL(const QStringList& Nombres)
{
    for (const QString& nombre : Nombres)
        if (!EsNombreSQL(nombre))
            return false;
    return true;
}

// A catalog error and a table without a primary index both become an empty list, so callers have
// one case to test.
QStringList CamposClave(const QString& NombreTabla)
{
    const QString campos = TModuloDatos::NombreCamposIndice(NombreTabla, QString());
    if (campos.startsWith(QLatin1String("Error.")))
        return {};
    return campos.split(u';', Qt::SkipEmptyParts);
}

// The owner that gives private components the frame's connections.
TComponent* Propietario()
{
    // The main form stands in while the data module does not exist. The casts give both branches
    // the same pointer type.
    return ::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos) : static_cast<TComponent*>(fGENEINIC);
}

// The statement service's name for the database a table component is on.
QString BaseDeTabla(const TKVOTable* Tabla)
{
    const QString nombre = Tabla->DatabaseName();
    if (nombre.isEmpty() || nombre == QLatin1String("DERIDI"))
        return QStringLiteral("Database");
    return nombre;
}

// Null is accepted, so the result of FindField can be passed directly. Both the type and the exact
// text "Hora" in the name are required, even for a ftTime column.
bool EsCampoHora(const TField* Campo)
{
    return Campo && (Campo->DataType() == ftDateTime || Campo->DataType() == ftTime) &&
        Campo->FieldName().contains(QLatin1String("Hora"));
}

// A time value in the program's time format; the text itself when it is no time.
QString TextoHora(const QString& Valor)
{
    TDateTime hora = 0;
    // A plain time is tried first and then a full date and time, whose date is dropped, so both
    // forms of the same hour give the same text and can be compared.
    if (TryStrToTime(Valor.trimmed(), hora) || TryStrToDateTime(Valor.trimmed(), hora))
        return TimeToStr(TimeOf(hora));
    return Valor;
}

// A private table on the caller's table and database, unopened; null
// without a table name.
std::unique_ptr<TKVOTable> TablaPrivada(const QString& NombreBase, const QString& NombreTabla)
{
    if (NombreTabla.isEmpty())
        return nullptr;
    auto tabla = std::make_unique<TKVOTable>(Propietario());
    tabla->SetDatabaseName(NombreBase);
    tabla->SetTableName(NombreTabla);
    return tabla;
}

// The same opened on its primary index with no range; null when it cannot be opened.
std::unique_ptr<TKVOTable> TablaPrivadaAbierta(const TKVOTable* Tabla)
{
    if (!Tabla)
        return nullptr;
    auto tabla = TablaPrivada(Tabla->DatabaseName(), Tabla->TableName());
    if (!tabla || !TModuloDatos::AbrirEIniciarTablaOK(tabla.get()))
        return nullptr;
    return tabla;
}

// The twin's stand-in for a caller's table: the schema-prefixed name in its own database.
std::unique_ptr<TKVOTable> TablaPorNombre(const QString& NombreTabla)
{
    // The main form supplies the database name, so without it there is no table, and the callers
    // answer with their failure value.
    if (NombreTabla.isEmpty() || !fGENEINIC)
        return nullptr;
    return TablaPrivada(fGENEINIC->DatabaseNameTabla(NombreTabla), TModuloDatos::NombreTablaReal(NombreTabla));
}

// The private table on the record of the position: the first values of
// Posicion, one per key field; false when the key is longer than
// MaximoCampos or no record has it.
bool SituarEnPosicion(TKVOTable* Tabla, const QString& Posicion, int MaximoCampos)
{
    // Each key field gets a value: missing ones are searched as empty text and extra ones are
    // ignored. For a key of three fields, "A;3" searches for A, 3 and empty. Hours are first
    // rewritten in the program's format.
    const QStringList claves = CamposClave(Tabla->TableName());
    if (claves.isEmpty() || claves.size() > MaximoCampos)
        return false;
    const QStringList valores = Posicion.split(u';');
    TArrayVariant clave;
    for (qsizetype i = 0; i < claves.size(); ++i) {
        QString valor = valores.value(i);
        if (EsCampoHora(Tabla->FindField(claves[i])))
            valor = TextoHora(valor);
        clave.emplace_back(valor);
    }
    return Tabla->FindKey(clave);
}

// A field's value equals a key text: times and dates compared as such.
bool MismoValorClave(const TField* Campo, const QString& Valor)
{
    // A text that is no date never equals a date field. Everything that is not a date or time is
    // compared as text, without outer spaces or case.
    if (!Campo)
        return false;
    if (Campo->DataType() == ftDateTime || Campo->DataType() == ftDate || Campo->DataType() == ftTime) {
        if (EsCampoHora(Campo))
            return TimeToStr(TimeOf(Campo->AsDateTime())) == TextoHora(Valor);
        TDateTime fecha = 0;
        return TryStrToDateTime(Valor.trimmed(), fecha) && Campo->AsDateTime() == fecha;
    }
    return Campo->AsString().trimmed().compare(Valor.trimmed(), Qt::CaseInsensitive) == 0;
}

// Called from error handlers, so it acts only on a pending edit or insertion and swallows its own
// exceptions; the caller can then go on to report the first failure.
void Cancelar(TKVOTable* Tabla)
{
    try {
        if (Tabla->State() == dsEdit || Tabla->State() == dsInsert)
            Tabla->Cancel();
    } catch (const std::exception&) {
    }
}

// "SELECT SUM(...)" of SumaColumnaTabla on a query of its own.
double SumaColumna(const QString& NombreBase, const QString& NombreTabla, const QStringList& Campos,
                   const QString& Valores, const QString& Columna)
{
    try {
        // These names are joined into the statement as they come, so all of them must have the
        // form of an identifier before any text is built.
        if (!EsNombreSQL(NombreTabla) || !EsNombreSQL(Columna) || !SonNombresSQL(Campos))
            return 0;
        const QStringList valores = Valores.split(u';');
        QStringList condiciones;
        for (qsizetype i = 0; i < Campos.size(); ++i) {
            const QString valor = valores.value(i);
            // An empty value drops its condition instead of searching for empty text. With fields
            // "A;B" and values "7;" the sum covers every B with A = 7, and with no values it
            // covers the whole table.
            if (!valor.isEmpty())
                condiciones << CondicionRangoSQL(Campos[i], valor, valor, QStringLiteral("ftString"));
        }
        QString sentencia = QStringLiteral("SELECT SUM(") + Columna + QStringLiteral(") FROM ") + NombreTabla;
        if (!condiciones.isEmpty())
            sentencia += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
        TKVOQuery consulta(Propietario());
        consulta.SetDatabaseName(NombreBase);
        consulta.SQL().SetText(sentencia);
        if (!TModuloDatos::EjecutarQuery(&consulta, QStringLiteral("Open")) || consulta.IsEmpty() ||
            consulta.FieldCount() == 0)
            return 0;
        const TField* suma = consulta.Fields(0);
        // SUM over no rows is null in SQL and is returned as 0. A failure gives 0 as well, so
        // callers cannot tell the two apart.
        const double resultado = suma->IsNull() ? 0 : suma->AsFloat();
        consulta.Close();
        return resultado;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// The dataset is only asked for its table name; the search is done by name, so its cursor does not
// move.
bool TModuloDatos::ExisteRegistro(TDataSet* Tabla, const QString& Posicion)
{
    QString nombre;
    if (const auto* tabla = qobject_cast<TKVOTable*>(Tabla))
        nombre = tabla->TableName();
    else if (const auto* consulta = qobject_cast<TADOQuery*>(Tabla))
        nombre = TablaDeSentenciaSQL(consulta->SQL().Text());
    if (nombre.isEmpty())
        return false;
    return ExisteRegistroSinTabla(nombre, Posicion, QString());
}

// Tests for a record by the columns of any index of the table; an empty Indice means the primary
// one. Any failure along the way counts as no record.
bool TModuloDatos::ExisteRegistroSinTablaIndiceAlt(const QString& NombreTabla, const QString& Posicion,
                                                   const QString& Indice)
{
    try {
        const QString tabla = NombreTablaReal(NombreTabla);
        if (NombreTabla.isEmpty() || !EsNombreSQL(tabla))
            return false;
        const QString campos = NombreCamposIndice(NombreTabla, Indice);
        if (campos.isEmpty() || campos.startsWith(QLatin1String("Error.")))
            return false;
        const QStringList nombres = campos.split(u';', Qt::SkipEmptyParts);
        const QStringList valores = Posicion.split(u';');
        QStringList pares;
        for (qsizetype i = 0; i < nombres.size(); ++i)
            pares << u'(' + nombres[i] + u'=' + EntrecomillarSQL(valores.value(i)) + u')';
        // A constant column: a row whose columns are all empty still answers.
        const QString resultado =
            EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 1 FROM ") + tabla + QStringLiteral(" WHERE ") +
                                     pares.join(QStringLiteral(" AND ")),
                                 QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        return !resultado.isEmpty() && !resultado.startsWith(QLatin1String("Error."));
    } catch (const std::exception&) {
        return false;
    }
}

// This one moves the cursor of the table it is given. The search can use any fields, not only
// those of the key.
bool TModuloDatos::LocalizarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos)
{
    if (!Tabla)
        return false;
    try {
        Variant valores;
        // Only a list of several fields splits the position. With one field the whole text is the
        // value, so it may itself contain ";".
        if (Campos.contains(u';')) {
            const QStringList partes = Posicion.split(u';');
            std::vector<Variant> elementos;
            for (qsizetype i = 0; i < Campos.split(u';').size(); ++i)
                elementos.emplace_back(partes.value(i));
            valores = Variant(std::move(elementos));
        } else {
            valores = Variant(Posicion);
        }
        return Tabla->Locate(Campos, valores, 0);
    } catch (const std::exception&) {
        return false;
    }
}

// The table is private and is destroyed on return, so the result only tells whether such a record
// exists.
bool TModuloDatos::LocalizarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion,
                                             const QString& Campos)
{
    try {
        auto tabla = TablaPorNombre(NombreTabla);
        if (!tabla)
            return false;
        tabla->Open();
        return LocalizarRegistro(tabla.get(), Posicion, Campos);
    } catch (const std::exception&) {
        return false;
    }
}

// Reads fields of the record at a position as an array of texts, in the order of Campos, or of all
// the table's fields when Campos names none. The work is done on a private table, so the caller's
// stays where it is. Null means that no record was found or that it could not be read.
Variant TModuloDatos::MirarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos)
{
    try {
        auto tabla = TablaPrivadaAbierta(Tabla);
        if (!tabla)
            return Variant::Null();
        const QStringList claves = CamposClave(tabla->TableName());
        QStringList valores = Posicion.split(u';');
        // Padding to the length of the key lets the code below index the values freely when the
        // position is short.
        while (valores.size() < claves.size())
            valores << QString();
        for (qsizetype i = 0; i < claves.size(); ++i)
            if (EsCampoHora(tabla->FindField(claves[i])))
                valores[i] = TextoHora(valores[i]);

        QStringList nombres = ListaNombres(Campos);
        if (nombres.isEmpty())
            for (int i = 0; i < tabla->FieldCount(); ++i)
                nombres << tabla->Fields(i)->FieldName();

        bool anterior = false;
        if (!claves.isEmpty() && valores[claves.size() - 1].startsWith(QLatin1String("Ant:"))) {
            valores[claves.size() - 1] = valores[claves.size() - 1].mid(4);
            anterior = true;
        }

        bool encontrado = false;
        // A table without a primary index answers with its first record, whatever the position
        // says.
        if (claves.isEmpty()) {
            tabla->First();
            encontrado = !tabla->IsEmpty();
        } else if (claves.size() <= 4) {
            TArrayVariant clave;
            for (qsizetype i = 0; i < claves.size(); ++i)
                clave.emplace_back(valores[i]);
            encontrado = tabla->FindKey(clave);
        }
        if (encontrado && anterior) {
            tabla->Prior();
            encontrado = !tabla->Bof();
            for (qsizetype i = 0; encontrado && i + 1 < claves.size(); ++i)
                encontrado = MismoValorClave(tabla->FindField(claves[i]), valores[i]);
        }
        if (!encontrado)
            return Variant::Null();

        std::vector<Variant> resultado;
        for (const QString& nombre : nombres) {
            QString texto;
            try {
                if (const TField* campo = tabla->FindField(nombre))
                    texto = EsCampoHora(campo) && !campo->IsNull() ? TimeToStr(TimeOf(campo->AsDateTime()))
                                                                   : campo->AsString();
            } catch (const std::exception&) {
                texto.clear(); // a field that cannot be read stays empty
            }
            resultado.emplace_back(texto);
        }
        return Variant(std::move(resultado));
    } catch (const std::exception&) {
        return Variant::Null();
    }
}

// Reads the record with one statement, so the condition fields need not belong to any index.
// Without condition fields, the first row the server returns is taken.
Variant TModuloDatos::ConsultarRegistro(TKVOTable* Tabla, const QString& CamposPosicion,
                                        const QString& ValoresPosicion, const QString& Campos)
{
    try {
        if (!Tabla)
            return Variant::Null();
        const QStringList campos = ListaNombres(Campos);
        const QStringList posicion = ListaNombres(CamposPosicion);
        const QString tabla = Tabla->TableName();
        if (campos.isEmpty() || !EsNombreSQL(tabla) || !SonNombresSQL(campos) || !SonNombresSQL(posicion))
            return Variant::Null();
        const QStringList valores = ValoresPosicion.split(u';');
        QString sentencia = QStringLiteral("SELECT TOP 1 ") + campos.join(u',') + QStringLiteral(" FROM ") + tabla;
        for (qsizetype i = 0; i < posicion.size(); ++i)
            sentencia += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + posicion[i] +
                QStringLiteral(" = ") + EntrecomillarSQL(valores.value(i));
        if (!posicion.isEmpty())
            sentencia += QStringLiteral(" ORDER BY ") + posicion.join(u',');
        const QString resultado =
            EjecutarSentenciaSQL(sentencia, BaseDeTabla(Tabla),
                                 QStringLiteral("Silenciosa\r\nDelimitadorCRLFMemo=") + QChar(0x00B7));
        // Only an error text that also contains "Motivo" counts as a failure, so a column whose
        // value merely starts with "Error." is still returned as data.
        if (resultado.isEmpty() ||
            (resultado.startsWith(QLatin1String("Error.")) && resultado.contains(QLatin1String("Motivo"))))
            return Variant::Null();
        std::vector<Variant> elementos;
        for (const QString& valor : resultado.split(u'|'))
            elementos.emplace_back(valor);
        // One empty element always closes the array: two columns that answer "A|5" give A, 5 and
        // an empty text. Code that counts the elements has to allow for it.
        elementos.emplace_back(QString());
        return Variant(std::move(elementos));
    } catch (const std::exception&) {
        return Variant::Null();
    }
}

Variant TModuloDatos::ConsultarRegistroSinTabla(const QString& NombreTabla, const QString& CamposPosicion,
                                                const QString& ValoresPosicion, const QString& Campos)
{
    auto tabla = TablaPorNombre(NombreTabla);
    return tabla ? ConsultarRegistro(tabla.get(), CamposPosicion, ValoresPosicion, Campos) : Variant::Null();
}

// Writes values into the record at a position through a private table. True also covers having
// nothing to do, that is, an empty position, no fields or no such record; false means that the
// table could not be opened or the change could not be written.
bool TModuloDatos::EditarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos,
                                  const QString& Valores)
{
    if (Posicion.isEmpty() || Campos.isEmpty())
        return true;
    auto tabla = TablaPrivadaAbierta(Tabla);
    if (!tabla)
        return false;
    try {
        if (!SituarEnPosicion(tabla.get(), Posicion, 6))
            return true;
    } catch (const std::exception&) {
        return true; // a position that cannot be searched names no record
    }
    try {
        tabla->Edit();
        const QStringList nombres = ListaNombres(Campos);
        const QStringList valores = Valores.split(u';');
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            TField* campo = tabla->FieldByName(nombres[i]);
            // A value missing from the list is written as empty text, so Valores should carry one
            // value for each name in Campos.
            const QString valor = valores.value(i);
            TDateTime hora = 0;
            // Hours are stored as a bare time, without the date part. A text that is neither a
            // time nor a date goes through as text, and the field decides what to do with it.
            if (EsCampoHora(campo) && (TryStrToTime(valor.trimmed(), hora) || TryStrToDateTime(valor.trimmed(), hora)))
                campo->SetAsDateTime(TimeOf(hora));
            else
                campo->SetAsString(valor);
        }
        tabla->Post();
    } catch (const std::exception&) {
        // An error in any field abandons the whole edit, so no change is posted by halves.
        Cancelar(tabla.get());
        return false;
    }
    try {
        // The change was made through another table, so an open caller's table is read again to
        // show it.
        if (Tabla->Active())
            Tabla->Refresh();
    } catch (const std::exception&) {
        // the record is written; a caller's table that cannot be read again keeps its rows
    }
    return true;
}

bool TModuloDatos::EditarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Campos,
                                          const QString& Valores)
{
    auto tabla = TablaPorNombre(NombreTabla);
    return tabla ? EditarRegistro(tabla.get(), Posicion, Campos, Valores) : false;
}

// Deletes the record at a position through a private table. A record that is not there counts as
// success, so repeating a deletion gives true again. Unlike EditarRegistro, it does not refresh
// the caller's table.
bool TModuloDatos::EliminarRegistro(TKVOTable* Tabla, const QString& Posicion)
{
    if (Posicion.isEmpty())
        return true;
    auto tabla = TablaPrivadaAbierta(Tabla);
    if (!tabla)
        return false;
    try {
        if (!SituarEnPosicion(tabla.get(), Posicion, 5))
            return true;
    } catch (const std::exception&) {
        return true;
    }
    try {
        tabla->Delete();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TModuloDatos::EliminarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion)
{
    auto tabla = TablaPorNombre(NombreTabla);
    return tabla ? EliminarRegistro(tabla.get(), Posicion) : false;
}

double TModuloDatos::SumaColumnaTabla(TKVOTable* Tabla, const QString& Campos, const QString& Valores,
                                      const QString& Columna)
{
    if (!Tabla)
        return 0;
    QStringList campos = ListaNombres(Campos);
    // Without a field list, the values are paired with the columns of the index active on the
    // caller's table. Only the table's names are used, so its cursor and range have no effect on
    // the sum.
    if (Campos.isEmpty()) {
        const QString indice = NombreCamposIndice(Tabla, Tabla->IndexName());
        if (!indice.startsWith(QLatin1String("Error.")))
            campos = ListaNombres(indice);
    }
    return SumaColumna(Tabla->DatabaseName(), Tabla->TableName(), campos, Valores, Columna);
}

// There is no table component here and so no active index to fall back on: an empty field list
// adds up the whole table.
double TModuloDatos::SumaColumnaTablaSinTabla(const QString& NombreTabla, const QString& Campos,
                                              const QString& Valores, const QString& Columna)
{
    if (NombreTabla.isEmpty())
        return 0;
    return SumaColumna(QString(), NombreTablaReal(NombreTabla), ListaNombres(Campos), Valores, Columna);
}

bool TModuloDatos::InsertaLineaTablaOK(TKVOTable* Tabla, const QByteArray& Posicion)
{
    if (!Tabla)
        return false;
    std::unique_ptr<TKVOTable> tabla;
    try {
        tabla = TablaPrivadaAbierta(Tabla);
        if (!tabla)
            return false;
    } catch (const std::exception&) {
        // A table that cannot be opened gives false silently; failures after this point also show
        // a warning.
        return false;
    }
    try {
        const QStringList claves = CamposClave(tabla->TableName());
        if (claves.isEmpty() || claves.size() > 6)
            throw EDatabaseError(QStringLiteral("La tabla no tiene líneas numeradas."));
        tabla->GotoBookmark(Posicion);
        // The bookmark is read back and compared, since after the jump the cursor could be on a
        // different record from the one marked.
        if (tabla->IsEmpty() || tabla->GetBookmark() != Posicion)
            throw EDatabaseError(QStringLiteral("La línea señalada no existe."));

        // The document's key values, and the line number N.
        const QString campoLinea = claves.last();
        TArrayVariant documento;
        std::vector<TVarRec> rango;
        for (qsizetype i = 0; i + 1 < claves.size(); ++i) {
            const QString valor = tabla->FieldByName(claves[i])->AsString();
            documento.emplace_back(valor);
            rango.emplace_back(valor);
        }
        const int linea = tabla->FieldByName(campoLinea)->AsInteger();

        // The lines N and after, last first, so that each moves into a free number.
        if (rango.empty())
            tabla->CancelRange();
        else
            tabla->SetRange(rango, rango);
        tabla->Last();
        // The numbers are collected before anything is changed, because each Append and Delete
        // below moves the cursor and alters the rows this loop walks through.
        std::vector<int> lineas;
        while (!tabla->IsEmpty() && !tabla->Bof()) {
            const int actual = tabla->FieldByName(campoLinea)->AsInteger();
            if (actual < linea)
                break;
            lineas.push_back(actual);
            tabla->Prior();
        }

        // The full key of one line: the document's values followed by the number. It copies the
        // document values, so they can be reused for each line.
        const auto clave = [&](int Numero) {
            TArrayVariant valores = documento;
            valores.emplace_back(QString::number(Numero));
            return valores;
        };
        for (const int actual : lineas) {
            // Every field read from the line itself: values keep their types,
            // nulls and any text a memo holds.
            if (!tabla->FindKey(clave(actual)))
                throw EDatabaseError(QStringLiteral("No es posible leer la línea ") + QString::number(actual) +
                                     u'.');
            std::vector<std::pair<QString, Variant>> campos;
            for (int i = 0; i < tabla->FieldCount(); ++i) {
                const TField* campo = tabla->Fields(i);
                // Calculated and lookup fields are not stored, and an autoincrement value is
                // assigned by the database, so none of them is copied.
                if (campo->FieldKind() == fkData && campo->DataType() != ftAutoInc)
                    campos.emplace_back(campo->FieldName(), campo->Value());
            }
            tabla->Append();
            for (const auto& [nombre, valor] : campos)
                tabla->FieldByName(nombre)->SetValue(valor);
            // This has to follow the copy, which has just written the old number into the same
            // field.
            tabla->FieldByName(campoLinea)->SetAsInteger(actual + 1);
            tabla->Post();
            // After Post the cursor is on the new line, so the old one is searched again;
            // otherwise Delete would remove the copy. Deleting last means that the original is
            // still there if the copy fails.
            if (!tabla->FindKey(clave(actual)))
                throw EDatabaseError(QStringLiteral("No es posible leer la línea ") + QString::number(actual) +
                                     u'.');
            tabla->Delete();
        }
        return true;
    } catch (const std::exception&) {
        // Drops a copy that was being filled in when the failure came, before the user is warned.
        Cancelar(tabla.get());
        ::MensajeAviso(AvisoInsercionLinea);
        return false;
    }
}
