/*
 * Reads and writes single values in INI files and in the Instrucciones memo of a table row. The
 * file methods turn the name into a path with RutaINI and open a new TArchivoINI on each call, so
 * they share no open file. The memo methods fetch the whole text through LeerInstrucciones and
 * work on one field of it; the setter then puts the whole memo back with an UPDATE. That write
 * depends on the ok flag of the read before it. NormalizarArchivoINI works on text alone and
 * touches neither file nor database.
 */
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "platform/os/ArchivoINI.h"

#include <QRegularExpression>

#include <exception>

namespace {

// The program's INI file for an empty name; a relative name lies in the installation folder.
QString RutaINI(const QString& nombre)
{
    if (nombre.isEmpty())
        return ArchivoINI;
    return DirectorioTrabajo.isEmpty() ? nombre : TArchivoINI::RutaAbsoluta(nombre, DirectorioTrabajo);
}

} // namespace

QString TModuloDatos::LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreCampo,
                                          const QString& ValorPorDefecto)
{
    // An exception leaves valor empty, so a file that can't be read and a value that is missing or
    // blank all end in the default. The caller can't tell these cases apart.
    QString valor;
    try {
        valor = TArchivoINI(RutaINI(NombreArchivoINI)).LeerPrimerValor(NombreCampo);
    } catch (const std::exception&) {
    }
    return valor.isEmpty() ? ValorPorDefecto : valor;
}

QString TModuloDatos::LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                          const QString& NombreCampo, const QString& ValorPorDefecto)
{
    QString valor;
    try {
        valor = TArchivoINI(RutaINI(NombreArchivoINI)).LeerTexto(NombreSeccion, NombreCampo);
    } catch (const std::exception&) {
    }
    return valor.isEmpty() ? ValorPorDefecto : valor;
}

// Has no try block, unlike the readers: an exception raised while the file is opened, changed or
// saved reaches the caller.
void TModuloDatos::GrabarValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                         const QString& NombreCampo, const QString& Valor)
{
    // The INI writer itself puts the empty line before a new section.
    TArchivoINI ini(RutaINI(NombreArchivoINI));
    ini.GrabarTexto(NombreSeccion, NombreCampo, Valor);
    ini.Guardar();
}

QString TModuloDatos::NormalizarArchivoINI(const QString& Datos)
{
    // Only a "[" that starts a line opens a section; one inside a value stays.
    QString texto;
    texto.reserve(Datos.size() + 64);
    for (qsizetype i = 0; i < Datos.size(); ++i) {
        // For a "[" at index 1, mid gets position -1 and gives at most one character, so it can't
        // match the two-character break.
        if (Datos[i] == u'[' && (i == 0 || Datos.mid(i - 2, 2) == QLatin1String("\r\n")))
            texto += QStringLiteral("\r\n");
        texto += Datos[i];
    }
    // A section that already had its empty line now has one break too many: "A=1", two breaks and
    // "[B]" became three breaks, and goes back to two. Text that is already in order thus comes
    // out unchanged.
    texto.replace(QStringLiteral("\r\n\r\n\r\n"), QStringLiteral("\r\n\r\n"));
    // The loop also puts a break before a "[" at the very start of the text; this takes it off
    // again.
    if (texto.startsWith(QLatin1String("\r\n")))
        texto.remove(0, 2);
    return texto;
}

namespace {

// The table name goes into the statement: letters, digits and "_" only.
bool EsNombreTablaValido(const QString& Nombre)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identificador.match(Nombre).hasMatch();
}

QString CampoClaveInstrucciones(const QString& NombreTabla)
{
    // The comparison is exact, capitals included.
    return NombreTabla == QLatin1String("PERSONAL") ? QStringLiteral("CodigoOperario") : QStringLiteral("Codigo");
}

// The memo, or nothing with ok false when it cannot be read.
QString LeerInstrucciones(const QString& NombreTabla, int ClaveTabla, bool& ok)
{
    ok = false;
    if (!EsNombreTablaValido(NombreTabla))
        return QString();
    const QString memo = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Instrucciones FROM ") + NombreTabla + QStringLiteral("  WHERE ") +
            CampoClaveInstrucciones(NombreTabla) + QStringLiteral(" = ") + QString::number(ClaveTabla),
        QStringLiteral("Database"), QString());
    if (memo.startsWith(QLatin1String("Error.")))
        return QString();
    // An empty memo counts as read, so a first value can be stored in it.
    ok = true;
    return memo;
}

} // namespace

QString TModuloDatos::GetValorInstruccionTabla(const QString& NombreTabla, int ClaveTabla, const QString& NombreCampo)
{
    bool ok = false;
    return LeerValorTexto(NombreCampo, LeerInstrucciones(NombreTabla, ClaveTabla, ok));
}

void TModuloDatos::SetValorInstruccionTabla(const QString& NombreTabla, int ClaveTabla, const QString& NombreCampo,
                                            const QString& Valor)
{
    bool ok = false;
    QString memo = LeerInstrucciones(NombreTabla, ClaveTabla, ok);
    if (!ok)
        return; // an unreadable memo is never overwritten with a single line
    GrabarValorTexto(NombreCampo, Valor, memo);
    // NombreTabla needs no check here: a name that fails EsNombreTablaValido leaves ok false, and
    // the method has already returned.
    EjecutarSentenciaSQL(QStringLiteral("UPDATE ") + NombreTabla + QStringLiteral("  SET Instrucciones = ") +
                             EntrecomillarSQL(memo) + QStringLiteral("  WHERE ") + CampoClaveInstrucciones(NombreTabla) +
                             QStringLiteral(" = ") + QString::number(ClaveTabla),
                         QStringLiteral("Database"), QString());
}
