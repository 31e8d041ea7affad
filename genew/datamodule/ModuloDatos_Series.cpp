// Line counters, the numbering series of the company database, the named
// locks of LOCKTAB and the command queue of QMANAGER.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/DbSession.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Names that go into the statements as they are: identifiers, optionally
// qualified ("dbo.LINEAS", "EMPRESA1.dbo.LINEAS").
bool EsNombreSQL(const QString& Nombre)
{
    static const QRegularExpression patron(
        QStringLiteral("^[A-Za-z_#][A-Za-z0-9_#$@]*(\\.[A-Za-z_#][A-Za-z0-9_#$@]*){0,2}$"));
    return patron.match(Nombre).hasMatch();
}

void ComprobarNombreSQL(const QString& Nombre, const char* Que)
{
    if (!EsNombreSQL(Nombre))
        throw EDatabaseError(QStringLiteral("El nombre de %1 \"%2\" no es válido.").arg(QLatin1String(Que), Nombre));
}

// The number a statement returned; 0 for none or an error text.
qint64 NumeroResultado(const QString& Resultado)
{
    const QString texto = Resultado.trimmed();
    if (texto.isEmpty() || texto.startsWith(QLatin1String("Error.")))
        return 0;
    qint64 numero = 0;
    if (TryStrToInt64(texto, numero))
        return numero;
    return static_cast<qint64>(StrToFloatDef(texto, 0));
}

int AEntero(qint64 Valor)
{
    return static_cast<int>(
        std::clamp<qint64>(Valor, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool EsCampoTexto(TFieldType Tipo)
{
    return Tipo == ftString || Tipo == ftWideString || Tipo == ftFixedChar || Tipo == ftMemo ||
        Tipo == ftWideMemo || Tipo == ftFmtMemo;
}

int NumeroDigitosSerie(const QString& CodigoLiteral)
{
    return AEntero(NumeroResultado(TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ") + CodigoLiteral, QStringLiteral("Database"),
        QString())));
}

// The range of a series: the code's first digits, padded with zeros and
// with nines, cut to its number of digits. False when it has none.
bool RangoSerie(const QString& Codigo, int NumeroDigitos, qint64& Minimo, qint64& Maximo)
{
    if (NumeroDigitos <= 0 || NumeroDigitos > 18)
        return false;
    bool ok1 = false, ok2 = false;
    Minimo = (Codigo + QStringLiteral("000000000")).left(NumeroDigitos).toLongLong(&ok1);
    Maximo = (Codigo + QStringLiteral("999999999")).left(NumeroDigitos).toLongLong(&ok2);
    return ok1 && ok2;
}

// A value of a QMANAGER line: line breaks travel as "·", which the insert
// turns back into CR LF, so no line of a value can become a column of its own.
QString ValorEnLinea(const QString& Valor)
{
    QString texto = Valor;
    texto.replace(CRLF, QStringLiteral("\u00B7"));
    texto.replace(u'\r', QChar(0x00B7));
    texto.replace(u'\n', QChar(0x00B7));
    return texto;
}

} // namespace

// --- Line counters ---

int TModuloDatos::ContadorLinea(TKVOTable* Tabla, int Incremento, int ValorMin, int ValorMax)
{
    const QStringList claves = NombreCamposIndice(Tabla, QString()).split(u';', Qt::SkipEmptyParts);
    if (claves.isEmpty())
        return Incremento;
    const QString tabla = Tabla->TableName();
    ComprobarNombreSQL(tabla, "tabla");
    for (const QString& clave : claves)
        ComprobarNombreSQL(clave, "campo");
    // The counter is the last key field, by name: the field list need not
    // follow the key order.
    const QString contador = claves.last();
    const TField* campoContador = Tabla->FindField(contador);
    const bool texto = campoContador && EsCampoTexto(campoContador->DataType());

    QStringList condiciones;
    if (texto)
        condiciones << QStringLiteral("ISNUMERIC(") + contador + QStringLiteral(") = 1");
    if (ValorMin != -1)
        condiciones << contador + QStringLiteral(" >= ") + QString::number(ValorMin);
    if (ValorMax != -1)
        condiciones << contador + QStringLiteral(" <= ") + QString::number(ValorMax);
    for (qsizetype i = 0; i + 1 < claves.size(); ++i)
        condiciones << claves[i] + u'=' + VariantALiteralSQL(Tabla->FieldByName(claves[i])->Value(), QString());
    QString clausula;
    if (!condiciones.isEmpty()) {
        QStringList partes;
        for (const QString& c : condiciones)
            partes << QStringLiteral(" (") + c + QStringLiteral(") ");
        clausula = QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
    }
    const QString base = u'?' + Tabla->DatabaseName();
    const QString resultado = texto
        ? EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(CAST(") + contador + QStringLiteral(" AS INTEGER)) ") +
                                   QStringLiteral(" FROM ") + tabla + QStringLiteral(" WITH(NOLOCK) ") + clausula,
                               base, QStringLiteral("Silenciosa"))
        : EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(") + contador + QStringLiteral(") ") +
                                   QStringLiteral(" FROM ") + tabla + QStringLiteral(" WITH(NOLOCK) ") + clausula,
                               base, QString());
    return AEntero(NumeroResultado(resultado) + Incremento);
}

