// The main menu's version download as the user reaches it: administrators
// only, the package list offered, nothing fetched when nothing is chosen,
// and after a new manager the restart with the same parameters.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "manager/SMQEMENU.h"
#include "platform/os/FakesOs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Menus.h"

#include "support/PaquetesPrueba.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <memory>

namespace {

// Anotar and Elegir are plain functions without access to the fixture, so what they record and
// answer lives at namespace scope. SetUp empties it before each test.
QStringList mensajes;
// Stores one line per message, the kind before the text, as in "A: ..." or "I: ...". The last
// argument, a reference, is left as the caller passed it.
void Anotar(const QString& Tipo, const QString& Texto, const QString&, QString&) { mensajes << Tipo + ": " + Texto; }

QStringList dialogos;
QString eleccion;
// Answers with eleccion whatever is offered. The dialog's parameters and its option list are
// joined into one string, so a single comparison covers both.
QString Elegir(const QString& Parametros, const QString& Datos)
{
    dialogos << Parametros + "\n--\n" + Datos;
    return eleccion;
}

// Path handed out as the program's own file, so a new manager is written over a file in the
// temporary folder.
QString programa;
QString Programa() { return programa; }

class DescargaMenu : public EntornoEstructura {
protected:
    // Keeps each launch in llamadas instead of leaving it to the system; a nonzero error makes the
    // launch fail.
    TLanzadorFalso lanzador;
    std::unique_ptr<TModuloDatos> modulo;
    TfSMQEMENU* form = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
    TTerminateHook terminarAnterior;
    // Counted by the terminate hook, so a requested shutdown can be checked while the test process
    // keeps running.
    int terminaciones = 0;
    QString iniAnt, usuarioAnt, ejecutableAnt, iniParametroAnt, idiomaAnt, claveAnt;
    TClaveFirma clave;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // The globals are copied before anything below overwrites them; TearDown puts these copies
        // back.
        iniAnt = ArchivoINI;
        usuarioAnt = CodigoUsuarioActual;
        ejecutableAnt = DirectorioEjecutable;
        iniParametroAnt = ArchivoINIParametro;
        idiomaAnt = IdiomaParametro;
        claveAnt = ClaveUsuarioParametro;
        // The structure files of the installation, for the users' table.
        PathBaseDatosGeneral = CarpetaInstalacion();
        DirectorioTrabajo = carpeta.path() + u'/';
        DirectorioEjecutable = carpeta.path() + QStringLiteral("/bin/");
        ArchivoINI = DirectorioTrabajo + QStringLiteral("ZAVUVO.INI");
        programa = DirectorioEjecutable + QStringLiteral("ZAVUVO");
        QDir().mkpath(DirectorioEjecutable);
        // The contents "viejo" and "nuevo" tell the tests whether the program file was replaced.
        QFile viejo(programa);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
        viejo.close();
        TModuloDatos::ArchivoEjecutablePrograma = &Programa;
        TModuloDatos::DialogoSeleccionOpciones = &Elegir;
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Anotar;
        terminarAnterior = SetTerminateHook([this] { ++terminaciones; });
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT "
                            "DEFAULT 0, NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                            "(NombreTabla, OrdenCampo))");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        // The two users differ in Categoria, which is what the menu's administrator check turns
        // on.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JUAN', 'Juan', 'Normal')");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JEFA', 'Jefa', 'Administrador')");
        modulo.reset(new TModuloDatos(Application()));
        // The user is set before the form is built, so the menu is created for an administrator.
        // Tests that change the user afterwards exercise the check made at the click.
        CodigoUsuarioActual = QStringLiteral("JEFA");
        form = new TfSMQEMENU(Application());

