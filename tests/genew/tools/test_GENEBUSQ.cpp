// The record search: the statements of the three modes, the search form on
// the embedded engine (rows found, the chosen key, the user's settings, the
// grid filters, its keys), and the routines the rest of the program calls.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEBUSC.h"
#include "genew/tools/GENEBUSQ.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// --- The statements ---

struct CasoSentencia {
    // The label reaches the output through SCOPED_TRACE, so a failed comparison names its case.
    const char* nombre;
    // campos is separated by ";", while texto may use "," or ";". Values pair with fields by
    // position: "A,1000" on "Serie;Numero" gives Serie the value A and Numero the value 1000. With
    // fewer values the remaining fields get no condition, and surplus values are dropped, so
    // "1;2;3" on "Codigo" uses just the 1.
    QString columnas, tabla, campos, texto;
    TModoBusqueda modo;
    // When there is also a typed value, the filter is put in parentheses after AND. On its own it
    // follows WHERE exactly as given, so "(Codigo=8) OR (Codigo=9)" gains no outer parentheses.
    QString filtro;
    bool ordenados;
    // This is text, as the form's combo box supplies it. "Ilimitado" leaves TOP out altogether,
    // "100" gives TOP 100, and both "x" and "0" come down to TOP 1.
    QString maximo;
    // The whole statement is compared character by character, including the double spaces and the
    // blank that ends a statement without ORDER BY. A change of spacing in the builder therefore
    // fails here even when the SQL means the same.
    QString esperada;
};

