// The programmable listing's SQL: filter lines by field type, the From/To
// conditions, and the statement (selection order, filters, sorting, the
// analysis-group columns), run on the embedded engine where it matters.
#include "../datamodule/UsuariosPrueba.h"

#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "genew/tools/GENECPRO.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TStringGrid.h"
#include "platform/os/FakesOs.h"
#include "support/LibroExcelPrueba.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <utility>

#include <gtest/gtest.h>

namespace {

// One row of the table below. The middle five strings go to LineaFiltroListado in the order they
// are declared, and nombre appears only in the failure message.
struct CasoLinea {
    const char* nombre;
    QString campo, operador, valor, tipo, formato;
    QString esperada; // empty: no line
};

// Whatever the field type, the value ends up between apostrophes; the type decides how its text is
// rewritten first. Strings double their inner apostrophes, floats are normalised to six decimals
// with a point, and dates typed day first are rewritten in the format passed in. An unreadable
// date gives no line at all, while an unreadable number gives a line comparing with zero.
TEST(LineaFiltroListado, LiteralPorTipoDeCampo)
{
    // In the third row the value starts with an apostrophe. Doubling it turns ') OR (1=1 into '')
    // OR (1=1, and the outer quotes then hold the whole text as one literal, so its parentheses
    // stay data. The two date rows typed 24/12/2024 differ in the format: mm/dd/yyyy gives
    // 12/24/2024, dd/mm/yyyy leaves the text as it was.
    const CasoLinea casos[] = {
        {"texto", "Nombre", "=", "Ana", "ftString", "mm/dd/yyyy", "(Nombre = 'Ana')"},
        {"comilla doblada", "Nombre", "=", "O'Neil", "ftString", "mm/dd/yyyy", "(Nombre = 'O''Neil')"},
        {"cierre dentro del literal", "Nombre", "<>", "') OR (1=1", "ftString", "mm/dd/yyyy",
         "(Nombre <> ''') OR (1=1')"},
        {"real con punto", "Importe", ">=", "1.5", "ftFloat", "mm/dd/yyyy", "(Importe >= '1.500000')"},
        {"real con coma", "Importe", ">=", "1,5", "ftFloat", "mm/dd/yyyy", "(Importe >= '1.500000')"},
        {"real ilegible cuenta 0", "Importe", "<", "abc", "ftFloat", "mm/dd/yyyy", "(Importe < '0.000000')"},
        {"fecha en formato del servidor", "Fecha", ">", "24/12/2024", "ftDate", "mm/dd/yyyy",
         "(Fecha > '12/24/2024')"},
        {"fecha y hora en modo data set", "Alta", "<=", "24/12/2024", "ftDateTime", "dd/mm/yyyy",
         "(Alta <= '24/12/2024')"},
        {"fecha que no se lee", "Fecha", "=", "32/13/2024", "ftDate", "mm/dd/yyyy", ""},
        {"hora como texto", "Hora", "=", "10:30", "ftTime", "mm/dd/yyyy", "(Hora = '10:30')"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LineaFiltroListado(c.campo, c.operador, c.valor, c.tipo, c.formato), c.esperada) << c.nombre;
}

// The AND goes at the end of the existing text, followed by CRLF, and only when there is both
// something before it and something to add. That way the memo never ends in a dangling AND, not
// even when the date of the new line could not be read.
TEST(AgregarLineaFiltro, AndSoloCuandoSeAgregaLaLinea)
{
    // The third row ends in a line break yet expects the same result as the second: a trailing
    // CRLF is absorbed, not left between the condition and its AND.
    struct {
        const char* nombre;
        QString memo, linea, esperado;
    } casos[] = {
        {"memo vacío", "", "(A = '1')", "(A = '1')"},
        {"segunda línea", "(A = '1')", "(B = '2')", "(A = '1') AND\r\n(B = '2')"},
        {"salto final", "(A = '1')\r\n", "(B = '2')", "(A = '1') AND\r\n(B = '2')"},
        {"fecha no leída: nada", "(A = '1')", "", "(A = '1')"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AgregarLineaFiltro(c.memo, c.linea), c.esperado) << c.nombre;
}

// Each field gives up to two conditions, >= for From and <= for To, and an empty bound gives none.
// The literals follow the rules of the filter lines: doubled apostrophes and dates rewritten in
// the requested format.
TEST(CondicionRangosListado, DesdeHastaPorTipo)
{
    // The rows cover both bounds, From alone, a From that cannot be read, and To alone. "Mala" has
    // a readable To, yet neither of its bounds appears in the expected texts: one unreadable date
    // drops the whole field.
    const QList<TRangoListado> rangos{
        {"Fecha", "ftDate", "01/02/2024", "31/12/2024"},
        {"Nombre", "ftString", "O'B", ""},
        {"Mala", "ftDate", "no", "31/12/2024"},
        {"Codigo", "ftInteger", "", "9"},
    };
    // In this form each condition has its own parentheses and the whole has another pair, so the
    // result can be joined to other conditions with AND as it stands.
    EXPECT_EQ(CondicionRangosListado(rangos, "mm/dd/yyyy"),
              "((Fecha >= '02/01/2024') AND (Fecha <= '12/31/2024') AND (Nombre >= 'O''B') AND (Codigo <= '9'))");
    // With the third argument true the same conditions come out without parentheses. The format
    // here is day first, so 31/12/2024 passes through unchanged instead of becoming 12/31/2024.
    EXPECT_EQ(CondicionRangosListado(rangos, "dd/mm/yyyy", true),
              "Fecha >= '01/02/2024' AND Fecha <= '31/12/2024' AND Nombre >= 'O''B' AND Codigo <= '9'");
    // A field with both bounds empty leaves an empty string, not an empty pair of parentheses,
    // which would be invalid SQL after WHERE.
    EXPECT_EQ(CondicionRangosListado({{"Codigo", "ftInteger", "", ""}}, "mm/dd/yyyy"), "");
}

TEST(SentenciaListado, SeleccionFiltrosOrdenYGrupos)
{
    // Clasificado is not set here, and the first case still expects an ORDER BY, so sorting is on
    // by default. "Foto" is in NoOrdenables without being selected, which must change nothing;
    // "Notas" is in both lists, so it is selected but left out of the ORDER BY.
    TConsultaListado base;
    base.Seleccionados = {"Nombre", "Codigo", "Notas"};
    base.NoOrdenables = {"Notas", "Foto"};
    base.TablaSQL = "dbo.CLIENTE";

    // Each case changes its own copy of base, so no case sees the changes of another and their
    // order does not matter.
    auto con = [&](auto cambio) {
        TConsultaListado c = base;
        cambio(c);
        return SentenciaListado(c);
    };
    struct {
        const char* nombre;
        QString obtenida, esperada;
    } casos[] = {
        {"orden de la selección, sin memos en el ORDER BY", SentenciaListado(base),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nORDER BY Nombre,Codigo"},
        {"sin clasificar", con([](TConsultaListado& c) { c.Clasificado = false; }),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla"},
        {"filtro y rangos", con([](TConsultaListado& c) {
             // Filtros is wrapped in an extra pair of parentheses before the AND, so an OR inside
             // the user's text could not swallow the ranges. Rangos comes already wrapped from
             // CondicionRangosListado and is added as it is.
             c.Clasificado = false;
             c.Filtros = "(Codigo > '1') AND\r\n(Nombre = 'A')";
             c.Rangos = "((Codigo <= '9'))";
         }),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nWHERE ((Codigo > '1') AND\r\n"
         "(Nombre = 'A')) AND ((Codigo <= '9'))"},
        {"sólo los diez primeros ordenan", con([](TConsultaListado& c) {
             // Eleven fields are selected and the statement returns the eleven, but K, the last
             // one, is missing from the ORDER BY.
             c.Seleccionados = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
         }),
         "SELECT A,B,C,D,E,F,G,H,I,J,K FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nORDER BY A,B,C,D,E,F,G,H,I,J"},
        {"grupos de análisis", con([](TConsultaListado& c) {
             // The category "Zona Venta" keeps its space in the literal that is compared and loses
             // it in the alias GA_ZonaVenta. The subquery is tied to each record through
             // dbo.CLIENTE.Codigo, and TOP 1 keeps it to a single value. Since the alias is born
             // in the inner SELECT, the outer one can select and sort by it as by a real column.
             c.Seleccionados = {"Codigo", "GA_ZonaVenta"};
             c.CategoriasGA = {"Zona Venta"};
             c.NombreTablaGA = "CLIENTE";
         }),
         "SELECT Codigo,GA_ZonaVenta FROM (SELECT *\r\n, (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER "
         "JOIN GRANALIS GR ON GR.Codigo = GT.GrupoAnalisis AND GR.CategoriaGrupo = 'Zona Venta'   WHERE "
         "GT.NombreTabla = 'CLIENTE' AND GT.ClaveTabla = dbo.CLIENTE.Codigo) AS GA_ZonaVenta\r\nFROM dbo.CLIENTE) "
         "Tabla\r\nORDER BY Codigo,GA_ZonaVenta"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtenida, c.esperada) << c.nombre;
}

// The lookup ignores case, as "cliente" shows, and returns the profile name, which may differ from
// the table name: PROVEEDR gives Proveedor. An unlisted table and an empty name both give an empty
// string, meaning no analysis groups.
TEST(PerfilGrupoAnalisis, SoloCuatroTablas)
{
    const std::pair<QString, QString> casos[] = {
        {"ARTICULO", "Articulo"}, {"cliente", "Cliente"}, {"PROVEEDR", "Proveedor"},
        {"CUENTA", "Cuenta"},     {"FACTURAS", ""},       {"", ""},
    };
    for (const auto& [tabla, perfil] : casos)
        EXPECT_EQ(PerfilGrupoAnalisis(tabla), perfil) << tabla.toStdString();
}

// --- The designer on a company of the embedded engine ---

class DisenadorListado : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so marco and the temporary directory
    // outlive the environment, the owner form and the designer built after them.
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TForm> propietario;
    // SetUp replaces two global settings for the duration of a test; their former values wait here
    // until TearDown puts them back.
    QString pathAnterior, aliasAnterior;
    // The table that Abrir hands to the designer. Tests that need another one repoint it before
    // calling Abrir. It is created with propietario as its owner and is not deleted here.
    TKVOTable* cliente = nullptr;
    std::unique_ptr<TfGENECPRO> disenador;

    // The order matters: the globals are set before the environment is built, CAMPOUSR exists
    // before the module is created, and the tables exist before one is opened. A failed ASSERT
    // here makes gtest skip the test body, so no test runs on a half-built company.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pathAnterior = PathBaseDatosGeneral;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        EntornoUsuarios::Sql("CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                             "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                             "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                             "(NombreTabla, OrdenCampo))");
        usuarios->CrearModulo();
        Sql("CREATE TABLE FORMLIST (Prefijo VARCHAR(20) NOT NULL, Nombre VARCHAR(60) NOT NULL, Titulo VARCHAR(100), "
            "ListaSeleccionado TEXT, ListaFiltrosSQL TEXT, CONSTRAINT FORMLIST_Clave1 PRIMARY KEY (Prefijo, Nombre))");
        Sql("CREATE TABLE CLIENTE (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(40), Alta DATETIME, Notas TEXT, "
            "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // The literals sent to the engine are month first: this record is dated 15 January 2024
        // and the next one 1 March. Values typed in the designer are day first, and the range test
        // below relies on that difference.
        Sql("INSERT INTO CLIENTE (Codigo, Nombre, Alta, Notas) VALUES ('1', 'Ana', '01/15/2024', 'x')");
        Sql("INSERT INTO CLIENTE (Codigo, Nombre, Alta, Notas) VALUES ('2', 'O''Neil', '03/01/2024', 'y')");
        CodigoUsuarioActual = "ADMIN";
        propietario = std::make_unique<TForm>(Application());
        propietario->SetName("fPrueba");
        cliente = new TKVOTable(propietario.get());
        cliente->SetName("Table1");
        cliente->SetTableName("dbo.CLIENTE");
        ASSERT_TRUE(marco.AperturaTablaOK(cliente)) << mensajesUsuarios.join("\n").toStdString();
        disenador = std::make_unique<TfGENECPRO>(Application());
        // Messages left over from the setup are dropped, so Dijo finds only what the test itself
        // provokes.
        mensajesUsuarios.clear();
    }
    // Takes things down in the reverse of the order in which SetUp built them: the designer goes
    // before the form that owns the tables it was shown, and both go before the environment those
    // tables were opened on.
    void TearDown() override
    {
        disenador.reset();
        propietario.reset();
        usuarios.reset();
        PathBaseDatosGeneral = pathAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
    }
    // Runs a statement on the "Database" alias, where the tables the designer works with live. A
    // query comes back as text with its fields joined by "|", which is how the tests compare whole
    // records.
    static QString Sql(const QString& sentencia) { return EntornoUsuarios::Sql(sentencia, "Database"); }
    // Returns a non-const reference from a const method, so that the const helpers below can reach
    // the designer's controls.
    TfGENECPRO& Form() const { return *disenador; }

    // Opens the designer and runs Guion on it while it is shown.
    void Abrir(std::function<void()> Guion, const QString& Alternativo = QString(), bool DataSet = false)
    {
        // ListadoProgramable does not return until the form is closed, so the script has to be
        // queued beforehand. An ASSERT that fails inside Guion leaves only that lambda, and the
        // close that follows it still runs.
        TScriptedModalDialogs guiones;
        guiones.Add([&](TForm& shown) {
            Guion();
            shown.close();
        });
        // One designer serves several openings in the same test, so the mode is set on each call
        // and not inherited from the last. True works on the caller's data set, false on a query
        // against the table.
        Form().pbDatabase_TablaLogica->setChecked(DataSet);
        Form().ListadoProgramable(cliente, Alternativo, QString(), QString());
        // If the designer refused to open, Guion would never run and its checks would pass
        // unnoticed. Counting the dialogs shown turns that into a failure and prints the messages
        // that explain it.
        EXPECT_EQ(guiones.Shown(), 1) << mensajesUsuarios.join("\n").toStdString();
    }
    QStringList Seleccionados() const
    {
        QStringList l;
        for (int i = 0; i < Form().LBSeleccionado->count(); ++i)
            l << Form().LBSeleccionado->item(i)->text();
        return l;
    }
    // Looks for a fragment in any message so far, so a caller that loops must clear
    // mensajesUsuarios between passes.
    bool Dijo(const QString& Texto) const
    {
        for (const QString& m : mensajesUsuarios)
            if (m.contains(Texto))
                return true;
        return false;
    }
};

TEST_F(DisenadorListado, FormatosPorTablaNombreAlternativoYDuplicado)
{
    Abrir([&] {
        EXPECT_EQ(Form().Titulo->text(), "Listado programable de la tabla CLIENTE");
        // With no saved format, the selection starts with the table's four fields in alphabetical
        // order, not in the order of the CREATE TABLE.
        EXPECT_EQ(Seleccionados(), QStringList({"Alta", "Codigo", "Nombre", "Notas"}));
        // takeItem hands the item over to the caller, so it has to be deleted here. Index 0 is
        // Alta, which is why the saved list below starts at Codigo.
        delete Form().LBSeleccionado->takeItem(0);
        Form().Titulo->setText("Clientes");
        Form().MemoFiltros->setPlainText("(Nombre = 'Ana')");
        // Each queued answer is the name given when the save asks for one. The second save gives
        // the same name again and must be turned down, leaving a single record in FORMLIST.
        respuestasUsuarios << "Mio";
        Form().pbGuardar2_ComoClick();
        respuestasUsuarios << "Mio";
        Form().pbGuardar2_ComoClick();
    });
    EXPECT_TRUE(Dijo("¡Ya existe el formato!"));
    EXPECT_EQ(Sql("SELECT Prefijo, Nombre, Titulo FROM FORMLIST"), "CLIENTE|Mio|Clientes");
    EXPECT_EQ(Sql("SELECT ListaSeleccionado FROM FORMLIST").replace("\r\n", "|"), "Codigo|Nombre|Notas");

    // The saved format comes back; a field gone from the table is dropped.
    Sql("UPDATE FORMLIST SET ListaSeleccionado = 'Nombre' + CHAR(13) + CHAR(10) + 'Viejo' + CHAR(13) + CHAR(10) + 'Codigo'");
    Abrir([&] {
        EXPECT_EQ(Form().NombreFormato->currentText(), "Mio");
        EXPECT_EQ(Form().Titulo->text(), "Clientes");
        // The saved order wins over the alphabetical one: Nombre stays ahead of Codigo, and the
        // unknown Viejo between them disappears without leaving a gap.
        EXPECT_EQ(Seleccionados(), QStringList({"Nombre", "Codigo"}));
        EXPECT_EQ(Form().MemoFiltros->toPlainText(), "(Nombre = 'Ana')");
    });
    // Another name keeps its own formats.
    Abrir([&] { EXPECT_EQ(Form().NombreFormato->count(), 0); }, "CLIENTE_ALT");
}

TEST_F(DisenadorListado, FormatosPorLosVeintePrimerosCaracteresSinCamposOcultos)
{
    TKVOTable* tablas[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The names have 24 characters and differ only in the last one. Formats are stored under
        // the first 20, the width of FORMLIST.Prefijo, so both tables share the prefix
        // CLIENTESCONTACTOSPRU.
        const QString nombre = QString("CLIENTESCONTACTOSPRUEBA%1").arg(i + 1);
        Sql("CREATE TABLE " + nombre + " (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(40), Notas TEXT)");
        tablas[i] = new TKVOTable(propietario.get());
        tablas[i]->SetName(QString("Tabla%1").arg(i + 1));
        tablas[i]->SetTableName("dbo." + nombre);
        ASSERT_TRUE(marco.AperturaTablaOK(tablas[i]));
    }
    cliente = tablas[0];
    Abrir([&] {
        respuestasUsuarios << "Todos";
        Form().pbGuardar2_ComoClick();
    });
    EXPECT_EQ(Sql("SELECT Prefijo FROM FORMLIST"), "CLIENTESCONTACTOSPRU");

    // The other table finds the format; a field now hidden from the user is
    // neither offered nor selected.
    ListaCamposNoVisiblesUsuario = "NOTAS";
    cliente = tablas[1];
    // The format saved from the first table listed Notas as well. The hidden list says NOTAS in
    // capitals and the field is still removed, so the comparison ignores case.
    Abrir([&] {
        EXPECT_EQ(Form().NombreFormato->currentText(), "Todos");
        EXPECT_EQ(Seleccionados(), QStringList({"Codigo", "Nombre"}));
        EXPECT_EQ(Form().LBDisponible->count(), 2);
    });
    // The list is global, so leaving it filled would hide the Notas field from the tests that
    // follow.
    ListaCamposNoVisiblesUsuario.clear();
}

TEST_F(DisenadorListado, FiltroQueNoEsUnaCondicionNoSeEjecuta)
{
    // The fake printers record the jobs, and the fake dialogs accept the print dialog. An empty
    // list of jobs therefore means that the designer stopped by itself, not that the user
    // cancelled.
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    for (const bool dataSet : {false, true}) {
        // Without this, the message from the first mode would satisfy the check in the second.
        mensajesUsuarios.clear();
        Abrir(
            [&] {
                Form().LBSeleccionado->clear();
                Form().LBSeleccionado->addItems({"Nombre"});
                Form().MemoFiltros->setPlainText("1=1; DELETE FROM CLIENTE");
                // Moving to this page has to run the filter, and the filter fails, so the page
                // control ends up back on the selection page.
                Form().PageControl1->setCurrentWidget(Form().TabAjustar);
                EXPECT_EQ(Form().PageControl1->currentWidget(), Form().TabSeleccion) << dataSet;
                // The user's selection is not replaced by the grid's former columns.
                EXPECT_EQ(Seleccionados(), QStringList({"Nombre"})) << dataSet;
                // With the preview off, accepting goes straight to the printer, so the second
                // attempt with the bad filter would leave a job behind if it got that far.
                Form().VisualizacionPrevia->SetChecked(false);
                Form().pbConformeClick();
            },
            QString(), dataSet);
        EXPECT_TRUE(Dijo("Imposible ejecutar la sentencia SQL. Motivo: "))
            << dataSet << mensajesUsuarios.join("\n").toStdString();
        // The text after the semicolon must not have been executed: both records from SetUp are
        // still there.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM CLIENTE"), "2");
        EXPECT_TRUE(impresoras.trabajos.empty()) << dataSet;
    }
}

TEST_F(DisenadorListado, ConsultaConSeleccionFiltroYRangos)
{
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
        // pbAgregarClick builds the line from these three controls and adds it to the memo, so the
        // doubled apostrophe checked below comes from the designer itself.
        Form().ListaCamposFiltros->setCurrentText("Nombre");
        Form().Operador->setCurrentText("=");
        Form().Valor->setText("O'Neil");
        Form().pbAgregarClick();
        EXPECT_EQ(Form().MemoFiltros->toPlainText(), "(Nombre = 'O''Neil')");
        ASSERT_TRUE(Form().AbrirConsultaListado());
        ASSERT_EQ(Form().Query1->FieldCount(), 2);
        // The columns follow the selection list, not the table, where Codigo comes first.
        EXPECT_EQ(Form().Query1->Fields(0)->FieldName(), "Nombre");
        EXPECT_EQ(Form().Query1->RecordCount(), 1);
        EXPECT_EQ(Form().Query1->FieldByName("Codigo")->AsString(), "2");

        // The filter already leaves just O'Neil, so it has to go before the range can prove
        // anything.
        Form().MemoFiltros->clear();
        // Row 0 holds the titles and column 0 the field names, so the search starts at row 1.
        // Column 1 is the From value.
        int fila = 1;
        while (fila < Form().StringGrid->RowCount() && Form().StringGrid->Cells(0, fila) != "Alta")
            ++fila;
        ASSERT_LT(fila, Form().StringGrid->RowCount());
        // Read day first this is 1 February, which drops Ana (15 January) and keeps O'Neil (1
        // March). Read month first it would be 2 January and both records would pass, so the count
        // of 1 also checks the date conversion.
        Form().StringGrid->SetCells(1, fila, "01/02/2024");
        ASSERT_TRUE(Form().AbrirConsultaListado());
        EXPECT_EQ(Form().Query1->RecordCount(), 1);
        EXPECT_EQ(Form().Query1->FieldByName("Nombre")->AsString(), "O'Neil");
    });
}

TEST_F(DisenadorListado, ModoDataSetDevuelveLosFiltrosDelLlamador)
{
    // The filter text is set while filtering stays off, so that the end of the test can tell
    // whether both the text and the flag are given back.
    cliente->SetFilter("Codigo = '1'");
    cliente->SetFiltered(false);
    Abrir(
        [&] {
            Form().MemoFiltros->setPlainText("(Codigo = '2')");
            Form().AplicarFiltrosTabla();
            EXPECT_TRUE(cliente->Filtered());
            // The memo already had a pair of parentheses and the designer adds its own around the
            // whole. The filter goes on the caller's table itself, which is why it has to be
            // undone on closing.
            EXPECT_EQ(cliente->Filter(), "((Codigo = '2'))");
            EXPECT_EQ(Form().LBDisponible->count(), 4); // no "GA_" fields here
        },
        QString(), true);
    EXPECT_EQ(cliente->Filter(), "Codigo = '1'");
    EXPECT_FALSE(cliente->Filtered());
}

TEST_F(DisenadorListado, ImprimeLosCamposElegidosEnSuOrden)
{
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    Abrir(
        [&] {
            Form().LBSeleccionado->clear();
            Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
            Form().Titulo->setText("Mis clientes");
            Form().VisualizacionPrevia->SetChecked(false);
            Form().Clasificado->SetChecked(false);
            Form().pbConformeClick();
        },
        QString(), true);
    // The job count is asserted because the next line indexes the list; the user messages explain
    // a missing job.
    ASSERT_EQ(impresoras.trabajos.size(), 1) << mensajesUsuarios.join("\n").toStdString();
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    EXPECT_TRUE(texto.contains("Mis clientes")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("O'Neil")) << texto.toStdString();
    // 15/01/2024 is Ana's Alta as it would be printed. Looking for the value as well as the titles
    // catches a column that was printed without its heading.
    for (const char* fuera : {"Notas", "Alta", "15/01/2024"})
        EXPECT_FALSE(texto.contains(fuera)) << fuera << "\n" << texto.toStdString();

    // From the table: the query holds the chosen fields in their order.
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
        Form().VisualizacionPrevia->SetChecked(false);
        Form().pbConformeClick();
    });
    // Jobs pile up in the same fake, so this listing is the second one and is read at index 1.
    ASSERT_EQ(impresoras.trabajos.size(), 2) << mensajesUsuarios.join("\n").toStdString();
    const QString consulta = TInformePrueba::TextoPdf(impresoras.trabajos[1].archivo);
    // The text extracted from a PDF separates columns by a varying number of spaces, so the titles
    // are matched with a pattern.
    EXPECT_TRUE(consulta.contains(QRegularExpression("Nombre +Codigo"))) << consulta.toStdString();
    EXPECT_FALSE(consulta.contains("Notas")) << consulta.toStdString();
}

TEST_F(DisenadorListado, ClasificadoMantieneElOrdenDeLasFilasIguales)
{
    Sql("CREATE TABLE LIBRE (Nombre VARCHAR(10), Importe FLOAT, Notas TEXT)");
    Sql("INSERT INTO LIBRE (Nombre, Importe, Notas) VALUES ('B', 1, 'uno'), ('A', 2, 'dos'), ('A', 2, 'tres')");
    auto* libre = new TKVOTable(propietario.get());
    libre->SetName("Table2");
    libre->SetTableName("dbo.LIBRE");
    ASSERT_TRUE(marco.AperturaTablaOK(libre));
    // The temporary table gets an extra ContadorAutoLP column, placed last in its primary index.
    // It makes otherwise equal rows unique and keeps them in reading order. The memo goes after
    // it, without the mark carried by the three indexed columns, and stays out of the index.
    EXPECT_EQ(TfGENECPRO::EstructuraClasificacion(libre),
              "Tabla Temporal 2\r\n/C/1/Nombre/ftString/10/*/\r\n/C/2/Importe/ftFloat/0/*/\r\n"
              "/C/3/ContadorAutoLP/ftInteger/0/*/\r\n/C/4/Notas/ftMemo/0/\r\n/I/1/<Primary>/Nombre;Importe;ContadorAutoLP");
    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm& shown) {
        ASSERT_TRUE(Form().ClasificarRegistros()) << mensajesUsuarios.join("\n").toStdString();
        QStringList filas;
        for (Form().Temporal->First(); !Form().Temporal->Eof(); Form().Temporal->Next())
            filas << Form().Temporal->FieldByName("Notas")->AsString();
        // "dos" and "tres" share Nombre A and Importe 2, so the counter decides and they stay in
        // the order they were inserted; "uno" has Nombre B and goes last although it was inserted
        // first.
        EXPECT_EQ(filas, QStringList({"dos", "tres", "uno"}));
        shown.close();
    });
    Form().pbDatabase_TablaLogica->setChecked(true);
    Form().ListadoProgramable(libre, QString(), QString(), QString());
    EXPECT_EQ(guiones.Shown(), 1);
}