        // The installation's settings: a local mirror and the publisher's key.
        ASSERT_TRUE(clave.GuardarPublica(carpeta.path() + "/publica.pem"));
        // A file URL makes the mirror a local folder, so the downloads need no network.
        const QString servidor = QUrl::fromLocalFile(carpeta.path() + "/espejo").toString();
        for (const auto& [k, v] : {std::pair{"Servidor", servidor}, {"ClavePublica", QStringLiteral("publica.pem")}})
            TModuloDatos::GrabarValorArchivoINI(QString(), "Descargas", k, v);
        // The archive entry carries the name of the program file and mode 0755, so unpacking it
        // into the executable folder replaces "viejo" with "nuevo".
        Publicar("GESTOR.ZIP", CrearZip({{"ZAVUVO", "nuevo", TEntradaZip::TTipo::Archivo, 0755}}));
        Publicar("FINANZAS.ZIP", CrearZip({{"FINANZAS", "f"}}));
        // Emptied last, so anything recorded while setting up does not count in the tests.
        mensajes.clear();
        dialogos.clear();
        eleccion.clear();
    }

    // Undoes SetUp roughly backwards: the form goes before the data module created ahead of it,
    // and both go while the replaced hooks are still in place.
    void TearDown() override
    {
        delete form;
        modulo.reset();
        SetTerminateHook(terminarAnterior);
        ServicioMensaje = servicioAnterior;
        TModuloDatos::DialogoSeleccionOpciones = nullptr;
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        ArchivoINI = iniAnt;
        CodigoUsuarioActual = usuarioAnt;
        DirectorioEjecutable = ejecutableAnt;
        ArchivoINIParametro = iniParametroAnt;
        IdiomaParametro = idiomaAnt;
        ClaveUsuarioParametro = claveAnt;
        EntornoEstructura::TearDown();
    }

    // Puts a package on the mirror together with its signature. GESTOR.ZIP becomes
    // espejo/estandar/GESTOR.ZIP and GESTOR.ZIP.sig, signed with the private half of the key whose
    // public half SetUp saved.
    void Publicar(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = carpeta.path() + "/espejo/estandar/" + nombre;
        QDir().mkpath(QFileInfo(ruta).path());
        for (const auto& [archivo, bytes] : {std::pair{ruta, datos}, {ruta + ".sig", clave.Firmar(datos)}}) {
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    // A file that cannot be opened gives a marker text, so a missing file is not mistaken for an
    // empty one.
    QByteArray Leer(const QString& ruta) const
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    }
    // The click runs the whole process before returning, and an exception raised in it reaches the
    // caller, so tests can check results or expect a throw right after.
    void Clic() { form->Item("DescargadelaUltimaVersindeQuorixERP1")->Click(); }
};

