// Copying records to other companies on three company catalogs and a
// general one: the companies offered, the three methods, headers with their
// lines kept consistent, long keys, columns in another order, a failed
// insertion undone, a company that cannot be reached, and the choice of the
// companies of a consolidation.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECOPI.h"
#include "platform/db/DbSession.h"
#include "platform/db/TField.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <sqlite3.h>

#include <memory>
#include <optional>

namespace {

// "tipo|texto" of each message; confirmations take the answers in turn
// (none left: their default).
QStringList mensajes;
QStringList respuestas;

// Installed as the global ServicioMensaje in SetUp, so no message waits for a person. Every
// message is recorded, whatever its type, but only types C and P take an answer; for the others
// Respuesta is emptied. An answer is removed from respuestas when used, so a test that runs
// several copies has to refill the list before each one that asks.
void Responder(const QString& Tipo, const QString& Texto, const QString& Defecto, QString& Respuesta)
{
    mensajes << Tipo + u'|' + Texto;
    if (Tipo == "C" || Tipo == "P")
        Respuesta = respuestas.isEmpty() ? Defecto : respuestas.takeFirst();
    else
        Respuesta.clear();
}

// The statements the company connection is sent, as written for the server.
QStringList enviadas;

// A SQLite session that keeps the text of each statement passed to Execute. It lets a test check
// wording that matters on the real server but makes no difference to the rows SQLite returns.
class SesionTraza : public SqliteDbSession {
public:
    void Open(const TConnectionParams& params) override
    {
        // The parameters arrive const, so the provider name is put back in a copy; the base
        // session is then opened with its usual name instead of the one registered for tracing.
        TConnectionParams p = params;
        p.ConnectionString.replace("Provider=SQLiteTraza", "Provider=SQLite");
        SqliteDbSession::Open(p);
    }
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeout) override
    {
        // Recorded before it runs, so a statement that fails is kept too.
        enviadas << sql;
        return SqliteDbSession::Execute(sql, params, timeout);
    }
};

// Only usable inside a quoted SQL literal: it closes the quote, appends the two characters and
// opens the quote again. '1" + CRLF + "2' becomes '1' + CHAR(13) + CHAR(10) + '2'.
const QString CRLF = QStringLiteral("' + CHAR(13) + CHAR(10) + '");

// What the user does with the list: the items chosen (by position), the
// method and the consistency box; what the form showed is kept.
struct Eleccion {
    // Position 0 is the entry Todas, so companies start at 1. In a copy the current company is
    // left out and {2} means Tercera; in a consolidation it is listed first and {1} means Primera.
    QList<int> items;
    // Has to be the exact object name of one of the form's radio buttons, because Elegir finds the
    // button by it.
    const char* metodo = "AgregarYSustituir";
    bool consistencia = false;
};

// Fixture with a general catalog and one catalog per company. Company 1 is the current one and the
// source of the copies; the user ANA may use companies 1 to 3. PIEZA acts as header table and
// PIEZALIN as its lines. Each test scripts the answers and the dialog, runs a copy and compares
// the rows found in the target catalogs.
class CopiaEmpresas : public EntornoEstructura {
protected:
    // These settings are globals of the program, so their values are saved here and put back in
    // TearDown; otherwise one test's user, company or message service would reach the next.
    QString nivelAnterior, usuarioAnterior;
    int empresaAnterior = 0;
    TServicioMensaje servicioAnterior = nullptr;
    std::unique_ptr<TForm> formulario;
    std::unique_ptr<TfGENECOPI> copia;
    // Of the last form shown: its caption, items, and method panel.
    QString titulo, origen;
    // Written only when the script of Elegir runs. A test that expects no form must clear it
    // first, or it would compare the list of an earlier one.
    QStringList lista;
    int alturaMetodo = 0;
    bool consistenciaVisible = false;

    // Virtual so that a derived fixture can decide which company databases exist. SetUp runs after
    // construction, so the override is the one called.
    virtual QStringList Catalogos() const { return {"EMPRESA1", "EMPRESA2", "EMPRESA3"}; }

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        usuarioAnterior = CodigoUsuarioActual;
        empresaAnterior = CodigoEmpresaActual;
        servicioAnterior = ServicioMensaje;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        CodigoUsuarioActual = QStringLiteral("ANA");
        CodigoEmpresaActual = 1;
        ServicioMensaje = &Responder;
        mensajes.clear();
        respuestas.clear();
        enviadas.clear();