// A pure text test that opens no database. SentenciaBusqueda builds the statement and
// SentenciaConMaximo then adds the row limit. In approximate mode every value but the last is
// matched with "=" and the last with ">=": "A,1000" becomes Serie = 'A' AND Numero >= '1000'.
// Partial mode uses LIKE 'A%' and phonetic mode LIKE '%A%' for each value.
TEST(SentenciaBusqueda, PorModoValorFiltroYMaximo)
{
    const QString facturas = "Serie,Numero,Fecha";
    const CasoSentencia casos[] = {
        {"aproximada", facturas, "FACTURAS", "Serie;Numero", "A,1000", TModoBusqueda::Aproximada, "", true, "100",
         "SELECT TOP 100 Serie,Numero,Fecha FROM FACTURAS WITH(NOLOCK)  WHERE  (Serie = 'A') AND  (Numero >= '1000')  "
         "ORDER BY Serie,Numero"},
        {"parcial", facturas, "FACTURAS", "Serie;Numero", "A,1000", TModoBusqueda::Parcial, "", true, "100",
         "SELECT TOP 100 Serie,Numero,Fecha FROM FACTURAS WITH(NOLOCK)  WHERE  (Serie LIKE 'A%') AND  "
         "(Numero LIKE '1000%')  ORDER BY Serie,Numero"},
        {"fonética", facturas, "FACTURAS", "Serie;Numero", "A;1000", TModoBusqueda::Fonetica, "", false, "100",
         "SELECT TOP 100 Serie,Numero,Fecha FROM FACTURAS WITH(NOLOCK)  WHERE  (Serie LIKE '%A%') AND  "
         "(Numero LIKE '%1000%') "},
        {"ilimitado", "*", "FACTURAS", "Serie;Numero", "A", TModoBusqueda::Aproximada, "", false, "Ilimitado",
         "SELECT * FROM FACTURAS WITH(NOLOCK)  WHERE  (Serie >= 'A') "},
        {"máximo que no es un número", "*", "T", "Codigo", "", TModoBusqueda::Aproximada, "", false, "x",
         "SELECT TOP 1 * FROM T WITH(NOLOCK) "},
        {"máximo cero", "*", "T", "Codigo", "", TModoBusqueda::Aproximada, "", false, "0",
         "SELECT TOP 1 * FROM T WITH(NOLOCK) "},
        {"comilla doblada", "*", "T", "Nombre", "O'Neil", TModoBusqueda::Aproximada, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Nombre >= 'O''Neil') "},
        {"fecha en el formato del servidor", "*", "T", "Fecha", "24/12/2024", TModoBusqueda::Aproximada, "", false,
         "10", "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Fecha >= '12/24/2024') "},
        {"una fecha parcial queda como se escribió", "*", "T", "Fecha", "24/12/2024", TModoBusqueda::Parcial, "",
         false, "10", "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Fecha LIKE '24/12/2024%') "},
        {"hora de un campo de hora", "*", "T", "HoraEntrada", "10:30", TModoBusqueda::Aproximada, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (HoraEntrada >= '12/30/1899 10:30:00') "},
        {"sólo el filtro", "*", "OPERARIO", "Codigo", "", TModoBusqueda::Aproximada, "(Codigo=8) OR (Codigo=9)", false,
         "100", "SELECT TOP 100 * FROM OPERARIO WITH(NOLOCK)  WHERE (Codigo=8) OR (Codigo=9)"},
        {"valor y filtro", "*", "OPERARIO", "Codigo", "7", TModoBusqueda::Aproximada, "Codigo < 9", true, "100",
         "SELECT TOP 100 * FROM OPERARIO WITH(NOLOCK)  WHERE  (Codigo >= '7')  AND (Codigo < 9) ORDER BY Codigo"},
        {"más valores que campos", "*", "T", "Codigo", "1;2;3", TModoBusqueda::Aproximada, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Codigo >= '1') "},
        // what a user types never leaves its literal
        {"cierre en aproximada", "*", "T", "Nombre", "')", TModoBusqueda::Aproximada, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Nombre >= ''')') "},
        {"cierre en parcial", "*", "T", "Nombre", "')", TModoBusqueda::Parcial, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Nombre LIKE ''')%') "},
        {"cierre en fonética", "*", "T", "Nombre", "')", TModoBusqueda::Fonetica, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Nombre LIKE '%'')%') "},
        {"OR en parcial", "*", "T", "Nombre", "' OR 1=1 --", TModoBusqueda::Parcial, "", false, "10",
         "SELECT TOP 10 * FROM T WITH(NOLOCK)  WHERE  (Nombre LIKE ''' OR 1=1 --%') "},
    };
    // This is a copy, not a reference, so it still holds the old settings after the lines below
    // change the shared ones.
    const TFormatSettings anterior = FormatSettings();
    // These settings decide how typed text is read as a date or a time. With dd/mm/yyyy,
    // "24/12/2024" is 24 December, and the statement then writes it in the server format as
    // '12/24/2024'. A bare time such as "10:30" goes out with the base day 12/30/1899.
    FormatSettings().DateSeparator = u'/';
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().TimeSeparator = u':';
    const QString formatoAnterior = FormatoFechaSQLGeneral;
    FormatoFechaSQLGeneral = "mm/dd/yyyy";
    for (const CasoSentencia& c : casos) {
        SCOPED_TRACE(c.nombre);
        // EXPECT rather than ASSERT: a failing case does not leave the test, so the remaining
        // cases run and the global formats are restored below.
        EXPECT_EQ(SentenciaConMaximo(SentenciaBusqueda(c.columnas, c.tabla, c.campos, c.texto, c.modo, c.filtro,
                                                       c.ordenados),
                                     c.maximo),
                  c.esperada);
    }
    FormatoFechaSQLGeneral = formatoAnterior;
    FormatSettings() = anterior;
}

// --- The form and the routines on the embedded engine ---

// The rows the form's query shows, "a|b" lines.
QStringList Filas(TfGENEBUSQ& f)
{
    // A closed query gives an empty list, the same as a search that found nothing. A test that
    // must tell the two apart checks Active() itself.
    QStringList filas;
    if (!f.Query1->Active())
        return filas;
    // The walk moves the form's own cursor, so the row selected before the call is lost. The query
    // is left on its first row, and a test that wants another one must select it after calling
    // Filas.
    for (f.Query1->First(); !f.Query1->Eof(); f.Query1->Next()) {
        QStringList campos;
        for (int i = 0; i < f.Query1->FieldCount(); ++i)
            campos << f.Query1->Fields(i)->AsString();
        filas << campos.join(u'|');
    }
    f.Query1->First();
    return filas;
}

// Puts the query on the row whose first column is Valor.
void Elegir(TfGENEBUSQ& f, const QString& Valor)
{
    // The first match wins. Where the first column repeats, as Serie does in FACTURAS, this stops
    // on the first of those rows and the caller moves on from there with Next.
    for (f.Query1->First(); !f.Query1->Eof(); f.Query1->Next())
        if (f.Query1->Fields(0)->AsString() == Valor)
            return;
    // The failure is recorded but the script goes on, with the query past its last row.
    ADD_FAILURE() << "no row " << Valor.toStdString();
}

// Fills in the form as a user would and starts the search by calling the button's handler
// directly. Campos must match an entry of the list exactly, such as "Serie;Numero", because
// findText gives -1 for an unknown text and no entry would then be selected. The search itself may
// change the mode: an empty text ends in approximate mode whatever Modo says.
void Buscar(TfGENEBUSQ& f, const QString& Texto, TModoBusqueda Modo, const QString& Campos)
{
    f.ListaCamposBusqueda->setCurrentIndex(f.ListaCamposBusqueda->findText(Campos));
    f.DatoABuscar->SetText(Texto);
    f.SetModo(Modo);
    f.pbBuscarClick(nullptr);
}

// Turns the result of a search into a list that can be compared. A cancelled search, which returns
// Null, becomes the single entry "Null", so it cannot be confused with a key made of empty values.
QStringList Textos(const Variant& Valores)
{
    QStringList textos;
    if (Valores.IsNull())
        return {"Null"};
    for (int i = 0; i < Valores.ArrayCount(); ++i)
        textos << Valores[i].AsString();
    return textos;
}

// Each test gets its own temporary directory, databases, user and search form. The routines under
// test work through global hooks, names and switches, so SetUp stores the hooks, alias, path and
// date format it replaces and TearDown puts them back.
class Busqueda : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory is removed after the objects that work
    // with the databases in it.
    QTemporaryDir dir;
    // usuarios is built on *marco, so marco is created first and released last.
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TfGENEBUSQ> form;
    // Stands in for the program's own form. The tables, data sources and edit controls of the
    // tests are created with it as owner, which is why the tests never delete them.
    std::unique_ptr<TForm> propietario;
    // The hooks in force before RegistrarBusquedaDatos. They are read before that call, since
    // afterwards the earlier values could no longer be recovered.
    TBuscarDatosProc buscarAnterior = nullptr;
    TBuscarDatosFiltradosProc filtradosAnterior = nullptr;
    TBuscarRegistroTablaProc registroAnterior = nullptr;
    QString aliasAnterior, pathAnterior, formatoAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        pathAnterior = PathBaseDatosGeneral;
        formatoAnterior = FormatoFechaSQLGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        FormatoFechaSQLGeneral = "mm/dd/yyyy";
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        usuarios->Alta("ANA", "Usuario");
        usuarios->CrearModulo();
        // The same code under which the tests store and read the "DatosBusqueda" setting.
        CodigoUsuarioActual = "ANA";
        buscarAnterior = OnBuscarDatos;
        filtradosAnterior = OnBuscarDatosFiltrados;
        registroAnterior = OnBuscarRegistroTabla;
        RegistrarBusquedaDatos();
        BusquedaClasicaActivada = true;

        // The keys shape the form's field list: the two-column primary key gives the entry
        // "Serie;Numero" and the index created next gives "Fecha". Notas is a memo column, which
        // the search reads only when memos are asked for.
        Empresa("CREATE TABLE FACTURAS (Serie VARCHAR(5) NOT NULL, Numero INT NOT NULL, Fecha DATETIME NULL, "
                "Notas TEXT NULL, CONSTRAINT FACTURAS_Clave1 PRIMARY KEY (Serie, Numero))");
        Empresa("CREATE INDEX FACTURAS_Clave2 ON FACTURAS (Fecha)");
        // Number 1000 exists in both series, so a search that ignored Serie would show. 999 and
        // 1001 lie on either side of it for the ">=" condition. Dates are month first here, so
        // '12/02/2024' is 2 December and appears as 02/12/2024 in the rows. The notes cover plain
        // text, a line break, an empty text and the literal "(MEMO)".
        Empresa("INSERT INTO FACTURAS (Serie, Numero, Fecha, Notas) VALUES ('A', 999, '12/01/2024', 'uno'), "
                "('A', 1000, '12/02/2024', 'dos' + CHAR(13) + CHAR(10) + 'líneas'), ('A', 1001, '12/03/2024', ''), "
                "('B', 1000, '12/04/2024', '(MEMO)')");
        // Nombre and NombreEs hold the same text and differ in collation, so one search text can
        // give different rows in each.
        Empresa("CREATE TABLE CLIENTES (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, "
                "NombreEs VARCHAR(40) COLLATE Modern_Spanish_CI_AS NULL, Precio FLOAT NULL, "
                "CONSTRAINT CLIENTES_Clave1 PRIMARY KEY (Codigo))");
        // Each text fills two places: whole as code and name, and from its first comma on as the
        // name again. "3, 'Peña'" becomes VALUES (3, 'Peña', 'Peña', 1.5).
        for (const char* fila : {"1, 'Pérez'", "2, 'PEREZ'", "3, 'Peña'", "4, 'Perales'", "5, 'O''Neil'"})
            Empresa(QString("INSERT INTO CLIENTES (Codigo, Nombre, NombreEs, Precio) VALUES (%1, %2, 1.5)")
                        .arg(fila, QString(fila).section(u',', 1).trimmed()));
        // Emptied after the preparation, so that a test expecting no messages sees only those of
        // its own searches.
        ListaMensajes.clear();
        mensajesUsuarios.clear();
        // The search routines show this existing form instead of making one of their own; ConGuion
        // checks that. One form therefore serves several searches in a test, which is how
        // leftovers from an earlier search would come to light.
        form = std::make_unique<TfGENEBUSQ>(Application());
        propietario = std::make_unique<TForm>(Application());
        propietario->SetName("fMANTPRUEBA");
    }
    void TearDown() override
    {
        // The owner form goes first because its tables were opened through marco; they must be
        // gone before marco is.
        propietario.reset();
        form.reset();
        OnBuscarDatos = buscarAnterior;
        OnBuscarDatosFiltrados = filtradosAnterior;
        OnBuscarRegistroTabla = registroAnterior;
        // These switches are set to false rather than to a stored value, so a test may turn them
        // on without undoing it itself.
        BusquedaClasicaActivada = false;
        DesactivarIndicesPorUsuarioEnBusquedas = false;
        DesactivarPuntoPorComaDecimal = false;
        usuarios.reset();
        marco.reset();
        AliasBaseDatosGeneral = aliasAnterior;
        PathBaseDatosGeneral = pathAnterior;
        FormatoFechaSQLGeneral = formatoAnterior;
    }
    // Runs a statement in the company database and returns its result as text: a COUNT(*) over
    // five rows gives "5". Calls to EntornoUsuarios::Sql without a database name work on the
    // general data, such as EMPRESA.
    static QString Empresa(const QString& Sentencia) { return EntornoUsuarios::Sql(Sentencia, "Database"); }

    // Runs Busqueda with one script for the form; the number of forms shown.
    int ConGuion(const std::function<void()>& Busqueda, const std::function<void(TfGENEBUSQ&)>& Guion)
    {
        // A modal form would block the test, so the script is registered before the routine runs
        // and is called once the form is shown. The script has to accept or cancel the form itself
        // for the routine to return.
        TScriptedModalDialogs guiones;
        guiones.Add([&](TForm& f) {
            EXPECT_EQ(&f, form.get());
            Guion(*form);
        });
        Busqueda();
        // Zero means that the routine returned without showing a form, in which case the script
        // never ran and none of its checks were made.
        return guiones.Shown();
    }

    // Opens a table through the framework, as a maintenance form would. The table is always called
    // "Table1", so a test that adds another one to the same owner gives each its own name.
    TKVOTable* AbrirTabla(const QString& Tabla)
    {
        auto* tabla = new TKVOTable(propietario.get());
        tabla->SetName("Table1");
        tabla->SetTableName(Tabla);
        EXPECT_TRUE(marco->AperturaTablaOK(tabla));
        return tabla;
    }
};