TEST_F(DisenadorListado, ColumnasMovidasEnAjustarYFilasIgualesEnSuOrden)
{
    // Two rows equal in every sort field (the memo never sorts), the
    // second one's memo first in alphabetical order.
    Sql("CREATE TABLE LIBRE (Nombre VARCHAR(10), Importe FLOAT, Notas TEXT)");
    // reg-A2 goes in before reg-A1 on purpose: if the memo took part in the sort, the two would
    // change places.
    Sql("INSERT INTO LIBRE (Nombre, Importe, Notas) VALUES ('A', 2, 'reg-A2'), ('B', 1, 'reg-B'), "
        "('A', 2, 'reg-A1')");
    cliente = new TKVOTable(propietario.get());
    cliente->SetName("Table2");
    cliente->SetTableName("dbo.LIBRE");
    ASSERT_TRUE(marco.AperturaTablaOK(cliente));
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    // The unsorted order is not that of the INSERT, which puts reg-B in the middle: the open table
    // reads both A rows first. In the sorted case Importe decides first, 1 before 2, so B comes
    // ahead; sorting by Nombre first would put it last.
    const struct {
        bool clasificado;
        QStringList filas;
    } casos[] = {
        {false, {"reg-A2", "reg-A1", "reg-B"}}, // the table's own order
        // Sorted by the columns in their new order (Importe, Nombre).
        {true, {"reg-B", "reg-A2", "reg-A1"}},
    };
    for (const auto& c : casos) {
        // The jobs of both passes share one list, so each pass checks that it added exactly one.
        const size_t antes = impresoras.trabajos.size();
        Abrir(
            [&] {
                Form().Titulo->setText("Prueba");
                Form().PageControl1->setCurrentWidget(Form().TabAjustar);
                ASSERT_EQ(Form().DBGrid1->Columns()->Count(), 3);
                ASSERT_EQ(Form().DBGrid1->Columns()->Items(2)->FieldName(), "Notas");
                // The columns start as Importe, Nombre, Notas. Moving the third to the front gives
                // Notas, Importe, Nombre, and accepting writes that order back to the selection
                // list, as the check after it shows.
                Form().DBGrid1->ColumnMoved(2, 0);
                Form().VisualizacionPrevia->SetChecked(false);
                Form().Clasificado->SetChecked(c.clasificado);
                Form().pbConformeClick();
                EXPECT_EQ(Seleccionados(), QStringList({"Notas", "Importe", "Nombre"}));
            },
            QString(), true);
        ASSERT_EQ(impresoras.trabajos.size(), antes + 1) << mensajesUsuarios.join("\n").toStdString();
        const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos.back().archivo);
        EXPECT_TRUE(texto.contains(QRegularExpression("Notas +Importe +Nombre"))) << c.clasificado << texto.toStdString();
        // The counter that breaks ties is internal to the sort and must not reach the paper.
        EXPECT_FALSE(texto.contains("ContadorAutoLP")) << texto.toStdString();
        QList<qsizetype> posiciones;
        for (const QString& fila : c.filas)
            posiciones << texto.indexOf(fila);
        // indexOf gives -1 for a missing text. Requiring the first position to be 0 or more and
        // the others to increase therefore also proves that the three rows were printed.
        EXPECT_TRUE(posiciones[0] >= 0 && posiciones[0] < posiciones[1] && posiciones[1] < posiciones[2])
            << c.clasificado << texto.toStdString();
    }
}

