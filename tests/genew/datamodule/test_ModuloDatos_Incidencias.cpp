// Incidents of the application: the INCAPLIC row with the lines naming the
// object that caused it, the capture level, a row that cannot be stored and
// the notice to the technical service.
#include "RegistrosPrueba.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSistema.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"

#include <QUrl>
#include <memory>

namespace {

// 17/12/2026 10:11:12
TDateTime Instante() { return EncodeDate(2026, 12, 17) + (10 * 3600 + 11 * 60 + 12) / 86400.0; }

// Incidents are written by a static method that works through global settings, so the fixture
// fixes each global that ends up in a row or decides whether a question is asked. The tests call
// Crear() themselves, because one of them has to prepare its own INCAPLIC before the module
// exists.
class Incidencias : public EntornoModulo {
protected:
    // Global settings that outlive a test; TearDown puts them back so the next test does not
    // inherit them.
    QString enviarAnterior, tipoAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        enviarAnterior = EnviarIncidenciasAKVO;
        tipoAnterior = TipoBaseDatos;
        EnviarIncidenciasAKVO = QStringLiteral("NO");
        TipoBaseDatos = QStringLiteral("Microsoft SQL Server");
        CodigoUsuarioActual = QStringLiteral("ANA");
        Ejecutable(QStringLiteral("/opt/quorix/bin/ZAVUVO"));
        ServicioMensaje = &ResponderMensaje;
        mensajesUsuarios.clear();
        respuestasUsuarios.clear();
        // With the clock held still, Fecha, Hora and the encoded request can be compared with
        // exact values.
        SetClock(&Instante);
    }
    void TearDown() override
    {
        // The module is destroyed first, while the clock, the message service and the databases it
        // worked with are still in place.
        modulo.reset();
        SetClock(nullptr);
        ServicioMensaje = servicioAnterior;
        EnviarIncidenciasAKVO = enviarAnterior;
        TipoBaseDatos = tipoAnterior;
        EntornoModulo::TearDown();
    }

    // The module on the fixture's databases (it creates INCAPLIC), then
    // incidents switched on.
    void Crear()
    {
        // The globals are set after the constructor, so nothing it does to them can reach the
        // rows. The messages are cleared last, which leaves in the list only what the incident
        // itself shows.
        modulo.reset(new TModuloDatos(Application()));
        NivelCapturaIncidencias = QStringLiteral("Minimo");
        CodigoUsuarioActual = QStringLiteral("ANA");
        CodigoEmpresaActual = 1;
        mensajesUsuarios.clear();
    }

    // One string per row with the columns joined by "|", in number order; an empty column shows as
    // nothing between two bars.
    QStringList Incidentes() const
    {
        return Filas("GENERAL", "SELECT NumeroIncidencia, CodigoUsuario, CodigoEmpresa, Descripcion, Condiciones, "
                                "Aplicacion, Programa FROM INCAPLIC ORDER BY NumeroIncidencia");
    }
};

