// The incident forms: a new incident's values, the list's one-line memos,
// the printed report (preview or printer), and the main menu's entries of
// the incidents and the mobility-session monitor.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEPREV.h"
#include "manager/GENECINA.h"
#include "manager/GENEINAP.h"
#include "manager/GENESESS.h"
#include "manager/GEQRLINA.h"
#include "manager/SMQEMENU.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TField.h"
#include "platform/report/TQuickRep.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A function, not a global: the date routines are ready only once the program runs.
TDateTime Ahora() { return EncodeDate(2026, 3, 5) + EncodeTime(9, 41, 7, 0); }

// Each test starts with ANA, an administrator, as the current user, two stored incidents and a
// clock that stands at 9:41:07 on 5 March 2026.
class Incidencias : public ::testing::Test {
protected:
    // Taken while the fixture object is built, before a test body can replace the static hook, so
    // that TearDown can put it back. Otherwise one test's lambda would go on answering in the
    // tests after it.
    const TfGEQRLINA::TVisualizarInforme vistaPreviaPrograma = TfGEQRLINA::VisualizarInforme;
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TDialogosFalsos> dialogos;
    TImpresorasFalsas impresoras;

    // The frame comes first because the user environment is built on a reference to it. The tables
    // and their rows need that environment, so they come after CrearModulo.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        dialogos = std::make_unique<TDialogosFalsos>();
        // Lets the direct print run through to a job in impresoras with nobody there to answer a
        // printer dialog.
        dialogos->aceptarImpresora = true;
        usuarios->Alta("ANA", "Administrador");
        usuarios->CrearModulo();
        CodigoUsuarioActual = "ANA";
        // As the installation's structure defines it.
        EntornoUsuarios::Sql("CREATE TABLE INCAPLIC (NumeroIncidencia INT NOT NULL, Fecha DATETIME NULL, Hora DATETIME "
                             "NULL, CodigoUsuario VARCHAR(50) NULL, CodigoEmpresa SMALLINT NULL, Descripcion TEXT NULL, "
                             "Condiciones TEXT NULL, NumeroUsuariosActivos SMALLINT NULL, Aplicacion VARCHAR(30) NULL, "
                             "Programa VARCHAR(100) NULL, SistemaOperativo VARCHAR(20) NULL, Observaciones TEXT NULL, "
                             "CONSTRAINT INCAPLIC_Clave1 PRIMARY KEY (NumeroIncidencia))");
        // Incident 1 has a line break in both memos, for the one-line columns of the list and for
        // the report. Incident 2 has a text that must be absent when only incident 1 is printed,
        // and its number makes 3 the next free one.
        EntornoUsuarios::Sql("INSERT INTO INCAPLIC (NumeroIncidencia, Fecha, CodigoUsuario, CodigoEmpresa, Descripcion, "
                             "Condiciones, Aplicacion, Programa, SistemaOperativo, NumeroUsuariosActivos) VALUES "
                             "(1, '03/01/2026', 'LUIS', 2, 'No imprime' + CHAR(13) + CHAR(10) + 'la factura', "
                             "'Al cerrar' + CHAR(13) + CHAR(10) + 'el mes', 'Facturación', 'Facturas', 'Windows 7', 3), "
                             "(2, '03/02/2026', 'ANA', 1, 'Otra cosa distinta', '', 'Almacenes', 'Stock', 'OS/2', 1)");
        // A fixed clock lets the tests compare a new incident's date and time exactly.
        SetClock([] { return Ahora(); });
    }
    // The clock and the preview hook are global and outlive the fixture, so they are restored
    // here. The rest goes in the reverse order of SetUp: usuarios was built on the frame and has
    // to go before it.
    void TearDown() override
    {
        SetClock(nullptr);
        TfGEQRLINA::VisualizarInforme = vistaPreviaPrograma;
        dialogos.reset();
        usuarios.reset();
        marco.reset();
    }
};

} // namespace

