// The frame's creation on a folder holding only the installation files, and
// its shut-down with a transaction left open.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TQuorixApplication.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

QStringList mensajes; // "tipo|texto" of each message of the frame
QStringList respuestas; // answers given in turn to "C" and "P" messages

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajes << Tipo + "|" + Texto;
    Respuesta = (Tipo == "C" || Tipo == "P") && !respuestas.isEmpty() ? respuestas.takeFirst() : QString();
}

// Plain message boxes, caught with the frame's messages.
class MensajesSimples : public TDialogos {
public:
    MensajesSimples() : m_anteriores(SetDialogos(this)) {}
    ~MensajesSimples() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << "simple|" + texto; }

private:
    TDialogos* m_anteriores;
};

// The frame's creation moves into the program folder, a temporary one here:
// the later tests would otherwise run in a removed folder.
class CarpetaActualGuardada {
public:
    CarpetaActualGuardada() = default;
    CarpetaActualGuardada(const CarpetaActualGuardada&) = delete;
    CarpetaActualGuardada& operator=(const CarpetaActualGuardada&) = delete;
    ~CarpetaActualGuardada() { QDir::setCurrent(m_carpeta); }

private:
    const QString m_carpeta = QDir::currentPath();
};

QString Instalacion()
{
    return QStringLiteral(QUORIX_FIXTURES "/../../installation/");
}

class Creacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // As the program does before it creates the frame.
        RegisterSqliteProvider();
        raiz = dir.path() + "/";
        for (const QString& nombre : QDir(Instalacion()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(Instalacion() + nombre, raiz + nombre));
        // The program's temporary files go to a folder of the test.
        TStringList ini;
        ini.LoadFromFile(raiz + "ZAVUVO.INI");
        for (int i = 0; i < ini.Count(); ++i)
            if (ini[i].startsWith("DirectorioTemporalWindows="))
                ini.SetStrings(i, "DirectorioTemporalWindows=tmp");
        ini.SaveToFile(raiz + "ZAVUVO.INI");
        QDir(raiz).mkdir("tmp");
        mensajes.clear();
        respuestas.clear();
        terminado = false;
        ganchoAnterior = SetTerminateHook([this] { terminado = true; });
        manejadorAnterior = SetApplicationExceptionHandler(nullptr);
        SetApplicationExceptionHandler(manejadorAnterior);
        servicioAnterior = ServicioMensaje;
    }
    void TearDown() override
    {
        marco.reset();
        ServicioMensaje = servicioAnterior;
        SetTerminateHook(ganchoAnterior);
        SetApplicationExceptionHandler(manejadorAnterior);
        TransaccionActiva = CambiosEnTransaccion = false;
        CodigoEmpresaActual = 0;
        ModoAdministradorActivado = false;
        ListaControlesNoVisibles.Clear();
    }
    // The start-up as the program runs it: settings, the frame, its creation.
    void Arrancar()
    {
        marco.reset();
        TEntornoArranque entorno;
        entorno.CarpetaActual = raiz;
        entorno.ArchivoEjecutable = raiz + "quorix";
        entorno.AnchoPantalla = 1920;
        InicializarAplicacion("AnularModalidadCoat=SI", entorno);
        marco = std::make_unique<TfGENEINIC>(Application());
        ServicioMensaje = &AnotarMensaje;
        marco->FormCreate();
    }
    static QString Sql(const QString& sentencia, const QString& base = "DatabaseGeneral")
    {
        return TModuloDatos::EjecutarSentenciaSQL(sentencia, base, "");
    }
    QStringList Datos() const { return QDir(raiz + "data").entryList({"*.db"}, QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    CarpetaActualGuardada carpetaActual; // restored before the folder above goes
    MensajesSimples simples;
    QString raiz;
    bool terminado = false;
    TTerminateHook ganchoAnterior;
    TExceptionHandler manejadorAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    std::unique_ptr<TfGENEINIC> marco;
};

TEST_F(Creacion, PrimerArranqueCreaTodoYElSegundoNada)
{
    // Leftovers of an earlier run, and files that are not the program's: the
    // temporary folder named in the INI is shared, this user's files go to its own folder inside it.
    const QString propia = "tmp/quorix-" + QString::number(::geteuid()) + "/";
    ASSERT_TRUE(QDir(raiz).mkpath(propia));
    ASSERT_TRUE(QFile::setPermissions(raiz + propia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString& f : {QString("_QS0001.tmp"), propia + "QRP12.TMP", propia + "LD_3.TMP", propia + "OTRO.TMP",
                             QString("QRP9.TMP"), QString("tmp/QRP13.TMP")}) {
        QFile a(raiz + f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    {
        QFile mapa(raiz + "ZAVUVO.MAP");
        ASSERT_TRUE(mapa.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mapa.write("X TfALMACEN_PRINCIPAL 55\r\ncorta 1\r\nID TfFACTURAS_CLIENTE 120\r\n");
    }

    Arrancar();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("\n").toStdString();
    EXPECT_FALSE(terminado);
    EXPECT_TRUE(marco->FrameCreado);
    const QStringList datos = Datos();
    EXPECT_EQ(datos.size(), 2) << datos.join(",").toStdString();
    // the new data folder is the installation's owner's and group's only
    EXPECT_EQ(QFileInfo(raiz + "data").permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CAMPOUSR"), "0");
    EXPECT_TRUE(marco->ConexionKVO("Database")->Connected());
    EXPECT_EQ(marco->ConexionKVO("Database")->DatabaseName(), AliasBaseDatosModelo);
    EXPECT_FALSE(ListaClavesForaneas.IsEmpty());
    EXPECT_EQ(ListaZAVUVOMAP.Lines(), QStringList({"TfALMACEN PRINCIPAL=55", "TfFACTURAS CLIENTE=120"}));
    EXPECT_FALSE(ListaQuorixERPMAP.IsEmpty());
    EXPECT_FALSE(ListaZAVUVOVDE.IsEmpty());
    EXPECT_TRUE(IntroComoTabulador);
    EXPECT_EQ(CodigoEmpresaActual, 0);
    EXPECT_FALSE(VersionSQLServer.isEmpty());
    EXPECT_FALSE(VersionSQLServer.contains("  "));
    for (const QString& f : {QString("_QS0001.tmp"), propia + "QRP12.TMP", propia + "LD_3.TMP"})
        EXPECT_FALSE(QFile::exists(raiz + f)) << f.toStdString();
    for (const QString& f : {propia + "OTRO.TMP", QString("QRP9.TMP"), QString("tmp/QRP13.TMP")})
        EXPECT_TRUE(QFile::exists(raiz + f)) << f.toStdString();

    // Second start: everything is found, nothing is created again.
    Sql("INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo) VALUES ('CLIENTES', 1)");
    Arrancar();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("\n").toStdString();
    EXPECT_FALSE(terminado);
    EXPECT_EQ(Datos(), datos);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CAMPOUSR"), "1");
}

TEST_F(Creacion, SinCAMPOUSREnLaEstructuraTerminaConAviso)
{
    TStringList estructura;
    estructura.LoadFromFile(raiz + "DATABASE.TXT");
    for (int i = estructura.Count() - 1; i >= 0; --i)
        if (estructura[i].startsWith("CAMPOUSR/"))
            estructura.Delete(i);
    estructura.SaveToFile(raiz + "DATABASE.TXT");

    Arrancar();
    EXPECT_TRUE(terminado);
    EXPECT_FALSE(marco->FrameCreado);
    ASSERT_FALSE(mensajes.isEmpty());
    EXPECT_EQ(mensajes.last(), "E|" + MensajeSinTablaCamposUsuario);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CAMPOUSR'"), "0");
}

// A transaction left open at shut-down: committed after the warning, or
// rolled back when a statement inside it failed.
TEST_F(Creacion, CierreConTransaccionPendiente)
{
    Arrancar();
    ASSERT_TRUE(marco->FrameCreado);
    Sql("CREATE TABLE PRUEBA (N INTEGER)", "Database");
    struct Caso {
        bool fallo;
        const char* filas;
    };
    for (const Caso& c : {Caso{false, "1"}, Caso{true, "1"}}) {
        SCOPED_TRACE(c.fallo);
        mensajes.clear();
        ASSERT_TRUE(marco->IniciarTransaccion(nullptr));
        Sql("INSERT INTO PRUEBA VALUES (7)", "Database");
        CambiosEnTransaccion = c.fallo;
        marco->FormCloseMenu(nullptr, nullptr);
        EXPECT_FALSE(marco->ConexionKVO("Database")->InTransaction());
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM PRUEBA", "Database"), c.filas);
        ASSERT_GE(mensajes.size(), 1);
        EXPECT_TRUE(mensajes[0].startsWith("A|Un proceso anterior no ha finalizado"));
        EXPECT_EQ(mensajes.join("\n").contains("no ha sido completada"), c.fallo);
        CambiosEnTransaccion = false;
        TransaccionActiva = false;
    }
    // Nothing open: nothing said.
    mensajes.clear();
    EXPECT_TRUE(marco->CheckHayTransaccionActivaNOK());
    EXPECT_TRUE(mensajes.isEmpty());
}

// In administrator mode the hidden controls go to the users named, up to
// the first empty code.
TEST_F(Creacion, CierreAsignaControlesNoVisibles)
{
    Arrancar();
    ASSERT_TRUE(marco->FrameCreado);
    TModuloDatos modulo(Application());
    for (const char* usuario : {"ANA", "PEPE"})
        Sql(QString("INSERT INTO USUARIO (Codigo, Categoria) VALUES ('%1', 'Normal')").arg(usuario));
    ModoAdministradorActivado = true;
    ListaControlesNoVisibles.Add("fCLIENTES.Edit1");
    ListaControlesNoVisibles.Add("fARTICULOS.Panel2");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ControlesNoVisibles", "fX.Y,");
    respuestas = {"NO", "ANA,,PEPE"};
    marco->FormCloseMenu(nullptr, nullptr);
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "ControlesNoVisibles", ""),
              "fX.Y,fARTICULOS.Panel2,fCLIENTES.Edit1,");
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("PEPE", "ControlesNoVisibles", ""), "");
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_EQ(mensajes[0], "C|¿Desea ver la Lista de Controles No Visibles?");
}

} // namespace