TEST_F(DisenadorListado, ExportaLosCamposElegidosAExcel)
{
    TDialogosFalsos dialogos;
    TLanzadorFalso lanzador;
    for (const bool dataSet : {false, true}) {
        const QString archivo = dir.filePath(dataSet ? "tabla.xlsx" : "consulta.xlsx");
        // The path is queued as the answer to the save dialog, and each mode writes its own file
        // so that the second cannot be read from the first.
        dialogos.elecciones << archivo;
        respuestasUsuarios << "SI" << "NO"; // titles; do not open it
        Abrir(
            [&] {
                Form().LBSeleccionado->clear();
                Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
                Form().pbExcel_Exportar->setChecked(true);
                Form().pbConformeClick();
            },
            QString(), dataSet);
        ASSERT_FALSE(dialogos.dialogosArchivo.isEmpty());
        EXPECT_TRUE(dialogos.dialogosArchivo.last().NombreInicial.startsWith("LISTPRG", Qt::CaseInsensitive))
            << dialogos.dialogosArchivo.last().NombreInicial.toStdString();
        const Libro libro = LeerLibro(archivo);
        ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString() << mensajesUsuarios.join("\n").toStdString();
        // One row of titles plus the two clients. The ASSERT protects the indexing below.
        ASSERT_EQ(libro.filas.size(), 3u) << dataSet;
        EXPECT_EQ(libro.filas[0], QStringList({"str:Nombre", "str:Codigo"})) << dataSet;
        // The "str:" prefix gives the type of the cell: the code 1 is exported as text and not
        // turned into a number.
        EXPECT_EQ(libro.filas[1], QStringList({"str:Ana", "str:1"})) << dataSet;
        EXPECT_EQ(libro.filas[2], QStringList({"str:O'Neil", "str:2"})) << dataSet;
    }
    // The second answer refused to open the workbook, so no external program may have been started
    // in either mode.
    EXPECT_TRUE(lanzador.llamadas.empty());
}

