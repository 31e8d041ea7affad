// The custom report designer on a company catalog of the embedded engine:
// the statement it generates, the definition stored in FILTRO and read back,
// validation, the report commands, the editing of its lists, its users and
// menus, the menu entry that opens it, and pictures of both pages.
#include "../datamodule/UsuariosPrueba.h"
#include "support/TestSupport.h"

#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasTexto.h"
#include "genew/tools/GENECINF.h"
#include "genew/tools/GENECOPI.h"
#include "platform/db/TADOConnection.h"
#include "genew/tools/GENESELE.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStringGrid.h"

#include "platform/os/FakesOs.h"
#include "support/VistaWebFalsa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

// Separates the lines both of the stored definitions and of the generated statements, so
// comparisons here depend on it exactly.
const QString CRLF = QStringLiteral("\r\n");

// What the recording viewer was asked: "titulo|opciones|texto".
QStringList detalles;

// SetUp registers it under the name TfGENEDETA, so the designer's validation report lands in
// detalles instead of on a screen. MostrarDetalle is a slot, which lets it be called by name
// without knowing this type. Q_OBJECT in a .cpp file is also why the .moc is included at the end.
class TfVisorPrueba : public TForm {
    Q_OBJECT
public:
    explicit TfVisorPrueba(TComponent* owner) : TForm(owner) {}
public slots:
    bool MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones)
    {
        detalles << Titulo + u'|' + Opciones + u'|' + Texto;
        return true;
    }
};

// The intermediate definition GenerarSentenciaSQL reads.
QString Definicion(const QString& Tablas, const QString& Campos, const QString& Restricciones,
                   const QString& Ordenacion, const QString& Vinculos)
{
    // The items of a list each end in a separator, also the last one. It is a comma except in
    // Restricciones, which uses "·" because conditions such as IN ('a','b') hold commas of their
    // own. A comma inside an item of the other lists is written [coma].
    return "Tablas=" + Tablas + CRLF + "Campos=" + Campos + CRLF + "Restricciones=" + Restricciones + CRLF +
           "Ordenacion=" + Ordenacion + CRLF + "Vinculos=" + Vinculos;
}