int TModuloDatos::ContadorLinea(const QString& NombreTabla, int Incremento)
{
    ComprobarNombreSQL(NombreTabla, "tabla");
    const QString campo = NombreCamposIndice(NombreTabla, QString()).section(u';', 0, 0);
    if (campo.isEmpty())
        return Incremento;
    ComprobarNombreSQL(campo, "campo");
    const QString resultado =
        EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(") + campo + QStringLiteral(") ") + QStringLiteral(" FROM ") +
                                 NombreTabla + QStringLiteral(" WITH(NOLOCK)"),
                             QStringLiteral("Database"), QString());
    return AEntero(NumeroResultado(resultado) + Incremento);
}

// --- Numbering series ---

int TModuloDatos::GetSerie(int NumeroDocumento, const QString& FuncionSerie)
{
    return AEntero(NumeroResultado(EjecutarSentenciaSQL(QStringLiteral("SELECT dbo.fnQuorix_GetSerie(") +
                                                            QString::number(NumeroDocumento) + QStringLiteral(", ") +
                                                            EntrecomillarSQL(FuncionSerie) + u')',
                                                        QStringLiteral("Database"), QString())));
}

void TModuloDatos::GetRangoSerie(int CodigoSerie, int& MinValue, int& MaxValue)
{
    MinValue = 0;
    MaxValue = 0;
    if (CodigoSerie == 0) {
        MaxValue = 999999999;
        return;
    }
    const QString codigo = QString::number(CodigoSerie);
    const int digitos = NumeroDigitosSerie(codigo);
    if (codigo.size() >= digitos) {
        MinValue = MaxValue = CodigoSerie;
        return;
    }
    bool ok1 = false, ok2 = false;
    const int minimo = (codigo + QString(digitos - codigo.size(), u'0')).toInt(&ok1);
    const int maximo = (codigo + QString(digitos - codigo.size(), u'9')).toInt(&ok2);
    if (ok1 && ok2) {
        MinValue = minimo;
        MaxValue = maximo;
    }
}

QString TModuloDatos::GetFuncionSerie(int CodigoSerie)
{
    return EjecutarSentenciaSQL(QStringLiteral("SELECT Funcion FROM SERIE WHERE Codigo = ") +
                                    QString::number(CodigoSerie),
                                QStringLiteral("Database"), QString());
}

QString TModuloDatos::GetSerieSolapada(const QString& CodigoSerie)
{
    const int digitos = NumeroDigitosSerie(EntrecomillarSQL(CodigoSerie));
    return digitos == 0 ? QString() : GetSerieSolapada(CodigoSerie, digitos);
}