TEST_F(DisenadorListado, GruposDeAnalisisComoCamposDeLasTablasConPerfil)
{
    for (const char* tabla : {"PARAGENE", "MONEDA", "GRANTAB", "GRANALIS"})
        ASSERT_TRUE(marco.CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
    // Each line gives a profile and its categories separated by commas. The Pedido line is there
    // although PEDIDO is not one of the tables with a profile, to show that the parameter alone
    // does not bring in the groups.
    Sql("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, PerfilesCategoriasGA) VALUES "
        "(1, 1, 'Cliente=Zona,Sector Venta' + CHAR(13) + CHAR(10) + 'Pedido=Zona')");
    Sql("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('N1', 'Zona', 'Norte'), "
        "('S1', 'Zona', 'Sur'), ('X1', 'Sector Venta', 'Industria')");
    // Client 1 has a group in both categories, client 2 only in Zona. The PEDIDO record has the
    // same key 2 with another group, so it would show up if the query matched the key without the
    // table name.
    Sql("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '1', 'N1'), "
        "('CLIENTE', '1', 'X1'), ('CLIENTE', '2', 'S1'), ('PEDIDO', '2', 'N1')");
    // PARAGENE was created and filled after SetUp created the module, so its table is closed,
    // pointed at the real name and opened again to read the profiles.
    ModuloDatos->ParamGenerales->Close();
    ModuloDatos->ParamGenerales->SetTableName(TModuloDatos::NombreTablaReal("PARAGENE"));
    ASSERT_TRUE(marco.AperturaTablaOK(ModuloDatos->ParamGenerales)) << mensajesUsuarios.join("\n").toStdString();
    Sql("CREATE TABLE PEDIDO (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Cliente VARCHAR(10))");
    Sql("INSERT INTO PEDIDO (Codigo, Cliente) VALUES ('2', '1')");
    auto* pedido = new TKVOTable(propietario.get());
    pedido->SetName("Table3");
    pedido->SetTableName("dbo.PEDIDO");
    ASSERT_TRUE(marco.AperturaTablaOK(pedido));

    auto camposGA = [&] {
        QStringList l;
        for (int i = 0; i < Form().LBDisponible->count(); ++i)
            if (Form().LBDisponible->item(i)->text().startsWith("GA_"))
                l << Form().LBDisponible->item(i)->text();
        return l;
    };
    // Only the four tables with a profile of their own, and only from the table.
    Abrir([&] { EXPECT_EQ(camposGA(), QStringList({"GA_SectorVenta", "GA_Zona"})); });
    Abrir([&] { EXPECT_EQ(camposGA(), QStringList()); }, QString(), true);
    // Abrir works on cliente, so the PEDIDO table takes its place for one call and the original
    // comes back right after.
    TKVOTable* anterior = std::exchange(cliente, pedido);
    Abrir([&] { EXPECT_EQ(camposGA(), QStringList()); });
    cliente = anterior;

    // Each record carries its groups; they filter and sort like any column.
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"Codigo", "GA_Zona", "GA_SectorVenta"});
        ASSERT_TRUE(Form().AbrirConsultaListado()) << mensajesUsuarios.join("\n").toStdString();
        QStringList filas;
        for (Form().Query1->First(); !Form().Query1->Eof(); Form().Query1->Next())
            filas << Form().Query1->Fields(0)->AsString() + "|" + Form().Query1->Fields(1)->AsString() + "|" +
                         Form().Query1->Fields(2)->AsString();
        // Client 2 has no Sector Venta group: the column comes back empty and the record is still
        // listed.
        EXPECT_EQ(filas, QStringList({"1|N1|X1", "2|S1|"}));
        EXPECT_EQ(Form().Query1->SQL().Text().count("AS GA_"), 2);

        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"GA_Zona", "Nombre"});
        // The filter can name GA_Zona because the column is computed in the inner SELECT; a WHERE
        // at the same level as the alias could not see it. No group is called X, so both records
        // pass and come out sorted by group.
        Form().MemoFiltros->setPlainText("(GA_Zona <> 'X')");
        ASSERT_TRUE(Form().AbrirConsultaListado()) << mensajesUsuarios.join("\n").toStdString();
        filas.clear();
        for (Form().Query1->First(); !Form().Query1->Eof(); Form().Query1->Next())
            filas << Form().Query1->Fields(0)->AsString() + "|" + Form().Query1->Fields(1)->AsString();
        EXPECT_EQ(filas, QStringList({"N1|Ana", "S1|O'Neil"}));
    });
}