TEST(GeneradorSentencia, StatementsOfDefinitions)
{
    struct Caso {
        const char* nombre;
        QString definicion;
        QString sentencia;
    };
    // The first table of the list opens FROM, and a table reached by a join gets a JOIN line
    // instead of a place in FROM. Joins to the same table are merged with AND only if they are of
    // the same kind; "(No Restrictivo)" makes one a LEFT JOIN. Without columns the result is
    // empty, even when there are tables and restrictions.
    const Caso casos[] = {
        {"the five-line example",
         Definicion("A,B,", "A.Nombre AS 'Nombre',B.Importe,", "B.Fecha >= :&Desde·", "B.Importe DESC,",
                    "B.Cliente = A.Codigo,"),
         "SELECT A.Nombre AS 'Nombre', B.Importe\r\nFROM A\r\nJOIN B ON  B.Cliente = A.Codigo\r\n"
         "WHERE B.Fecha >= :&Desde\r\nORDER BY B.Importe DESC\r\n"},
        {"two inner joins to one table are one line",
         Definicion("A,B,", "A.Nombre,", "", "", "B.Cliente = A.Codigo,B.Serie = A.Serie,"),
         "SELECT A.Nombre\r\nFROM A\r\nJOIN B ON  B.Cliente = A.Codigo AND B.Serie = A.Serie\r\n"},
        {"an inner and an outer join are two lines",
         Definicion("A,B,", "A.Nombre,", "", "", "B.Cliente = A.Codigo,B.Serie = A.Serie (No Restrictivo),"),
         "SELECT A.Nombre\r\nFROM A\r\nJOIN B ON  B.Cliente = A.Codigo\r\nLEFT JOIN B ON  B.Serie = A.Serie\r\n"},
        {"a join written from the first table joins the other",
         Definicion("A,B,", "A.Nombre,", "", "", "A.Codigo = B.Cliente,"),
         "SELECT A.Nombre\r\nFROM A\r\nJOIN B ON  A.Codigo = B.Cliente\r\n"},
        {"two tables without joins", Definicion("A,B,", "A.Nombre,B.Importe,", "", "", ""),
         "SELECT A.Nombre, B.Importe\r\nFROM A, B\r\n"},
        {"no columns", Definicion("A,", "", "A.X = '1'·", "", ""), ""},
        {"nothing", Definicion("", "", "", "", ""), ""},
        {"restrictions joined with AND", Definicion("A,", "A.X,", "A.X = '1'·A.Y IN ('a','b')·", "", ""),
         "SELECT A.X\r\nFROM A\r\nWHERE A.X = '1' AND A.Y IN ('a','b')\r\n"},
        {"an expression column is sorted by its title as a name",
         Definicion("A,", "A.X AS 'Equis',(A.P*A.Q) AS 'Total',", "", "_Expresion AS 'Total' DESC,A.X AS 'Equis',", ""),
         "SELECT A.X AS 'Equis', (A.P*A.Q) AS 'Total'\r\nFROM A\r\nORDER BY [Total] DESC, A.X\r\n"},
        {"commas inside items stay", Definicion("A,", "(ISNULL(A.X[coma]'[coma] ')) AS 'X',", "", "", ""),
         "SELECT (ISNULL(A.X,', ')) AS 'X'\r\nFROM A\r\n"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfGENECINF::GenerarSentenciaSQL(c.definicion), c.sentencia) << c.nombre;
}

TEST(GeneradorSentencia, ParametersTitlesAndPreview)
{
    const QString sentencia = "SELECT A.X AS 'Equis', (A.P) AS 'Pe'\r\nFROM A\r\nWHERE A.F >= :&Desde AND A.N < :#Tope "
                              "AND A.T = :$Nombre AND A.F <= :&DesdeFin AND A.C IN ( :*Lista )\r\n";
    // The parameters do not come in order of appearance: :#Tope is listed before :&Desde.
    // :&DesdeFin must stay a parameter of its own although :&Desde is the beginning of its name,
    // and the closing parenthesis after :*Lista is not part of it.
    EXPECT_EQ(TfGENECINF::ParametrosSentencia(sentencia),
              ":#Tope\r\n:&Desde\r\n:&DesdeFin\r\n:$Nombre\r\n:*Lista\r\n");
    EXPECT_EQ(TfGENECINF::TitulosSentencia(sentencia), "'Equis'\r\n'Pe'\r\n");
    const QString html = TfGENECINF::HtmlDeSentencia(sentencia);
    // The condition's "<" stays visible; parameters red, titles blue.
    EXPECT_TRUE(html.contains("A.N &lt; <font color=\"#FF0000\">:#Tope</font>")) << html.toStdString();
    // The quotes around a title may come escaped or plain, since a browser shows both alike;
    // either form passes.
    EXPECT_TRUE(html.contains("<font color=\"#0000FF\">&#39;Equis&#39;</font>") ||
                html.contains("<font color=\"#0000FF\">'Equis'</font>"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("<b>SELECT </b>"));
    EXPECT_TRUE(html.contains("<b>WHERE </b>"));
    EXPECT_TRUE(html.startsWith("<html><body bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1.5\" color=\"#000000\">"));
    EXPECT_FALSE(html.contains("\r\n"));
}

// Gives each test its own temporary folder with a general catalog, for users and user fields, and
// a company catalog, for FILTRO and TEST. It also swaps several globals: the web view factory, the
// registered classes, and the path and alias of the general database. Tests fill the designer's
// lists directly, queue answers in respuestasUsuarios and read what was said in mensajesUsuarios.
class Disenador : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TDialogosFalsos> dialogosArchivo;
    QString pathAnterior, aliasAnterior;
    TCrearVistaWeb fabricaAnterior = nullptr;
    // The lines each selection dialog offered, in order.
    QList<QStringList> ofrecidas;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The call returns the factory it replaces, which TearDown puts back. It comes before a
        // designer is created, so the browsers made in the tests use the fake view.
        fabricaAnterior = TEdgeBrowser::SetFabricaVistaWeb(&TVistaWebFalsa::Crear);
        RegisterClass<TfGENESELE>();
        RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new TfVisorPrueba(owner); });
        pathAnterior = PathBaseDatosGeneral;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        usuarios->Alta("ANA", "Usuario");
        // User fields, read when a table is opened.
        EntornoUsuarios::Sql("CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                             "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                             "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                             "(NombreTabla, OrdenCampo))");
        usuarios->CrearModulo();
        // Reports are the rows whose NombreTabla is GeneradorInformes. Descripcion is the report's
        // name, Instrucciones its definition and Filtro the generated statement. The key covers
        // table and name, so two reports cannot share a name.
        Sql("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
            "Filtro TEXT, Instrucciones TEXT, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
        // The column types matter to the tests: the DATETIME Codigo3 gets a date parameter, the
        // INT columns a numeric one, and the TEXT Descripcion2 and the FLOAT Valor are left out of
        // the columns offered for grouping.
        Sql("CREATE TABLE TEST (Codigo INT NOT NULL, Codigo2 VARCHAR(20), Codigo3 DATETIME, Codigo4 INT, "
            "Descripcion VARCHAR(40), Descripcion2 TEXT, Valor FLOAT, Valor2 FLOAT, "
            "CONSTRAINT TEST_Clave1 PRIMARY KEY (Codigo))");
        // Validation hands back a value read by the statement, so the table needs a row; a SELECT
        // on an empty table would have none to give.
        Sql("INSERT INTO TEST (Codigo, Codigo2, Descripcion, Valor, Valor2) VALUES (1, 'A', 'Uno', 2, 3)");
        // ADMIN was created as Administrador, ANA as a plain user. Tests start with the one who
        // may configure reports, and the menu test switches between the two.
        CodigoUsuarioActual = "ADMIN";
        // After the users' own dialogs, so file choices come here.
        dialogosArchivo = std::make_unique<TDialogosFalsos>();
        detalles.clear();
        // Fixes the scale, so widths in pixels can be worked out by hand: 10 % of a 210 mm page is
        // 21 mm, which is 63 pixels.
        PixelesPorMilimetro = 3;
    }
    void TearDown() override
    {
        // The file dialogs go first because they were put in place last, over those of the user
        // environment. The environment goes next, before the classes are unregistered and the
        // globals get their old values back.
        dialogosArchivo.reset();
        usuarios.reset();
        UnRegisterClass("TfGENESELE");
        UnRegisterClass("TfGENEDETA");
        TEdgeBrowser::SetFabricaVistaWeb(fabricaAnterior);
        PathBaseDatosGeneral = pathAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
    }

    // Runs on the company connection, named "Database"; EntornoUsuarios::Sql without that name
    // works on the general catalog. The value read comes back as text, for instance "0" for a
    // COUNT(*).
    static QString Sql(const QString& sentencia) { return EntornoUsuarios::Sql(sentencia, "Database"); }
    // Reads one column of a stored report straight from the table, without the designer, so it
    // shows what was really written. A report that does not exist gives an empty text.
    static QString Guardado(const QString& nombre, const QString& columna = "Instrucciones")
    {
        return Sql("SELECT " + columna + " FROM FILTRO WHERE NombreTabla = 'GeneradorInformes' AND Descripcion = " +
                   EntrecomillarSQL(nombre));
    }
    // Writes the row without the designer, so a test can start from short or inconsistent
    // definitions. The values go in by position and depend on the column order of FILTRO; using a
    // name twice in one test breaks its key.
    static void Almacenar(const QString& nombre, const QString& instrucciones = "ListaTablas=TEST,",
                          const QString& filtro = QString())
    {
        Sql("INSERT INTO FILTRO VALUES ('GeneradorInformes', " + EntrecomillarSQL(nombre) + ", " +
            EntrecomillarSQL(filtro) + ", " + EntrecomillarSQL(instrucciones) + ")");
    }
    std::unique_ptr<TfGENECINF> Crear()
    {
        auto f = std::make_unique<TfGENECINF>(Application());
        // The unique_ptr owns the form. If closing it also deleted it, the pointer would delete it
        // a second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Emptied after the constructor, which already loads a report when one is stored, so
        // messages from that first load are not counted by the test.
        mensajesUsuarios.clear();
        return f;
    }
    static QStringList Items(const TListBox* l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }
    // Fills the list without going through the designer's commands. The statement and the widths
    // do not follow by themselves, so tests call ActualizarSentenciaSQL or a command that does it.
    static void Poner(TListBox* l, const QStringList& items)
    {
        l->clear();
        l->addItems(items);
    }
    // The user picks these lines of the next selection dialog (none: cancels).
    void Elegir(TScriptedModalDialogs& d, const QStringList& lineas)
    {
        // The script runs later, when the dialog opens, so the wanted lines are captured by value.
        // Scripts are used up in the order they were added, one per dialog. Each line is set or
        // cleared, which also undoes a selection the dialog came with. A wanted line that is not
        // offered is passed over here, and the test notices it in its result.
        d.Add([this, lineas](TForm& form) {
            auto* lista = form.findChild<TListBox*>("ListBox1");
            QStringList todas;
            for (int i = 0; i < lista->count(); ++i) {
                todas << lista->item(i)->text();
                lista->item(i)->setSelected(lineas.contains(lista->item(i)->text()));
            }
            ofrecidas << todas;
            if (lineas.isEmpty())
                form.SetModalResult(mrCancel);
            else
                form.findChild<TButton*>("pbAceptar")->click();
        });
    }
    // Keeps the messages of one type and returns only their text, the second field. Questions of
    // type "P" carry a third one, the proposed answer, so tests that need it read mensajesUsuarios
    // directly.
    static QStringList Mensajes(const QString& tipo)
    {
        QStringList r;
        for (const QString& m : mensajesUsuarios)
            if (m.startsWith(tipo + "|"))
                r << m.section(u'|', 1, 1);
        return r;
    }
};