QString TModuloDatos::GetSerieSolapada(const QString& CodigoSerie, int NumeroDigitos)
{
    qint64 minimo = 0, maximo = 0;
    if (!RangoSerie(CodigoSerie, NumeroDigitos, minimo, maximo))
        return QString();
    // Owned by the module (the frame before it exists), which gives it its connection.
    TKVOQuery consulta(::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos) : fGENEINIC);
    consulta.SQL().SetText(QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE WHERE Codigo <> ") +
                           EntrecomillarSQL(CodigoSerie));
    if (!EjecutarQuery(&consulta, QStringLiteral("Open")))
        return QString();
    QStringList solapadas;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const QString codigo = consulta.Fields(0)->AsString().trimmed();
        qint64 otroMinimo = 0, otroMaximo = 0;
        if (!RangoSerie(codigo, consulta.Fields(1)->AsInteger(), otroMinimo, otroMaximo))
            continue;
        if (otroMaximo >= minimo && otroMinimo <= maximo)
            solapadas << codigo;
    }
    return solapadas.join(u',');
}

// --- Named locks ---

// What holds a lock while LockTable stays on its row. On the embedded
// engine, a lock of the open file description on one byte of a file of
// the data folder (the byte chosen by catalog and lock name): the kernel
// drops it when the program ends, as a server drops a dead session's
// locks. On a server, an update lock on the row held by a transaction of a
// connection of its own, so the program's own work stays outside it.
struct TModuloDatos::TBloqueoLockTable {
    int Descriptor = -1;
    std::unique_ptr<TADOConnection> Conexion;

    ~TBloqueoLockTable()
    {
        if (Descriptor >= 0)
            ::close(Descriptor);
        if (Conexion) {
            try {
                if (Conexion->InTransaction())
                    Conexion->RollbackTrans();
                Conexion->Close();
            } catch (...) {
            }
        }
    }
};