TEST_F(Incidencias, EachRowNamesTheObjectsThatExistAndNumbersOnFromTheHighest)
{
    Crear();
    TForm formulario(nullptr);
    formulario.SetName("fClientes");
    formulario.SetCaption("Clientes");
    auto* panel = new TPanel(&formulario, &formulario);
    panel->SetName("Panel1");
    auto* edicion = new TEdit(&formulario, panel);
    edicion->SetName("Edit1");
    // It has an owner but no parent, so its row must skip the Parent line and still carry the
    // Owner line.
    auto* suelto = new TEdit(&formulario, nullptr); // a control without parent
    suelto->SetName("Edit2");
    QObject ajeno; // no component

    // Each object found adds a line to Descripcion: Sender and Parent with name and class, Owner
    // with the name alone. A link that is missing adds no line, and a null sender or a plain
    // QObject leaves the description as it was given. Programa takes the caption only when the
    // sender is the form itself: row 2 holds "Clientes", while row 1, sent by an edit on that same
    // form, leaves it empty.
    TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "Al grabar", edicion);
    TModuloDatos::GeneracionIncidenciaAplicacion("Otro fallo", "", &formulario);
    TModuloDatos::GeneracionIncidenciaAplicacion("Sin objeto", "", nullptr);
    TModuloDatos::GeneracionIncidenciaAplicacion("Ajeno", "", &ajeno);
    TModuloDatos::GeneracionIncidenciaAplicacion("Suelto", "", suelto);

    EXPECT_EQ(Incidentes(), QStringList({
                                "1|ANA|1|Fallo\r\nSender: Edit1 = TEdit\r\nParent: Panel1 = TPanel\r\nOwner: "
                                "fClientes|Al grabar|ZAVUVO|",
                                "2|ANA|1|Otro fallo\r\nSender: fClientes = TForm||ZAVUVO|Clientes",
                                "3|ANA|1|Sin objeto||ZAVUVO|",
                                "4|ANA|1|Ajeno||ZAVUVO|",
                                "5|ANA|1|Suelto\r\nSender: Edit2 = TEdit\r\nOwner: fClientes||ZAVUVO|",
                            }));
    TKVOTable tabla(marco);
    tabla.SetDatabaseName("GENERAL");
    tabla.SetTableName("INCAPLIC");
    tabla.Open();
    // The instant is split over two columns: Fecha keeps the day without the time, and Hora keeps
    // the time on day zero, 30/12/1899.
    EXPECT_EQ(tabla.FieldByName("Fecha")->AsDateTime(), EncodeDate(2026, 12, 17));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", tabla.FieldByName("Hora")->AsDateTime()), "30/12/1899 10:11:12");
    EXPECT_EQ(tabla.FieldByName("NumeroUsuariosActivos")->AsInteger(), 0);
    tabla.Close();
    // The description of the system is cut to its first twenty characters before it is stored.
    EXPECT_EQ(Filas("GENERAL", "SELECT DISTINCT SistemaOperativo FROM INCAPLIC"),
              QStringList({LeerValorTexto("Plataforma", DescripcionSistemaOperativo()).left(20)}));
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    // The module's dataset must be closed again after each incident, not left open on the table.
    EXPECT_FALSE(modulo->IncAplicacion->Active());

    // numbering goes on from the highest number stored, not from a count
    Ejecutar("GENERAL", "UPDATE INCAPLIC SET NumeroIncidencia = 40 WHERE NumeroIncidencia = 5");
    // Five rows are stored, so a count would give 6; the highest number, 40, gives 41.
    TModuloDatos::GeneracionIncidenciaAplicacion("Siguiente", "", nullptr);
    EXPECT_EQ(Filas("GENERAL", "SELECT MAX(NumeroIncidencia) FROM INCAPLIC"), QStringList({"41"}));
}

TEST_F(Incidencias, TheActiveUsersOfTheSuiteAreCountedIntoTheRow)
{
    Crear();
    TADOConnection ana, luis;
    // Two open connections, on different databases and under different users, count as 2. The
    // module's own connections add nothing: with only those open, the first test stores 0.
    ana.SetConnectionString(Cadena("GENERAL") + "QuorixERP_VENTAS|ANA");
    luis.SetConnectionString(Cadena("EMPRESA1") + "QuorixERP_COMPRAS|LUIS");
    ana.Open();
    luis.Open();
    TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "", nullptr);
    EXPECT_EQ(Filas("GENERAL", "SELECT NumeroUsuariosActivos FROM INCAPLIC"), QStringList({"2"}));
}

TEST_F(Incidencias, CaptureLevelNingunoStoresAndAsksNothing)
{
    Crear();
    NivelCapturaIncidencias = QStringLiteral("Ninguno");
    // Sending is switched on so that the empty message list proves the level stops the question as
    // well as the row.
    EnviarIncidenciasAKVO = QStringLiteral("SI");
    TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "Al grabar", nullptr);
    EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM INCAPLIC"), QStringList({"0"}));
    EXPECT_TRUE(mensajesUsuarios.isEmpty());
}