TEST_F(Disenador, DefinitionsRoundTripThroughFiltro)
{
    auto f = Crear();
    f->edNombreInforme->SetText("Ventas");
    Poner(f->LBTablas, {"TEST"});
    Poner(f->LBColumnas, {"TEST.Descripcion", "(ISNULL(TEST.Codigo2, ',')) AS 'Serie'"});
    Poner(f->LBRestricciones, {"TEST.Codigo IN ('1','2')"});
    Poner(f->LBOrdenacion, {"TEST.Descripcion DESC"});
    f->FormatoFicha->setChecked(true);
    f->NumeroColumnasFicha->setValue(2);
    f->NumeroLineasMemoFicha->setValue(5);
    f->UsuariosAutorizados = "ANA,";
    // The forced update gives AnchosColumnas one entry per column. The size is checked before the
    // widths are replaced, because a list of another length would not match the columns.
    f->ActualizarSentenciaSQL("Forzado");
    ASSERT_EQ(f->AnchosColumnas.size(), 2);
    // 63 pixels at 3 per millimetre are 21 mm, 10 % of 210, hence the 10 in FormatoColumnas. -1
    // marks a column that is not printed and is stored as it stands, not as a percentage.
    f->AnchosColumnas = {63, -1};
    ASSERT_TRUE(f->GuardarInforme("Ventas", ""));

    const QString guardado = Guardado("Ventas");
    const QStringList lineas = guardado.split(CRLF);
    // The definition has eleven lines in a fixed order, with empty lists written too. Commas
    // inside an item become [coma], so the comma that ends each item stays unambiguous; in
    // "ISNULL(TEST.Codigo2, ',')" both the separating comma and the quoted one are replaced.
    EXPECT_EQ(lineas, QStringList({"ListaTablas=TEST,", "ListaColumnas=TEST.Descripcion,(ISNULL(TEST.Codigo2[coma] "
                                                         "'[coma]')) AS 'Serie',",
                                   "ListaRestricciones=TEST.Codigo IN ('1'[coma]'2'),",
                                   "ListaOrdenacion=TEST.Descripcion DESC,", "ListaVinculos=", "ListaGrupos=",
                                   "ListaSumatorios=", "FormatoColumnas=10|-1|",
                                   "Opciones=FormatoFicha(2,5),", "UsuariosAutorizados=ANA,",
                                   "AplicacionesContenedoras="}));
    EXPECT_FALSE(guardado.endsWith(CRLF));
    EXPECT_EQ(Guardado("Ventas", "Filtro"), f->Sentencia());

    // Landscape is stored among the options.
    f->OrientacionApaisada->setChecked(true);
    EXPECT_EQ(f->TextoOpciones(), "FormatoFicha(2,5),OrientacionApaisada,");
    f->OrientacionApaisada->setChecked(false);

    // A second designer reads the row, so nothing is left over from the first one's lists.
    // Percentages turn back into the same pixels, and TextoDefinicion must equal the stored text,
    // in step with the report counting as unmodified.
    auto g = Crear();
    g->CargarInforme("Ventas");
    EXPECT_EQ(Items(g->LBColumnas), Items(f->LBColumnas));
    EXPECT_EQ(Items(g->LBRestricciones), QStringList({"TEST.Codigo IN ('1','2')"}));
    EXPECT_EQ(g->AnchosColumnas, QList<int>({63, -1}));
    EXPECT_TRUE(g->FormatoFicha->isChecked());
    EXPECT_EQ(g->NumeroColumnasFicha->value(), 2);
    EXPECT_EQ(g->NumeroLineasMemoFicha->value(), 5);
    EXPECT_EQ(g->UsuariosAutorizados, "ANA,");
    EXPECT_FALSE(g->EsInformeModificado());
    EXPECT_EQ(g->TextoDefinicion(), guardado);
    // The line is added to the list itself, with no command and no update, and that alone must
    // make the report count as modified.
    g->LBTablas->addItem("TEXTO");
    EXPECT_TRUE(g->EsInformeModificado());
}

TEST_F(Disenador, WidthsAreKeptOnlyWhenTheyMatchTheColumns)
{
    // 10 % of 297 mm is 29.7 mm, 89.1 pixels, kept as 89; 50 % is 148.5 mm, 445.5 pixels, kept as
    // 446. The widths are rounded, not cut, and the base is 297 because the options include
    // OrientacionApaisada.
    Almacenar("Apaisado", "ListaTablas=TEST,\r\nListaColumnas=TEST.Codigo,TEST.Valor,\r\nFormatoColumnas=10|50|"
                          "\r\nOpciones=FormatoColumnar,OrientacionApaisada,");
    Almacenar("Descuadrado", "ListaTablas=TEST,\r\nListaColumnas=TEST.Codigo,TEST.Valor,\r\nFormatoColumnas=10|\r\n"
                             "Opciones=FormatoColumnar,");
    auto f = Crear();
    f->CargarInforme("Apaisado");
    // 10 % and 50 % of 297 mm at 3 pixels each.
    EXPECT_EQ(f->AnchosColumnas, QList<int>({89, 446}));
    EXPECT_FALSE(f->PanelFormatoColumnas->isHidden());
    f->CargarInforme("Descuadrado");
    // Two columns but one stored width: the stored list is dropped as a whole. Had the 10 % been
    // used for the first column, it would be 63 pixels in portrait.
    EXPECT_NE(f->AnchosColumnas.value(0), 63);
}