// The values are checked while the record is still being inserted, before anything is saved. The
// final SQL query then reads the table itself, past the form's own copy of the data.
TEST_F(Incidencias, ANewIncidentGetsTheNextNumberTodayNowTheUserAndThePlatform)
{
    TfGENEINAP f(Application());
    ASSERT_TRUE(f.Table1->Active());
    EXPECT_FALSE(f.DocumentacionElectronica1->Enabled());
    EXPECT_FALSE(f.CopiarRegistrosaOtrasEmpresas1->Visible());
    f.pbAgregar->click();
    ASSERT_EQ(f.Table1->State(), dsInsert);
    // The stored incidents are 1 and 2, so the new one takes 3.
    EXPECT_EQ(f.Table1->FieldByName("NumeroIncidencia")->AsInteger(), 3);
    // One moment is split over two fields: Fecha holds the day with no time, and Hora holds
    // 9:41:07 with no day. A whole date and time in either field would fail these comparisons.
    EXPECT_EQ(f.Table1->FieldByName("Fecha")->AsDateTime(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(f.Table1->FieldByName("Hora")->AsDateTime(), EncodeTime(9, 41, 7, 0));
    EXPECT_EQ(f.Table1->FieldByName("CodigoUsuario")->AsString(), "ANA");
    // The platform line of this system, cut to the column's width.
    const QString plataforma = LeerValorTexto("Plataforma", DescripcionSistemaOperativo());
    // The column is VARCHAR(20), so a longer platform text keeps its first 20 characters.
    EXPECT_EQ(f.Table1->FieldByName("SistemaOperativo")->AsString(), plataforma.left(20));
    // These have to be null, not zero or an empty text: the user has not filled them in yet.
    for (const char* vacio : {"CodigoEmpresa", "Aplicacion", "Programa", "NumeroUsuariosActivos"})
        EXPECT_TRUE(f.Table1->FieldByName(vacio)->IsNull()) << vacio;
    f.Table1->FieldByName("Descripcion")->SetAsString("Nueva");
    f.pbConforme->click();
    // Sql gives the fields of a row joined by bars, so the saved incident reads as number, user
    // and description.
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT NumeroIncidencia, CodigoUsuario, Descripcion FROM INCAPLIC WHERE "
                                   "NumeroIncidencia = 3"),
              "3|ANA|Nueva");
}

// The form adds a text field ending in Str for each memo, because a grid row has room for one line
// only.
TEST_F(Incidencias, TheListShowsEachMemoOnOneLine)
{
    TfGENECINA f(Application());
    ASSERT_TRUE(f.Table1->Active());
    f.Table1->First();
    // The carriage return and line feed inside the memo become a full stop and a space: "No
    // imprime", break, "la factura" gives "No imprime. la factura".
    EXPECT_EQ(f.Table1->FieldByName("DescripcionStr")->AsString(), "No imprime. la factura");
    EXPECT_EQ(f.Table1->FieldByName("CondicionesStr")->AsString(), "Al cerrar. el mes");
    QStringList titulos;
    for (int i = 0; i < f.DBGrid1->Columns()->Count(); ++i)
        titulos << f.DBGrid1->Columns()->Items(i)->Title().Caption();
    // Joining the titles checks their wording, their number and their order at once, so moving or
    // renaming a column fails here.
    EXPECT_EQ(titulos.join(","), "Número,Fecha,Hora,Aplicación,Programa,Descripción,Condiciones,C.Usuario,C.Empresa,"
                                 "S.O.,Us.Act.,Observaciones");
    EXPECT_TRUE(f.DBGrid1->ReadOnly());
}

