#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h" // missing-table test
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The common routines run their statements through the data module.
[[maybe_unused]] const bool EjecutorInstalado = [] {
    EjecutarSentenciaSQLModuloDatos = &TModuloDatos::EjecutarSentenciaSQL;
    return true;
}();

// The frame's connection names become the names of their databases; any
// other text is a database name already.
QString DatabaseNameDe(const QString& NombreDatabase)
{
    QString conexion = NombreDatabase;
    if (conexion.isEmpty() || conexion == QLatin1String("master"))
        conexion = QStringLiteral("Database");
    if (conexion != QLatin1String("Database") && conexion != QLatin1String("DatabaseGeneral") &&
        conexion != QLatin1String("DatabaseAlt"))
        return NombreDatabase;
    if (fGENEINIC)
        if (const auto* db = ComponentCast<TKVODatabase>(fGENEINIC->FindComponent(conexion)))
            return db->DatabaseName();
    return conexion == QLatin1String("Database") ? QString() : conexion;
}

bool DevuelveFilas(const QString& Sentencia)
{
    qsizetype i = 0;
    while (i < Sentencia.size() && Sentencia[i].isSpace())
        ++i;
    qsizetype fin = i;
    while (fin < Sentencia.size() && Sentencia[fin].isLetter())
        ++fin;
    const QString palabra = Sentencia.mid(i, fin - i);
    return palabra.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
        palabra.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0;
}

// Runs the statement on a query of the frame; the rows as text.
QString Ejecutar(const QString& Sentencia, const QString& NombreDatabase, const QString& Opciones)
{
    TKVOQuery consulta(fGENEINIC);
    consulta.SetDatabaseName(DatabaseNameDe(NombreDatabase));
    consulta.SQL().SetText(Sentencia);
    if (!DevuelveFilas(Sentencia) && !Opciones.contains(QLatin1String("Query"))) {
        consulta.ExecSQL();
        return QString();
    }
    consulta.Open();
    QString filas;
    for (; !consulta.Eof(); consulta.Next()) {
        QStringList campos;
        for (int i = 0; i < consulta.FieldCount(); ++i)
            campos << consulta.Fields(i)->AsString();
        filas += campos.join(u'|') + CRLF;
    }
    return Opciones.contains(QLatin1String("NoEliminarUltimoCRLF")) ? filas : QuitarCRLFFinal(filas);
}

} // namespace

QString TModuloDatos::EjecutarSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                           const QString& Opciones)
{
    QString motivo;
    try {
        return Ejecutar(NormalizarCondicionesVacias(SentenciaSQL), NombreDatabase, Opciones);
    } catch (const Exception& e) {
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    }
    // Missing-table retry (ModuloDatos_CreacionTablas.cpp): the tables the
    // statement names are created from the structure files and it runs once more.
    // With "Silenciosa" the creation tells nothing either.
    const auto crearTablas = [&] {
        if (!Opciones.contains(QLatin1String("Silenciosa")))
            return CreacionTablasSentenciaSQL(SentenciaSQL, DatabaseNameDe(NombreDatabase));
        const QString grado = GradoSilencioProceso, proceso = MensajeProceso;
        GradoSilencioProceso = QStringLiteral("Silenciosa");
        bool creadas = false;
        try {
            creadas = CreacionTablasSentenciaSQL(SentenciaSQL, DatabaseNameDe(NombreDatabase));
        } catch (...) {
        }
        GradoSilencioProceso = grado;
        MensajeProceso = proceso;
        return creadas;
    };
    if (!Opciones.contains(QLatin1String("No Crear Tabla")) && SentenciaSQL.section(u' ', 0, 0) != QLatin1String("EXEC") &&
        EsErrorTablaInexistente(motivo) && crearTablas()) {
        try {
            return Ejecutar(NormalizarCondicionesVacias(SentenciaSQL), NombreDatabase, Opciones);
        } catch (const std::exception& e) {
            const auto* propia = dynamic_cast<const Exception*>(&e);
            const QString error = QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ") +
                (propia ? propia->Message() : QString::fromUtf8(e.what()));
            if (!Opciones.contains(QLatin1String("Silenciosa"))) {
                if (fGENEINIC)
                    fGENEINIC->ShowMessage(QStringLiteral("La siguiente sentencia SQL es errónea:") + CRLF + SentenciaSQL);
                MensajeError(error);
            }
            return error;
        }
    }
    const QString resultado = QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + motivo;
    if (!Opciones.contains(QLatin1String("Silenciosa"))) {
        MensajeAviso(resultado);
        const QString aviso = QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF + SentenciaSQL;
        if (fGENEINIC)
            fGENEINIC->ShowMessage(aviso);
        else
            Dialogos().MostrarMensaje(aviso);
    }
    return resultado;
}
