// The mobility-session monitor: the list with its names and view, the
// selection, and the purge of the selected mobile sessions.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "manager/GENESESS.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"

#include "support/PixelesPrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The expected messages, each with the letter of its kind before the bar.
const QString Pregunta = "C|Las sesiones de movilidad seleccionadas serán purgadas. ¿Desea continuar?";
const QString NoAdministrador =
    "A|¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!";

// JEFA is an administrator and ANA is not, which decides who may purge. Tests start as JEFA and
// change CodigoUsuarioActual when they need the other.
class MonitorSesiones : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> usuarios;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        usuarios->Alta("JEFA", "Administrador");
        usuarios->Alta("ANA", "Normal");
        usuarios->CrearModulo();
        CodigoUsuarioActual = "JEFA";
        EntornoUsuarios::Sql("CREATE TABLE EMPRESA (Codigo SMALLINT NOT NULL PRIMARY KEY, Nombre VARCHAR(40))");
        // Only company 1 exists, so the session with company 9 has no name to show.
        EntornoUsuarios::Sql("INSERT INTO EMPRESA VALUES (1, 'Uno S.A.')");
        EntornoUsuarios::Sql("CREATE TABLE MSESSION (CodigoUsuario VARCHAR(50) NOT NULL, Aplicacion VARCHAR(50) NOT "
                             "NULL, Id VARCHAR(50) NOT NULL, FechaUltimaAccion DATETIME NULL, CodigoEmpresa SMALLINT "
                             "NULL, CONSTRAINT MSESSION_Clave1 PRIMARY KEY (CodigoUsuario, Aplicacion, Id))");
        Sesiones();
    }
    // The user environment was built on the frame, so it is released first.
    void TearDown() override
    {
        usuarios.reset();
        marco.reset();
    }
    // Newest first: s4 (desktop), s3 (app, unknown user and company), s2 (desktop), s1 (app).
    static void Sesiones()
    {
        // The purge test loads the rows again for each case. Without emptying the table, the same
        // keys would be inserted twice and break the primary key.
        EntornoUsuarios::Sql("DELETE FROM MSESSION");
        // The application's name is what tells the kinds apart: s1 and s3 are listed as Movilidad,
        // s2 and s4 as Normal. s4 has no company at all, while s3 has one that does not exist.
        EntornoUsuarios::Sql(
            "INSERT INTO MSESSION VALUES ('ANA', 'QuorixApp Ventas', 's1', '03/01/2026 10:00:00', 1), "
            "('JEFA', 'Gestor', 's2', '03/02/2026 10:00:00', 1), "
            "('BORRADO', 'QuorixApp Almacen', 's3', '03/03/2026 10:00:00', 9), "
            "('ANA', 'Escritorio', 's4', '03/04/2026 10:00:00', NULL)");
    }
    // Gives each listed row as id, user name, company name and type joined by colons, with a space
    // between rows. Empty names leave the colons together, as in "s3:::Movilidad".
    static QString Filas(TfGENESESS& f)
    {
        QStringList filas;
        TKVOQuery* q = f.Query1;
        for (q->First(); !q->Eof(); q->Next())
            filas << q->FieldByName("Id")->AsString() + ":" + q->FieldByName("NombreUsuario")->AsString() + ":" +
                         q->FieldByName("NombreEmpresa")->AsString() + ":" + q->FieldByName("Tipo")->AsString();
        // Reading moves the form's own query, so it goes back to the first row.
        q->First();
        return filas.join(" ");
    }
    // Counts by walking the form's query, so it gives the rows that the current view lets through.
    // It leaves the query at its end.
    static int Cuenta(TfGENESESS& f)
    {
        int n = 0;
        for (f.Query1->First(); !f.Query1->Eof(); f.Query1->Next())
            ++n;
        return n;
    }
    // Reads the table and not the form's list, so it shows what was really deleted. The order is
    // fixed by Id, and the line ends between rows become commas, as in "s2,s4".
    static QString Guardadas() { return EntornoUsuarios::Sql("SELECT Id FROM MSESSION ORDER BY Id").replace("\r\n", ","); }
    // Selects the rows of the given ids.
    static void Seleccionar(TfGENESESS& f, const QStringList& Ids)
    {
        // The grid marks its current row, so the query is walked to make each row current in turn.
        // The order of the ids therefore does not matter.
        f.DBGrid1->SelectedRows().Clear();
        for (f.Query1->First(); !f.Query1->Eof(); f.Query1->Next())
            if (Ids.contains(f.Query1->FieldByName("Id")->AsString()))
                f.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    }
};

} // namespace