TEST_F(Busqueda, LaFormaBuscaEnLosTresModosSobreElMotorIntegrado)
{
    struct Caso {
        const char* texto;
        TModoBusqueda modo;
        const char* campos;
        // The codes found, sorted as text because the form orders by the searched field. For
        // "Pera" on Nombre the condition is >= 'Pera': Pérez, PEREZ and Perales follow it, while
        // Peña and O'Neil come before, which leaves 1, 2 and 4. The text "')" in approximate mode
        // finds all five names since a quote sorts before letters.
        QStringList codigos;
    };
    // Accents ignored as the installation's collation does; "ñ" a letter of
    // its own under a Spanish collation.
    const Caso casos[] = {
        {"perez", TModoBusqueda::Fonetica, "Nombre", {"1", "2"}},
        {"rez", TModoBusqueda::Fonetica, "Nombre", {"1", "2"}},
        {"pen", TModoBusqueda::Parcial, "Nombre", {"3"}},
        {"pen", TModoBusqueda::Parcial, "NombreEs", {}},
        {"peñ", TModoBusqueda::Parcial, "NombreEs", {"3"}},
        {"Pera", TModoBusqueda::Aproximada, "Nombre", {"1", "2", "4"}},
        {"3", TModoBusqueda::Aproximada, "Codigo", {"3", "4", "5"}},
        {"O'Neil", TModoBusqueda::Parcial, "Nombre", {"5"}},
        // a value that would close its literal finds nothing and runs nothing
        {"')", TModoBusqueda::Aproximada, "Nombre", {"1", "2", "3", "4", "5"}},
        {"')", TModoBusqueda::Parcial, "Nombre", {}},
        {"' OR 1=1 --", TModoBusqueda::Fonetica, "Nombre", {}},
        {"x'); DELETE FROM CLIENTES --", TModoBusqueda::Parcial, "Nombre", {}},
    };
    ConGuion([] { Variant v; BuscarDatos("CLIENTES", 0, QString(), v); },
             [&](TfGENEBUSQ& f) {
                 f.ResultadosOrdenados->SetChecked(true);
                 // All cases run in one opening of the form, so each search also has to replace
                 // the text, mode and fields of the one before.
                 for (const Caso& c : casos) {
                     SCOPED_TRACE(std::string(c.texto) + " " + c.campos);
                     Buscar(f, c.texto, c.modo, c.campos);
                     QStringList codigos;
                     for (const QString& fila : Filas(f))
                         codigos << fila.section(u'|', 0, 0);
                     codigos.sort();
                     EXPECT_EQ(codigos, c.codigos) << f.Query1->SQL().Text().toStdString();
                 }
                 f.pbCancelar->click();
             });
    // The typed DELETE was compared as a name and not executed: the five rows are still there.
    EXPECT_EQ(Empresa("SELECT COUNT(*) FROM CLIENTES"), "5");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(Busqueda, LaSentenciaDeFacturasYLaClaveElegida)
{
    Variant valores;
    ConGuion([&] { BuscarDatos("FACTURAS", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 EXPECT_EQ(f.Caption(), "Buscar en la tabla FACTURAS");
                 EXPECT_EQ(f.NumeroMaximoRegistros->currentText(), "100");
                 // The list starts with the primary key, then the other index, then single
                 // columns. Notas at position 4 leaves two places after "Fecha", enough for Serie
                 // and Numero but not for Fecha a second time: a column that already has an entry
                 // is not repeated.
                 EXPECT_EQ(f.ListaCamposBusqueda->itemText(0), "Serie;Numero");
                 EXPECT_EQ(f.ListaCamposBusqueda->itemText(1), "Fecha");
                 EXPECT_EQ(f.ListaCamposBusqueda->findText("Notas"), 4) << "then every other column";
                 EXPECT_FALSE(f.Query1->Active()) << "no search before the user asks";
                 f.ResultadosOrdenados->SetChecked(true);
                 Buscar(f, "A,1000", TModoBusqueda::Aproximada, "Serie;Numero");
                 // Notas is absent from the columns because memos were not asked for. trimmed()
                 // disregards blanks and line ends around the statement, while those inside it
                 // still count.
                 EXPECT_EQ(f.Query1->SQL().Text().trimmed(),
                           "SELECT TOP 100 Serie,Numero,Fecha FROM FACTURAS WITH(NOLOCK)  WHERE  (Serie = 'A') AND  "
                           "(Numero >= '1000')  ORDER BY Serie,Numero");
                 // A/999 fails Numero >= '1000' and B/1000 fails Serie = 'A', which leaves two of
                 // the four invoices.
                 EXPECT_EQ(Filas(f), QStringList({"A|1000|02/12/2024", "A|1001|03/12/2024"}));
                 // Both rows begin with "A", so this selects A/1000 and the Next below moves to
                 // A/1001. Accepting that row shows that the current row is returned, not simply
                 // the first.
                 Elegir(f, "A");
                 f.Query1->Next();
                 f.pbConformeClick();
             });
    // One element for each key field, in key order. Fecha was also in the row but is not part of
    // the key.
    EXPECT_EQ(Textos(valores), QStringList({"A", "1001"}));
}

TEST_F(Busqueda, UnTextoVacioConFiltroMuestraLasFilasAlMomento)
{
    Variant valores;
    QStringList filas;
    ConGuion([&] { BuscarDatosFiltrados("CLIENTES", 0, "Codigo > 3", "CamposVisibles=Codigo,Nombre", valores); },
             [&](TfGENEBUSQ& f) {
                 // No search is started here: with a filter given, the query is already open when
                 // the form appears. The filter keeps codes 4 and 5, and CamposVisibles limits
                 // each row to two columns.
                 filas = Filas(f);
                 Elegir(f, "5");
                 f.pbConformeClick();
             });
    EXPECT_EQ(filas, QStringList({"4|Perales", "5|O'Neil"}));
    EXPECT_EQ(Textos(valores), QStringList({"5"}));
    // Neither the filter nor the columns reach the next search.
    EXPECT_TRUE(ParamBuscar.Filtro.isEmpty());
    EXPECT_TRUE(ParamBuscar.CamposVisibles.isEmpty());
    // The same form is opened again without a filter. It must come up with nothing left from
    // before and with its query closed.
    ConGuion([&] { BuscarDatos("CLIENTES", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 EXPECT_TRUE(f.Filtro.isEmpty());
                 EXPECT_TRUE(f.CamposVisibles.isEmpty());
                 EXPECT_FALSE(f.Query1->Active());
                 f.pbCancelar->click();
             });
    // valores still held "5" from the first search, so cancelling clears the caller's variable and
    // does not just leave it alone.
    EXPECT_TRUE(valores.IsNull());
}

TEST_F(Busqueda, UnaUltimaClaveVaciaDaNULL)
{
    Empresa("CREATE TABLE LINEAS (Serie VARCHAR(5) NOT NULL, Linea VARCHAR(5) NOT NULL, "
            "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Serie, Linea))");
    // The second key column is an empty string, which is a legal value in a NOT NULL column.
    Empresa("INSERT INTO LINEAS (Serie, Linea) VALUES ('A', '')");
    Variant valores;
    QString resultado;
    ConGuion([&] { BuscarDatos("LINEAS", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 // Partial mode is asked for on purpose, to show that the search changes it when
                 // there is no text.
                 Buscar(f, "", TModoBusqueda::Parcial, "Serie;Linea");
                 EXPECT_EQ(f.Modo(), TModoBusqueda::Aproximada) << "an empty text searches in approximate mode";
                 f.pbConformeClick();
                 resultado = f.Resultado;
             });
    // Resultado holds one line per key field. An empty last line could not be told from a missing
    // value, so it is written as NULL, and the caller still gets two elements, the second reading
    // as empty text.
    EXPECT_EQ(resultado, "A\r\nNULL");
    EXPECT_EQ(Textos(valores), QStringList({"A", ""}));
}

TEST_F(Busqueda, CasosDeLasRutinasDeBusqueda)
{
    // The start text of a table search is its current key.
    TKVOTable* facturas = AbrirTabla("dbo.FACTURAS");
    // Puts the table on a record that is not its first one, so the text "A;1000" can only come
    // from the current record.
    ASSERT_TRUE(facturas->FindKey({Variant("A"), Variant(1000)}));
    Variant valores;
    QString inicio;
    ConGuion([&] { BuscarRegistroTabla(facturas, 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 inicio = f.DatoABuscar->Text();
                 f.pbCancelar->click();
             });
    EXPECT_EQ(inicio, "A;1000");
    EXPECT_TRUE(valores.IsNull());
    // The start text belongs to one search: once the form is closed its edit box is empty again.
    EXPECT_TRUE(form->DatoABuscar->Text().isEmpty());

    // A choice becomes the table's record.
    ConGuion([&] { BuscarRegistroTabla(facturas, 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 // One value for a two-field key conditions only the first field, as Serie >= 'B'.
                 // B/1000 is the single row found and so the one accepted.
                 Buscar(f, "B", TModoBusqueda::Aproximada, "Serie;Numero");
                 f.pbConformeClick();
             });
    EXPECT_EQ(Textos(valores), QStringList({"B", "1000"}));
    EXPECT_EQ(facturas->FieldByName("Serie")->AsString(), "B");

    // An empty table name shows nothing.
    EXPECT_EQ(ConGuion([&] { BuscarDatos("", 0, QString(), valores); }, [](TfGENEBUSQ&) {}), 0);
    // The variable held B and 1000 from the search before. It is set to Null even though no form
    // was shown.
    EXPECT_TRUE(valores.IsNull());
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(Busqueda, UnaHoraFinalNoEntraEnElPosicionamiento)
{
    // The key ends in a time of day, stored on the base date 12/30/1899. Code 2 has two turns, so
    // the code alone does not identify a record.
    Empresa("CREATE TABLE TURNOS (Codigo INT NOT NULL, HoraEntrada DATETIME NOT NULL, "
            "CONSTRAINT TURNOS_Clave1 PRIMARY KEY (Codigo, HoraEntrada))");
    Empresa("INSERT INTO TURNOS (Codigo, HoraEntrada) VALUES (1, '12/30/1899 08:00:00'), "
            "(2, '12/30/1899 08:00:00'), (2, '12/30/1899 15:00:00')");
    TKVOTable* turnos = AbrirTabla("dbo.TURNOS");
    Variant valores;
    ConGuion([&] { BuscarRegistroTabla(turnos, 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "2", TModoBusqueda::Aproximada, "Codigo;HoraEntrada");
                 // Takes the last row found, while the table is expected to stop at the first turn
                 // of code 2. If the time took part in the positioning, the two would agree.
                 f.Query1->Last();
                 f.pbConformeClick();
             });
    // Both key values come back to the caller, including the time. ASSERT protects the indexing on
    // the next line.
    ASSERT_EQ(Textos(valores).size(), 2);
    EXPECT_EQ(valores[0].AsString(), "2");
    // positioned by the code alone: the first turn of code 2
    EXPECT_EQ(turnos->FieldByName("Codigo")->AsInteger(), 2);
    EXPECT_EQ(FormatDateTime("hh:nn", turnos->FieldByName("HoraEntrada")->AsDateTime()), "08:00");
}

TEST_F(Busqueda, UnDetalleSePosicionaSinLaClaveDelMaestro)
{
    Empresa("CREATE TABLE SERIES (Serie VARCHAR(5) NOT NULL, CONSTRAINT SERIES_Clave1 PRIMARY KEY (Serie))");
    Empresa("INSERT INTO SERIES (Serie) VALUES ('A'), ('B')");
    TKVOTable* series = AbrirTabla("dbo.SERIES");
    series->SetName("TableSeries");
    auto* fuente = new TKVODataSource(propietario.get());
    fuente->SetDataSet(series);
    // Built by hand rather than with AbrirTabla, because the link to the master has to be in place
    // before the table is opened.
    auto* facturas = new TKVOTable(propietario.get());
    facturas->SetName("TableFacturas");
    facturas->SetTableName("dbo.FACTURAS");
    facturas->SetMasterSource(fuente);
    // With the master on series A, the detail shows only the invoices 999, 1000 and 1001 of that
    // series.
    facturas->SetMasterFields("Serie");
    ASSERT_TRUE(marco->AperturaTablaOK(facturas));
    facturas->First();
    ASSERT_EQ(facturas->FieldByName("Numero")->AsInteger(), 999);
    Variant valores;
    ConGuion([&] { BuscarRegistroTabla(facturas, 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "A,1001", TModoBusqueda::Aproximada, "Serie;Numero");
                 f.pbConformeClick();
             });
    // every key value comes back; the table is positioned by the series
    // alone, which its current record already has
    EXPECT_EQ(Textos(valores), QStringList({"A", "1001"}));
    EXPECT_EQ(facturas->FieldByName("Numero")->AsInteger(), 999);
}

TEST_F(Busqueda, UnFalloAlPosicionarSeAvisaYLaTablaSigueDondeEstaba)
{
    Empresa("CREATE TABLE COPIA (Codigo INT NOT NULL, CONSTRAINT COPIA_Clave1 PRIMARY KEY (Codigo))");
    Empresa("INSERT INTO COPIA (Codigo) VALUES (1), (2), (3)");
    TKVOTable* copia = AbrirTabla("dbo.COPIA");
    // The filter hides row 3, so the record chosen below is not among those the table shows. First
    // then leaves the table on code 1, the place it has to keep.
    copia->SetFiltroUsuario("Codigo < 2");
    copia->SetFiltered(true);
    copia->First();
    Variant valores;
    ConGuion([&] { BuscarRegistroTabla(copia, 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "3", TModoBusqueda::Aproximada, "Codigo");
                 f.pbConformeClick();
                 // the table is gone before the record is looked for
                 Empresa("DROP TABLE COPIA");
             });
    // The choice was already made when the table disappeared, so the caller still receives the
    // key; only the positioning fails.
    EXPECT_EQ(Textos(valores), QStringList({"3"}));
    // Messages are recorded as kind, "|" and text. "A" marks a warning; the questions of the grid
    // filters are recorded with "P".
    EXPECT_TRUE(mensajesUsuarios.contains("A|¡No ha sido posible encontrar el dato solicitado!"))
        << mensajesUsuarios.join("\n").toStdString();
    EXPECT_EQ(copia->FieldByName("Codigo")->AsInteger(), 1);
}

TEST_F(Busqueda, CancelarElCambioDeEmpresaDejaLaEmpresaCero)
{
    EntornoUsuarios::Sql("DELETE FROM EMPRESA");
    EntornoUsuarios::Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Primera'), (2, 'Segunda')");
    // Starting from company 1 makes the final zero meaningful: it is cancelling that sets it.
    CodigoEmpresaActual = 1;
    QStringList filas;
    ConGuion([&] { marco->CambioEmpresa(); },
             [&](TfGENEBUSQ& f) {
                 // a table of the general database is listed at once
                 for (const QString& fila : Filas(f))
                     filas << fila.section(u'|', 0, 1);
                 f.pbCancelar->click();
             });
    EXPECT_EQ(filas, QStringList({"1|Primera", "2|Segunda"}));
    EXPECT_EQ(CodigoEmpresaActual, 0);
}

TEST_F(Busqueda, UnTextoDesconocidoAbreLaBusquedaEnEseCodigo)
{
    // Created in the company database, where the text lookup expects to find it.
    Empresa("CREATE TABLE TEXTO (Codigo VARCHAR(20) NOT NULL, Descripcion VARCHAR(60) NULL, Texto TEXT NULL, "
            "Tipo VARCHAR(20) NULL, CONSTRAINT TEXTO_Clave1 PRIMARY KEY (Codigo))");
    Empresa("INSERT INTO TEXTO (Codigo, Descripcion, Texto, Tipo) VALUES ('PIE', 'Pie', 'Gracias', '')");
    QString inicio;
    // The lookup runs inside the routine that ConGuion calls, so it returns only after the form
    // closes. "PI" is not a stored code. It becomes the start text, the user picks "PIE", and the
    // Texto of that row is the result.
    ConGuion([&] { EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("PI"), "Gracias"); },
             [&](TfGENEBUSQ& f) {
                 inicio = f.DatoABuscar->Text();
                 // Enter in the edit box starts the search, just as the button does. Without it
                 // there would be no current row to accept.
                 QTest::keyClick(f.DatoABuscar, Qt::Key_Return);
                 f.pbConformeClick();
             });
    EXPECT_EQ(inicio, "PI");
}

TEST_F(Busqueda, LaConfiguracionDelUsuarioSeLeeYSeGrabaIgual)
{
    struct Caso {
        // The stored form is TABLE:fields(mode)(flags), with entries separated by commas. The mode
        // is A, P or F for approximate, partial or phonetic; (O) means ordered results and (M)
        // memo columns. "CLIENTES:Nombre(F)(M)" is a phonetic search on Nombre with memos and
        // without ordering.
        const char* guardada;
        TModoBusqueda modo;
        bool ordenados, memos;
        const char* campos;
        const char* texto;
    };
    // The entry for CLIENTES stands alone, after another table and before one, so it has to be
    // found by table name and not by position. Each search text finds at least one row, because
    // accepting needs a current row.
    const Caso casos[] = {
        {"CLIENTES:CODIGO(A)(O)", TModoBusqueda::Aproximada, true, false, "Codigo", "1"},
        {"OTRA:X(P),CLIENTES:Nombre(F)(M)", TModoBusqueda::Fonetica, false, true, "Nombre", "e"},
        {"CLIENTES:Nombre(P)(O),OTRA:X(P)", TModoBusqueda::Parcial, true, false, "Nombre", "P"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardada);
        // Must be stored before the form opens, since the settings are checked as soon as it is
        // shown.
        TModuloDatos::GrabarConfiguracionUsuario("ANA", "DatosBusqueda", c.guardada);
        Variant valores;
        ConGuion([&] { BuscarDatos("CLIENTES", 0, QString(), valores); },
                 [&](TfGENEBUSQ& f) {
                     EXPECT_EQ(f.Modo(), c.modo);
                     EXPECT_EQ(f.ResultadosOrdenados->Checked(), c.ordenados);
                     EXPECT_EQ(f.MostrarCamposMemo->Checked(), c.memos);
                     // Compared in upper case because the stored "CODIGO" selects the list entry
                     // "Codigo".
                     EXPECT_EQ(f.ListaCamposBusqueda->currentText().toUpper(), QString(c.campos).toUpper());
                     f.DatoABuscar->SetText(c.texto);
                     f.pbBuscarClick(nullptr);
                     f.pbConformeClick();
                 });
        EXPECT_FALSE(valores.IsNull());
        // Accepting writes the settings back. If nothing was changed the stored text stays
        // identical, down to the "CODIGO" in capitals and the order of the entries.
        EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusqueda", ""), c.guardada);
    }

    // A new choice replaces the table's entry and keeps the others.
    Variant valores;
    // Starts from the last case, "CLIENTES:Nombre(P)(O),OTRA:X(P)". The new field and mode replace
    // those of CLIENTES and unticking the order removes its (O), while OTRA keeps its place.
    ConGuion([&] { BuscarDatos("CLIENTES", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "1", TModoBusqueda::Aproximada, "Codigo");
                 f.ResultadosOrdenados->SetChecked(false);
                 f.pbConformeClick();
             });
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusqueda", ""), "CLIENTES:Codigo(A),OTRA:X(P)");

    // Nothing is saved with the user's indexes switched off, nor for a table
    // of the general database.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "DatosBusqueda", "");
    DesactivarIndicesPorUsuarioEnBusquedas = true;
    ConGuion([&] { BuscarDatos("CLIENTES", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "1", TModoBusqueda::Parcial, "Codigo");
                 f.pbConformeClick();
             });
    // Switched back before the next search, so that one depends only on its table belonging to the
    // general database.
    DesactivarIndicesPorUsuarioEnBusquedas = false;
    EXPECT_FALSE(valores.IsNull());
    ConGuion([&] { BuscarDatos("USUARIO", 0, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 EXPECT_TRUE(f.Query1->Active()) << "a general table is listed at once";
                 // A changed mode gives the form something it would store for a company table.
                 f.SetModo(TModoBusqueda::Parcial);
                 f.pbConformeClick();
             });
    EXPECT_EQ(Textos(valores), QStringList({"ANA"}));
    // One check for both searches: the setting was emptied before the first, and neither wrote to
    // it.
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "DatosBusqueda", ""), "");
}

TEST_F(Busqueda, SinEleccionGuardadaSeOfreceElIndiceDelLlamador)
{
    Variant valores;
    QString ofrecido;
    // The 1 is a position in the field list counted from zero: 0 would offer the primary key
    // "Serie;Numero", 1 the index on Fecha. It counts only while the user has no stored choice for
    // the table.
    ConGuion([&] { BuscarDatos("FACTURAS", 1, QString(), valores); },
             [&](TfGENEBUSQ& f) {
                 ofrecido = f.ListaCamposBusqueda->currentText();
                 f.pbCancelar->click();
             });
    EXPECT_EQ(ofrecido, "Fecha");
}

TEST_F(Busqueda, LosFiltrosDeLaRejilla)
{
    struct Caso {
        const char* accion;
        int columna;
        // The answers given to the questions in order. "DesdeHasta" asks twice, first for the
        // lower and then for the upper limit; "Cancelar" asks nothing.
        QStringList respuestas;
        QStringList codigos;
        const char* filtro;
    };
    // The cases depend on their order, as filters add up until they are cancelled. "Desde" 2
    // followed by "Hasta" 4 gives (Codigo >= '2') AND (Codigo <= '4'), which leaves 2, 3 and 4.
    // The "Cancelar" rows bring back all five before the next group.
    const Caso casos[] = {
        {"Igual", 1, {"O'Neil"}, {"5"}, "(Nombre = 'O''Neil')"},
        {"Cancelar", 1, {}, {"1", "2", "3", "4", "5"}, ""},
        {"Desde", 0, {"2"}, {"2", "3", "4", "5"}, "(Codigo >= '2')"},
        {"Hasta", 0, {"4"}, {"2", "3", "4"}, "(Codigo >= '2') AND (Codigo <= '4')"},
        {"Cancelar", 0, {}, {"1", "2", "3", "4", "5"}, ""},
        {"DesdeHasta", 0, {"1", "2"}, {"1", "2"}, "(Codigo >= '1') AND (Codigo <= '2')"},
        {"Cancelar", 0, {}, {"1", "2", "3", "4", "5"}, ""},
        // an empty answer filters nothing
        {"Igual", 1, {""}, {"1", "2", "3", "4", "5"}, ""},
        // a value holding SQL stays a value
        {"Igual", 1, {"x') OR (1=1"}, {}, "(Nombre = 'x'') OR (1=1')"},
    };
    // Limiting the columns fixes their positions in the grid: 0 is Codigo and 1 is Nombre, the
    // numbers the cases use.
    ConGuion([] { Variant v; BuscarDatos("CLIENTES", 0, "CamposVisibles=Codigo,Nombre", v); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "", TModoBusqueda::Aproximada, "Codigo");
                 for (const Caso& c : casos) {
                     // The menu actions work on the selected grid column, so it is chosen before
                     // the click.
                     f.DBGrid1->SetSelectedIndex(c.columna);
                     SCOPED_TRACE(std::string(c.accion) + " " + c.filtro);
                     // Loaded before the click because the menu action asks its question during
                     // the call.
                     respuestasUsuarios = c.respuestas;
                     mensajesUsuarios.clear();
                     const QString accion = c.accion;
                     if (accion == "Igual")
                         f.FiltrarIgual1->Click();
                     else if (accion == "Desde")
                         f.FiltrarDesde1->Click();
                     else if (accion == "Hasta")
                         f.FiltrarHasta1->Click();
                     else if (accion == "DesdeHasta")
                         f.FiltrarDesdeHasta1->Click();
                     else
                         f.CancelarFiltros1->Click();
                     QStringList codigos;
                     for (const QString& fila : Filas(f))
                         codigos << fila.section(u'|', 0, 0);
                     EXPECT_EQ(codigos, c.codigos);
                     // The condition is held in the query's Filter, where quotes in the answer are
                     // doubled as in the search statement: O'Neil becomes 'O''Neil'.
                     EXPECT_EQ(f.Query1->Filter(), c.filtro);
                 }
                 // the question names the field and proposes its value
                 f.CancelarFiltros1->Click();
                 f.DBGrid1->SetSelectedIndex(1);
                 respuestasUsuarios = {""};
                 mensajesUsuarios.clear();
                 // The proposed value is that of the current row, so the test goes to the first
                 // one, whose name is Pérez.
                 f.Query1->First();
                 f.FiltrarIgual1->Click();
                 EXPECT_EQ(mensajesUsuarios, QStringList({"P|Introduzca el valor del campo Nombre|Pérez"}));
                 f.pbCancelar->click();
             });
}

TEST_F(Busqueda, UnCampoOcultoAlUsuarioNoSeVe)
{
    // Each name is followed by a comma, the last one too. The capitals still match the column
    // "Precio". It has to be set before the form opens its query.
    ListaCamposNoVisiblesUsuario = "PRECIO,";
    QStringList visibles;
    ConGuion([] { Variant v; BuscarDatos("CLIENTES", 0, QString(), v); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "", TModoBusqueda::Aproximada, "Codigo");
                 // A hidden field keeps its column in the grid and only loses its visibility, so
                 // counting the columns would not show the difference.
                 for (int i = 0; i < f.DBGrid1->Columns()->Count(); ++i)
                     if (f.DBGrid1->Columns()->Items(i)->Visible())
                         visibles << f.DBGrid1->Columns()->Items(i)->FieldName();
                 f.pbCancelar->click();
             });
    EXPECT_EQ(visibles, QStringList({"Codigo", "Nombre", "NombreEs"}));

    // A maintenance form: the control of the field is hidden when it is set up.
    TKVOTable* clientes = AbrirTabla("dbo.CLIENTES");
    auto* fuente = new TKVODataSource(propietario.get());
    fuente->SetDataSet(clientes);
    // Two controls on the same table: one for the hidden field and one for a field the user may
    // see, to prove that only the first is affected.
    auto* editPrecio = new TDBEdit(propietario.get(), propietario.get());
    editPrecio->SetName("EditPrecio");
    editPrecio->SetDataSource(fuente);
    editPrecio->SetDataField("Precio");
    auto* editNombre = new TDBEdit(propietario.get(), propietario.get());
    editNombre->SetName("EditNombre");
    editNombre->SetDataSource(fuente);
    editNombre->SetDataField("Nombre");
    // Qt counts a control that has not been shown yet as hidden. Showing the form first means that
    // a control found hidden afterwards was hidden by ConfigurarForm.
    propietario->show();
    marco->ConfigurarForm(propietario.get());
    EXPECT_TRUE(editPrecio->isHidden());
    EXPECT_FALSE(editNombre->isHidden());
    // The list is global and TearDown does not touch it, so it is emptied here.
    ListaCamposNoVisiblesUsuario.clear();
}

TEST_F(Busqueda, ElBotonDeUnaCeldaMemoMuestraSuTexto)
{
    // The (M) opens the form with memos ticked. Without it Notas would not be in the query and the
    // grid would have no such column.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "DatosBusqueda", "FACTURAS:Serie;Numero(A)(M)");
    // The viewer this test makes is not left to the next ones.
    const bool habiaVisor = fGENEVMEM != nullptr;
    // Two forms are shown, the second from inside the first, so the test registers both scripts
    // itself instead of using ConGuion. They are used in the order they are added.
    TScriptedModalDialogs guiones;
    // An ASSERT inside a script leaves only that script. The flag lets the test body know that the
    // button was really reached.
    bool pulsado = false;
    guiones.Add([&](TForm& f) {
        ASSERT_EQ(&f, form.get());
        ASSERT_TRUE(form->MostrarCamposMemo->Checked());
        Buscar(*form, "A,1000", TModoBusqueda::Aproximada, "Serie;Numero");
        TColumn* notas = form->DBGrid1->Columns()->ColumnOfField("Notas");
        ASSERT_NE(notas, nullptr);
        EXPECT_EQ(notas->ButtonStyle(), cbsEllipsis);
        // The grid gives the rectangle of the button for the selected cell, so the column must be
        // selected before asking for it.
        form->DBGrid1->SetSelectedIndex(notas->Index());
        const QRect boton = form->DBGrid1->EditButtonRect();
        ASSERT_FALSE(boton.isEmpty());
        // A real mouse click at the button's centre, in coordinates of the grid's viewport. It
        // returns only after the viewer has been closed by the second script.
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, boton.center());
        pulsado = true;
        form->pbCancelar->click();
    });
    QString titulo, texto;
    bool soloLectura = false;
    guiones.Add([&](TForm& f) {
        titulo = f.Caption();
        ASSERT_NE(fGENEVMEM, nullptr);
        // Copied while the viewer is open and compared after both forms are closed.
        texto = fGENEVMEM->DBMemo->Text();
        soloLectura = fGENEVMEM->DBMemo->ReadOnly();
        f.SetModalResult(mrCancel);
    });
    Variant valores;
    BuscarDatos("FACTURAS", 0, QString(), valores);
    EXPECT_TRUE(pulsado);
    EXPECT_EQ(guiones.Shown(), 2);
    EXPECT_EQ(titulo, "Búsqueda; Campo Notas");
    EXPECT_EQ(texto, "dos\r\nlíneas");
    EXPECT_TRUE(soloLectura);
    // Viewing must not write: the stored text still has its line break. The CAST turns the TEXT
    // column into a type that can be returned as an ordinary string.
    EXPECT_EQ(Empresa("SELECT CAST(Notas AS VARCHAR(MAX)) FROM FACTURAS WHERE Numero = 1000 AND Serie = 'A'"),
              "dos\r\nlíneas");
    // The pointer is global, so the viewer is deleted only if it did not exist before this test.
    if (!habiaVisor)
        delete fGENEVMEM;
}

TEST_F(Busqueda, TecladoYCaptura)
{
    DesactivarPuntoPorComaDecimal = false;
    ConGuion([] { Variant v; BuscarDatos("FACTURAS", 0, QString(), v); },
             [&](TfGENEBUSQ& f) {
                 // The form is made active and the edit box given the focus, so that the keys
                 // arrive as they would from a user.
                 f.activateWindow();
                 f.DatoABuscar->setFocus();
                 // Ctrl with a digit picks the entry of that place counted from one: Ctrl+2 is
                 // list index 1, "Fecha". The digit must not end up in the edit box as well.
                 QTest::keyClick(f.DatoABuscar, Qt::Key_2, Qt::ControlModifier);
                 EXPECT_EQ(f.ListaCamposBusqueda->currentText(), "Fecha");
                 QTest::keyClick(f.DatoABuscar, Qt::Key_1, Qt::ControlModifier);
                 EXPECT_EQ(f.ListaCamposBusqueda->currentText(), "Serie;Numero");
                 EXPECT_TRUE(f.DatoABuscar->Text().isEmpty()) << "no digit typed";
                 // F2 moves to the next entry of the list, here from "Serie;Numero" to "Fecha",
                 // and leaves the mode alone.
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F2);
                 EXPECT_EQ(f.ListaCamposBusqueda->currentText(), "Fecha");
                 EXPECT_EQ(f.Modo(), TModoBusqueda::Fonetica);
                 // F3 goes round the three modes: phonetic, partial, approximate and phonetic
                 // again.
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F3);
                 EXPECT_EQ(f.Modo(), TModoBusqueda::Parcial);
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F3);
                 EXPECT_EQ(f.Modo(), TModoBusqueda::Aproximada);
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F3);
                 EXPECT_EQ(f.Modo(), TModoBusqueda::Fonetica);
                 ASSERT_GT(f.StatusBar1->PanelCount(), 0);
                 EXPECT_EQ(f.StatusBar1->Panel(0).Text, "Búsqueda Fonética por Fecha");
                 // isVisibleTo asks whether the panel would be seen whenever the form is, so the
                 // answer does not depend on the form being on screen. F4 switches the panel on
                 // and off.
                 EXPECT_FALSE(f.PanelPersonalizarBusqueda->isVisibleTo(&f));
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F4);
                 EXPECT_TRUE(f.PanelPersonalizarBusqueda->isVisibleTo(&f));
                 QTest::keyClick(f.DatoABuscar, Qt::Key_F4);
                 EXPECT_FALSE(f.PanelPersonalizarBusqueda->isVisibleTo(&f));
                 // the keypad's point is the decimal comma
                 QTest::keyClick(f.DatoABuscar, Qt::Key_1);
                 // Only the keypad's point is turned into a comma, and only while
                 // DesactivarPuntoPorComaDecimal is false. The main keyboard's point stays as it
                 // is, which gives "1,5." below.
                 QTest::keyClick(f.DatoABuscar, Qt::Key_Period, Qt::KeypadModifier);
                 QTest::keyClick(f.DatoABuscar, Qt::Key_5);
                 EXPECT_EQ(f.DatoABuscar->Text(), "1,5");
                 QTest::keyClick(f.DatoABuscar, Qt::Key_Period);
                 EXPECT_EQ(f.DatoABuscar->Text(), "1,5.");
                 // Enter searches
                 f.ListaCamposBusqueda->setCurrentIndex(0);
                 f.DatoABuscar->SetText("A");
                 f.SetModo(TModoBusqueda::Aproximada);
                 QTest::keyClick(f.DatoABuscar, Qt::Key_Return);
                 // One value on "Serie;Numero" conditions Serie alone: Serie >= 'A' takes in the
                 // four invoices of both series.
                 EXPECT_EQ(Filas(f).size(), 4);
                 // A fixed size gives the picture the same dimensions on each run. The pending
                 // events are handled afterwards so that the new layout is in place when it is
                 // taken.
                 f.resize(640, 360);
                 QApplication::processEvents();
                 const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/busqueda";
                 // Saving does not create directories, so the path is made first; mkpath also
                 // succeeds when it already exists.
                 QDir().mkpath(carpeta);
                 EXPECT_TRUE(f.grab().save(carpeta + "/BusquedaClasica.png"));
                 f.pbCancelar->click();
             });
}