TEST_F(Incidencias, ARowThatCannotBeStoredIsWarnedAboutAndLeavesNothing)
{
    // an older table without the operating-system column
    Ejecutar("GENERAL", "CREATE TABLE INCAPLIC (NumeroIncidencia INT NOT NULL, Fecha DATETIME NULL, Hora DATETIME NULL, "
                        "CodigoUsuario VARCHAR(50) NULL, CodigoEmpresa SMALLINT NULL, Descripcion TEXT NULL, "
                        "Condiciones TEXT NULL, NumeroUsuariosActivos SMALLINT NULL, Aplicacion VARCHAR(30) NULL, "
                        "Programa VARCHAR(100) NULL, CONSTRAINT INCAPLIC_Clave1 PRIMARY KEY (NumeroIncidencia))");
    // The module is created after the older table and works with it as it stands, so the missing
    // SistemaOperativo makes the insert fail.
    Crear();
    EnviarIncidenciasAKVO = QStringLiteral("SI");
    TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "", nullptr);
    // Only the warning is shown although sending is set to "SI": an incident that was not stored
    // is not offered to the technical service.
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|¡Imposible grabar la incidencia de la aplicación!"}));
    EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM INCAPLIC"), QStringList({"0"}));
    EXPECT_FALSE(modulo->IncAplicacion->Active());

    // without the data module nothing can be stored either
    modulo.reset();
    mensajesUsuarios.clear();
    // The method is static and can be called with no module alive; it must end in the same warning
    // instead of using a null module.
    TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "", nullptr);
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|¡Imposible grabar la incidencia de la aplicación!"}));
}

TEST_F(Incidencias, TheTechnicalServiceIsAskedOnlyWhenTheSettingSaysSo)
{
    Crear();
    const QString pregunta = "C|¿Desea notificar de esta acción o incidencia al Servicio Técnico de KVO?";
    struct Caso {
        const char* ajuste;
        QStringList respuestas;
        QStringList mensajes;
    };
    // Only "SI" asks, and it asks once whatever the user answers; "Silencio" and "NO" show
    // nothing.
    const Caso casos[] = {
        {"SI", {"SI"}, {pregunta}},
        {"SI", {"NO"}, {pregunta}},
        {"Silencio", {}, {}},
        {"NO", {}, {}},
    };
    // The table is not emptied between cases, so each one expects one row more than the last: the
    // setting and the answer never decide whether the incident is stored.
    int filas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajuste);
        EnviarIncidenciasAKVO = c.ajuste;
        respuestasUsuarios = c.respuestas;
        mensajesUsuarios.clear();
        TModuloDatos::GeneracionIncidenciaAplicacion("Fallo", "", nullptr);
        // the service answers nothing, so nothing more is shown
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM INCAPLIC"), QStringList({QString::number(++filas)}));
    }
}

TEST_F(Incidencias, TheServiceRequestEncodesEveryValue)
{
    Crear();
    TForm formulario(nullptr);
    formulario.SetName("fClientes");
    formulario.SetCaption("Clientes & Co");
    // The texts carry "=", "&", "?", a space and "ñ", which would split or alter the query if they
    // went in raw.
    TModuloDatos::GeneracionIncidenciaAplicacion("a=1&b=2 ñ", "x?y", &formulario);

    TKVOTable tabla(marco);
    tabla.SetDatabaseName("GENERAL");
    tabla.SetTableName("INCAPLIC");
    tabla.Open();
    // The request is built from the current record of the open table, here the only row.
    const QString peticion = TModuloDatos::PeticionNotificacionIncidencia(&tabla);
    // Spaces become %20 and not "+", "ñ" goes as its UTF-8 bytes %C3%B1, and the CR LF before the
    // Sender line as %0D%0A. The "&" of "Clientes & Co" becomes %26, so it cannot start a new
    // parameter.
    EXPECT_EQ(peticion, "/RegistrarIncidenciaUsuario?Fecha=17%2F12%2F2026&Hora=10%3A11%3A12"
                        "&VersionAplicacion=26%20Wexo&TipoBaseDatos=Microsoft%20SQL%20Server&CodigoUsuario=ANA"
                        "&CodigoEmpresa=1&Aplicacion=ZAVUVO&Programa=Clientes%20%26%20Co&SistemaOperativo=" +
                            QString::fromLatin1(QUrl::toPercentEncoding(
                                LeerValorTexto("Plataforma", DescripcionSistemaOperativo()).left(20))) +
                            "&NumeroUsuariosActivos=0&Descripcion=a%3D1%26b%3D2%20%C3%B1%0D%0ASender%3A%20fClientes"
                            "%20%3D%20TForm&Condiciones=x%3Fy");
}

} // namespace