TEST_F(MonitorSesiones, TheListNamesAndTheViews)
{
    TfGENESESS f(Application());
    EXPECT_EQ(f.cbVista->currentText(), "Ver Todo");
    // A user or company that no longer exists gives empty names.
    EXPECT_EQ(Filas(f), "s4:Nombre de ANA::Normal s3:::Movilidad s2:Nombre de JEFA:Uno S.A.:Normal "
                        "s1:Nombre de ANA:Uno S.A.:Movilidad");
    // Changing the box's text is enough to filter the list; no button is pressed.
    f.cbVista->setCurrentText("Ver Sesiones de Movilidad");
    EXPECT_EQ(Filas(f), "s3:::Movilidad s1:Nombre de ANA:Uno S.A.:Movilidad");
    // The view survives a refresh.
    f.pbRefrescar->click();
    EXPECT_EQ(Filas(f), "s3:::Movilidad s1:Nombre de ANA:Uno S.A.:Movilidad");
    f.cbVista->setCurrentText("Ver Todo");
    EXPECT_EQ(Cuenta(f), 4);
    // Select all marks every row; deselect clears them.
    f.pbSeleccionarTodo->click();
    EXPECT_EQ(f.DBGrid1->SelectedRows().Count(), 4);
    f.pbDeseleccionarTodo->click();
    EXPECT_EQ(f.DBGrid1->SelectedRows().Count(), 0);
}

// A row goes only if it is selected, it is a mobile session, the user is an administrator and the
// answer is "SI". Each case but the one with both mobile sessions breaks one of these for some
// row.
TEST_F(MonitorSesiones, PurgingDeletesOnlyTheSelectedMobileSessionsOfAnAdministrator)
{
    struct Caso {
        const char* nombre;
        const char* usuario;
        QStringList seleccion;
        QStringList respuestas;
        QStringList mensajes;
        // The ids expected to remain in the table, in the form that Guardadas gives.
        QString guardadas;
    };
    // In the first case s1, s2 and s4 are selected but only s1 is mobile, so s2, s3 and s4 remain.
    // The question comes even when only desktop sessions are selected. A user who is not an
    // administrator gets the refusal instead of the question.
    const Caso casos[] = {
        {"mobile and desktop selected", "JEFA", {"s1", "s2", "s4"}, {"SI"}, {Pregunta}, "s2,s3,s4"},
        {"only desktop sessions", "JEFA", {"s2", "s4"}, {"SI"}, {Pregunta}, "s1,s2,s3,s4"},
        {"NO purges nothing", "JEFA", {"s1", "s3"}, {"NO"}, {Pregunta}, "s1,s2,s3,s4"},
        {"both mobile ones", "JEFA", {"s3", "s1"}, {"SI"}, {Pregunta}, "s2,s4"},
        {"not an administrator", "ANA", {"s1", "s3"}, {"SI"}, {NoAdministrador}, "s1,s2,s3,s4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Sesiones();
        CodigoUsuarioActual = c.usuario;
        TfGENESESS f(Application());
        Seleccionar(f, c.seleccion);
        mensajesUsuarios.clear();
        // Assigned again for each case, because an answer that was never asked for, as in the
        // refused one, would still be waiting.
        respuestasUsuarios = c.respuestas;
        f.pbPurgar->click();
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        EXPECT_EQ(Guardadas(), c.guardadas);
        // The list is loaded again after a purge.
        EXPECT_EQ(Cuenta(f), c.guardadas.count(u',') + 1);
    }
}

TEST_F(MonitorSesiones, DesktopSessionsAreGrey)
{
    // The theme's own grey, so that it is not the text's black.
    marco->ThemeColorSet.SetValues("clDkGray", "$00909090");
    const TColor gris = marco->GetBetterColor(clGray);
    // If both colours were the same, ordinary black text would satisfy the count below.
    ASSERT_NE(gris, clBlack);
    TfGENESESS f(Application());
    f.resize(900, 300);
    f.show();
    f.DBGrid1->setFocus();
    // The pending show, focus and paint events have to be handled before the grid is captured.
    QCoreApplication::processEvents();
    const QImage imagen = Captura(*f.DBGrid1);
    // The desktop sessions' rows are grey, the mobile ones are not.
    const int alto = imagen.height();
    // Counts the horizontal lines of the image that hold at least one pixel of exactly this grey.
    // Each line adds 0 or 1, however many pixels match.
    int grises = 0;
    for (int y = 0; y < alto; y += 1)
        grises += Pixeles(imagen, QRect(0, y, imagen.width(), 1), gris) > 0;
    EXPECT_GT(grises, 0);
    const QString artefactos = QCoreApplication::applicationDirPath() + "/../test-artifacts/GENESESS";
    // Saving an image does not create its folder, so that is done first.
    QDir().mkpath(artefactos);
    EXPECT_TRUE(f.grab().save(artefactos + "/monitor-sesiones.png"));
}
