// The general search: the statement from the text, its mode and the column
// filters; the searches on the embedded engine (accents, quotes, injected
// text); validation of the filters; the mode switch; the user's settings.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/datamodule/GENERINI.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENEBUSC.h"
#include "genew/tools/GENEBUSG.h"
#include "genew/tools/GENEBUSQ.h"
#include "genew/tools/GENESELE.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TValueListEditor.h"

#include "support/PixelesPrueba.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Base fixture of the tests below: it builds a one-user environment with a small company database
// and a search form, so a test sets fields on the form and then asks for the statement, the rows
// or the recorded messages. The frame, the user environment and the form are created in that order
// and destroyed in reverse.
class BusquedaGeneral : public ::testing::Test {
protected:
    // Its destructor deletes the folder from disk. As a member it outlives TearDown, so the user
    // environment working inside it is already gone by then.
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TfGENEBUSG> form;
    // Both hold process-wide globals that SetUp overwrites. TearDown puts them back, so later
    // tests in the same program see the values they started with.
    QString aliasAnterior, formatoAnterior;

    void SetUp() override
    {
        // A fatal check: without the folder no database can be created, and gtest does not run the
        // test body when SetUp fails this way.
        ASSERT_TRUE(dir.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        formatoAnterior = FormatoFechaSQLGeneral;
        // The alias is what lets the settings test recognise "GENERAL.dbo.USUARIO" as a table of
        // the general database.
        AliasBaseDatosGeneral = "GENERAL";
        FormatoFechaSQLGeneral = "mm/dd/yyyy";
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        usuarios->Alta("ANA", "Usuario");
        usuarios->CrearModulo();
        // Settings are stored per user, so the current user has to be the one just added. The
        // settings tests read them back under "ANA".
        CodigoUsuarioActual = "ANA";
        Empresa("CREATE TABLE CLIENTES (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, Direccion VARCHAR(40) NULL, "
                "Notas TEXT NULL, Planta SMALLINT NULL, Precio FLOAT NULL, CONSTRAINT CLIENTES_Clave1 PRIMARY KEY "
                "(Codigo))");
        // The second index feeds the limited search when no column is named. Its two columns are
        // deliberate: that mode refuses to search CLIENTES, while the one-column index of ARTICULO
        // is accepted.
        Empresa("CREATE INDEX CLIENTES_Clave2 ON CLIENTES (Nombre, Direccion)");
        // Each row covers one way of matching "perez": with accent and lower case (1), in capitals
        // (2), inside the memo (3) and inside the address (5). Rows 4 and 6 do not hold it, so
        // they are the answer to the negated search. Row 4 carries a quote and row 3 a line break
        // in its memo.
        Empresa("INSERT INTO CLIENTES (Codigo, Nombre, Direccion, Notas) VALUES (1, 'Pérez', 'Sol', NULL), "
                "(2, 'PEREZ', NULL, 'x'), (3, 'Casado', 'Luna', 'perez' + CHAR(13) + CHAR(10) + 'nota'), (4, 'O''Neil', 'Mar', NULL), "
                "(5, 'Ruiz', 'Casa perez', NULL), (6, 'Gómez', 'Río', NULL)");
        Empresa("CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(40) NULL, "
                "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))");
        Empresa("CREATE INDEX ARTICULO_Clave2 ON ARTICULO (Descripcion)");
        // Creating the environment may leave messages behind. Emptying the list here lets a test
        // compare it whole with what its own steps produced.
        mensajesUsuarios.clear();
        form = std::make_unique<TfGENEBUSG>(Application());
        Preparar("CLIENTES", {"Codigo,ftInteger,0", "Nombre,ftString,40", "Direccion,ftString,40",
                              "Notas,ftMemo,0", "Planta,ftSmallInt,0", "Precio,ftFloat,0"});
    }
    void TearDown() override
    {
        // The form goes first, while the environment and the frame it was built on still exist.
        form.reset();
        // One test turns this global on and leaves it on, so the reset here keeps it from
        // switching off the settings of the next test.
        DesactivarIndicesPorUsuarioEnBusquedas = false;
        usuarios.reset();
        marco.reset();
        AliasBaseDatosGeneral = aliasAnterior;
        FormatoFechaSQLGeneral = formatoAnterior;
    }
    // Runs a statement on the company database and gives its result as text; a COUNT(*) over six
    // rows comes back as "6". Calling EntornoUsuarios::Sql without the second argument, as the
    // EMPRESA test does, addresses the general database instead.
    static QString Empresa(const QString& Sentencia) { return EntornoUsuarios::Sql(Sentencia, "Database"); }

    // Points the form at a table as if it had just been opened for it: column list, empty filters,
    // stored settings and empty text. Tests call it between cases to drop the previous case's
    // filters. It does not assign the visible columns or the restrictive filter, so cases that use
    // them set them themselves.
    void Preparar(const QString& Tabla, const QStringList& Campos)
    {
        form->NombreTabla = Tabla;
        // Several callers pass form->ListaCampos itself, so Campos can refer to this very list.
        // Assigning it to itself leaves it unchanged, and the loop below still reads the full
        // list.
        form->ListaCampos = Campos;
        QStringList inicial;
        for (const QString& c : Campos)
            inicial << c.section(u',', 0, 0) + "=";
        // One "name=" line per column: "Codigo,ftInteger,0" and "Nombre,ftString,40" become
        // "Codigo=\r\nNombre=". An empty value after the sign means the column has no filter.
        form->FiltroCamposInicial = inicial.join("\r\n");
        // An empty text carries no direct values, so this fills FiltroCampos from the blank
        // initial lines and wipes what an earlier case had set.
        form->AsignarValoresDirectos(QString(), form->FiltroCamposInicial, form->FiltroCampos);
        // The table name must be set by now, since the stored settings are looked up by user and
        // object.
        form->CargarConfiguracion();
        // The text is emptied after loading the settings because the default mode may have put a
        // prefix in it, such as "*" for a direct search.
        form->TextoABuscar->SetText(QString());
    }
    // Sets one column's filter by replacing its line: Filtro("Codigo", ">100") turns "Codigo="
    // into "Codigo=>100". Names are compared exactly, and a column that Preparar did not list
    // changes nothing.
    void Filtro(const QString& Campo, const QString& Valor)
    {
        for (QString& l : form->FiltroCampos)
            if (l.section(u'=', 0, 0) == Campo)
                l = Campo + "=" + Valor;
    }
    // Codes of the rows found, in order.
    QStringList Codigos()
    {
        // The walk leaves the dataset at its end, so a test that needs a current row has to move
        // to it afterwards.
        QStringList codigos;
        TClientDataSet* q = form->ClientDataSet1;
        // A closed dataset gives a word that is no code, so a search that did not open anything
        // cannot pass for one that found no rows.
        if (!q->Active())
            return {"cerrada"};
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->FieldByName("Codigo")->AsString();
        return codigos;
    }
};

// Flattens the result of a lookup for comparison. A cancelled lookup leaves a null Variant, shown
// as the single text "Null"; otherwise it holds an array with one element per returned value.
QStringList Textos(const Variant& Valores)
{
    if (Valores.IsNull())
        return {"Null"};
    QStringList textos;
    for (int i = 0; i < Valores.ArrayCount(); ++i)
        textos << Valores[i].AsString();
    return textos;
}

// The text a word is compared with: all listed columns cast to VARCHAR(MAX) and joined with a
// space. ISNULL is needed because adding NULL to a string gives NULL in SQL, so one empty column
// would otherwise hide the whole row.
const QString TextoCodigoNombre = " ISNULL(CAST(Codigo AS VARCHAR(MAX)), '') + ' ' +  ISNULL(CAST(Nombre AS "
                                  "VARCHAR(MAX)), '')";
const QString TextoNombreDireccion = " ISNULL(CAST(Nombre AS VARCHAR(MAX)), '') + ' ' +  ISNULL(CAST(Direccion AS "
                                     "VARCHAR(MAX)), '')";

// Compares the generated SQL letter by letter without running it, double spaces included. A
// harmless change of spacing in the generator therefore fails here and needs the expected texts
// changed with it.
TEST_F(BusquedaGeneral, LaSentenciaDelTextoLosFiltrosYLosAjustes)
{
    struct Caso {
        const char* nombre;
        QStringList campos;
        QString texto;
        QStringList filtros; // "Campo=valor"
        QString maximo, visibles, restrictivo;
        QString esperada;
    };
    // Three column lists for the cases. The integer one shows that numeric filters are quoted as
    // text too, and the one with Notas shows that a memo has to be cast before LIKE can be applied
    // to it.
    const QStringList codigoNombre = {"Codigo,ftInteger,0", "Nombre,ftString,40"};
    const QStringList nombreDireccion = {"Nombre,ftString,40", "Direccion,ftString,40"};
    const QStringList todos = {"Codigo,ftInteger,0", "Nombre,ftString,40", "Notas,ftMemo,0"};
    // Words become LIKE patterns whose vowels match with or without an accent, so "perez" gives
    // '%p[eé]r[eé]z%'. The leading sign picks the joining: none is OR, "&" is AND, "¬" is NOT
    // LIKE. Column filters use ">" for from, "<" for up to, ".." for a range and "**" for a
    // pattern; a plain value becomes a range with equal ends, so 5 is >= '5' AND <= '5'.
    const Caso casos[] = {
        {"una palabra", codigoNombre, "perez", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoCodigoNombre +
             " LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"dos palabras con OR", nombreDireccion, "casa,perez", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion + " LIKE '%c[aá]s[aá]%') OR  (" +
             TextoNombreDireccion + " LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"& une con AND", nombreDireccion, "&Casa,PÉREZ", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion + " LIKE '%c[aá]s[aá]%') AND  (" +
             TextoNombreDireccion + " LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"¬ da NOT LIKE", nombreDireccion, "¬perez", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion +
             " NOT LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"** es %", nombreDireccion, "c**s", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion + " LIKE '%c%s%'))  ORDER BY Codigo"},
        {"una comilla queda en su literal", nombreDireccion, "x') OR 1=1 --", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion +
             " LIKE '%x'') [oó]r 1=1 --%'))  ORDER BY Codigo"},
        {"palabras vacías no cuentan", nombreDireccion, "&perez,,", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ((" + TextoNombreDireccion +
             " LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"filtro desde", codigoNombre, "", {"Codigo=>100"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Codigo >= '100') )  ORDER BY Codigo"},
        {"filtro hasta", codigoNombre, "", {"Codigo=<100"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Codigo <= '100') )  ORDER BY Codigo"},
        {"filtro desde-hasta", codigoNombre, "", {"Codigo=1..9"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Codigo >= '1') AND  (Codigo <= '9') )  ORDER BY Codigo"},
        {"filtro patrón", codigoNombre, "", {"Nombre=A**Z"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Nombre LIKE 'A%Z') )  ORDER BY Codigo"},
        {"filtro negado", codigoNombre, "", {"Codigo=¬5"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( NOT ( (Codigo >= '5') AND  (Codigo <= '5')) )  ORDER BY Codigo"},
        {"¬ ante un desde", codigoNombre, "", {"Codigo=¬>5"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( NOT ( (Codigo >= '5')) )  ORDER BY Codigo"},
        {"filtro con comilla", codigoNombre, "", {"Nombre=O'N**"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Nombre LIKE 'O''N%') )  ORDER BY Codigo"},
        {"dos filtros y palabra", codigoNombre, "ana", {"Codigo=>1", "Nombre=B"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Codigo >= '1') AND  (Nombre >= 'B') AND  (Nombre <= 'B') ) "
         "AND ((" + TextoCodigoNombre + " LIKE '%[aá]n[aá]%'))  ORDER BY Codigo"},
        {"texto directo", codigoNombre, "*7,X", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( (Codigo >= '7') AND  (Codigo <= '7') AND  (Nombre >= 'X') AND "
         " (Nombre <= 'X') )  ORDER BY Codigo"},
        {"Todos sin TOP", codigoNombre, "", {}, "Todos", "", "", "SELECT  *  FROM CLIENTES  ORDER BY Codigo"},
        {"máximo que no es número", codigoNombre, "", {}, "mil", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES  ORDER BY Codigo"},
        {"columnas visibles y filtro restrictivo", codigoNombre, "", {}, "1000", "Codigo,Nombre", "Codigo < 9",
         "SELECT  TOP 1000 Codigo,Nombre  FROM CLIENTES WHERE (Codigo < 9)  ORDER BY Codigo"},
        {"columna memo", todos, "", {"Notas=a**"}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE ( ( CAST( Notas AS VARCHAR(MAX))  LIKE 'a%') )  ORDER BY Codigo"},
        {"limitada en una columna", todos, "Buscar en Nombre>> perez", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES WHERE (( ISNULL(CAST(Nombre AS VARCHAR(MAX)), '') LIKE "
         "'%p[eé]r[eé]z%'))  ORDER BY Codigo"},
        {"limitada en una columna no listada", todos, "Buscar en Otra>> perez", {}, "100", "", "",
         "SELECT  TOP 100 *  FROM CLIENTES  ORDER BY Codigo"},
    };
    // All cases share one form, so each sets every input again, also those it leaves empty.
    // Otherwise the visible columns of one case would appear in the statement of the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Preparar("CLIENTES", c.campos);
        // The first "=" separates column and value, and section from 1 keeps the rest whole:
        // "Codigo=>100" gives "Codigo" and ">100".
        for (const QString& f : c.filtros)
            Filtro(f.section(u'=', 0, 0), f.section(u'=', 1));
        form->TextoABuscar->SetText(c.texto);
        // SentenciaBusqueda is called here without the search button, so the direct values must be
        // spread over the filters by hand. "*7,X" fills the columns in list order: Codigo=7 and
        // Nombre=X.
        if (c.texto.startsWith(u'*'))
            form->AsignarValoresDirectos(c.texto, form->FiltroCamposInicial, form->FiltroCampos);
        form->AsignarConfiguracion("Número Máximo de Registros a Mostrar", c.maximo);
        form->CamposVisibles = c.visibles;
        // The restrictive filter enters the WHERE as it is written, in its own parentheses, unlike
        // the column filters, whose values become quoted literals.
        form->FiltroRestrictivo = c.restrictivo;
        EXPECT_EQ(form->SentenciaBusqueda(), c.esperada);
    }
}

// Runs searches through the button, so validation, statement and dataset all take part. With these
// rows "casa,perez" finds 3 and 5 by the first word and adds 1 and 2 by the second, while
// "&casa,perez" keeps 3 and 5, where both words appear, even if in different columns.
TEST_F(BusquedaGeneral, BuscaEnElMotorIntegradoSinQueElTextoSalgaDeSusLiterales)
{
    struct Caso {
        QString texto;
        QStringList codigos;
    };
    // Accents and case ignored by the vowel classes and the collation; the
    // quote searched for; the injected text finds nothing and runs nothing.
    const Caso casos[] = {
        {"perez", {"1", "2", "3", "5"}},
        {"¬perez", {"4", "6"}},
        {"&casa,perez", {"3", "5"}},
        {"casa,perez", {"1", "2", "3", "5"}},
        {"GOMEZ", {"6"}},
        {"o'n", {"4"}},
        {"x') OR 1=1 --", {}},
        {"x'); DELETE FROM CLIENTES --", {}},
        {"*4", {"4"}},
        {"Buscar en Nombre>> perez", {"1", "2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        form->TextoABuscar->SetText(c.texto);
        // The click returns true even when no row matches; the two texts with injected SQL expect
        // success together with an empty list.
        EXPECT_TRUE(form->pbBuscarClick());
        EXPECT_EQ(Codigos(), c.codigos) << form->Query1->SQL().Text().toStdString();
    }
    // The waiting time bounds the statement; "Ilimitado" sets no bound.
    for (const auto& [espera, segundos] : {std::pair{"15", 15}, std::pair{"Ilimitado", 0}}) {
        // Setting the configuration does not touch the query yet. The next click carries it over
        // as the command's time limit in seconds, where 0 means no limit in ADO.
        form->AsignarConfiguracion("Tiempo de Espera Máximo", espera);
        form->TextoABuscar->SetText("perez");
        EXPECT_TRUE(form->pbBuscarClick());
        EXPECT_EQ(form->Query1->CommandTimeout(), segundos) << espera;
    }
    // After a direct search the filters are empty again.
    for (const QString& l : form->FiltroCampos)
        EXPECT_TRUE(l.endsWith(u'=')) << l.toStdString();
    // Still six rows, so the DELETE inside the searched text was treated as characters to look for
    // and not as a second statement.
    EXPECT_EQ(Empresa("SELECT COUNT(*) FROM CLIENTES"), "6");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

// Checks the text that describes the chosen row. For a table it is the primary key alone; for a
// view, which has no key to rely on, it is one "column=value" line per visible column.
TEST_F(BusquedaGeneral, ElResultadoDaLaClaveOLasColumnasDeLaFila)
{
    // The embedded engine has no views: the kind is what the caller says.
    struct Caso {
        const char* nombre;
        QString tabla, tipo, visibles, texto;
        QString resultado;
    };
    // A key column that is not among the visible ones was not fetched, so the answer is "NULL" in
    // place of a code. In a view's lines a null value is written the same way, and the line break
    // of row 3's memo turns into a single "·" so that one value stays on one line.
    const Caso casos[] = {
        {"la clave de una tabla", "CLIENTES", "Table", "", "casado", "3"},
        {"una clave que no se muestra", "CLIENTES", "Table", "Nombre,Direccion", "casado", "NULL"},
        {"las columnas de una vista", "CLIENTES", "View", "Codigo,Nombre,Notas", "casado",
         "Codigo=3\r\nNombre=Casado\r\nNotas=perez·nota"},
        {"un valor vacío de una vista", "CLIENTES", "View", "Codigo,Notas", "ruiz", "Codigo=5\r\nNotas=NULL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Preparar(c.tabla, {"Codigo,ftInteger,0", "Nombre,ftString,40"});
        // Set before the search because the visible columns form the SELECT list, and the result
        // can use nothing that was not selected.
        form->CamposVisibles = c.visibles;
        form->TextoABuscar->SetText(c.texto);
        ASSERT_TRUE(form->pbBuscarClick()) << form->Query1->SQL().Text().toStdString()
                                           << mensajesUsuarios.join("\n").toStdString();
        EXPECT_EQ(form->TextoResultado(c.tipo, {}), c.resultado);
    }

    // Three selected rows: one line each, in the order they were selected.
    Preparar("CLIENTES", form->ListaCampos);
    // With empty text and no filters, every customer is found, so the three Locate calls below can
    // succeed.
    ASSERT_TRUE(form->pbBuscarClick());
    QList<QByteArray> marcas;
    // The order 5, 1, 3 differs from the order by Codigo. If the result followed the rows instead
    // of the bookmarks it would read 1, 3, 5.
    for (int codigo : {5, 1, 3}) {
        ASSERT_TRUE(form->ClientDataSet1->Locate("Codigo", Variant(codigo)));
        marcas << form->ClientDataSet1->GetBookmark();
    }
    // Moves off row 3, where the last Locate stopped, so the check after the next line can tell
    // whether visiting the bookmarks brought the cursor back.
    form->ClientDataSet1->First();
    EXPECT_EQ(form->TextoResultado("Table", marcas), "5\r\n1\r\n3");
    EXPECT_EQ(form->ClientDataSet1->FieldByName("Codigo")->AsString(), "1") << "the current row stays";
}

// Filter values are checked against the column's declared type before any SQL is built. Each end
// of a range is checked, so "1..x" fails by its second half.
TEST_F(BusquedaGeneral, LosFiltrosSeValidanPorTipoDeColumna)
{
    struct Caso {
        const char* campo;
        QString valor;
        QString aviso; // empty: valid
    };
    // Recorded messages are the message type, a bar and the text. Here the type is "A", and %1
    // takes the column name.
    const QString mal = "A|¡El valor de %1 es incorrecto! Repita por favor.";
    // A pattern is refused on an integer column and accepted on a string one. Planta is a 16-bit
    // SmallInt, so 40000 is out of range while both limits, -32768 and 32767, are valid. The signs
    // "¬" and ">" are removed before the number is checked, which is why "¬>7" passes.
    const Caso casos[] = {
        {"Codigo", "abc", mal.arg("Codigo")},
        {"Codigo", "1..x", mal.arg("Codigo")},
        {"Codigo", "1**", mal.arg("Codigo")},
        {"Codigo", "¬>7", ""},
        {"Planta", "40000", mal.arg("Planta")},
        {"Planta", "-32768..32767", ""},
        {"Precio", "1.5", ""},
        {"Precio", "uno", mal.arg("Precio")},
        {"Nombre", "A**", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toStdString());
        // Drops the filter of the previous case. Without it the bad "abc" in Codigo would also
        // make the later, valid cases fail.
        Preparar("CLIENTES", form->ListaCampos);
        Filtro(c.campo, c.valor);
        mensajesUsuarios.clear();
        EXPECT_EQ(form->ValidarFiltroCampos(), c.aviso.isEmpty());
        EXPECT_EQ(mensajesUsuarios.join("\n"), c.aviso);
    }
    // A failed validation runs nothing.
    Preparar("CLIENTES", form->ListaCampos);
    Filtro("Codigo", "abc");
    EXPECT_FALSE(form->pbBuscarClick());
    // No search has succeeded in this test before, so a closed dataset shows that the refusal came
    // before anything was opened.
    EXPECT_FALSE(form->ClientDataSet1->Active());
}

// Each mode has its own mark at the start of the text, and switching replaces the old mark with
// the new one. The typed words survive between the comprehensive, direct and restrictive modes,
// but entering or leaving the limited mode drops them.
TEST_F(BusquedaGeneral, ElBotonDeModoCambiaElTextoYLaEtiqueta)
{
    struct Paso {
        QString tipo, texto, esperado, etiqueta, modalidad;
    };
    const Paso pasos[] = {
        {"D", "perez", "*perez", "Búsqueda Directa", "Directa"},
        {"R", "*perez", "&perez", "Búsqueda Restrictiva", "Restrictiva"},
        {"L>>Direccion", "&perez", "Buscar en Direccion>> ", "Búsqueda Limitada", "Limitada"},
        {"D", "Buscar en Direccion>> sol", "*", "Búsqueda Directa", "Directa"},
        {"C", "&perez", "perez", "Búsqueda Comprehensiva", "Comprehensiva"},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.tipo.toStdString());
        form->TextoABuscar->SetText(p.texto);
        form->ConmutarATipoBusqueda(p.tipo);
        EXPECT_EQ(form->TextoABuscar->Text(), p.esperado);
        EXPECT_EQ(form->lbTipoBusqueda->Caption(), p.etiqueta);
        // The type may carry a column after ">>"; the button shows just the letter, so
        // "L>>Direccion" gives "L".
        EXPECT_EQ(form->pb_ConmutarBusqueda->text(), p.tipo.left(1));
        EXPECT_EQ(form->CfgModalidadBusqueda, p.modalidad);
    }

    // "L" alone takes the "Clave2" index: one column limits, two are refused.
    Preparar("ARTICULO", {"Codigo,ftString,10", "Descripcion,ftString,40"});
    form->ConmutarATipoBusqueda("L");
    EXPECT_EQ(form->TextoABuscar->Text(), "Buscar en Descripcion>> ");
    // The column list is still the one of ARTICULO, with neither Nombre nor Direccion in it, so
    // the names in the expected text must come from the table's index.
    Preparar("CLIENTES", form->ListaCampos);
    form->ConmutarATipoBusqueda("L");
    EXPECT_EQ(form->TextoABuscar->Text(), "Buscar en Nombre;Direccion>> ");
    // The two-column text is accepted when switching and refused when searching, so the user still
    // sees which columns were proposed and can change mode.
    EXPECT_FALSE(form->pbBuscarClick());
    EXPECT_EQ(mensajesUsuarios,
              QStringList({"A|No es posible utilizar la Búsqueda Limitada en esta tabla. Cambie a otra modalidad."}));
}

// Takes each group of settings through the whole cycle: set, write as text, save, load another
// object, load the first again and compare.
TEST_F(BusquedaGeneral, LosAjustesSeGuardanYSeLeenPorUsuarioYObjeto)
{
    struct Caso {
        const char* nombre;
        QStringList ajustes; // "Nombre=valor"
        QString modalidad, limitada;
        QStringList rejilla;
        QString guardado;
    };
    // The stored text keeps five settings as "(key:value)". An automatic default mode also stores
    // the mode last used, and a limited mode adds its column: "Auto>>Limitada>>Nombre". A fixed
    // mode stores its own name without "Auto". The grid stores "Auto" or, when customised, its
    // columns joined with ";".
    const Caso casos[] = {
        {"por defecto", {}, "Comprehensiva", "", {},
         "(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Auto>>Comprehensiva)(MRSiempre:NO)(FRejilla:Auto)"},
        {"auto limitada",
         {"Número Máximo de Registros a Mostrar=Todos", "Tiempo de Espera Máximo=Ilimitado",
          "Mostrar Resultados Siempre=SI"},
         "Limitada", "Nombre", {},
         "(NMRMostrar:Todos)(TEMáximo:Ilimitado)(MBDefecto:Auto>>Limitada>>Nombre)(MRSiempre:SI)(FRejilla:Auto)"},
        {"limitada fija", {"Modalidad de Búsqueda por Defecto=Limitada"}, "Comprehensiva", "Direccion", {},
         "(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Limitada>>Direccion)(MRSiempre:NO)(FRejilla:Auto)"},
        {"rejilla personalizada", {"Formato de Rejilla=Personalizado", "Modalidad de Búsqueda por Defecto=Filtrado"},
         "Comprehensiva", "", {"Nombre 120", "Codigo 40"},
         "(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Filtrado)(MRSiempre:NO)(FRejilla:Nombre 120;Codigo 40)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Preparar("CLIENTES", form->ListaCampos);
        for (const QString& a : c.ajustes)
            form->AsignarConfiguracion(a.section(u'=', 0, 0), a.section(u'=', 1));
        form->CfgModalidadBusqueda = c.modalidad;
        form->CfgBusquedaLimitada = c.limitada;
        // When the current mode is not the limited one, the limited column is also given through
        // the text. This applies to the fixed limited case, where the text becomes "Buscar en
        // Direccion>> x".
        if (!c.limitada.isEmpty() && c.modalidad != "Limitada")
            form->TextoABuscar->SetText("Buscar en " + c.limitada + ">> x");
        form->CfgDBGridColumns = c.rejilla;
        // Taken before saving, to compare with what comes back after the form has gone through
        // another object's settings.
        const QStringList antes = form->Configuracion;
        EXPECT_EQ(form->TextoConfiguracion(), c.guardado);
        form->GuardarConfiguracion();
        // Another object's entry stays beside it.
        Preparar("FUNCION(1)", form->ListaCampos);
        // The object was named "FUNCION(1)", but its entry is stored under "FUNCION": the
        // arguments are cut off, so calls with different arguments share their settings.
        form->GuardarConfiguracion();
        // Entries are joined with a comma, each with the object's name and a colon in front.
        // TextoConfiguracion is asked here for FUNCION, the object loaded at this point.
        EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusquedaG", ""),
                  "CLIENTES:" + c.guardado + ",FUNCION:" + form->TextoConfiguracion());

        // Preparar loads the stored settings again, so the comparisons below read what was saved
        // and not what was left in memory from before.
        Preparar("CLIENTES", form->ListaCampos);
        EXPECT_EQ(form->Configuracion, antes);
        EXPECT_EQ(form->CfgModalidadBusqueda, c.modalidad);
        EXPECT_EQ(form->CfgBusquedaLimitada, c.limitada);
        EXPECT_EQ(form->CfgDBGridColumns, c.rejilla);
        TModuloDatos::GrabarConfiguracionUsuario("ANA", "DatosBusquedaG", "");
    }

    // Nothing is saved for a general-database table, nor with the per-user
    // settings turned off.
    Preparar("GENERAL.dbo.USUARIO", {"Codigo,ftString,50"});
    form->GuardarConfiguracion();
    // Set before Preparar so that both loading and saving run with the per-user settings off.
    // TearDown turns the global back.
    DesactivarIndicesPorUsuarioEnBusquedas = true;
    Preparar("CLIENTES", form->ListaCampos);
    form->GuardarConfiguracion();
    // One reading covers both attempts, because either of them would have left text in the same
    // entry.
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusquedaG", ""), "");
}

// The form as the search routines show it.
class FormularioBusquedaGeneral : public BusquedaGeneral {
protected:
    // The three hooks are global function pointers through which the search routines reach a form.
    // They are kept so TearDown can leave the program as it was.
    TBuscarDatosProc buscarAnterior = nullptr;
    TBuscarDatosFiltradosProc filtradosAnterior = nullptr;
    TBuscarRegistroTablaProc registroAnterior = nullptr;
    QString pathAnterior;

    void SetUp() override
    {
        BusquedaGeneral::SetUp();
        buscarAnterior = OnBuscarDatos;
        filtradosAnterior = OnBuscarDatosFiltrados;
        registroAnterior = OnBuscarRegistroTabla;
        // Registered after the hooks were saved, so what TearDown puts back is the state from
        // before this fixture.
        RegistrarBusquedaDatos();
        RegisterClass<TfGENESELE>();
        // The general form is the one wanted here; with this flag on, the same routines show the
        // classic one.
        BusquedaClasicaActivada = false;
        pathAnterior = PathBaseDatosGeneral;
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        // A key of two columns, so the tests can tell how a composite key is returned for one row
        // and for several.
        Empresa("CREATE TABLE FACTURAS (Serie VARCHAR(5) NOT NULL, Numero INT NOT NULL, Importe FLOAT NULL, "
                "CONSTRAINT FACTURAS_Clave1 PRIMARY KEY (Serie, Numero))");
        Empresa("INSERT INTO FACTURAS (Serie, Numero, Importe) VALUES ('A', 1, 10.5), ('A', 2, 20), ('B', 1, 7), "
                "('B', 2, 8)");
        form->resize(640, 400);
    }
    void TearDown() override
    {
        UnRegisterClass("TfGENESELE");
        OnBuscarDatos = buscarAnterior;
        OnBuscarDatosFiltrados = filtradosAnterior;
        OnBuscarRegistroTabla = registroAnterior;
        BusquedaClasicaActivada = false;
        PathBaseDatosGeneral = pathAnterior;
        // The base goes last, since it destroys the form, the environment and the frame that the
        // steps above may still need.
        BusquedaGeneral::TearDown();
    }

    // Runs Busqueda with one script for the general form; the forms shown.
    int ConGuion(const std::function<void()>& Busqueda, const std::function<void(TfGENEBUSG&)>& Guion)
    {
        // The scripts run inside the modal call: Busqueda shows the form, the script acts on it
        // and closes it, and then Busqueda returns. The references captured below therefore stay
        // alive for as long as a script can run.
        TScriptedModalDialogs guiones;
        guiones.Add([&](TForm& f) {
            // The routines must reuse the form that the fixture already created, not build
            // another. Tests rely on this when they act on the form member from within a script.
            EXPECT_EQ(&f, form.get());
            Guion(*form);
        });
        Busqueda();
        return guiones.Shown();
    }
    // Codes of the rows, as the grid shows them.
    QStringList Filas(TfGENEBUSG& f, const QString& Campo = "Codigo")
    {
        QStringList filas;
        TClientDataSet* q = f.ClientDataSet1;
        if (!q->Active())
            return filas;
        // Walking the rows moves the cursor, and the current row is what the accept button would
        // return. The bookmark puts it back, so a script can list the rows without changing the
        // choice.
        const QByteArray marca = q->GetBookmark();
        for (q->First(); !q->Eof(); q->Next())
            filas << q->FieldByName(Campo)->AsString();
        q->GotoBookmark(marca);
        return filas;
    }
    // Centre of the data cell of a column in a row of the grid's window.
    static QPoint Celda(TfGENEBUSG& f, const QString& Campo, int Fila)
    {
        // Adds up widths from the left: the indicator column, then each visible column, plus one
        // pixel of grid line after each. Downwards it is the title row plus one, then Fila times a
        // data row plus one, then half a row. Data rows count from 0 and are taken to be as tall
        // as the first. Scrolling is not counted, so the grid must show its first row and column.
        TDBGrid* g = f.DBGrid1;
        int x = TDBGrid::IndicatorWidth + 1;
        for (int i = 0; i < g->Columns()->Count(); ++i) {
            TColumn* c = g->Columns()->Items(i);
            // A hidden column takes no room, so it must not add its width to the position of those
            // that follow.
            if (!c->Visible())
                continue;
            if (c->FieldName() == Campo)
                return QPoint(x + c->Width() / 2, g->RowHeights(0) + 1 + Fila * (g->RowHeights(1) + 1) +
                                                      g->RowHeights(1) / 2);
            x += c->Width() + 1;
        }
        // Outside the grid, for a column that does not exist or is hidden, so a click there hits
        // no cell.
        return QPoint(-1, -1);
    }
};

// The form opens empty to spare a full listing nobody asked for. Two things make it search at
// once: the user's setting to show results always, or a condition given by the caller.
TEST_F(FormularioBusquedaGeneral, AbreSinFilasSalvoConResultadosSiempreOCondicionDelLlamador)
{
    struct Caso {
        const char* nombre;
        QString guardado, restrictivo;
        bool activa;
        QStringList filas;
    };
    const Caso casos[] = {
        {"por defecto", "", "", false, {}},
        {"resultados siempre", "CLIENTES:(MRSiempre:SI)", "", true, {"1", "2", "3", "4", "5", "6"}},
        {"condición del llamador", "", "Codigo < 3", true, {"1", "2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The stored entry may hold a single setting, as "(MRSiempre:SI)" does. Writing an empty
        // text for the other cases removes what the previous one left.
        TModuloDatos::GrabarConfiguracionUsuario("ANA", "DatosBusquedaG", c.guardado);
        // Starts with the opposite of the expected value, so the check fails if the script did not
        // run.
        bool activa = !c.activa;
        QStringList filas;
        QString titulo;
        Variant valores;
        EXPECT_EQ(ConGuion([&] { BuscarDatosFiltrados("CLIENTES", 0, c.restrictivo, QString(), valores); },
                           [&](TfGENEBUSG& f) {
                               activa = f.ClientDataSet1->Active();
                               filas = Filas(f);
                               titulo = f.Caption();
                               // Cancelling both ends the modal call and leaves the caller's
                               // Variant null, which is checked after the return.
                               f.pbCancelar->click();
                           }),
                  1);
        EXPECT_EQ(activa, c.activa);
        EXPECT_EQ(filas, c.filas);
        EXPECT_EQ(titulo, "Búsqueda General en la tabla CLIENTES");
        EXPECT_TRUE(valores.IsNull());
    }
}

// The print button lists the rows found; before a search there is nothing
// to list. Without a listing designer in the program, its warning.
TEST_F(FormularioBusquedaGeneral, ElBotonDeImprimirListaLasFilasEncontradas)
{
    struct Caso {
        const char* nombre;
        QString restrictivo;
        QString aviso;
    };
    const Caso casos[] = {
        {"sin búsqueda", "", "A|Debe hacer efectiva la búsqueda previamente"},
        {"con filas", "Codigo < 3", "A|El formulario TfGENECPRO no está disponible en este programa."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList avisos;
        Variant valores;
        ConGuion([&] { BuscarDatosFiltrados("CLIENTES", 0, c.restrictivo, QString(), valores); },
                 [&](TfGENEBUSG& f) {
                     EXPECT_TRUE(f.pbImprimir->isEnabled());
                     // Opening the form may have recorded something already; from here the list
                     // holds what the print button says.
                     mensajesUsuarios.clear();
                     f.pbImprimir->click();
                     // Copied before cancelling, so messages from closing the form do not mix with
                     // the one under test.
                     avisos = mensajesUsuarios;
                     f.pbCancelar->click();
                 });
        EXPECT_EQ(avisos, QStringList({c.aviso}));
    }
}

// Covers the two ways the mode changes by hand, the button and the text, and then the F2 key.
// Button and text must agree at every moment, because the mode is recognised by the first
// characters of the text.
TEST_F(FormularioBusquedaGeneral, ElModoSigueAlBotonYALoQueSeEscribe)
{
    QStringList botones, avisos;
    QString limitada, otraVez, ofrecidas;
    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm&) {
        TfGENEBUSG& f = *form;
        f.activateWindow();
        // Four clicks from comprehensive come back to it.
        for (int i = 0; i < 4; ++i) {
            // The cycle is comprehensive, restrictive, limited, direct and back to comprehensive.
            QTest::mouseClick(f.pb_ConmutarBusqueda, Qt::LeftButton);
            botones << f.pb_ConmutarBusqueda->text() + ":" + f.lbTipoBusqueda->Caption();
        }
        // Typing: the button follows the text's first characters; a limited
        // text keeps the words typed after its column.
        for (const char* texto : {"*5", "&a", "Buscar en Nombre>> pe", "pe"}) {
            // The keys are sent one at a time, so the button has to follow a text that is still
            // incomplete. The final plain "pe" shows that the mode falls back to comprehensive
            // once the mark is gone.
            f.TextoABuscar->clear();
            QTest::keyClicks(f.TextoABuscar, QString::fromUtf8(texto));
            botones << f.pb_ConmutarBusqueda->text() + ":" + f.TextoABuscar->Text();
        }
        // The filter dialog is refused in direct and limited modes.
        mensajesUsuarios.clear();
        // A text set from code switches the mode just as typing does, which is why the filter
        // button refuses on the next line.
        f.TextoABuscar->SetText("*1");
        f.pbFiltrar->click();
        f.TextoABuscar->SetText("Buscar en Nombre>> x");
        f.pbFiltrar->click();
        avisos = mensajesUsuarios;
        f.TextoABuscar->SetText("");
        f.pbCancelar->click();
    });
    Variant valores;
    BuscarDatos("CLIENTES", 0, QString(), valores);
    EXPECT_EQ(botones, QStringList({"R:Búsqueda Restrictiva", "L:Búsqueda Limitada", "D:Búsqueda Directa",
                                    "C:Búsqueda Comprehensiva", "D:*5", "R:&a", "L:Buscar en Nombre>> pe",
                                    "C:pe"}));
    EXPECT_EQ(avisos, QStringList({"I|No es posible filtrar registros en una búsqueda directa",
                                   "I|No es posible filtrar registros en una búsqueda limitada por campo"}));

    // F2 on a one-column second index limits the search to it; F2 again
    // offers the columns of the object.
    TScriptedModalDialogs otros;
    // Two scripts for two dialogs, used in the order the dialogs appear. The second F2 opens the
    // column list while the first script is still running, so the second script runs nested inside
    // the first.
    otros.Add([&](TForm&) {
        QTest::keyClick(form->TextoABuscar, Qt::Key_F2);
        limitada = form->TextoABuscar->Text();
        QTest::keyClick(form->TextoABuscar, Qt::Key_F2);
        otraVez = form->TextoABuscar->Text();
        form->pbCancelar->click();
    });
    otros.Add([&](TForm& f) {
        auto* lista = dynamic_cast<TListBox*>(f.FindComponent("ListBox1"));
        ASSERT_NE(lista, nullptr);
        QStringList vistas;
        for (int i = 0; i < lista->count(); ++i)
            vistas << lista->item(i)->text();
        ofrecidas = vistas.join("|");
        // An exact match matters here, since a looser one could pick another column that contains
        // the same letters.
        lista->setCurrentItem(lista->findItems("Codigo", Qt::MatchExactly).first(), QItemSelectionModel::ClearAndSelect);
        // Closes the list as accepted. Control then returns to the line after the second F2, where
        // the text already names the chosen column.
        f.SetModalResult(mrOk);
    });
    BuscarDatos("ARTICULO", 0, QString(), valores);
    EXPECT_EQ(limitada, "Buscar en Descripcion>> ");
    EXPECT_EQ(ofrecidas, "Codigo|Descripcion");
    EXPECT_EQ(otraVez, "Buscar en Codigo>> ");
    EXPECT_EQ(otros.Captions(), QStringList({"Búsqueda General en la tabla ARTICULO", "Seleccione el campo para el filtro"}));
}

// Sorting works on the rows already fetched, and the moved columns become part of the user's
// settings when the form closes and the user agrees.
TEST_F(FormularioBusquedaGeneral, OrdenPorTituloYColumnasMovidasQueSeGuardan)
{
    QStringList ordenes, columnas;
    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm&) {
        TfGENEBUSG& f = *form;
        f.pbBuscarClick();
        ordenes << Filas(f).join(",");
        // Two clicks on a title: descending, then ascending.
        TColumn* codigo = f.DBGrid1->Columns()->ColumnOfField("Codigo");
        ASSERT_NE(codigo, nullptr);
        for (int i = 0; i < 2; ++i) {
            // Calls the title's handler directly, without a mouse. The statement already orders by
            // Codigo ascending, so the first click has to give the reverse order to have any
            // visible effect.
            f.DBGrid1->OnTitleClick(codigo);
            ordenes << Filas(f).join(",");
        }
        // A memo title sorts nothing.
        f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()->ColumnOfField("Notas"));
        // The index name still belongs to the last sort by Codigo, which shows that the click on
        // the memo left the order alone.
        ordenes << f.ClientDataSet1->IndexName();
        // Nombre dragged to the front.
        TColumn* nombre = f.DBGrid1->Columns()->ColumnOfField("Nombre");
        ASSERT_NE(nombre, nullptr);
        f.DBGrid1->ColumnMoved(nombre->Index(), 0);
        // Closing is what raises the question about the new column order, even when the search is
        // cancelled.
        f.pbCancelar->click();
    });
    // The answer has to be waiting before the form is shown, as the question is asked while
    // BuscarDatos is still running.
    respuestasUsuarios = {"SI"};
    Variant valores;
    BuscarDatos("CLIENTES", 0, QString(), valores);
    EXPECT_EQ(ordenes, QStringList({"1,2,3,4,5,6", "6,5,4,3,2,1", "1,2,3,4,5,6", "CodigoAscendente"}));
    EXPECT_TRUE(mensajesUsuarios.contains(
        "C|Ha cambiado el orden de las columnas de la rejilla. ¿Desea que las búsquedas en la tabla actual "
        "mantengan estos cambios?"))
        << mensajesUsuarios.join("\n").toStdString();
    EXPECT_TRUE(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusquedaG", "").contains("(FRejilla:Nombre "));

    // The next search shows the moved order.
    ConGuion([&] { BuscarDatos("CLIENTES", 0, QString(), valores); },
             [&](TfGENEBUSG& f) {
                 EXPECT_EQ(f.ValorConfiguracion("Formato de Rejilla"), "Personalizado");
                 f.pbBuscarClick();
                 // Dragging one column keeps the relative order of the others, so Codigo and
                 // Direccion follow Nombre.
                 for (int i = 0; i < 3; ++i)
                     columnas << f.DBGrid1->Columns()->Items(i)->FieldName();
                 f.pbCancelar->click();
             });
    EXPECT_EQ(columnas, QStringList({"Nombre", "Codigo", "Direccion"}));
}

// The rows come ordered as A-1, A-2, B-1, B-2, numbered from 0. A single choice returns the key as
// separate values, so row 2 gives "B" and "1". A multiple choice returns one value per row with
// the key parts joined by a bar, in the order of the clicks: rows 0, 3, 1 give A|1, B|2, A|2.
TEST_F(FormularioBusquedaGeneral, ElegirFilasDaSusClavesPorLasRutinas)
{
    struct Caso {
        const char* nombre;
        QString opciones;
        std::vector<QPoint> clics; // field row, Ctrl held when x is 1
        QStringList valores;
        int filasResaltadas;
    };
    const Caso casos[] = {
        {"una fila", "", {{0, 2}}, {"B", "1"}, 0},
        {"tres filas", "Multiseleccion", {{1, 0}, {1, 3}, {1, 1}}, {"A|1", "B|2", "A|2"}, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Stays at -1 if the script does not reach the count, so it cannot be mistaken for no
        // highlighted rows.
        int resaltadas = -1;
        Variant valores;
        ConGuion([&] { BuscarDatos("FACTURAS", 0, c.opciones, valores); },
                 [&](TfGENEBUSG& f) {
                     // The grid must be laid out before clicking, since the positions are worked
                     // out from its real widths and heights.
                     f.show();
                     f.pbBuscarClick();
                     // Starts from no selection, so the result depends on the clicks alone and not
                     // on a row the search may have marked.
                     f.DBGrid1->SelectedRows().Clear();
                     for (const QPoint& p : c.clics)
                         QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton,
                                           p.x() ? Qt::ControlModifier : Qt::NoModifier,
                                           Celda(f, "Importe", p.y()));
                     // Every chosen row is drawn chosen, the current one too.
                     f.DBGrid1->clearFocus();
                     const QImage imagen = Captura(*f.DBGrid1->viewport());
                     resaltadas = 0;
                     for (int fila = 0; fila < 4; ++fila)
                         resaltadas += imagen.pixelColor(Celda(f, "Serie", fila) + QPoint(0, -6)) ==
                                       ColorToQColor(clHighlight);
                     f.pbAceptar->click();
                 });
        EXPECT_EQ(Textos(valores), c.valores);
        // A case with 0 skips this check; it does not mean that no row is highlighted.
        if (c.filasResaltadas) {
            EXPECT_EQ(resaltadas, c.filasResaltadas);
        }
    }
}

// One global flag decides between the classic and the general form for every caller. The test goes
// through two of them, the company switch and a field lookup, and runs both again with the flag
// changed.
TEST_F(FormularioBusquedaGeneral, LaVariableEligeElFormularioDelCambioDeEmpresaYLasBusquedas)
{
    EntornoUsuarios::Sql("CREATE TABLE EMPRESA (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, "
                         "CONSTRAINT EMPRESA_Clave1 PRIMARY KEY (Codigo))");
    EntornoUsuarios::Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Primera'), (2, 'Segunda')");
    // The classic form has to exist as well, since the second pass shows it. The general one is
    // already created by the fixture.
    auto clasica = std::make_unique<TfGENEBUSQ>(Application());
    for (bool clasicaActivada : {false, true}) {
        SCOPED_TRACE(clasicaActivada ? "clásica" : "general");
        BusquedaClasicaActivada = clasicaActivada;
        TScriptedModalDialogs guiones;
        QStringList nombres;
        // The company switch, cancelled: no company.
        guiones.Add([&](TForm& f) {
            nombres << f.Name();
            f.SetModalResult(mrCancel);
        });
        // A lookup of a field over EMPRESA (what the double click on an
        // edit runs), answered with the second company.
        guiones.Add([&](TForm& f) {
            nombres << f.Name();
            // The same script serves both passes, so it finds out which form it received. In the
            // general form it searches for the name; in the classic one it walks the rows to
            // company 2.
            if (auto* g = dynamic_cast<TfGENEBUSG*>(&f)) {
                g->TextoABuscar->SetText("segunda");
                g->pbBuscarClick();
                g->pbAceptarClick();
            } else if (auto* q = dynamic_cast<TfGENEBUSQ*>(&f)) {
                // The break leaves the cursor on the wanted row, and accepting then returns that
                // current row.
                for (q->Query1->First(); !q->Query1->Eof(); q->Query1->Next())
                    if (q->Query1->Fields(0)->AsInteger() == 2)
                        break;
                q->pbConformeClick();
            }
        });
        // Set to 1 beforehand, so the 0 after the cancelled switch is a real change and not the
        // value it started with.
        CodigoEmpresaActual = 1;
        marco->CambioEmpresa();
        EXPECT_EQ(CodigoEmpresaActual, 0);
        Variant valores;
        BuscarDatos("EMPRESA", 0, QString(), valores);
        EXPECT_EQ(Textos(valores), QStringList({"2"})) << mensajesUsuarios.join("\n").toStdString();
        const QString nombre = clasicaActivada ? "fGENEBUSQ" : "fGENEBUSG";
        // Two names per pass: one from the company switch and one from the lookup, both from the
        // same kind of form.
        EXPECT_EQ(nombres, QStringList({nombre, nombre}));
    }
    BusquedaClasicaActivada = false;

    // A lookup of the data module starts the general form at its value.
    Empresa("CREATE TABLE TEXTO (Codigo VARCHAR(20) NOT NULL, Descripcion VARCHAR(60) NULL, Texto TEXT NULL, "
            "Tipo VARCHAR(20) NULL, CONSTRAINT TEXTO_Clave1 PRIMARY KEY (Codigo))");
    Empresa("INSERT INTO TEXTO (Codigo, Descripcion, Texto, Tipo) VALUES ('PIE', 'Pie', 'Gracias', '')");
    QString inicio;
    // "PI" is not a stored code, so the lookup opens the form with it as the starting text. Return
    // runs the search, which finds PIE, and accepting gives that row's Texto, "Gracias".
    ConGuion([&] { EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("PI"), "Gracias"); },
             [&](TfGENEBUSG& f) {
                 inicio = f.TextoABuscar->Text();
                 QTest::keyClick(f.TextoABuscar, Qt::Key_Return);
                 f.pbAceptarClick();
             });
    EXPECT_EQ(inicio, "PI");
}

TEST_F(FormularioBusquedaGeneral, CeldasDeFiltroEnFucsiaYCoincidenciasEnRojo)
{
    // The theme's own shades, so that neither is the text's black.
    marco->ThemeColorSet.SetValues("clFuchsia", "$00C000C0");
    marco->ThemeColorSet.SetValues("clRed", "$000000D0");
    ConGuion([&] { Variant v; BuscarDatos("CLIENTES", 0, QString(), v); },
             [&](TfGENEBUSG& f) {
                 // Wide enough for all six columns to fit without scrolling, which the cell
                 // positions depend on.
                 f.resize(1800, 420);
                 f.show();
                 f.TextoABuscar->SetText("perez");
                 // The filter is written straight into the form, as the filter dialog would leave
                 // it. ">0" means from 0, so it excludes no customer and serves to have the Codigo
                 // column marked as filtered.
                 Filtro("Codigo", ">0");
                 ASSERT_TRUE(f.pbBuscarClick());
                 f.DBGrid1->clearFocus();
                 QApplication::processEvents();
                 // The grid is read from a picture because the colours are applied while drawing
                 // and are not kept in any property.
                 const QImage imagen = Captura(*f.DBGrid1->viewport());
                 const auto celda = [&](const QString& Campo, int Fila) {
                     // A box as wide as the column and 16 pixels high around the cell's centre, so
                     // a match anywhere in the visible text is counted.
                     const QPoint c = Celda(f, Campo, Fila);
                     const int ancho = f.DBGrid1->Columns()->ColumnOfField(Campo)->Width();
                     return QRect(c.x() - ancho / 2, c.y() - 8, ancho, 16);
                 };
                 const TColor fucsia = fGENEINIC->GetBetterColor(clFuchsia);
                 const TColor rojo = fGENEINIC->GetBetterColor(clRed);
                 // If the theme turned either colour into black, ordinary text would be counted as
                 // a match and the checks below would prove nothing.
                 ASSERT_NE(fucsia, clBlack);
                 ASSERT_NE(rojo, clBlack);
                 // Row 0 is Pérez: its code is filtered, its name matches.
                 EXPECT_GT(Pixeles(imagen, celda("Codigo", 0), fucsia), 0);
                 EXPECT_GT(Pixeles(imagen, celda("Nombre", 0), rojo), 0);
                 EXPECT_EQ(Pixeles(imagen, celda("Direccion", 0), rojo), 0);
                 // Row 2 is Casado: only its memo holds the word.
                 EXPECT_EQ(Pixeles(imagen, celda("Nombre", 2), rojo), 0);
                 // The search returns codes 1, 2, 3 and 5, so row 2 is code 3. The red in its memo
                 // tells the user why a row without the word in its name was found.
                 EXPECT_GT(Pixeles(imagen, celda("Notas", 2), rojo), 0);
                 const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/busqueda";
                 // The folder must exist first, because saving an image does not create it. The
                 // picture is kept for looking at the form by eye.
                 QDir().mkpath(carpeta);
                 EXPECT_TRUE(f.grab().save(carpeta + "/BusquedaGeneral.png"));
                 f.pbCancelar->click();
             });
}

// Sets the values of the record editor's rows by name and accepts it.
std::function<void(TForm&)> Editar(const QStringList& Valores, bool Aceptar = true)
{
    // Both arguments are copied into the function, because it runs later, when the dialog opens,
    // and the list given by the caller is gone by then.
    return [Valores, Aceptar](TForm& f) {
        // A cast to a reference throws if another kind of form is shown, so a dialog in the wrong
        // order stops the test instead of being edited by mistake.
        auto& e = dynamic_cast<TfGENERINI&>(f);
        for (const QString& v : Valores)
            for (int fila = 1; fila < e.StringGrid->RowCount(); ++fila)
                if (e.StringGrid->Cells(0, fila) == v.section(u'=', 0, 0))
                    e.StringGrid->SetCells(1, fila, v.section(u'=', 1));
        if (Aceptar)
            e.pbAceptar->click();
        else
            e.SetModalResult(mrCancel);
    };
}

// Five dialogs in a fixed order: the general form, the settings accepted, the settings cancelled,
// the filters with a bad value and the filters with a good one. The last four open from within the
// first script, so adding a dialog anywhere shifts the scripts after it.
TEST_F(FormularioBusquedaGeneral, LosDialogosDeConfiguracionYDeFiltroPorCampos)
{
    QStringList filas, textos;
    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm&) {
        TfGENEBUSG& f = *form;
        // Settings: a fixed direct mode and a larger maximum, saved at once.
        f.pbConfigurarClick();
        // The "*" shows that the fixed direct mode took effect at once, without closing and
        // reopening the form.
        textos << f.TextoABuscar->Text() + "|" + f.ValorConfiguracion("Número Máximo de Registros a Mostrar");
        // Cancelled: nothing changes.
        f.pbConfigurarClick();
        textos << f.ValorConfiguracion("Modalidad de Búsqueda por Defecto");
        // The accepted settings left the form in direct mode, where the filter button is refused,
        // so the search is cleared before asking for the filters.
        f.LimpiarBusqueda();
        // Field filters: a bad value is told and asked again; a good one searches.
        f.pbFiltrarClick();
        filas = Filas(f);
        f.pbCancelar->click();
    });
    guiones.Add(Editar({"Modalidad de Búsqueda por Defecto=Directa", "Número Máximo de Registros a Mostrar=1000"}));
    guiones.Add(Editar({"Modalidad de Búsqueda por Defecto=Restrictiva"}, false));
    guiones.Add(Editar({"Codigo=abc"}));
    guiones.Add(Editar({"Codigo=>4"}));
    Variant valores;
    BuscarDatos("CLIENTES", 0, QString(), valores);
    // One general form and four editors. A smaller number would mean that the bad filter was not
    // asked again.
    EXPECT_EQ(guiones.Shown(), 5);
    EXPECT_EQ(textos, QStringList({"*|1000", "Directa"}));
    EXPECT_EQ(filas, QStringList({"4", "5", "6"})); // ">" is "from"
    EXPECT_TRUE(mensajesUsuarios.contains("A|¡El valor de Codigo es incorrecto! Repita por favor."))
        << mensajesUsuarios.join("\n").toStdString();
    EXPECT_TRUE(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusquedaG", "")
                    .startsWith("CLIENTES:(NMRMostrar:1000)(TEMáximo:5)(MBDefecto:Directa)"));
}

} // namespace

namespace {

// The test's answers, and the rows of D cut to one when the time-out question comes.
void ResponderYAcortar(const QString& Tipo, const QString& Texto, const QString& Defecto, QString& Respuesta)
{
    // Records the message and gives the prepared answer first, so the test still sees the question
    // as any other message.
    ResponderMensaje(Tipo, Texto, Defecto, Respuesta);
    if (Tipo == "C" && Texto.startsWith("El tiempo de espera para la consulta se ha agotado"))
        EntornoUsuarios::Sql("DELETE FROM D WHERE I > 0", "Database");
}

} // namespace

// A search that runs out of time asks whether to go on without a limit. With "SI" it is repeated
// and gives its rows; with "NO" it is abandoned with a second message and the click returns false.
TEST_F(BusquedaGeneral, UnaBusquedaQueAgotaLaEsperaPreguntaSiSeguirSinLimite)
{
    const QString pregunta = "C|El tiempo de espera para la consulta se ha agotado. ¿Desea continuar en cualquier "
                             "caso con el proceso?. Puede llevar un tiempo.";
    // A column counting the combinations of nine copies of a ten-row table:
    // far more than a second's work, until the question leaves one row.
    Empresa("CREATE TABLE D (I INT NOT NULL)");
    const TServicioMensaje anterior = ServicioMensaje;
    // The service is a plain function pointer, so the replacement is a free function and not a
    // lambda with captures. The previous one is restored at the end of the test.
    ServicioMensaje = &ResponderYAcortar;
    struct Caso {
        const char* respuesta;
        bool encontrada;
        QStringList mensajes;
    };
    const Caso casos[] = {
        {"SI", true, {pregunta}},
        {"NO", false, {pregunta, "A|No ha sido posible realizar la búsqueda"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        // The table is refilled for each case, because the question in the previous one cut it
        // down to a single row.
        Empresa("DELETE FROM D");
        Empresa("INSERT INTO D (I) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)");
        // The visible columns go into the SELECT list as they are written, so a subquery can be
        // placed there. Nine copies of ten rows give 10 to the ninth combinations.
        form->CamposVisibles = "Codigo, Nombre, (SELECT COUNT(*) FROM D a, D b, D c, D d, D e, D f, D g, D h, D i) "
                               "AS Combinaciones";
        // One second keeps the wait short and is still far too little for the full count.
        form->AsignarConfiguracion("Tiempo de Espera Máximo", "1");
        mensajesUsuarios.clear();
        respuestasUsuarios = {c.respuesta};
        form->TextoABuscar->SetText("perez");
        EXPECT_EQ(form->pbBuscarClick(), c.encontrada);
        EXPECT_EQ(mensajesUsuarios.join("\n").toStdString(), c.mensajes.join("\n").toStdString());
        if (c.encontrada) {
            // The repeated search carries no limit, and the value stays in the query where it can
            // be read.
            EXPECT_EQ(form->Query1->CommandTimeout(), 0);
            EXPECT_EQ(Codigos(), QStringList({"1", "2", "3", "5"}));
            // The count of 1 shows that the rows come from the second run, made after the table
            // was cut.
            EXPECT_EQ(form->ClientDataSet1->FieldByName("Combinaciones")->AsString(), "1");
        }
    }
    ServicioMensaje = anterior;
}