TEST_F(Disenador, AFailedSaveKeepsTheStoredReport)
{
    // Stored before the trigger exists, as the trigger would refuse this very insert.
    Almacenar("Ventas", "ListaTablas=TEST,", "SELECT 1");
    // The trigger is created over a connection of its own to the company's file, closed before the
    // designer works. It fires only for the name Ventas, and ABORT undoes the failing INSERT with
    // an error that reaches the designer as the reason.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/EMPRESA1.db").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER NoGrabar BEFORE INSERT ON FILTRO WHEN NEW.Descripcion = 'Ventas' "
                           "BEGIN SELECT RAISE(ABORT, 'grabacion impedida'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto f = Crear();
    f->edNombreInforme->SetText("Ventas");
    Poner(f->LBTablas, {"TEST"});
    Poner(f->LBColumnas, {"TEST.Codigo"});
    f->ActualizarSentenciaSQL("Forzado");
    EXPECT_FALSE(f->GuardarInforme("Ventas", ""));
    // The old definition must still be there. If saving removes the previous row before inserting
    // the new one, a failed insert has to bring that row back.
    EXPECT_EQ(Guardado("Ventas"), "ListaTablas=TEST,");
    ASSERT_FALSE(Mensajes("A").isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_TRUE(Mensajes("A").last().startsWith("¡No ha sido posible grabar el registro!. Motivo: "));
    EXPECT_TRUE(Mensajes("A").last().contains("grabacion impedida"));
}

TEST_F(Disenador, ValidationReplacesParametersAndReportsErrors)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    struct Caso {
        const char* columna;
        const char* resultado;
    };
    // Each marker is replaced by a value of its kind before the statement runs, and the result
    // shows which: a date becomes 1/1/1900, a number 0, since 0 + 1 gives 1, and a text the empty
    // one, since only the x is left.
    const Caso casos[] = {
        // A marker's name ends at a blank.
        {"( :&Desde ) AS 'D'", "1/1/1900"},
        {"( :#Tope + 1) AS 'N'", "1"},
        {"( :$Texto + 'x') AS 'T'", "x"},
    };
    for (const Caso& c : casos) {
        Poner(f->LBColumnas, {c.columna});
        f->ActualizarSentenciaSQL("");
        EXPECT_EQ(f->ValidarInforme("Silenciosa").toStdString(), c.resultado) << c.columna;
    }
    mensajesUsuarios.clear();
    f->ValidarInforme("");
    EXPECT_EQ(Mensajes("I"), QStringList({"El informe es correcto"}));
    EXPECT_TRUE(detalles.isEmpty());

    // The engine does not know this column, so the error text is returned and also shown in the
    // viewer. The options sent along ask for HTML and a size of 550,250. The correct report above
    // must not have opened the viewer, so exactly one entry is expected.
    Poner(f->LBColumnas, {"TEST.NoExiste"});
    f->ActualizarSentenciaSQL("");
    EXPECT_TRUE(f->ValidarInforme("").startsWith("Error"));
    ASSERT_EQ(detalles.size(), 1);
    EXPECT_TRUE(detalles[0].startsWith("Informe de Validación de la Sentencia SQL|Interprete=HTML\r\nFormato=550,250|"));
    EXPECT_TRUE(detalles[0].contains("<b>La Sentencia SQL es incorrecta</b><br><br><font color=\"#FF0000\">Error"));
}

TEST_F(Disenador, ValidationOffersToPutTheGroupsFirstInTheOrder)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    Poner(f->LBColumnas, {"TEST.Codigo", "TEST.Descripcion", "(TEST.Valor*2) AS 'Doble'"});
    Poner(f->LBGrupos, {"TEST.Descripcion", "_Expresion AS 'Doble'"});
    Poner(f->LBOrdenacion, {"TEST.Codigo", "_Expresion AS 'Doble' DESC"});
    // Accepting the question puts the groups at the head of the order, in group order, and the
    // other entries behind them. Doble was sorted DESC and comes back without it, since the
    // group's own line is used and its earlier entry is dropped. The statement is regenerated as
    // well, with the expression sorted by [Doble].
    respuestasUsuarios = {"SI"};
    EXPECT_FALSE(f->ValidarInforme("").startsWith("Error"));
    EXPECT_TRUE(mensajesUsuarios.value(0).startsWith("C|La secuencia de Ordenación deberia ser idéntica"));
    EXPECT_EQ(Items(f->LBOrdenacion), QStringList({"TEST.Descripcion", "_Expresion AS 'Doble'", "TEST.Codigo"}));
    EXPECT_TRUE(f->Sentencia().contains("ORDER BY TEST.Descripcion, [Doble], TEST.Codigo"));
}

TEST_F(Disenador, NewSaveAsAndDeleteCommands)
{
    Almacenar("B informe");
    auto f = Crear();
    EXPECT_EQ(f->edNombreInforme->Text(), "B informe");

    // The report loaded differs from its short stored form: not saved.
    respuestasUsuarios = {"NO", "B informe"};
    f->pbNuevo->click();
    EXPECT_EQ(Mensajes("A"), QStringList({"¡El nombre del informe indicado ya existe!"}));

    // The answers are taken in turn: NO to saving the current report, then the new name. A name
    // not yet in use is accepted and the report is stored at once with a complete definition of
    // eleven lines, even though its lists are empty.
    respuestasUsuarios = {"NO", "C informe"};
    f->pbNuevo->click();
    EXPECT_EQ(f->edNombreInforme->Text(), "C informe");
    EXPECT_EQ(Guardado("C informe").split(CRLF).size(), 11);

    // Saving under another name asks just for that name. Afterwards A, B and C exist, the order
    // the deletions below depend on.
    respuestasUsuarios = {"A informe"};
    f->pbGuardar2_Como->click();
    EXPECT_EQ(f->edNombreInforme->Text(), "A informe");

    // The last one by name: the one before it comes.
    f->CargarInforme("C informe");
    respuestasUsuarios = {"SI"};
    f->pbEliminar->click();
    EXPECT_EQ(f->edNombreInforme->Text(), "B informe");
    EXPECT_TRUE(Guardado("C informe").isEmpty());
    // The first one: none before, the first one left comes.
    f->CargarInforme("A informe");
    respuestasUsuarios = {"SI"};
    f->pbEliminar->click();
    EXPECT_EQ(f->edNombreInforme->Text(), "B informe");
    // The only one: the form is left empty.
    Poner(f->LBTablas, {"TEST"});
    respuestasUsuarios = {"SI"};
    f->pbEliminar->click();
    EXPECT_EQ(f->edNombreInforme->Text(), "");
    // A list that still held TEST after the last deletion would show that the form kept part of
    // the deleted report.
    EXPECT_EQ(f->LBTablas->count(), 0);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM FILTRO"), "0");
}

