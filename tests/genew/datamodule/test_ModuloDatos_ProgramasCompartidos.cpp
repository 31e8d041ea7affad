// Programs of two operating-system users on one installation: separate
// processes write to the same data folder, are counted as users, sessions
// and instances, and drop out when they end; every file the engine leaves in
// the folder stays readable and writable by the installation's group.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/datamodule/ModuloDatos.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The installation's group and the second user when the tests run as root:
// that user's own group is not the installation's.
constexpr gid_t kGrupoInstalacion = 47110;
constexpr uid_t kOtroUsuario = 65534;
constexpr gid_t kGrupoOtroUsuario = 65534;

bool EsRoot() { return ::geteuid() == 0; }

// Whether another user can reach the path: every folder above it lets
// others through.
bool AlcanzablePorOtros(const QString& Ruta)
{
    for (QDir d = QFileInfo(Ruta).dir(); !d.isRoot(); d.cdUp()) {
        struct stat datos;
        if (::stat(QFile::encodeName(d.absolutePath()).constData(), &datos) != 0 || (datos.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}

class ProgramasCompartidos : public EntornoEstructura {
protected:
    std::vector<std::unique_ptr<QProcess>> programas;
    bool otroUsuario = false;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        // The data folder as an installation has it: owner and group only.
        const QByteArray ruta = QFile::encodeName(carpeta.path());
        otroUsuario = EsRoot() && AlcanzablePorOtros(carpeta.path());
        if (otroUsuario) {
            ASSERT_EQ(::chown(ruta.constData(), uid_t(-1), kGrupoInstalacion), 0);
        }
        ASSERT_EQ(::chmod(ruta.constData(), 0770), 0);
        EntornoEstructura::SetUp();
        CrearBaseDatos("EMPRESA2");
        for (const char* catalogo : {"EMPRESA1", "EMPRESA2"})
            Ejecutar(catalogo, "CREATE TABLE PROGRAMAS (Programa VARCHAR(40) NOT NULL)");
    }
    void TearDown() override
    {
        for (auto& p : programas)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        programas.clear();
        EntornoEstructura::TearDown();
    }

    // A program connected to the catalog under the name, run by the second
    // user when asked (and possible); null when it did not connect.
    QProcess* Programa(const QString& Nombre, const QString& Catalogo, bool DeOtroUsuario = false)
    {
        auto p = std::make_unique<QProcess>();
        const QStringList argumentos = {carpeta.path(), Catalogo, Nombre};
        if (DeOtroUsuario)
            p->start(QStringLiteral("setpriv"),
                     QStringList{QStringLiteral("--reuid=%1").arg(kOtroUsuario),
                                 QStringLiteral("--regid=%1").arg(kGrupoOtroUsuario),
                                 QStringLiteral("--groups=%1").arg(kGrupoInstalacion),
                                 QStringLiteral(QUORIX_PROGRAMA_SESION)} +
                         argumentos);
        else
            p->start(QStringLiteral(QUORIX_PROGRAMA_SESION), argumentos);
        if (!p->waitForStarted(10000))
            return nullptr;
        while (!p->canReadLine() && p->waitForReadyRead(20000)) {
        }
        if (p->readLine().trimmed() != "conectado") {
            p->waitForFinished(5000);
            ADD_FAILURE() << Nombre.toStdString() << ": " << p->readAllStandardError().toStdString();
            return nullptr;
        }
        programas.push_back(std::move(p));
        return programas.back().get();
    }

    // users | sessions | sessions of ANA | instances of VENTAS | instances of COMPRAS
    static QString Recuentos()
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(TModuloDatos::GetNumeroUsuariosActivos())
            .arg(TModuloDatos::GetNumeroSesionesActivas(""))
            .arg(TModuloDatos::GetNumeroSesionesActivas("ANA"))
            .arg(TModuloDatos::GetNumeroInstanciasAplicacion("VENTAS"))
            .arg(TModuloDatos::GetNumeroInstanciasAplicacion("COMPRAS"));
    }

    // Files of the data folder whose mode is not 0660 or, with a second
    // user, whose group is not the installation's.
    QStringList ArchivosNoCompartidos() const
    {
        QStringList malos;
        QDirIterator it(carpeta.path(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString ruta = it.next();
            struct stat datos;
            if (::stat(QFile::encodeName(ruta).constData(), &datos) != 0)
                continue; // gone meanwhile
            if ((datos.st_mode & 07777) != 0660 || (otroUsuario && datos.st_gid != kGrupoInstalacion))
                malos << QStringLiteral("%1 %2 %3").arg(it.fileName()).arg(datos.st_mode & 07777, 0, 8).arg(datos.st_gid);
        }
        return malos;
    }
};

TEST_F(ProgramasCompartidos, ProgramsOfTwoUsersWriteAreCountedAndDropOut)
{
    if (!otroUsuario)
        std::cout << "[ aviso ] sin segundo usuario: las pruebas no se ejecutan como root" << std::endl;
    const mode_t mascara = ::umask(077); // a strict one: the engine's files must not depend on it
    // The second user's program is the first on EMPRESA2: the engine's
    // files of that catalog are its own.
    QProcess* comprasAna = Programa("QuorixERP_COMPRAS|ANA", "EMPRESA2", otroUsuario);
    QProcess* ventasAna = Programa("QuorixERP_VENTAS|ANA", "EMPRESA1");
    QProcess* ventasLuis = Programa("QuorixERP_VENTAS|LUIS", "EMPRESA1");
    ::umask(mascara);
    ASSERT_TRUE(ventasAna && ventasLuis && comprasAna);

    EXPECT_EQ(Filas("EMPRESA1", "SELECT Programa FROM PROGRAMAS ORDER BY Programa") +
                  Filas("EMPRESA2", "SELECT Programa FROM PROGRAMAS"),
              (QStringList{"QuorixERP_VENTAS|ANA", "QuorixERP_VENTAS|LUIS", "QuorixERP_COMPRAS|ANA"}));
    EXPECT_TRUE(QFileInfo::exists(carpeta.path() + "/EMPRESA2.db-wal"));
    if (const passwd* pw = getpwuid(kOtroUsuario); otroUsuario && pw) {
        EXPECT_TRUE(TModuloDatos::GetNombreUsuariosRed().split("\r\n").contains(QString::fromLocal8Bit(pw->pw_name)))
            << TModuloDatos::GetNombreUsuariosRed().toStdString();
    }
    EXPECT_EQ(ArchivosNoCompartidos(), QStringList());

    struct Paso {
        const char* nota;
        QProcess* termina; // the program that ends before the counts
        bool muerto;       // killed, leaving its entries behind
        const char* recuentos;
    };
    const Paso pasos[] = {
        {"three programs, two users", nullptr, false, "2|3|2|2|1"},
        {"LUIS's program ends", ventasLuis, false, "1|2|2|1|1"},
        {"the other user's program is killed", comprasAna, true, "1|1|1|1|0"},
        {"the last one ends", ventasAna, false, "0|0|0|0|0"},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nota);
        if (p.termina) {
            if (p.muerto)
                ::kill(pid_t(p.termina->processId()), SIGKILL);
            else
                p.termina->closeWriteChannel();
            ASSERT_TRUE(p.termina->waitForFinished(20000));
            if (!p.muerto) {
                EXPECT_EQ(p.termina->exitCode(), 0) << p.termina->readAllStandardError().toStdString();
            }
        }
        EXPECT_EQ(Recuentos(), p.recuentos);
    }
    EXPECT_EQ(ArchivosNoCompartidos(), QStringList());
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

} // namespace