TEST_F(DisenadorListado, FuenteAyudaIntroYTextosDeLaRejillaDeRangos)
{
    TLanzadorFalso lanzador;
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    const QFont elegida("Lato", 13);
    dialogos.fuente = elegida;
    // The setting is global; it is switched on below for a single key press and then restored.
    const bool introAnterior = IntroComoTabulador;
    Abrir(
        [&] {
            // The chooser starts from the grid's font; the choice goes to the
            // grid, its titles and the printed report.
            const QFont antes = Form().DBGrid1->font();
            Form().pbFontClick();
            // The fake dialog records the font it was opened with, and the check that there is one
            // comes before indexing it.
            ASSERT_EQ(dialogos.fuentesMostradas.size(), 1);
            EXPECT_EQ(dialogos.fuentesMostradas[0].family(), antes.family());
            EXPECT_EQ(Form().DBGrid1->font().family(), "Lato");
            EXPECT_EQ(Form().DBGrid1->TitleFont().family(), "Lato");
            EXPECT_EQ(Form().DBGrid1->TitleFontColor(), marco.GetBetterColor(TColor(0x800000)));
            Form().VisualizacionPrevia->SetChecked(false);
            Form().pbConformeClick();

            // F1 opens the help; Enter moves on like Tab.
            Form().show();
            QTest::keyClick(Form().LBDisponible, Qt::Key_F1);
            IntroComoTabulador = true;
            Form().Titulo->setFocus();
            QTest::keyClick(Form().Titulo, Qt::Key_Return);
            // Pending events are processed first, so that a focus change that was queued has taken
            // place by the time of the check.
            QCoreApplication::processEvents();
            EXPECT_NE(Form().focusWidget(), Form().Titulo);
            IntroComoTabulador = introAnterior;

            // The range grid's titles and field names as drawn, values as typed.
            const struct {
                // texto is what the cell hands to the drawing handler, dibujado what the handler
                // must leave in its place. A field name in column 0 is shortened, FechaAlta to
                // F.Alta, while titles and typed values stay whole.
                int col, fila;
                QString texto, dibujado;
            } celdas[] = {
                {1, 0, "Desde Valor", "Desde Valor"},
                {0, 1, "FechaAlta", "F.Alta"},
                {0, 2, "Codigo", "Codigo"},
                {1, 1, "O'Neil y Cía", "O'Neil y Cía"},
            };
            for (const auto& c : celdas) {
                QStyleOptionViewItem opcion;
                opcion.text = c.texto;
                // The handler is called directly, without painting, so it has to be known to exist
                // first.
                ASSERT_TRUE(Form().StringGrid->OnDrawCell);
                Form().StringGrid->OnDrawCell(c.col, c.fila, opcion);
                EXPECT_EQ(opcion.text, c.dibujado) << c.texto.toStdString();
            }
        },
        QString(), true);
    ASSERT_EQ(impresoras.trabajos.size(), 1) << mensajesUsuarios.join("\n").toStdString();
    // pdffonts lists the fonts inside the PDF, which proves that the choice reached the printed
    // report and not just the grid on screen.
    const QString fuentes = TInformePrueba::Ejecutar("pdffonts", {impresoras.trabajos[0].archivo});
    EXPECT_TRUE(fuentes.contains("Lato")) << fuentes.toStdString();
    // The only program launched in the whole test is the one opened by F1; choosing a font,
    // printing and pressing Enter start none.
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{GetArchivoAyuda()});
}