TEST_F(Disenador, ExportAndImportUnderANewName)
{
    // All eleven lines are given in their stored order, so the definition can be compared as a
    // whole once it has been exported and imported.
    Almacenar("Ventas", "ListaTablas=TEST,\r\nListaColumnas=TEST.Codigo,\r\nListaRestricciones=\r\n"
                        "ListaOrdenacion=\r\nListaVinculos=\r\nListaGrupos=\r\nListaSumatorios=\r\nFormatoColumnas=\r\n"
                        "Opciones=FormatoColumnar,\r\nUsuariosAutorizados=\r\nAplicacionesContenedoras=");
    auto f = Crear();
    TDialogosFalsos& archivos = *dialogosArchivo;
    const QString archivo = dir.filePath("INFORME.TXT");
    archivos.elecciones = {archivo};
    respuestasUsuarios = {"SI"};
    f->pbExportar->click();
    ASSERT_EQ(archivos.dialogosArchivo.size(), 1) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_EQ(archivos.dialogosArchivo[0].Titulo, "Exportar a un Archivo de Texto");
    EXPECT_EQ(archivos.dialogosArchivo[0].NombreInicial, "INFORME.TXT");
    ASSERT_TRUE(QFile::exists(archivo));

    // The file just written is chosen for the import. NO is followed by the new name, and the
    // question proposes Ventas, the name of the exported report, which is still in the table and
    // could not be stored twice.
    archivos.elecciones = {archivo};
    respuestasUsuarios = {"NO", "Ventas 2"};
    f->pbImportar->click();
    EXPECT_TRUE(mensajesUsuarios.contains("P|Introduzca un nuevo nombre para el Informe:|Ventas"));
    EXPECT_EQ(f->edNombreInforme->Text(), "Ventas 2");
    EXPECT_EQ(Guardado("Ventas 2"), Guardado("Ventas"));
    EXPECT_EQ(Guardado("Ventas 2", "Filtro"), Guardado("Ventas", "Filtro"));
    EXPECT_EQ(Items(f->LBColumnas), QStringList({"TEST.Codigo"}));
}

TEST_F(Disenador, CopyToASecondCompany)
{
    // These globals describe the server and the current company. The test points them to the
    // temporary folder and puts them back at its end.
    const QString servidor = NombreServidorSQL, proveedor = ProviderMSSQL, modelo = AliasBaseDatosModelo;
    const int empresa = CodigoEmpresaActual;
    NombreServidorSQL = dir.path();
    ProviderMSSQL = "SQLite";
    AliasBaseDatosModelo = "EMPRESA";
    CodigoEmpresaActual = 1;
    auto cadena = [this](const QString& catalogo) {
        return "Provider=SQLite;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;Initial Catalog=" +
               catalogo + ";Data Source=" + dir.path() + ";Application Name=";
    };
    {
        // The second company's catalog is created through master, as on a server, and then opened
        // by its own name to give it an empty FILTRO.
        TADOConnection master;
        master.SetConnectionString(cadena("master"));
        master.Open();
        master.Execute("CREATE DATABASE EMPRESA2");
        TADOConnection segunda;
        segunda.SetConnectionString(cadena("EMPRESA2"));
        segunda.Open();
        segunda.Execute("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
                        "Filtro TEXT, Instrucciones TEXT, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
    }
    // The list of companies lives in the general catalog. Both companies are entered there and
    // ADMIN is given access to both, so the dialog has Segunda to offer.
    EntornoUsuarios::Sql("CREATE TABLE EMPRESA (Codigo SMALLINT NOT NULL, Nombre VARCHAR(40) DEFAULT '', "
                         "Abreviatura VARCHAR(15) DEFAULT '', Logotipo VARCHAR(40) DEFAULT '', "
                         "Comportamiento VARCHAR(255) DEFAULT '', Configuracion TEXT, "
                         "CONSTRAINT EMPRESA_Clave1 PRIMARY KEY (Codigo))");
    EntornoUsuarios::Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Primera')");
    EntornoUsuarios::Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (2, 'Segunda')");
    usuarios->Fijar("ADMIN", "Empresas", "1\r\n2");
    Almacenar("Ventas", "ListaTablas=TEST,", "SELECT TEST.Codigo\r\nFROM TEST\r\n");
    // A report that is not the loaded one; it must not turn up in the second company.
    Almacenar("Otro", "ListaTablas=TEXTO,");
    // TfGENECOPI is not among the classes SetUp registers. This instance exists before the copy
    // command is used and is kept until the results have been checked.
    auto copia = std::make_unique<TfGENECOPI>(Application());
    auto f = Crear();
    f->CargarInforme("Ventas");
    {
        TScriptedModalDialogs d;
        d.Add([](TForm& form) {
            auto& c = dynamic_cast<TfGENECOPI&>(form);
            // Each line is set or cleared, so Segunda is the only company chosen whatever the
            // dialog had selected when it opened.
            for (int i = 0; i < c.ListaEmpresas->count(); ++i)
                c.ListaEmpresas->item(i)->setSelected(c.ListaEmpresas->item(i)->text() == "Segunda");
            c.pbConforme->click();
        });
        respuestasUsuarios = {"SI"};
        f->pbCopiar2_AOtrasEmpresas->click();
        EXPECT_EQ(d.Shown(), 1);
    }
    // The result is read over a new connection to the second catalog, so it shows what was really
    // stored there. One row is expected: Ventas was loaded and chosen, Otro was not.
    TADOConnection segunda;
    segunda.SetConnectionString(cadena("EMPRESA2"));
    segunda.Open();
    TADOQuery q;
    q.SetConnection(&segunda);
    q.SQL().SetText("SELECT Descripcion, Instrucciones FROM FILTRO");
    q.Open();
    QStringList filas;
    for (; !q.Eof(); q.Next())
        filas << q.Fields(0)->AsString() + "|" + q.Fields(1)->AsString();
    EXPECT_EQ(filas, QStringList({"Ventas|ListaTablas=TEST,"})) << mensajesUsuarios.join("\n").toStdString();
    copia.reset();
    NombreServidorSQL = servidor;
    ProviderMSSQL = proveedor;
    AliasBaseDatosModelo = modelo;
    CodigoEmpresaActual = empresa;
}

TEST_F(Disenador, DeletingATableRemovesWhatRefersToIt)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST", "TEXTO"});
    Poner(f->LBColumnas, {"TEST.Codigo", "TEXTO.Descripcion"});
    Poner(f->LBRestricciones, {"TEST.Codigo2 = TEXTO.Codigo", "TEST.Codigo > '0'"});
    Poner(f->LBVinculos, {"TEXTO.Codigo = TEST.Codigo2"});
    Poner(f->LBOrdenacion, {"TEXTO.Descripcion DESC", "TEST.Codigo"});
    // Row 1 is TEXTO. NO must leave the tables alone. SI takes away the table and each line that
    // names it, also where it stands on the right of a condition, as in "TEST.Codigo2 =
    // TEXTO.Codigo". Lines that name only TEST stay, and the statement is rebuilt without a JOIN.
    f->LBTablas->setCurrentRow(1);
    respuestasUsuarios = {"NO"};
    f->findChild<TButton*>("pbEliminar_LBTablas")->click();
    EXPECT_EQ(f->LBTablas->count(), 2);
    respuestasUsuarios = {"SI"};
    f->findChild<TButton*>("pbEliminar_LBTablas")->click();
    EXPECT_EQ(Items(f->LBTablas), QStringList({"TEST"}));
    EXPECT_EQ(Items(f->LBColumnas), QStringList({"TEST.Codigo"}));
    EXPECT_EQ(Items(f->LBRestricciones), QStringList({"TEST.Codigo > '0'"}));
    EXPECT_TRUE(Items(f->LBVinculos).isEmpty());
    EXPECT_EQ(Items(f->LBOrdenacion), QStringList({"TEST.Codigo"}));
    EXPECT_EQ(f->Sentencia(), "SELECT TEST.Codigo\r\nFROM TEST\r\nWHERE TEST.Codigo > '0'\r\nORDER BY TEST.Codigo\r\n");
}

