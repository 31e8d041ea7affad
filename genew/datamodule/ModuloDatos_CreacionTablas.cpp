// Tables created on demand: the tables a failed statement names, and the
// registered names of working tables.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TForm.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The first network adapter's hardware address, without separators.
QString DireccionMACSinSeparadores()
{
    // Goes into the long name of a working table, to tell one machine's tables from another's.
    return TfGENEINIC::GetMACAddress(QStringLiteral("SinSeparadores"));
}

QString BaseDatosDeConexion(const QString& Conexion)
{
    // The connection is looked up by component name on the main form; with no form, or no such
    // database component, the result is empty.
    if (fGENEINIC)
        if (const auto* db = ComponentCast<TKVODatabase>(fGENEINIC->FindComponent(Conexion)))
            return db->DatabaseName();
    return QString();
}

// Letters are Unicode ones, so "AÑO" passes, while "(SELECT", "#TEMP" and "2CLIENTE" do not.
bool EsIdentificador(const QString& Nombre)
{
    if (Nombre.isEmpty() || Nombre[0].isDigit())
        return false;
    for (const QChar c : Nombre)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

// A name as a statement writes it («[dbo].[CLIENTE],», «GENERAL.dbo.USUARIO»):
// its catalog, when it names one, and its bare table name.
void PartesNombreTabla(QString Nombre, QString& Catalogo, QString& Tabla)
{
    Nombre.remove(u'[').remove(u']');
    // Strips one sign at a time, since several may follow a name: "CLIENTE)," loses the comma and
    // then the bracket.
    while (!Nombre.isEmpty() && (Nombre.back() == u',' || Nombre.back() == u';' || Nombre.back() == u')'))
        Nombre.chop(1);
    const QStringList partes = Nombre.split(u'.');
    // Only the three-part form names a catalog. In "dbo.CLIENTE" the first part is the schema,
    // which is dropped.
    Catalogo = partes.size() == 3 ? partes[0] : QString();
    Tabla = partes.back();
}

} // namespace

// Without a dot lastIndexOf gives -1, so the cut starts at 0 and the name comes back whole;
// "dbo.CLIENTE" gives "CLIENTE".
QString TModuloDatos::NombreTablaOriginal(const QString& NombreTabla)
{
    return NombreTabla.mid(NombreTabla.lastIndexOf(u'.') + 1);
}

// Maps a long name, made of machine, form, instance, SQL session and user, to a short one
// registered in NOMBTTEM. The same combination gets the same short name again. An empty result
// means that no name could be had, and callers must be ready for it.
QString TModuloDatos::NombreTablaTemporal(QObject* Sender, int NInstancia)
{
    QString formulario = QStringLiteral("Unknown");
    if (TComponent* componente = ComponentOf(Sender))
        if (ComponentCast<TForm>(componente) || ComponentCast<TModuloDatos>(componente))
            formulario = componente->Name();
    const QString largo = QStringLiteral("TEMP_") + DireccionMACSinSeparadores() + u'_' + formulario + u'_' +
        IntToStr(NInstancia) + u'_' + IntToStr(IdSesionSQL) + u'_' + CodigoUsuarioActual;
    const QString consulta = QStringLiteral("SELECT NombreTablaTemporal FROM NOMBTTEM   WHERE NombreTablaTemporalOrg = ") +
        EntrecomillarSQL(largo);
    QString corto;
    // A registration that keeps failing must not hold the caller for ever.
    for (int intento = 0; intento < 10; ++intento) {
        // Each pass reads first and inserts only when nothing is found, so the name returned is
        // always one read back from the table. An insert that fails just leads to another read and
        // a newly computed number.
        corto = EjecutarSentenciaSQL(consulta, QStringLiteral("DatabaseGeneral"), QString());
        if (corto.startsWith(QLatin1String("Error.")))
            return QString();
        if (!corto.isEmpty())
            break;
        // In an empty table the maximum is no number, so the default 0 applies and counting starts
        // at 1.
        const int n = StrToIntDef(EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(Contador) FROM NOMBTTEM"),
                                                       QStringLiteral("DatabaseGeneral"), QString()),
                                  0) + 1;
        corto = QStringLiteral("TEMP") + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) + u'_' + formulario;
        EjecutarSentenciaSQL(QStringLiteral("INSERT INTO NOMBTTEM VALUES (") + IntToStr(n) + QStringLiteral(", ") +
                                 EntrecomillarSQL(largo) + QStringLiteral(", ") + EntrecomillarSQL(corto) + u')',
                             QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
        // The name just composed is not trusted until it is read back; clearing it also makes the
        // result empty when the passes run out.
        corto.clear();
    }
    // The number stands before the form name so that the cut spares it: "TEMP000042_" takes 11
    // characters and leaves 9 for the form.
    return corto.left(20);
}

