// The companies form: code range and duplicates, a new company's database
// built by the unshown update wizard, and deletion with or without its
// database, also while another connection holds it.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEACTS.h"
#include "manager/GENEEMPR.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TListBox.h"
#include "platform/db/TField.h"

#include <deque>
#include <memory>

namespace {

// Logs the messages and answers the questions from a queue. Here both C and P fall back to the
// default they bring when the queue is empty, so a test scripts only the answers it cares about,
// in the order of the questions.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? ValorDefecto : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// Fixture with a general database that lists one company, code 1. The data module is reached
// through its global pointer and not held by a member, because creating a company replaces it and
// an owner here would be left with a deleted object.
class Empresas : public EntornoEstructura {
public:
    TServicioMensaje servicioAnterior = nullptr;
    QString nivelAnterior;
    std::unique_ptr<TfGENEEMPR> form;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // The globals changed here are kept first, as TearDown has to hand them back to the tests
        // that follow.
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        CrearBaseDatos(QStringLiteral("EMPRESA"));
        // the form makes the data module again: it is never owned here
        new TModuloDatos(Application());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        // making EMPRESA also makes company 1's database, which exists here
        marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", "");
        // The result of the creation is not looked at, since it also covers company 1's database;
        // what counts is that the table is there.
        ASSERT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM sysobjects WHERE name = 'EMPRESA'"), QStringList{"1"});
        Ejecutar("GENERAL", "DELETE FROM EMPRESA");
        Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Primera')");
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    void TearDown() override
    {
        // The form goes first, while the data module it works with still exists. The pointer is
        // then deleted as it stands, which may be a later module than the one made in SetUp.
        form.reset();
        delete ModuloDatos;
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }
    // The new form is built before the assignment destroys the old one, so a test that opens
    // several resets form first to avoid having two alive. Messages shown while opening are
    // dropped.
    TfGENEEMPR& Abrir()
    {
        form = std::make_unique<TfGENEEMPR>(Application());
        form->show();
        Respuestas::textos.clear();
        return *form;
    }
    // Each test database is one file in the fixture's folder, so a dropped database shows as a
    // missing file.
    bool ArchivoBaseDatos(const char* nombre) const
    {
        return QFile::exists(carpeta.path() + u'/' + QLatin1String(nombre) + QStringLiteral(".db"));
    }
};

} // namespace

// Column positions count from 0 and include hidden columns: 4 is hidden and 5 is the logo path.
TEST_F(Empresas, TheFormIsTheStandardGridOfCompanies)
{
    TfGENEEMPR& f = Abrir();
    EXPECT_EQ(f.Caption(), "Maestro de Empresas");
    EXPECT_EQ(f.CampoClave, "Codigo");
    ASSERT_TRUE(f.Table1->Active());
    EXPECT_EQ(f.DBGrid1->Columns()->Items(0)->Title().Caption(), "Código");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(5)->Title().Caption(), "Logotipo (path)");
    EXPECT_FALSE(f.DBGrid1->Columns()->Items(4)->Visible());
    // the items without action in this form
    EXPECT_FALSE(f.ListadoProgramable1->Enabled());
    EXPECT_FALSE(f.DocumentacionElectronica1->Enabled());
    EXPECT_FALSE(f.EliminacionMultiple1->OnClick.assigned());
    EXPECT_FALSE(f.CopiarRegistrosaOtrasEmpresas1->OnClick.assigned());
}

TEST_F(Empresas, CodesOutOfRangeAreRefused)
{
    TfGENEEMPR& f = Abrir();
    // Both sides of each limit of the range 1 to 9999. Code 1 passes although that company exists,
    // because this check looks at the range and not at duplicates.
    const struct {
        int codigo;
        bool valido;
    } casos[] = {{0, false}, {10000, false}, {1, true}, {9999, true}};
    f.Table1->Append();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        Respuestas::textos.clear();
        f.Table1->FieldByName("Codigo")->SetAsInteger(c.codigo);
        EXPECT_EQ(TfMantenimientoEstandar::ValidarRangoClave(f.Table1->FieldByName("Codigo")), c.valido);
        // A message must appear exactly when the code is refused, so a silent refusal fails as
        // well.
        EXPECT_EQ(Respuestas::textos.isEmpty(), c.valido) << Respuestas::textos.join('\n').toStdString();
    }
    // The row served only to hold the codes; cancelling keeps it out of the table.
    f.Table1->Cancel();
}