// The same button is pressed twice with different answers. "NO" must leave a printed job and no
// report object; "SI" must leave a live report and no new job.
TEST_F(Incidencias, PrintingTheCurrentIncident)
{
    // Messages are recorded as a letter for their kind, a bar and the text.
    const QString pregunta = "C|¿Desea realizar una visualización previa?";
    TfGENEINAP f(Application());
    f.Table1->First(); // incident 1
    // "NO": straight to the printer, only the current incident.
    mensajesUsuarios.clear();
    // The answer has to be in place before the click, since the question is asked and answered
    // inside it.
    respuestasUsuarios = {"NO"};
    f.pbImprimir->click();
    EXPECT_EQ(mensajesUsuarios, QStringList({pregunta}));
    // This stops the test when there is no job, because the next line reads the first one.
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    // The fake printer leaves its job as a PDF file, so the check reads the text that really
    // reached the page.
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    // The two lines of the memo are looked for separately, so the check does not depend on how the
    // break between them comes out of the PDF.
    for (const char* t : {"Informe de Incidencias de la Aplicación", "Identificación de la Incidencia",
                          "Número Incidencia:", "Código Usuario:", "LUIS", "Facturación", "Número de Usuarios Activos:",
                          "Condiciones en que se produce la incidencia", "Al cerrar", "Descripción de la incidencia",
                          "No imprime", "la factura", "Observaciones", "Página 1", "Impreso el"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // This text belongs to incident 2, so its absence shows that the report kept to the current
    // record.
    EXPECT_FALSE(texto.contains("Otra cosa distinta"));
    EXPECT_EQ(fGEQRLINA, nullptr); // released after printing

    // "SI": the preview gets the report, which stays until the window goes.
    static TQuickRep* mostrado = nullptr;
    // The lambda below captures nothing, so what it records has to live in statics. The QPointer
    // turns null by itself once the window is deleted.
    static QPointer<QObject> ventana;
    // A bare object takes the place of the preview window. The report is tied to the life of
    // whatever object this hook returns.
    TfGEQRLINA::VisualizarInforme = [](TQuickRep* r) -> QObject* {
        mostrado = r;
        ventana = new QObject;
        return ventana.data();
    };
    respuestasUsuarios = {"SI"};
    f.pbImprimir->click();
    ASSERT_TRUE(mostrado);
    // This is still the job from the "NO" half: a preview sends nothing to the printer.
    EXPECT_EQ(impresoras.trabajos.size(), 1);
    ASSERT_NE(fGEQRLINA, nullptr);
    EXPECT_EQ(mostrado, fGEQRLINA->QuickRep);
    // The range starts and ends at the current incident, so the report holds one record.
    EXPECT_EQ(fGEQRLINA->NumeroDesde, 1);
    EXPECT_EQ(fGEQRLINA->NumeroHasta, 1);
    delete ventana.data();
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by hand
    // before checking that the report has gone with its window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fGEQRLINA, nullptr);
}

// The hook is left alone here, so the program's own preview window opens, unlike in the test
// before.
TEST_F(Incidencias, ThePreviewWindowShowsTheIncidentAndTakesTheReportWithIt)
{
    TfGENEINAP f(Application());
    f.Table1->First();
    respuestasUsuarios = {"SI"};
    f.pbImprimir->click();
    // The QPointer lets the test ask after the close whether the window still exists, without
    // touching freed memory.
    QPointer<TfGENEPREV> previa = fGENEPREV;
    ASSERT_TRUE(previa);
    ASSERT_NE(fGEQRLINA, nullptr);
    EXPECT_EQ(previa->QuickReport, fGEQRLINA->QuickRep);
    EXPECT_TRUE(previa->isVisible());
    previa->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The second pass is for a deletion that is posted only while the first one destroys the
    // window, such as that of the report.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(previa);
    EXPECT_EQ(fGEQRLINA, nullptr);
}

// Each entry is found by its component name, clicked, and expected to fill the global pointer of
// its form.
TEST_F(Incidencias, TheMenuEntriesOpenTheirForms)
{
    // The classes are registered by hand for this test and taken out by name at the end, so the
    // registry is left as it was for other tests.
    RegisterClass<TfGENEINAP>();
    RegisterClass<TfGENECINA>();
    RegisterClass<TfGENESESS>();
    // The fixture creates only the incidents table, and the session monitor reads this one when it
    // opens.
    EntornoUsuarios::Sql("CREATE TABLE MSESSION (CodigoUsuario VARCHAR(50) NOT NULL, Aplicacion VARCHAR(50) NOT NULL, "
                         "Id VARCHAR(50) NOT NULL, FechaUltimaAccion DATETIME NULL, CodigoEmpresa SMALLINT NULL)");
    auto* menu = new TfSMQEMENU(Application());
    menu->EsFormCreate = false;
    struct Caso {
        const char* item;
        // A function, not a stored pointer: the global is filled in by the click, after this table
        // of cases has been built.
        std::function<TForm*()> form;
    };
    const Caso casos[] = {
        {"IntroduccindeIncidenciasdelaAplicacin1", [] { return static_cast<TForm*>(fGENEINAP); }},
        {"ConsultadeIncidenciasdelaAplicacin1", [] { return static_cast<TForm*>(fGENECINA); }},
        {"MonitordeSesionesdeMovilidad1", [] { return static_cast<TForm*>(fGENESESS); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        TMenuItem* item = menu->Item(c.item);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->Enabled());
        item->Click();
        ASSERT_TRUE(c.form());
        delete c.form();
    }
    delete menu;
    for (const char* clase : {"TfGENEINAP", "TfGENECINA", "TfGENESESS"})
        UnRegisterClass(clase);
}