TEST_F(Disenador, ColumnTitles)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    struct Caso {
        const char* item;
        const char* respuesta;
        const char* resultado;
    };
    // A title equal to the field's name or an empty one leaves the bare field, which also removes
    // an earlier title. Other titles are added with AS and their quotes doubled, so O'Neil is
    // written O''Neil inside the literal.
    const Caso casos[] = {
        {"TEST.Descripcion2", "Descripcion2", "TEST.Descripcion2"},  // the field's name
        {"TEST.Codigo4 AS 'Otro'", "", "TEST.Codigo4"},              // an empty answer
        {"TEST.Valor", "Importe de O'Neil", "TEST.Valor AS 'Importe de O''Neil'"},
        {"(TEST.Valor*2)", "Doble", "(TEST.Valor*2) AS 'Doble'"},
    };
    for (const Caso& c : casos) {
        Poner(f->LBColumnas, {c.item});
        // The order list repeats the column with DESC behind it. Renaming must find that line,
        // change its title and keep the direction; otherwise the order would refer to a column
        // text that no longer exists.
        Poner(f->LBOrdenacion, {c.item + QString(" DESC")});
        f->LBColumnas->setCurrentRow(0);
        respuestasUsuarios = {c.respuesta};
        mensajesUsuarios.clear();
        f->CambiarTituloColumna();
        EXPECT_EQ(Items(f->LBColumnas), QStringList({c.resultado})) << c.item;
        // Left out for expressions, because the order list names them as "_Expresion AS 'title'"
        // and not by their text, so the line put there is not in the form the designer uses.
        if (!QString(c.item).contains('(')) {
            EXPECT_EQ(Items(f->LBOrdenacion), QStringList({c.resultado + QString(" DESC")})) << c.item;
        }
    }
    // The proposed title (the abbreviated name) is stored without " AS ".
    Poner(f->LBColumnas, {"TEST.Codigo4"});
    f->LBColumnas->setCurrentRow(0);
    mensajesUsuarios.clear();
    respuestasUsuarios = {AbreviarTexto("Codigo4", 1)};
    f->CambiarTituloColumna();
    EXPECT_EQ(mensajesUsuarios.value(0), "P|Introduzca el Título para la columna Codigo4|" + AbreviarTexto("Codigo4", 1));
    EXPECT_EQ(Items(f->LBColumnas), QStringList({"TEST.Codigo4"}));
}

TEST_F(Disenador, RestrictionsFromTheDialogs)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    struct Caso {
        const char* campo;
        const char* relacion;
        const char* parteB;
        QStringList respuestas;
        const char* item; // empty: nothing added
    };
    // The field's type picks the marker: :& for the DATETIME Codigo3, :# for the INT Codigo, and
    // :* for a multiple variable. Blanks in a variable's name are removed, as a marker ends at a
    // blank. In "a, ,b" the blank part is dropped. A name with a semicolon, or no answer at all,
    // adds no line. Comparing two fields asks no question.
    const Caso casos[] = {
        {"TEST.Codigo3", "Mayor o igual que", "_Una variable", {"fecha desde"}, "TEST.Codigo3 >= :&fechadesde"},
        {"TEST.Codigo", "Igual a", "_Una variable", {"Tope"}, "TEST.Codigo = :#Tope"},
        {"TEST.Descripcion", "Distinto de", "_Una constante", {"O'Neil"}, "TEST.Descripcion <> 'O''Neil'"},
        {"TEST.Codigo2", "Incluido en", "_Una constante multiple", {"a, ,b"}, "TEST.Codigo2 IN ('a','b')"},
        {"TEST.Codigo2", "No incluido en", "_Una variable multiple", {"Series"}, "TEST.Codigo2 NOT IN ( :*Series )"},
        {"TEST.Codigo4", "Menor que", "TEST.Codigo", {}, "TEST.Codigo4 < TEST.Codigo"},
        {"TEST.Codigo2", "Igual a", "_Una variable", {"x;DROP TABLE"}, ""},
        {"TEST.Codigo2", "Igual a", "_Una constante", {}, ""},
    };
    for (const Caso& c : casos) {
        Poner(f->LBRestricciones, {});
        // A restriction is built from three dialogs in this order: field, relation and other side.
        // A text question follows for constants and variables. A new script object per case keeps
        // unused steps from reaching the next one.
        TScriptedModalDialogs d;
        Elegir(d, {c.campo});
        Elegir(d, {c.relacion});
        Elegir(d, {c.parteB});
        respuestasUsuarios = c.respuestas;
        f->AgregarRestriccion();
        EXPECT_EQ(Items(f->LBRestricciones), QString(c.item).isEmpty() ? QStringList() : QStringList({c.item}))
            << c.campo << " " << c.parteB;
    }
}