TEST_F(DisenadorListado, FechasYHorasEnAjustar)
{
    Sql("CREATE TABLE VISITA (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, FechaVisita DATETIME, HoraVisita DATETIME, "
        "FechaBaja DATETIME)");
    // The three columns are DATETIME, so the type alone does not tell a date from a time.
    // HoraVisita is stored with the date 30 December 1899, which must not be shown, and FechaBaja
    // is null, which must give an empty text.
    Sql("INSERT INTO VISITA (Codigo, FechaVisita, HoraVisita, FechaBaja) VALUES ('1', '03/15/2024', "
        "'12/30/1899 10:30:00', NULL)");
    cliente = new TKVOTable(propietario.get());
    cliente->SetName("Table4");
    cliente->SetTableName("dbo.VISITA");
    ASSERT_TRUE(marco.AperturaTablaOK(cliente));
    Abrir([&] {
        // Entering this page opens the query and fills the grid, so the checks on Query1 and
        // DBGrid1 need it to be accepted first.
        Form().PageControl1->setCurrentWidget(Form().TabAjustar);
        ASSERT_EQ(Form().PageControl1->currentWidget(), Form().TabAjustar) << mensajesUsuarios.join("\n").toStdString();
        const struct {
            const char* campo;
            QString texto, titulo;
        } casos[] = {
            {"FechaVisita", "15/03/2024", "F.Visita"},
            {"HoraVisita", "10:30:00", "H.Visita"},
            {"FechaBaja", "", "F.Baja"},
        };
        for (const auto& c : casos) {
            TField* campo = Form().Query1->FieldByName(c.campo);
            EXPECT_EQ(campo->DisplayText(), c.texto) << c.campo;
            // Ten characters is exactly the length of 15/03/2024; the time and the empty date get
            // the same width.
            EXPECT_EQ(campo->DisplayWidth(), 10) << c.campo;
            TColumn* columna = Form().DBGrid1->Columns()->ColumnOfField(c.campo);
            ASSERT_NE(columna, nullptr) << c.campo;
            EXPECT_EQ(columna->Title().Caption(), c.titulo) << c.campo;
        }
    });
}