// The grid's "Listado &Programable..." hands the rows found to the listing
// designer; until the program has one, its warning.
TEST_F(Busqueda, ListadoProgramableDeLasFilasEncontradas)
{
    ConGuion([] { Variant v; BuscarDatos("CLIENTES", 0, "CamposVisibles=Codigo,Nombre", v); },
             [&](TfGENEBUSQ& f) {
                 Buscar(f, "", TModoBusqueda::Aproximada, "Codigo");
                 // Looked up by component name. The cast gives null both when no such component
                 // exists and when it is not a menu item, and the ASSERT covers the two.
                 auto* item = dynamic_cast<TMenuItem*>(f.FindComponent("ListadoProgramable1"));
                 ASSERT_TRUE(item);
                 EXPECT_EQ(item->Caption(), "Listado &Programable...");
                 EXPECT_TRUE(item->Enabled());
                 mensajesUsuarios.clear();
                 item->Click();
                 EXPECT_EQ(mensajesUsuarios,
                           QStringList({"A|El formulario TfGENECPRO no está disponible en este programa."}));
                 // The listing works on the query the grid is showing, so the five rows must still
                 // be there after the warning.
                 EXPECT_EQ(Filas(f).size(), 5);
                 f.pbCancelar->click();
             });
}

} // namespace