TEST_F(Disenador, ExpressionsAreOneExpression)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    {
        TScriptedModalDialogs d;
        // Two lines are chosen in one dialog. Only the expression asks something, first its text
        // and then its title, and it is stored in parentheses so that it stays one column.
        Elegir(d, {"_Expresion", "TEST.Codigo"});
        respuestasUsuarios = {"TEST.Valor * 2", "Doble"};
        f->AgregarColumnas();
        EXPECT_TRUE(ofrecidas.value(0).contains("TEST.Descripcion2"));
    }
    EXPECT_EQ(Items(f->LBColumnas), QStringList({"(TEST.Valor * 2) AS 'Doble'", "TEST.Codigo"}));
    // Both texts would close the parentheses put around an expression and continue with other
    // statements. The second one is balanced once wrapped, "(1) FROM TEST; ... SELECT (1)", so
    // counting parentheses is not enough to refuse it. Each must give one message and leave the
    // two columns as they were.
    for (const char* mala : {"1); DELETE FROM FILTRO --", "1) FROM TEST; DROP TABLE TEST; SELECT (1"}) {
        TScriptedModalDialogs d;
        Elegir(d, {"_Expresion"});
        respuestasUsuarios = {mala};
        mensajesUsuarios.clear();
        f->AgregarColumnas();
        EXPECT_EQ(f->LBColumnas->count(), 2) << mala;
        EXPECT_EQ(Mensajes("A").size(), 1) << mala;
    }
}

TEST_F(Disenador, GroupsSumsAndOrderOfferTheirColumns)
{
    auto f = Crear();
    Poner(f->LBTablas, {"TEST"});
    Poner(f->LBColumnas, {"TEST.Descripcion AS 'Nombre'", "TEST.Valor", "TEST.Descripcion2", "(TEST.Valor*2) AS 'Doble'"});
    // One script serves the three commands, so the steps must be added in the order in which the
    // commands run. The offers collect in ofrecidas in that same order.
    TScriptedModalDialogs d;
    Elegir(d, {"TEST.Descripcion AS 'Nombre'"});
    f->AgregarGrupos();
    Elegir(d, {"TEST.Valor", "_Expresion AS 'Doble'"});
    f->AgregarSumatorios();
    Elegir(d, {"TEST.Descripcion AS 'Nombre'"});
    f->AgregarOrdenacion();
    ASSERT_EQ(ofrecidas.size(), 3);
    // Grouping offers neither the FLOAT Valor nor the TEXT Descripcion2, while the expression is
    // offered for groups and for sums. An expression is listed by its title, as "_Expresion AS
    // 'Doble'". Sums leave out both text columns.
    EXPECT_EQ(ofrecidas[0], QStringList({"_Expresion AS 'Doble'", "TEST.Descripcion AS 'Nombre'"}));
    EXPECT_EQ(ofrecidas[1], QStringList({"TEST.Valor", "_Expresion AS 'Doble'"}));
    EXPECT_EQ(Items(f->LBGrupos), QStringList({"TEST.Descripcion AS 'Nombre'"}));
    EXPECT_EQ(Items(f->LBSumatorios), QStringList({"TEST.Valor", "_Expresion AS 'Doble'"}));
    // A group column is not printed as a column.
    EXPECT_EQ(f->AnchosColumnas.value(0), -1);
    EXPECT_EQ(Items(f->LBOrdenacion), QStringList({"TEST.Descripcion AS 'Nombre'"}));
    f->LBOrdenacion->setCurrentRow(0);
    // Changing the direction adds DESC behind the title in the list. The statement sorts by the
    // field itself, so the title does not appear in ORDER BY.
    f->CambiarSentidoOrdenacion();
    EXPECT_EQ(Items(f->LBOrdenacion), QStringList({"TEST.Descripcion AS 'Nombre' DESC"}));
    EXPECT_TRUE(f->Sentencia().endsWith("ORDER BY TEST.Descripcion DESC\r\n"));
}

TEST_F(Disenador, MovingItemsAndTheContextMenuActOnTheirList)
{
    auto f = Crear();
    Poner(f->LBTablas, {"A", "B", "C"});
    // Moving up from the first row changes nothing. Moving A down takes the selection along to row
    // 1, so that pressing again moves the same item.
    f->LBTablas->setCurrentRow(0);
    f->findChild<TButton*>("pbSubir_LBTablas")->click();
    EXPECT_EQ(Items(f->LBTablas), QStringList({"A", "B", "C"}));
    f->findChild<TButton*>("pbBajar_LBTablas")->click();
    EXPECT_EQ(Items(f->LBTablas), QStringList({"B", "A", "C"}));
    EXPECT_EQ(f->LBTablas->currentRow(), 1);
    // The buttons leave their list as the one with the focus, and the context menu works on that
    // list. Bajar1Click therefore moves A once more, to the last row.
    EXPECT_EQ(f->ListaConFoco(), f->LBTablas);
    f->Bajar1Click();
    EXPECT_EQ(Items(f->LBTablas), QStringList({"B", "C", "A"}));
    // No answer is queued for this first deletion, and SI is queued for the second. Of the three
    // items just one may go, so the unconfirmed one must leave the list as it is.
    f->Eliminar1Click();
    respuestasUsuarios = {"SI"};
    f->Eliminar1Click();
    EXPECT_EQ(Items(f->LBTablas).size(), 2);
}