TEST_F(DisenadorListado, CapturaDeCadaPagina)
{
    // The images are left beside the test program, outside the temporary directory, so they are
    // still there after the run. mkpath also succeeds if the folder already exists.
    const QString carpeta = QCoreApplication::applicationDirPath() + "/artefactos";
    QDir().mkpath(carpeta);
    Abrir(
        [&] {
            Form().resize(900, 600);
            Form().show();
            for (QWidget* pagina : {Form().TabSeleccion, Form().TabDesdeHasta, Form().TabFiltros, Form().TabAjustar}) {
                Form().PageControl1->setCurrentWidget(pagina);
                // The designer can refuse a change of page, as it does with a bad filter; without
                // this check the same page could be saved under several names.
                ASSERT_EQ(Form().PageControl1->currentWidget(), pagina);
                const QImage imagen = Form().grab().toImage();
                EXPECT_FALSE(imagen.isNull());
                // The file takes the text of the tab, so changing a caption also changes the name
                // of the image.
                const QString nombre = Form().PageControl1->tabText(Form().PageControl1->indexOf(pagina));
                EXPECT_TRUE(imagen.save(carpeta + "/GENECPRO-" + nombre + ".png")) << nombre.toStdString();
            }
        },
        QString(), true);
}

// Works on the designer as built, without opening it. Turning FormatoFicha off not only disables
// its settings but puts them back to 1 column and 3 memo lines, so the 4 and the 9 set here must
// not survive.
TEST_F(DisenadorListado, FichaHabilitaYRestableceSusAjustes)
{
    EXPECT_FALSE(Form().NumeroColumnasFicha->isEnabled());
    Form().FormatoFicha->SetChecked(true);
    EXPECT_TRUE(Form().NumeroColumnasFicha->isEnabled());
    EXPECT_TRUE(Form().SepararPorPagina->isEnabled());
    Form().NumeroColumnasFicha->setValue(4);
    Form().NumeroLineasMemoFicha->setValue(9);
    Form().FormatoFicha->SetChecked(false);
    EXPECT_EQ(Form().NumeroColumnasFicha->value(), 1);
    EXPECT_EQ(Form().NumeroLineasMemoFicha->value(), 3);
    EXPECT_FALSE(Form().NumeroLineasMemoFicha->isEnabled());
}