        // User fields, read while the general tables are created.
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT "
                            "DEFAULT 0, NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                            "(NombreTabla, OrdenCampo))");
        // EMPRESA is created holding company 1 (whose database is there).
        ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", ""));
        Ejecutar("GENERAL", "UPDATE EMPRESA SET Nombre = 'Primera' WHERE Codigo = 1");
        const QStringList otras = {"Segunda", "Tercera", "Cuarta"};
        // Codes run from 2: Segunda 2, Tercera 3, Cuarta 4. Cuarta is in the table from the start
        // but outside ANA's profile, so it is offered only if a test widens the profile.
        for (int i = 0; i < otras.size(); ++i)
            Ejecutar("GENERAL",
                     QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (%1, '%2')").arg(i + 2).arg(otras[i]));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        // The profile holds one company code per line, here 1, 2 and 3.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Empresas) VALUES ('ANA', 'Ana', '1" + CRLF + "2" +
                                CRLF + "3')");

        // All the catalogs get the same two empty tables; tests that need a different layout alter
        // them afterwards. The key is 40 characters wide, which the long key test fills
        // completely.
        for (const QString& catalogo : Catalogos()) {
            if (catalogo != "EMPRESA1")
                CrearBaseDatos(catalogo);
            Ejecutar(catalogo, "CREATE TABLE PIEZA (Codigo VARCHAR(40) NOT NULL, Nombre VARCHAR(30) DEFAULT '', "
                               "CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))");
            Ejecutar(catalogo, "CREATE TABLE PIEZALIN (Pieza VARCHAR(40) NOT NULL, Linea INT NOT NULL, "
                               "Texto VARCHAR(30) DEFAULT '', CONSTRAINT PIEZALIN_Clave1 PRIMARY KEY (Pieza, Linea))");
        }
        // Company 1 has A1 to A5, company 2 only an old A2 and company 3 nothing. A2 is therefore
        // the one key that exists on both sides, and its name, nuevo or viejo, tells whether it
        // was replaced.
        for (const char* codigo : {"A1", "A2", "A3", "A4", "A5"})
            Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO PIEZA VALUES ('%1', 'nuevo %1')").arg(codigo));
        Ejecutar("EMPRESA2", "INSERT INTO PIEZA VALUES ('A2', 'viejo A2')");
        formulario = std::make_unique<TForm>(Application());
        copia = std::make_unique<TfGENECOPI>(Application());
        // Creating the tables may have left messages, so the list is emptied again and each test
        // counts only its own.
        mensajes.clear();
    }
    void TearDown() override
    {
        // The form and the tables go first, while the environment of the base class is still
        // standing.
        copia.reset();
        formulario.reset();
        // Cleared here and not in the test that sets it, so it is reset even when an assertion
        // ends that test early.
        TModuloDatos::SeleccionarEmpresasAConsolidar = nullptr;
        ListaEmpresas.Clear();
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        CodigoUsuarioActual = usuarioAnterior;
        CodigoEmpresaActual = empresaAnterior;
        EntornoEstructura::TearDown();
    }

    // An open table of the current company, as a maintenance form holds it.
    TKVOTable* Tabla(const QString& nombre)
    {
        // The table is tied to formulario, and callers normally just drop the pointer. The opening
        // is checked with EXPECT because a fatal assertion can't be used in a function that
        // returns a value.
        auto* t = new TKVOTable(formulario.get());
        t->SetName(nombre);
        t->SetTableName(nombre);
        EXPECT_TRUE(marco->AperturaTablaOK(t)) << nombre.toStdString();
        return t;
    }
    // The user's answer to the list.
    TScriptedModalDialogs::TScript Elegir(const Eleccion& e)
    {
        // The choice is captured by value: the script runs later, when the form is shown, and by
        // then the temporary Eleccion passed by the test no longer exists.
        return [this, e](TForm& form) {
            // The cast is to a reference, so a form of another class throws instead of being
            // filled in by mistake.
            auto& f = dynamic_cast<TfGENECOPI&>(form);
            titulo = f.Caption();
            origen = f.EditEmpresaOrigen->Caption();
            lista.clear();
            for (int i = 0; i < f.ListaEmpresas->count(); ++i)
                lista << f.ListaEmpresas->item(i)->text();
            // Read while the form is on screen: isVisible is false for a control whose window is
            // hidden, so asking after the dialog closes would tell nothing.
            alturaMetodo = f.PanelMetodo->height();
            consistenciaVisible = f.MantenerConsistencia->isVisible();
            for (const int i : e.items)
                f.ListaEmpresas->item(i)->setSelected(true);
            f.findChild<QRadioButton*>(e.metodo)->setChecked(true);
            f.MantenerConsistencia->SetChecked(e.consistencia);
            f.pbConforme->click();
        };
    }
    QStringList Piezas(const QString& catalogo) const
    {
        return Filas(catalogo, "SELECT Codigo, Nombre FROM PIEZA ORDER BY Codigo");
    }
    QStringList LineasDe(const QString& catalogo) const
    {
        return Filas(catalogo, "SELECT Pieza, Linea, Texto FROM PIEZALIN ORDER BY Pieza, Linea");
    }
    // A trigger written straight into a catalog's file.
    void Disparador(const QString& catalogo, const char* sql) const
    {
        // Opens its own connection to the catalog's file, so the SQLite trigger syntax reaches the
        // engine exactly as written, without going through the program's session. It is closed at
        // once so as not to hold the file during the copy.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((carpeta.path() + u'/' + catalogo + ".db").toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Keeps the messages of types A and E and drops the confirmations, so an empty result means
    // the copy gave no notice of trouble.
    QStringList Avisos() const { return mensajes.filter(QRegularExpression("^[AE]\\|")); }
};