namespace {

const QString ArchivoBloqueos = QStringLiteral(".locktab");

QString TextoErrorSistema(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

[[noreturn]] void BloqueoOcupado(const QString& Funcion)
{
    throw EDatabaseError(QStringLiteral("El bloqueo \"%1\" lo tiene otro programa: se ha agotado el tiempo de espera.")
                             .arg(Funcion));
}

void BloquearEnArchivo(TModuloDatos::TBloqueoLockTable& Bloqueo, const QString& Carpeta, const QString& Catalogo,
                       const QString& Clave, int EsperaSegundos)
{
    const QString ruta = QDir(Carpeta).filePath(ArchivoBloqueos);
    // Every user of the installation takes locks in it: readable and
    // writable by the group whatever the umask.
    const QByteArray archivo = QFile::encodeName(ruta);
    Bloqueo.Descriptor = ::open(archivo.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (Bloqueo.Descriptor >= 0)
        ::fchmod(Bloqueo.Descriptor, 0660);
    else if (errno == EEXIST)
        Bloqueo.Descriptor = ::open(archivo.constData(), O_RDWR | O_CLOEXEC);
    if (Bloqueo.Descriptor < 0)
        throw EDatabaseError(QStringLiteral("No es posible abrir el archivo de bloqueos \"%1\": %2")
                                 .arg(ruta, TextoErrorSistema(errno)));
    const QByteArray huella = QCryptographicHash::hash((Catalogo.toUpper() + u'\n' + Clave).toUtf8(),
                                                       QCryptographicHash::Sha256);
    const quint64 posicion = qFromBigEndian<quint64>(huella.constData()) & 0x3FFFFFFFFFFFFFFFull;
    struct flock zona;
    std::memset(&zona, 0, sizeof zona);
    zona.l_type = F_WRLCK;
    zona.l_whence = SEEK_SET;
    zona.l_start = static_cast<off_t>(posicion);
    zona.l_len = 1;
    const QDeadlineTimer limite = EsperaSegundos > 0 ? QDeadlineTimer(qint64(EsperaSegundos) * 1000)
                                                     : QDeadlineTimer(QDeadlineTimer::Forever);
    while (::fcntl(Bloqueo.Descriptor, F_OFD_SETLK, &zona) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            throw EDatabaseError(QStringLiteral("No es posible tomar el bloqueo \"%1\": %2")
                                     .arg(Clave, TextoErrorSistema(errno)));
        if (limite.hasExpired())
            BloqueoOcupado(Clave);
        QThread::msleep(50);
    }
}

void BloquearEnServidor(TModuloDatos::TBloqueoLockTable& Bloqueo, const QString& CadenaConexion, const QString& Clave,
                        int EsperaSegundos)
{
    Bloqueo.Conexion = std::make_unique<TADOConnection>();
    Bloqueo.Conexion->SetConnectionString(CadenaConexion);
    Bloqueo.Conexion->SetLoginPrompt(false);
    Bloqueo.Conexion->SetCommandTimeout(0);
    Bloqueo.Conexion->Open();
    Bloqueo.Conexion->Execute(QStringLiteral("SET LOCK_TIMEOUT ") +
                              QString::number(EsperaSegundos > 0 ? EsperaSegundos * 1000 : -1));
    Bloqueo.Conexion->BeginTrans();
    TADOQuery fila;
    fila.SetConnection(Bloqueo.Conexion.get());
    fila.SQL().SetText(QStringLiteral("SELECT IdRegistro FROM LOCKTAB WITH (UPDLOCK, ROWLOCK, HOLDLOCK) "
                                      "WHERE IdRegistro = :IdRegistro"));
    fila.Parameters().CreateParameter(QStringLiteral("IdRegistro"), ftString, pdInput, 100, Variant(Clave));
    fila.Open();
}

void AbrirFilaBloqueo(TADOQuery& Tabla, const QString& Funcion)
{
    Tabla.Close();
    Tabla.Parameters().Clear();
    Tabla.Parameters().CreateParameter(QStringLiteral("IdRegistro"), ftString, pdInput, 100, Variant(Funcion));
    Tabla.Open();
}

} // namespace

void TModuloDatos::LockTableON(const QString& Funcion)
{
    if (LockTable && LockTable->Active())
        return;
    BloqueoLockTable.reset(); // of a table closed with its connection
    TADOConnection* conexion = fGENEINIC ? fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")) : nullptr;
    if (!conexion)
        throw EDatabaseError(ADOText::MissingConnection);
    if (!LockTable) {
        LockTable = new TADOQuery(this);
        LockTable->SetName(QStringLiteral("LockTable"));
    }
    try {
        LockTable->Close();
        LockTable->SetConnection(conexion);
        LockTable->SQL().SetText(QStringLiteral("SELECT IdRegistro FROM LOCKTAB WHERE IdRegistro = :IdRegistro"));
        AbrirFilaBloqueo(*LockTable, Funcion);
        if (LockTable->IsEmpty()) {
            try {
                LockTable->Append();
                LockTable->FieldByName(QStringLiteral("IdRegistro"))->SetAsString(Funcion);
                LockTable->Post();
            } catch (const EDatabaseError&) {
                // Another program may have added the row meanwhile.
                AbrirFilaBloqueo(*LockTable, Funcion);
                if (LockTable->IsEmpty())
                    throw;
            }
        }
        // The row as stored: names that the database takes as equal share it.
        const QString clave = LockTable->FieldByName(QStringLiteral("IdRegistro"))->AsString();
        auto bloqueo = std::make_shared<TBloqueoLockTable>();
        const QString cadena = conexion->ConnectionString();
        if (ConnectionStringValue(cadena, QStringLiteral("Provider")).compare(QLatin1String("SQLite"),
                                                                              Qt::CaseInsensitive) == 0) {
            const QString catalogo = conexion->Session() ? conexion->Session()->CurrentCatalog()
                                                         : ConnectionStringValue(cadena, QStringLiteral("Initial Catalog"));
            BloquearEnArchivo(*bloqueo, ConnectionStringValue(cadena, QStringLiteral("Data Source")), catalogo, clave,
                              conexion->CommandTimeout());
        } else {
            BloquearEnServidor(*bloqueo, cadena, clave, conexion->CommandTimeout());
        }
        LockTable->Edit();
        BloqueoLockTable = std::move(bloqueo);
    } catch (...) {
        LockTable->Close();
        throw;
    }
}

void TModuloDatos::LockTableOFF()
{
    if (LockTable && LockTable->Active()) {
        LockTable->Cancel();
        LockTable->Close();
    }
    BloqueoLockTable.reset();
}

// --- Command queue ---

QString TModuloDatos::InsertarComando(const QString& Comando, const QString& Funcion, const QString& Parametros,
                                      const QString& Origen, const QString& Fecha, const QString& Hora,
                                      const QString& IdInstanciaQM)
{
    // Today's date is written in the SQL date format: the program's own
    // order would be read with day and month swapped.
    const QString fecha = Fecha.isEmpty() ? FormatDateTime(FormatoFechaSQLGeneral, Date()) : Fecha;
    QString hora = Hora.isEmpty() || Hora == QLatin1String("Auto") ? TimeToStr(Now()) : Hora;
    const QString fechaCero = FechaCeroSQL.section(u' ', 0, 0);
    if (!hora.startsWith(fechaCero))
        hora = fechaCero + u' ' + hora;
    const QString estado = Parametros.contains(QLatin1String("EstadoFinalizado")) ? QStringLiteral("Finalizado")
                                                                                   : QStringLiteral("Encolado");
    QString opciones = QStringLiteral("SustituirCRLF,SustituirSubCRLF");
    if (Funcion == QLatin1String("ModuloDatos.EjecutarSentenciaSQL"))
        opciones += QStringLiteral(",NoSustituirComillaSimple");

    const QString resto = CRLF + QStringLiteral("Comando=") + ValorEnLinea(Comando) + CRLF + QStringLiteral("Funcion=") +
        ValorEnLinea(Funcion) + CRLF + QStringLiteral("Fecha=") + ValorEnLinea(fecha) + CRLF + QStringLiteral("Hora=") +
        ValorEnLinea(hora) + CRLF + QStringLiteral("Parametros=") + ValorEnLinea(Parametros) + CRLF +
        QStringLiteral("CodigoUsuario=") + ValorEnLinea(CodigoUsuarioActual) + CRLF + QStringLiteral("CodigoOperario=") +
        QString::number(CodigoOperario) + CRLF + QStringLiteral("Estado=") + estado + CRLF +
        QStringLiteral("IdFromDevice=") + ValorEnLinea(NombreEquipoActual) + CRLF + QStringLiteral("Origen=") +
        ValorEnLinea(Origen) + CRLF + QStringLiteral("IdInstanciaQM=") + ValorEnLinea(IdInstanciaQM);
    for (int intento = 0; intento < 101; ++intento) {
        const qint64 id = NumeroResultado(EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(Id) FROM QMANAGER"),
                                                               QStringLiteral("Database"), QString())) +
            1;
        if (InsertSQL(QStringLiteral("QMANAGER") + CRLF + QStringLiteral("Id=") + QString::number(id) + resto,
                      QStringLiteral("Database"), opciones))
            return QString::number(id);
        // Only a taken Id is cured by the next one; any other failure would
        // fail (and be told) the same way each time.
        const QString tomado = EjecutarSentenciaSQL(QStringLiteral("SELECT Id FROM QMANAGER WITH(NOLOCK) WHERE Id = ") +
                                                        QString::number(id),
                                                    QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        if (tomado.isEmpty() || tomado.startsWith(QLatin1String("Error.")))
            break;
    }
    return QStringLiteral("Error");
}