TEST_F(DisenadorListado, ArrastrarEntreLasListas)
{
    Abrir([&] {
        Form().LBSeleccionado->clear();
        // The available fields are in alphabetical order, with Alta at index 0, so indices 1 and 2
        // are Codigo and Nombre.
        Form().LBDisponible->item(1)->setSelected(true); // Codigo
        Form().LBDisponible->item(2)->setSelected(true); // Nombre
        Form().ArrastrarCampos(Form().LBDisponible, Form().LBSeleccionado);
        // The same drag is repeated on purpose: the fields stay available after the first one, and
        // the second must not add them again.
        Form().ArrastrarCampos(Form().LBDisponible, Form().LBSeleccionado);
        EXPECT_EQ(Seleccionados(), QStringList({"Codigo", "Nombre"}));
        Form().LBSeleccionado->item(0)->setSelected(true);
        // Dragging in the opposite direction takes the field out of the selection; the one that
        // was not marked stays.
        Form().ArrastrarCampos(Form().LBSeleccionado, Form().LBDisponible);
        EXPECT_EQ(Seleccionados(), QStringList({"Nombre"}));
    });
}

// The lists' menu: every available field joins the selection once, after
// those already chosen; clearing empties it; the filters are wiped.
TEST_F(DisenadorListado, MenuDeLasListas)
{
    Abrir([&] {
        auto& f = Form();
        // Finds the menu item by its component name and calls its handler with the item itself as
        // sender, without opening the menu. A failed ASSERT leaves only this lambda, and the test
        // goes on.
        auto clic = [&](const char* nombre) {
            auto* item = dynamic_cast<TMenuItem*>(f.FindComponent(QString::fromLatin1(nombre)));
            ASSERT_NE(item, nullptr) << nombre;
            item->OnClick(item);
        };
        f.LBSeleccionado->clear();
        f.LBSeleccionado->addItem(f.LBDisponible->item(2)->text());
        clic("SeleccionarTodoslosCamposDisponibles1");
        // With Nombre (index 2) chosen beforehand, the result must be Nombre, Alta, Codigo, Notas:
        // the rest join in the order of the available list and Nombre is not repeated.
        QStringList esperados{f.LBDisponible->item(2)->text()};
        for (int i = 0; i < f.LBDisponible->count(); ++i)
            if (i != 2)
                esperados << f.LBDisponible->item(i)->text();
        EXPECT_EQ(Seleccionados(), esperados);
        clic("DeseleccionarTodoslosCamposSeleccionados1");
        EXPECT_TRUE(Seleccionados().isEmpty());
        f.MemoFiltros->setPlainText(QStringLiteral("Codigo = 1"));
        clic("Borrarfiltros1");
        EXPECT_TRUE(f.MemoFiltros->toPlainText().isEmpty());
        // With this policy Qt emits a signal on right click instead of showing a menu of its own,
        // which is what lets the form open the lists' menu.
        EXPECT_EQ(f.LBDisponible->contextMenuPolicy(), Qt::CustomContextMenu);
    });
}

} // namespace