// PIEZA as a target must hold it after a full copy of the five records of SetUp.
const QStringList Todas = {"A1|nuevo A1", "A2|nuevo A2", "A3|nuevo A3", "A4|nuevo A4", "A5|nuevo A5"};

// Each case restores the same starting point, runs one copy and checks both target companies, so a
// copy that reached a company not chosen is noticed too. With {2}, for example, company 3 gets the
// rows and company 2 must still hold only its old A2.
TEST_F(CopiaEmpresas, TheCompaniesChosenGetTheActiveRecords)
{
    struct Caso {
        const char* nombre;
        const char* empresas; // the profile's companies
        QStringList respuestas;
        bool rango;
        Eleccion eleccion;
        QStringList lista; // items shown (empty: the form is not shown)
        QStringList en2, en3;
    };
    const QStringList viejo = {"A2|viejo A2"};
    // Primera is missing because it is the current company, and Cuarta because the profile doesn't
    // include it.
    const QStringList listaCompleta = {"Todas", "Segunda", "Tercera"};
    const Caso casos[] = {
        {"Todas: every allowed company but the current one", "1\r\n2\r\n3", {"SI", "SI"}, false, {{0}}, listaCompleta,
         Todas, Todas},
        {"one company", "1\r\n2\r\n3", {"SI", "SI"}, false, {{2}}, listaCompleta, viejo, Todas},
        {"a profile allowing no other company", "1", {"SI", "SI"}, false, {{0}}, {"Todas"}, viejo, {}},
        {"a table ranged to three records", "1\r\n2\r\n3", {"SI", "SI"}, true, {{2}}, listaCompleta, viejo,
         {"A2|nuevo A2", "A3|nuevo A3", "A4|nuevo A4"}},
        {"the first confirmation declined", "1\r\n2\r\n3", {"NO"}, false, {{0}}, {}, viejo, {}},
        {"the second confirmation declined", "1\r\n2\r\n3", {"SI", "NO"}, false, {{0}}, {}, viejo, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The case writes real line breaks, which are turned into the CHAR expression that fits
        // inside the SQL literal.
        Ejecutar("GENERAL", QStringLiteral("UPDATE USUARIO SET Empresas = '%1' WHERE Codigo = 'ANA'")
                                .arg(QString(c.empresas).replace("\r\n", CRLF)));
        // A2 is present after every case, replaced or not, so deleting the other rows and
        // resetting its name is enough to restore company 2.
        Ejecutar("EMPRESA2", "DELETE FROM PIEZA WHERE Codigo <> 'A2'");
        Ejecutar("EMPRESA2", "UPDATE PIEZA SET Nombre = 'viejo A2'");
        Ejecutar("EMPRESA3", "DELETE FROM PIEZA");
        TKVOTable* piezas = Tabla("PIEZA");
        // Both ends are included: A2, A3 and A4 are copied, A1 and A5 are not.
        if (c.rango)
            piezas->SetRange({"A2"}, {"A4"});
        respuestas = c.respuestas;
        // A declined confirmation shows no form and leaves the list untouched, so the one from the
        // previous case has to go.
        lista.clear();
        TScriptedModalDialogs dialogos;
        dialogos.Add(Elegir(c.eleccion));
        copia->CopiarRegistrosAOtrasEmpresas(piezas);
        // Declining either of the two confirmations must end the copy before the form appears.
        EXPECT_EQ(dialogos.Shown(), c.lista.isEmpty() ? 0 : 1);
        EXPECT_EQ(lista, c.lista);
        EXPECT_EQ(Piezas("EMPRESA2"), c.en2);
        EXPECT_EQ(Piezas("EMPRESA3"), c.en3);
        EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join("\n").toStdString();
        EXPECT_FALSE(copia->Empresa->Active());
        delete piezas;
    }
    // The declined cases show no form, so these values come from the last case that did, the
    // ranged one.
    EXPECT_EQ(titulo, "Copiar datos desde la empresa Primera");
    EXPECT_EQ(origen, "Primera");
    // Without asking, straight to the list.
    respuestas.clear();
    mensajes.clear();
    TScriptedModalDialogs dialogos;
    dialogos.Add(Elegir({{1}}));
    copia->CopiarRegistrosAOtrasEmpresas(Tabla("PIEZA"), "SinPreguntar");
    EXPECT_EQ(Piezas("EMPRESA2"), Todas);
    // An unanswered confirmation would silently take its default and the copy could still succeed,
    // so the messages are searched to prove that nothing was asked.
    EXPECT_TRUE(mensajes.filter(QRegularExpression("^C\\|")).isEmpty());
}

// The key A2, present on both sides, and the four others, missing in company 2, tell the methods
// apart. Agregar inserts the four and leaves viejo A2; Sustituir renews A2 and inserts none;
// AgregarYSustituir does both.
TEST_F(CopiaEmpresas, EachMethodTreatsTheRowsAlreadyThereItsOwnWay)
{
    struct Caso {
        const char* metodo;
        QStringList en2;
    };
    const Caso casos[] = {
        {"AgregarYSustituir", Todas},
        {"Agregar", {"A1|nuevo A1", "A2|viejo A2", "A3|nuevo A3", "A4|nuevo A4", "A5|nuevo A5"}},
        {"Sustituir", {"A2|nuevo A2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        Ejecutar("EMPRESA2", "DELETE FROM PIEZA WHERE Codigo <> 'A2'");
        Ejecutar("EMPRESA2", "UPDATE PIEZA SET Nombre = 'viejo A2'");
        TScriptedModalDialogs dialogos;
        dialogos.Add(Elegir({{1}, c.metodo}));
        copia->CopiarRegistrosAOtrasEmpresas(Tabla("PIEZA"), "SinPreguntar");
        EXPECT_EQ(Piezas("EMPRESA2"), c.en2);
        EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join("\n").toStdString();
    }
}

// Headers A1 (two lines) and A2 (three); the second company holds A2 with one
// line of its own.
class CopiaCabecerasLineas : public CopiaEmpresas {
protected:
    TKVOTable* cabeceras = nullptr;
    TKVOTable* lineas = nullptr;

    void SetUp() override
    {
        // The base fixture builds the catalogs first; its five records are then cut down to the
        // two headers that have lines.
        CopiaEmpresas::SetUp();
        Ejecutar("EMPRESA1", "DELETE FROM PIEZA WHERE Codigo NOT IN ('A1', 'A2')");
        for (const QString pieza : {"A1", "A2"})
            for (int l = 1; l <= (pieza == "A1" ? 2 : 3); ++l)
                Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO PIEZALIN VALUES ('%1', %2, 'nueva %1-%2')").arg(pieza).arg(l));
        Ejecutar("EMPRESA2", "INSERT INTO PIEZALIN VALUES ('A2', 1, 'propia A2-1')");
        cabeceras = Tabla("PIEZA");
        auto* fuente = new TKVODataSource(formulario.get());
        fuente->SetName("DataSource1");
        formulario->LoadedAll();
        lineas = Tabla("PIEZALIN");
        // Names the column of the header table; in the lines table the matching column is called
        // Pieza.
        lineas->SetMasterFields("Codigo");
        lineas->SetMasterSource(fuente);
        fuente->SetDataSet(cabeceras);
        // Leaves the header on A1, the record the test later expects to find it on after the copy.
        cabeceras->First();
    }
};

TEST_F(CopiaCabecerasLineas, LinesFollowTheirHeaderAndConsistencyKeepsAnExistingHeadersLines)
{
    const QStringList todas = {"A1|1|nueva A1-1", "A1|2|nueva A1-2", "A2|1|nueva A2-1", "A2|2|nueva A2-2",
                               "A2|3|nueva A2-3"};
    struct Caso {
        const char* nombre;
        Eleccion eleccion;
        QStringList piezas, lineas;
    };
    const Caso casos[] = {
        {"consistency in Agregar: the existing header keeps its own lines",
         {{1}, "Agregar", true},
         {"A1|nuevo A1", "A2|viejo A2"},
         {"A1|1|nueva A1-1", "A1|2|nueva A1-2", "A2|1|propia A2-1"}},
        {"consistency in Agregar y Sustituir: both headers with all their lines",
         {{1}, "AgregarYSustituir", true},
         {"A1|nuevo A1", "A2|nuevo A2"},
         todas},
        {"without consistency, Agregar adds the missing lines of every header",
         {{1}, "Agregar", false},
         {"A1|nuevo A1", "A2|viejo A2"},
         {"A1|1|nueva A1-1", "A1|2|nueva A1-2", "A2|1|propia A2-1", "A2|2|nueva A2-2", "A2|3|nueva A2-3"}},
        {"consistency is not for Sustituir",
         {{1}, "Sustituir", true},
         {"A2|nuevo A2"},
         {"A2|1|nueva A2-1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ejecutar("EMPRESA2", "DELETE FROM PIEZA WHERE Codigo <> 'A2'");
        Ejecutar("EMPRESA2", "UPDATE PIEZA SET Nombre = 'viejo A2'");
        // The lines are emptied and put back because, unlike the header, they can change in number
        // from one case to the next.
        Ejecutar("EMPRESA2", "DELETE FROM PIEZALIN");
        Ejecutar("EMPRESA2", "INSERT INTO PIEZALIN VALUES ('A2', 1, 'propia A2-1')");
        // Copying headers with lines asks twice as well, and the answers are used up in each case.
        respuestas = {"SI", "SI"};
        TScriptedModalDialogs dialogos;
        dialogos.Add(Elegir(c.eleccion));
        copia->CopiarRegistrosAOtrasEmpresasCabLin(cabeceras, lineas);
        EXPECT_EQ(Piezas("EMPRESA2"), c.piezas);
        EXPECT_EQ(LineasDe("EMPRESA2"), c.lineas);
        EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join("\n").toStdString();
        // The header is back on the record it was on.
        EXPECT_EQ(cabeceras->FieldByName("Codigo")->AsString(), "A1");
    }
    // The consistency box is offered because a line table was passed, and the method panel then
    // has its full height.
    EXPECT_TRUE(consistenciaVisible);
    EXPECT_EQ(alturaMetodo, copia->AlturaPanelMetodo);
}

// The trigger rejects only the insertion of A2. Replacing a row deletes the old one before
// inserting, so viejo A2 can still be there only if that deletion was undone. A1 stays copied,
// which shows that a failure undoes the header it happened in and not the ones before it.
TEST_F(CopiaCabecerasLineas, AHeaderWhoseInsertionFailsKeepsItsOldRow)
{
    Disparador("EMPRESA2", "CREATE TRIGGER BLOQUEO BEFORE INSERT ON PIEZA WHEN NEW.Codigo = 'A2' "
                           "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    respuestas = {"SI", "SI"};
    TScriptedModalDialogs dialogos;
    dialogos.Add(Elegir({{1}, "AgregarYSustituir", true}));
    copia->CopiarRegistrosAOtrasEmpresasCabLin(cabeceras, lineas);
    // A1 went in with its lines before A2 failed; A2 kept its row and line.
    EXPECT_EQ(Piezas("EMPRESA2"), QStringList({"A1|nuevo A1", "A2|viejo A2"}));
    EXPECT_EQ(LineasDe("EMPRESA2"), QStringList({"A1|1|nueva A1-1", "A1|2|nueva A1-2", "A2|1|propia A2-1"}));
    // Fatal, because the next checks take the last element of the list.
    ASSERT_FALSE(Avisos().isEmpty());
    EXPECT_TRUE(Avisos().last().startsWith("A|No se han podido copiar los registros a la empresa 2. Motivo: "))
        << Avisos().join("\n").toStdString();
    EXPECT_TRUE(Avisos().last().contains("bloqueado"));
    // The failed header must not leave a transaction open, or later work would fall inside it.
    EXPECT_FALSE(TransaccionActiva);
}

// The two keys are 40 characters long and differ only in the last. On SQL Server a CAST to VARCHAR
// without a length keeps 30 characters, so both would become the same 30 X and deleting A would
// take B with it. The wording of the deletions is therefore checked as well as the rows.
TEST_F(CopiaEmpresas, LongKeysThatDifferAtTheirEndStayApartAndTheCastHoldsThem)
{
    RegisterDbProvider("SQLiteTraza", [] { return std::make_unique<SesionTraza>(); });
    // The driver is changed with the connection closed; reopening it creates the session that
    // records the statements.
    empresa->Close();
    empresa->SetDriverName("SQLiteTraza");
    empresa->Open();
    const QString comun(39, u'X');
    Ejecutar("EMPRESA1", "DELETE FROM PIEZA");
    Ejecutar("EMPRESA1", "INSERT INTO PIEZA VALUES ('" + comun + "A', 'nuevo A')");
    Ejecutar("EMPRESA1", "INSERT INTO PIEZALIN VALUES ('" + comun + "A', 1, 'linea A')");
    // Key A is to be replaced, while B exists only in the targets and must survive.
    for (const char* catalogo : {"EMPRESA2", "EMPRESA3"}) {
        Ejecutar(catalogo, "DELETE FROM PIEZA");
        Ejecutar(catalogo, "INSERT INTO PIEZA VALUES ('" + comun + "A', 'viejo A')");
        Ejecutar(catalogo, "INSERT INTO PIEZA VALUES ('" + comun + "B', 'solo B')");
    }
    // Through the table copy into the second company, through the
    // consistency copy into the third.
    TKVOTable* piezas = Tabla("PIEZA");
    TKVOTable* lineas = Tabla("PIEZALIN");
    struct Caso {
        int item;
        const char* catalogo;
        bool consistencia;
    };
    // Position 1 is Segunda and 2 is Tercera, matching the catalog named beside each.
    for (const Caso& c : {Caso{1, "EMPRESA2", false}, Caso{2, "EMPRESA3", true}}) {
        SCOPED_TRACE(c.catalogo);
        // Otherwise the deletions of the first case would be counted in the second.
        enviadas.clear();
        TScriptedModalDialogs dialogos;
        dialogos.Add(Elegir({{c.item}, "AgregarYSustituir", c.consistencia}));
        respuestas = {"SI", "SI"};
        copia->CopiarRegistrosAOtrasEmpresasCabLin(piezas, lineas);
        // RIGHT reduces each long key to the one character that differs.
        EXPECT_EQ(Filas(c.catalogo, "SELECT RIGHT(Codigo, 1), Nombre FROM PIEZA ORDER BY Codigo"),
                  QStringList({"A|nuevo A", "B|solo B"}));
        EXPECT_EQ(Filas(c.catalogo, "SELECT RIGHT(Pieza, 1), Texto FROM PIEZALIN"), QStringList({"A|linea A"}));
        const QStringList borrados = enviadas.filter("DELETE FROM");
        // With no deletion recorded the loop below would check nothing and still pass.
        ASSERT_FALSE(borrados.isEmpty());
        for (const QString& s : borrados) {
            // Headers are deleted by Codigo and lines by Pieza, so either cast is accepted.
            EXPECT_TRUE(s.contains("CAST(Codigo AS NVARCHAR(4000))") || s.contains("CAST(Pieza AS NVARCHAR(4000))"))
                << s.toStdString();
            EXPECT_FALSE(s.contains("AS VARCHAR)")) << s.toStdString();
        }
        EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join("\n").toStdString();
    }
    RegisterSqliteProvider();
}

// Company 1 has the columns as Codigo, Nombre, Color and company 3 as Color, Codigo, Nombre.
// Values copied by position would put A1 in Color, nuevo A1 in Codigo and rojo in Nombre, so the
// copy has to match columns by name.
TEST_F(CopiaEmpresas, ColumnsInAnotherOrderTakeTheirOwnValues)
{
    // The third company got the user field first and the name last.
    Ejecutar("EMPRESA3", "DROP TABLE PIEZA");
    Ejecutar("EMPRESA3", "CREATE TABLE PIEZA (Color VARCHAR(10) DEFAULT '', Codigo VARCHAR(40) NOT NULL, "
                         "Nombre VARCHAR(30) DEFAULT '', CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))");
    // Done before the table is opened, so that the open table includes the new column, which is
    // added at the end.
    Ejecutar("EMPRESA1", "ALTER TABLE PIEZA ADD Color VARCHAR(10) DEFAULT '' NULL");
    Ejecutar("EMPRESA1", "UPDATE PIEZA SET Color = 'rojo'");
    Ejecutar("EMPRESA1", "DELETE FROM PIEZA WHERE Codigo NOT IN ('A1', 'A2')");
    TKVOTable* piezas = Tabla("PIEZA");
    TKVOTable* lineas = Tabla("PIEZALIN");
    // The copy with consistency and the one without are both run, since each has to pair the
    // columns properly.
    for (const bool consistencia : {false, true}) {
        SCOPED_TRACE(consistencia);
        Ejecutar("EMPRESA3", "DELETE FROM PIEZA");
        TScriptedModalDialogs dialogos;
        dialogos.Add(Elegir({{2}, "AgregarYSustituir", consistencia}));
        respuestas = {"SI", "SI"};
        copia->CopiarRegistrosAOtrasEmpresasCabLin(piezas, lineas);
        EXPECT_EQ(Filas("EMPRESA3", "SELECT Codigo, Nombre, Color FROM PIEZA ORDER BY Codigo"),
                  QStringList({"A1|nuevo A1|rojo", "A2|nuevo A2|rojo"}));
        EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join("\n").toStdString();
    }
    // A company without the user field still gets the columns it has.
    TScriptedModalDialogs dialogos;
    // Company 2 has no Color column; the copy must leave that value out instead of failing.
    dialogos.Add(Elegir({{1}}));
    copia->CopiarRegistrosAOtrasEmpresas(piezas, "SinPreguntar");
    EXPECT_EQ(Piezas("EMPRESA2"), QStringList({"A1|nuevo A1", "A2|nuevo A2"}));
}

// The third company is listed but its catalog does not exist; the fourth,
// after it, can be reached.
class CopiaEmpresaInaccesible : public CopiaEmpresas {
protected:
    QStringList Catalogos() const override { return {"EMPRESA1", "EMPRESA2", "EMPRESA4"}; }
};

// Companies are copied in list order: 2 is completed, 3 fails and 4 is not attempted. What was
// already copied to 2 stays, so a stopped run is not undone as a whole.
TEST_F(CopiaEmpresaInaccesible, ACompanyThatCannotBeReachedStopsTheCopy)
{
    // Adds company 4 to the profile, so that one reachable company comes after the one that fails.
    Ejecutar("GENERAL", "UPDATE USUARIO SET Empresas = '1" + CRLF + "2" + CRLF + "3" + CRLF + "4'");
    TScriptedModalDialogs dialogos;
    dialogos.Add(Elegir({{0}}));
    copia->CopiarRegistrosAOtrasEmpresas(Tabla("PIEZA"), "SinPreguntar");
    EXPECT_EQ(lista, QStringList({"Todas", "Segunda", "Tercera", "Cuarta"}));
    EXPECT_EQ(Piezas("EMPRESA2"), Todas);
    // The catalog and its table exist, so finding no rows shows that the copy stopped and not that
    // company 4 was out of reach.
    EXPECT_TRUE(Piezas("EMPRESA4").isEmpty());
    // Exactly one notice: the failure is reported once. The check is fatal because the next ones
    // read the first element.
    ASSERT_EQ(Avisos().size(), 1) << Avisos().join("\n").toStdString();
    EXPECT_TRUE(Avisos()[0].startsWith("A|No se han podido copiar los registros a la empresa 3. Motivo: "))
        << Avisos()[0].toStdString();
    EXPECT_TRUE(Avisos()[0].contains("EMPRESA3")) << Avisos()[0].toStdString();
}

// The data module reaches the form through a function pointer, set here, and leaves the codes of
// the chosen companies in the global ListaEmpresas. The same form is used as for the copy, but
// without its method and source panels and with the current company among the choices.
TEST_F(CopiaEmpresas, TheConsolidationChoosesAmongAllAllowedCompanies)
{
    TModuloDatos::SeleccionarEmpresasAConsolidar = &SeleccionarEmpresasAConsolidar;
    struct Caso {
        const char* nombre;
        // Two different user actions: no value presses Cancel, while an empty list accepts with
        // nothing selected. Both must give no codes.
        std::optional<QList<int>> items; // none: cancelled
        QStringList codigos;
    };
    // The last case selects position 3 before position 1, yet the codes come out as 1 and 3,
    // following the list and not the order of selection.
    const Caso casos[] = {
        {"cancelled", std::nullopt, {}},
        {"nothing chosen", QList<int>{}, {}},
        {"Todas: the current company too", QList<int>{0}, {"1", "2", "3"}},
        {"two companies, in list order", QList<int>{3, 1}, {"1", "3"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A leftover code that must be gone after every case, the cancelled one included.
        ListaEmpresas.Add("9");
        TScriptedModalDialogs dialogos;
        if (c.items)
            dialogos.Add(Elegir({*c.items}));
        else
            dialogos.Add([this](TForm& form) {
                auto& f = dynamic_cast<TfGENECOPI&>(form);
                titulo = f.Caption();
                EXPECT_FALSE(f.PanelMetodo->isVisible());
                EXPECT_FALSE(f.PanelEmpresaOrigen->isVisible());
                // Something is selected before cancelling, to show that the selection is then
                // ignored.
                f.ListaEmpresas->item(0)->setSelected(true);
                f.pbCancelar->click();
            });
        TModuloDatos::CrearListaEmpresasAConsolidar();
        EXPECT_EQ(ListaEmpresas.Lines(), c.codigos);
    }
    // Both values come from the last form shown, the one of the final case.
    EXPECT_EQ(titulo, "Seleccionar las Empresas a Consolidar");
    EXPECT_EQ(lista, QStringList({"Todas", "Primera", "Segunda", "Tercera"}));
    EXPECT_FALSE(copia->Empresa->Active());
}

// Copying a single table leaves the consistency box without a use, so it is hidden and the panel
// shrinks by 30. The test also saves a picture of the form for a person to look at.
TEST_F(CopiaEmpresas, TheMethodPanelIsLowerWithoutLineTables)
{
    // Guarantees that the height expected below, 30 less, is still positive.
    ASSERT_GT(copia->AlturaPanelMetodo, 30);
    TScriptedModalDialogs dialogos;
    dialogos.Add([this](TForm& form) {
        auto& f = dynamic_cast<TfGENECOPI&>(form);
        alturaMetodo = f.PanelMetodo->height();
        consistenciaVisible = f.MantenerConsistencia->isVisible();
        // Lets pending layout and paint events finish, so the picture shows the form as a user
        // would see it.
        QCoreApplication::processEvents();
        // The folder is next to the one holding the executable, so it doesn't depend on the
        // working directory.
        const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/";
        QDir().mkpath(carpeta);
        EXPECT_TRUE(f.grab().save(carpeta + "CopiaEmpresas.png"));
        f.pbCancelar->click();
    });
    copia->CopiarRegistrosAOtrasEmpresas(Tabla("PIEZA"), "SinPreguntar");
    EXPECT_EQ(alturaMetodo, copia->AlturaPanelMetodo - 30);
    EXPECT_FALSE(consistenciaVisible);
    // The form was cancelled, so company 2 must keep just the row it started with.
    EXPECT_EQ(Piezas("EMPRESA2"), QStringList({"A2|viejo A2"}));
}

} // namespace