TEST_F(DescargaMenu, SoloAdministradoresYNadaSinEleccion)
{
    EXPECT_TRUE(form->Item("DescargadelaUltimaVersindeQuorixERP1")->Enabled());
    // JUAN has a package ready to choose but is refused before the dialog opens: no dialogs, one
    // message. JEFA sees the dialog once, chooses nothing, and the process ends without a message.
    const struct {
        const char* usuario;
        const char* eleccion;
        int dialogos;
        QStringList mensajes;
    } casos[] = {
        {"JUAN", "Finanzas (FINANZAS.ZIP)", 0,
         {"A: ¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!"}},
        {"JEFA", "", 1, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        // Only the global changes; the form is the one built for JEFA. The refusal therefore shows
        // that the category is looked up when the item is clicked.
        CodigoUsuarioActual = c.usuario;
        eleccion = c.eleccion;
        dialogos.clear();
        mensajes.clear();
        Clic();
        EXPECT_EQ(dialogos.size(), c.dialogos);
        EXPECT_EQ(mensajes, c.mensajes);
        EXPECT_FALSE(QFileInfo::exists(DirectorioEjecutable + "DOWNLOAD/FINANZAS.ZIP")) << "nothing fetched";
        EXPECT_TRUE(lanzador.llamadas.isEmpty());
        EXPECT_EQ(terminaciones, 0);
    }
    // The list is emptied at the start of each round, so the one entry left belongs to JEFA, the
    // last case. Adding a case after hers would change what is compared here.
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_EQ(dialogos.front(),
              "Titulo=Seleccion de Descargas\r\nFormato=0,0,300,0\r\nModo=Multiple\n--\n"
              "Archivos de Ayuda (AYUDA.ZIP)\r\nArchivos Script de BBDD (SCRIPTS.ZIP)\r\n"
              "Programas Auxiliares (AUXILIAR.ZIP)\r\nConversor IVA (CONVIVA.ZIP)\r\n"
              "Gestor de Aplicaciones (GESTOR.ZIP)\r\nFinanzas (FINANZAS.ZIP)\r\nComercial (COMERCIAL.ZIP)\r\n"
              "Almacén (ALMACEN.ZIP)\r\nCompras (COMPRAS.ZIP)\r\nCalidad (CALIDAD.ZIP)\r\n"
              "Producción (PRODUCCION.ZIP)\r\nObras (OBRAS.ZIP)\r\nPersonal (PERSONAL.ZIP)\r\n"
              "Aplicaciones Especiales (ESPECIAL.ZIP)");
}

TEST_F(DescargaMenu, UnModuloNoReiniciaYElGestorSi)
{
    // A choice is the offered line itself, caption and file name together.
    eleccion = "Finanzas (FINANZAS.ZIP)";
    Clic();
    EXPECT_EQ(Leer(DirectorioEjecutable + "FINANZAS"), "f");
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
    EXPECT_EQ(terminaciones, 0);

    CodigoUsuarioActual = "JEFA";
    // These globals and the current user feed GetParametrosEntrada, from which the expected
    // arguments are taken below.
    ArchivoINIParametro = "ZAVUVO.INI";
    IdiomaParametro = "Español";
    ClaveUsuarioParametro = "";
    // Several choices come back in one string, separated by CR LF. The manager is listed first,
    // yet the restart has to come once, after both packages.
    eleccion = "Gestor de Aplicaciones (GESTOR.ZIP)\r\nFinanzas (FINANZAS.ZIP)";
    Clic();
    EXPECT_EQ(Leer(programa), "nuevo");
    // The comparison is with the whole list, so the module chosen alongside the manager must add
    // no message of its own.
    EXPECT_EQ(mensajes,
              QStringList("I: Este proceso cerrará la aplicación actual y, a continuación, la volverá a abrir"));
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas.front().programa, programa);
    // The "x" takes the place of the program name, so the parameters are split as on a real
    // command line; mid(1) then drops it.
    EXPECT_EQ(lanzador.llamadas.front().argumentos,
              DividirLineaComandos("x" + marco->GetParametrosEntrada()).mid(1));
    EXPECT_EQ(lanzador.llamadas.front().argumentos.value(0), "U=JEFA");
    EXPECT_FALSE(lanzador.llamadas.front().esperando);
    EXPECT_EQ(terminaciones, 1);
    // Replacing the manager also leaves this mark in the INI file, saying that a database update
    // is pending.
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(QString(), "Actualización de la Base de Datos",
                                                "ActualizacionBDPendiente", QString()),
              "SI");
}

TEST_F(DescargaMenu, UnFalloSeInformaYNoReinicia)
{
    // The new program cannot be started: this one stays open and says so.
    lanzador.error = 2;
    eleccion = "Gestor de Aplicaciones (GESTOR.ZIP)";
    Clic();
    EXPECT_EQ(Leer(programa), "nuevo");
    // The files were already replaced when the launch failed, so the error comes second, after an
    // earlier message.
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_TRUE(mensajes.at(1).startsWith("E: No se ha podido iniciar")) << mensajes.at(1).toStdString();
    EXPECT_EQ(terminaciones, 0);

    // A download that fails raises its error; nothing is replaced or started.
    lanzador.error = 0;
    // The first half left a launch on record and "nuevo" on disk. Both are reset, or the checks
    // below could not tell a failed download from a completed one.
    lanzador.llamadas.clear();
    QFile::remove(programa);
    QFile viejo(programa);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("viejo");
    viejo.close();
    // This setting is the one SetUp filled in and the first half used; changing it is what turns
    // the same choice into a failed download.
    TModuloDatos::GrabarValorArchivoINI(QString(), "Descargas", "ClavePublica", "");
    eleccion = "Gestor de Aplicaciones (GESTOR.ZIP)";
    EXPECT_THROW(Clic(), Exception);
    EXPECT_EQ(Leer(programa), "viejo");
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
    EXPECT_EQ(terminaciones, 0);
}

} // namespace