// Looks for each table the statement names and creates those not found. It returns true when there
// was nothing to create.
bool TModuloDatos::CreacionTablasSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDataBase)
{
    if (!fGENEINIC)
        return false;
    const QString separador = CaracterLibre(SentenciaSQL);
    if (separador.isEmpty())
        return false;
    // Line breaks become spaces because a table name is later cut off at the first space.
    QString texto = SustituirSaltosLinea(SentenciaSQL, QStringLiteral(" "));
    // Each keyword turns into the separator, so every piece after the first starts with a table
    // name: "SELECT * FROM CLIENTE JOIN PAIS ON" leaves "CLIENTE" and "PAIS ON". The match is
    // case-sensitive, so only upper-case keywords count.
    for (const char* clave : {"DELETE FROM ", "FROM ", "JOIN ", "UPDATE ", " INTO "})
        texto.replace(QLatin1String(clave), separador);

    QString baseDatos;
    // Connection names are translated to the real database name. A leading "?" marks a name that
    // is already real, and the same mark is put back when the database is used below.
    if (NombreDataBase == QLatin1String("master") || NombreDataBase == QLatin1String("Database") || NombreDataBase.isEmpty())
        baseDatos = BaseDatosDeConexion(QStringLiteral("Database"));
    else if (NombreDataBase.startsWith(u'?'))
        baseDatos = NombreDataBase.mid(1);
    else if (NombreDataBase == QLatin1String("DatabaseGeneral") || NombreDataBase == QLatin1String("DatabaseAlt"))
        baseDatos = BaseDatosDeConexion(NombreDataBase);
    else
        baseDatos = NombreDataBase;

    bool resultado = true;
    const QStringList piezas = texto.split(separador);
    for (int i = 1; i < piezas.size(); ++i) {
        const QString palabra = piezas[i].trimmed().section(u' ', 0, 0);
        if (palabra.isEmpty())
            break;
        QString catalogo, tabla;
        PartesNombreTabla(palabra, catalogo, tabla);
        if (!EsIdentificador(tabla) || (!catalogo.isEmpty() && !EsIdentificador(catalogo)))
            continue; // a sub-select, not a table
        // The table is looked for where the statement looks for it, so that
        // a table of another database is never made again here.
        const QString destino = catalogo.isEmpty() ? baseDatos : catalogo;
        const QString existe = EjecutarSentenciaSQL(
            QStringLiteral("SELECT name FROM sysobjects WHERE name = ") + EntrecomillarSQL(tabla),
            u'?' + destino, QStringLiteral("Silenciosa,No Crear Tabla"));
        // A lookup that ends in an error counts as not found, so the creation is still tried.
        if (!existe.isEmpty() && !existe.startsWith(QLatin1String("Error.")))
            continue;
        TComponent* propietario = ::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos) : fGENEINIC;
        // Held by a unique_ptr although it has an owner, so that it goes at the end of each pass
        // instead of staying until the owner is destroyed.
        auto privada = std::make_unique<TKVOTable>(propietario);
        privada->SetTableName(tabla);
        privada->SetDatabaseName(u'?' + destino);
        try {
            resultado = fGENEINIC->CreacionTablaOK(privada.get(), QString(), CodigoEmpresaActual);
        } catch (const EAbort&) {
            resultado = false; // already told by the creation
        }
    }
    return resultado;
}