TEST_F(Empresas, ANewCompanyGetsItsWholeDatabase)
{
    TfGENEEMPR& f = Abrir();
    // the wizard asks about the user fields nobody defined
    Respuestas::guion = {"SI"};
    // The single scripted SI goes to the first question; a later one would get its default.
    f.AgregarClick();
    f.Table1->FieldByName("Codigo")->SetAsInteger(7);
    f.Table1->FieldByName("Nombre")->SetAsString("Séptima");
    f.pbConformeClick();
    EXPECT_TRUE(ArchivoBaseDatos("EMPRESA7"));
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"),
              QStringList({"1|Primera", "7|Séptima"}));
    EXPECT_TRUE(Respuestas::textos.contains(
        "I: Recuerde incluir la nueva empresa en su sistema de copias de seguridad."))
        << Respuestas::textos.join('\n').toStdString();
    // every company table of the structure file, and no error
    QStringList tablas;
    // The expected tables are read from the structure file itself, so a table added there is
    // checked without touching this test.
    for (const QString& linea : Lineas(TfGENEINIC::GetTablasArchivoCfg(
             LeerTexto(CarpetaInstalacion() + "DATABASE.TXT"), QString()))) {
        const QString t = linea.section(u'|', 0, 0).trimmed();
        // General tables belong to GENERAL, so only the remaining ones are expected in the
        // company's database.
        if (!t.isEmpty() && !EsTablaGeneral(t))
            tablas << t;
    }
    const QStringList hechas = Filas("EMPRESA7", "SELECT name FROM sysobjects WHERE xtype = 'U'");
    // Compared without regard to case, so the spelling of a name in the structure file need not
    // match the one in the database.
    for (const QString& t : tablas)
        EXPECT_TRUE(hechas.contains(t, Qt::CaseInsensitive)) << t.toStdString();
    EXPECT_FALSE(MensajeActualizacionBD.contains("ERROR")) << MensajeActualizacionBD.toStdString();
    // the data module made again, the table open again
    ASSERT_NE(ModuloDatos, nullptr);
    EXPECT_TRUE(f.Table1->Active());
    // the wizard lists it
    TfGENEACTS asistente(nullptr);
    asistente.CargarListaBasesDatos();
    EXPECT_EQ(asistente.ListaBasesDatos->item(asistente.ListaBasesDatos->count() - 1)->text(), "EMPRESA7");
}

TEST_F(Empresas, DeletingMayDropTheDatabase)
{
    CrearBaseDatos(QStringLiteral("EMPRESA7"));
    Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre) VALUES (7, 'Séptima')");
    struct Caso {
        const char* caso;
        std::deque<QString> guion;
        bool enUso;
        bool filaQueda;
        bool archivoQueda;
    };
    // The answers follow the order of the questions: delete the row, drop the database too, and,
    // if the drop fails, delete the row anyway. The third is asked only when the database is in
    // use.
    const Caso casos[] = {
        {"the row only", {"SI", "NO"}, false, false, true},
        {"row and database", {"SI", "SI"}, false, false, false},
        {"database in use, row kept", {"SI", "SI", "NO"}, true, true, true},
        {"database in use, row deleted anyway", {"SI", "SI", "SI"}, true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Restores just what the case before removed. After the first case only the row is
        // missing, after the second both the row and the file are, and after the third neither.
        if (!ArchivoBaseDatos("EMPRESA7"))
            CrearBaseDatos(QStringLiteral("EMPRESA7"));
        if (Filas("GENERAL", "SELECT Codigo FROM EMPRESA WHERE Codigo = 7").isEmpty())
            Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre) VALUES (7, 'Séptima')");
        // Declared outside the if so that the connection stays open through the deletion; that is
        // what makes the drop fail.
        std::unique_ptr<TADOConnection> otra;
        if (c.enUso) {
            otra = std::make_unique<TADOConnection>();
            otra->SetConnectionString(Cadena("EMPRESA7"));
            otra->Open();
        }
        TfGENEEMPR& f = Abrir();
        // The deletion acts on the current row, so the cursor has to be on company 7 first.
        ASSERT_TRUE(TModuloDatos::LocalizarRegistro(f.Table1, QStringLiteral("7"), QStringLiteral("Codigo")));
        Respuestas::guion = c.guion;
        f.Eliminar1Click();
        EXPECT_EQ(!Filas("GENERAL", "SELECT Codigo FROM EMPRESA WHERE Codigo = 7").isEmpty(), c.filaQueda);
        otra.reset();
        EXPECT_EQ(ArchivoBaseDatos("EMPRESA7"), c.archivoQueda);
        if (c.enUso) {
            // The list is searched for a whole entry, so the reason given by the database has to
            // follow the form's own words exactly.
            EXPECT_TRUE(Respuestas::textos.contains(
                "A: ¡La Base de Datos no ha sido eliminada!. Motivo: No se ha podido obtener acceso exclusivo porque "
                "la base de datos 'EMPRESA7' está en uso."))
                << Respuestas::textos.join('\n').toStdString();
        }
        form.reset();
    }
}

TEST_F(Empresas, AnExistingCodeIsRefusedWhenLeavingTheKey)
{
    TfGENEEMPR& f = Abrir();
    f.AgregarClick();
    // Code 1 is within the range but belongs to Primera, so only the duplicate check can refuse
    // it.
    f.Table1->FieldByName("Codigo")->SetAsInteger(1);
    EXPECT_FALSE(f.SalirColumna());
    EXPECT_TRUE(Respuestas::textos.contains("A: ¡ Ya existe el registro !")) << Respuestas::textos.join('\n').toStdString();
    // Still one row: the refused company was not written.
    EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM EMPRESA"), QStringList{"1"});
}