TEST_F(Disenador, AutoFitSharesTheWidthAndTheLastColumnTakesTheRest)
{
    auto f = Crear();
    Poner(f->LBColumnas, {"A.X", "A.Y", "A.Z"});
    f->ActualizarSentenciaSQL("Forzado");
    // The widths 100 and 50 share 190 mm, which are 570 pixels, in about two to one. The hidden
    // column keeps its -1 and takes no part.
    f->AnchosColumnas = {100, -1, 50};
    f->AjustarAnchoColumnas(190);
    EXPECT_EQ(f->AnchosColumnas, QList<int>({377, -1, 192}));
    // Each visible column counts one pixel more than its width: 377 + 1 and 192 + 1 make 571, one
    // more than the 570 pixels asked for. The last visible column takes what rounding leaves over.
    EXPECT_EQ(378 + 193, 571);
    // Without visible widths nothing changes.
    f->AnchosColumnas = {-1, -1, -1};
    f->AjustarAnchoColumnas(190);
    EXPECT_EQ(f->AnchosColumnas, QList<int>({-1, -1, -1}));
    // The proposal follows the orientation.
    f->AnchosColumnas = {100, -1, 50};
    f->OrientacionApaisada->setChecked(true);
    respuestasUsuarios = {"abc"};
    f->pbAjustar_Auto->click();
    // The proposal is 20 mm less than the page: 297 - 20 = 277 in landscape. The answer "abc" is
    // no number; only the question itself is checked here.
    EXPECT_EQ(mensajesUsuarios.last(), "P|Introduzca la anchura máxima para el ajuste: |277");
}

TEST_F(Disenador, UsersAndTheirCopyToOtherReports)
{
    // The two reports differ on purpose. Otro has both access lines, one of them already filled
    // with X, while Tercero has no AplicacionesContenedoras line.
    Almacenar("Otro", "ListaTablas=TEST,\r\nOpciones=FormatoColumnar,\r\nUsuariosAutorizados=\r\nAplicacionesContenedoras=X,");
    Almacenar("Tercero", "ListaTablas=TEXTO,\r\nUsuariosAutorizados=ADMIN,");
    auto f = Crear();
    f->CargarInforme("Tercero");
    {
        TScriptedModalDialogs d;
        // The dialog offers each user as "code - name", but only the code is kept, followed by a
        // comma.
        Elegir(d, {"ANA - Nombre de ANA"});
        f->pbUsuarios_RestringirAUsuarios->click();
        EXPECT_EQ(ofrecidas.value(0), QStringList({"ADMIN - Nombre de ADMIN", "ANA - Nombre de ANA"}));
    }
    EXPECT_EQ(f->UsuariosAutorizados, "ANA,");
    EXPECT_TRUE(Mensajes("I").value(0).startsWith("Recuerde que los cambios realizados"));
    {
        // Cancelled: no restriction at all.
        TScriptedModalDialogs d;
        Elegir(d, {});
        f->pbUsuarios_RestringirAUsuarios->click();
    }
    EXPECT_EQ(f->UsuariosAutorizados, "");

    // Set directly in the form and not saved, so the copy has to take what the designer holds and
    // not what the table has.
    f->UsuariosAutorizados = "ANA,";
    f->AplicacionesContenedoras = "ZAVUVO,";
    {
        TScriptedModalDialogs d;
        Elegir(d, {"Otro"});
        respuestasUsuarios = {"SI"};
        f->pbCopiar_Configuracion->click();
    }
    // The copy replaces only the two access lines of Otro; its table and options stay, and X gives
    // way to the new value instead of being joined to it. Tercero, the report loaded, keeps ADMIN
    // in its row: copying to others does not save the report itself.
    EXPECT_EQ(Guardado("Otro"), "ListaTablas=TEST,\r\nOpciones=FormatoColumnar,\r\nUsuariosAutorizados=ANA,\r\n"
                                "AplicacionesContenedoras=ZAVUVO,");
    EXPECT_EQ(Guardado("Tercero"), "ListaTablas=TEXTO,\r\nUsuariosAutorizados=ADMIN,");
}

TEST_F(Disenador, OnlyConfiguratorsGetTheDesignerFromTheMenu)
{
    // Registered for this test, so that the menu entry can create the designer from its class
    // name.
    RegisterClass<TfGENECINF>();
    TForm principal;
    // The designer opens as a child window of the main form, so the test needs a main form with an
    // MDI area; the number of its child windows tells whether the designer was opened.
    auto* area = new QMdiArea(&principal);
    (new QVBoxLayout(&principal))->addWidget(area);
    Application()->SetMainForm(&principal);
    auto* entrada = new TMenuItem(&principal);
    entrada->SetCaption("Configuración de Informes Personalizados");
    struct Caso {
        const char* usuario;
        bool abierto;
    };
    // ANA goes first because the windows are not closed between the cases. After ADMIN's window
    // the count could no longer show that ANA got none.
    for (const Caso& c : {Caso{"ANA", false}, Caso{"ADMIN", true}}) {
        CodigoUsuarioActual = c.usuario;
        marco.ItemConfiguracionInformesPersonalizadosOnClick(entrada);
        EXPECT_EQ(area->subWindowList().size(), c.abierto ? 1 : 0) << c.usuario;
    }
    if (!area->subWindowList().isEmpty()) {
        auto* f = qobject_cast<TfGENECINF*>(area->subWindowList()[0]->widget());
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->pbUsuarios_RestringirAUsuarios->isEnabled());
    }
    // Deleted before the main form is withdrawn and the class unregistered. The loop runs over a
    // copy of the list, so removing windows from the area does not disturb it.
    for (QMdiSubWindow* w : area->subWindowList())
        delete w;
    Application()->SetMainForm(nullptr);
    UnRegisterClass("TfGENECINF");
}

TEST_F(Disenador, PicturesOfBothPages)
{
    Almacenar("Ventas", "ListaTablas=TEST,\r\nListaColumnas=TEST.Descripcion AS 'Nombre',TEST.Valor,\r\n"
                        "ListaRestricciones=TEST.Codigo3 >= :&Desde,\r\nListaOrdenacion=TEST.Valor DESC,\r\n"
                        "FormatoColumnas=30|20|\r\nOpciones=FormatoColumnar,");
    auto f = Crear();
    f->resize(1100, 650);
    f->show();
    const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/";
    QDir().mkpath(carpeta);
    // Lets the pending layout and paint events run, so the picture shows the finished page. The
    // test checks that the files can be written, not what is in them; they are meant to be looked
    // at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->grab().save(carpeta + "DisenadorInformes_Configuracion.png"));
    f->PageControl1->setCurrentWidget(f->TabFormato);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->grab().save(carpeta + "DisenadorInformes_Formato.png"));
    // 30 % and 20 % of 210 mm are 63 and 42 mm, 189 and 126 pixels. Showing the form at its size
    // and changing pages must not alter the widths that were loaded.
    EXPECT_EQ(f->AnchosColumnas, QList<int>({189, 126}));
    f->hide();
}

} // namespace

#include "test_GENECINF.moc"
