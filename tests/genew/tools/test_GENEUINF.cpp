// The custom report runner on a company catalog of the embedded engine: who
// may run a report, its restrictions panel and the checks of the values,
// list markers, statements the designer generates, and the listing form
// created by class name.
#include "ConsultasGuardadasPrueba.h"
#include "support/TestSupport.h"

#include "genew/tools/GENECINF.h"
#include "genew/tools/GENEUINF.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test works on the same three customers and stores its own reports in FILTRO, then opens
// them through the form as a user would.
class Ejecutor : public ConsultasGuardadasPrueba {
protected:
    void SetUp() override
    {
        ConsultasGuardadasPrueba::SetUp();
        Sql("CREATE TABLE CLIENTE (Codigo INT NOT NULL, Nombre VARCHAR(40), Alta DATETIME, Precio FLOAT, "
            "Cantidad FLOAT, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // Price by quantity gives 10, 10 and 3 for the three rows, so the column totals are 6.5
        // for Precio and 23 for the product. The printing test relies on both, and the apostrophe
        // in O'Neil tests the quoting.
        Sql("INSERT INTO CLIENTE VALUES (1, 'O''Neil', '01/15/2024', 2.5, 4)");
        Sql("INSERT INTO CLIENTE VALUES (2, 'Ruiz', '03/01/2024', 1, 10)");
        Sql("INSERT INTO CLIENTE VALUES (3, 'Abad', '05/01/2024', 3, 1)");
    }
    void TearDown() override
    {
        // The selected report is a global read by the form, so it must not carry over into the
        // next test.
        InformeSeleccionado.clear();
        ConsultasGuardadasPrueba::TearDown();
    }
    // A saved report is a row with its kind, name, statement and instructions, the last being
    // "Key=value" lines separated by CR LF. All three arguments are quoted, so statements may
    // contain apostrophes of their own.
    static void Almacenar(const QString& nombre, const QString& filtro, const QString& instrucciones = QString())
    {
        Sql("INSERT INTO FILTRO VALUES ('GeneradorInformes', " + EntrecomillarSQL(nombre) + ", " +
            EntrecomillarSQL(filtro) + ", " + EntrecomillarSQL(instrucciones) + ")");
    }
    // The form loads its report while being constructed, so the name has to be set first. Messages
    // are cleared beforehand, leaving only those that the opening produces.
    std::unique_ptr<TfGENEUINF> Abrir(const QString& nombre)
    {
        InformeSeleccionado = nombre;
        mensajesUsuarios.clear();
        auto f = std::make_unique<TfGENEUINF>(Application());
        // The unique_ptr owns the form; if Qt also deleted it on closing, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        return f;
    }
    // The box of a restriction is named "ed" plus the marker's name, without its sign or default:
    // ":&Hasta(DiaActual)" gives "edHasta". A name with no box returns null.
    static TEdit* Caja(TfGENEUINF& f, const QString& nombre) { return f.findChild<TEdit*>("ed" + nombre); }
    // The text of the report printed without preview on the fake printer.
    QString Imprimir(const QString& nombre)
    {
        auto f = Abrir(nombre);
        if (!f->Cargado)
            return QString();
        TImpresorasFalsas impresoras;
        TDialogosFalsos dialogos;
        dialogos.aceptarImpresora = true;
        f->VisualizacionPrevia->setChecked(false);
        f->pbListarClick();
        // Empty text means that nothing was printed, just as for a report that did not load. The
        // file is read here while the fake printer still exists.
        return impresoras.trabajos.isEmpty() ? QString() : TInformePrueba::TextoPdf(impresoras.trabajos.last().archivo);
    }
};

TEST_F(Ejecutor, WhoMayRunAReport)
{
    struct Caso {
        const char* usuario;
        const char* autorizados;
        bool ejecuta;
    };
    const Caso casos[] = {
        {"LUIS", "ANA,OTRO,", false},  // neither his code nor a profile listed
        {"LUIS", "", true},            // no list: everybody
        {"ANA", "PERFIL,", true},      // her profile listed
        {"ANA", "ANA,", true},         // her own code, though she has a profile
        {"CONF", "OTRO,", true},       // a configurator
        {"ADMIN", "OTRO,", true},      // an administrator
    };
    for (const Caso& c : casos) {
        // Every case stores its report under the same name, so the previous row has to go first.
        Sql("DELETE FROM FILTRO");
        Almacenar("Clientes", "SELECT Codigo FROM CLIENTE",
                  QString("ListaTablas=CLIENTE,\r\nUsuariosAutorizados=") + c.autorizados +
                      "\r\nAplicacionesContenedoras=ZAVUVO,");
        // Must precede Abrir, because the access check is made during construction and its outcome
        // is read from Cargado.
        CodigoUsuarioActual = c.usuario;
        auto f = Abrir("Clientes");
        EXPECT_EQ(f->Cargado, c.ejecuta) << c.usuario << " " << c.autorizados;
        EXPECT_EQ(mensajesUsuarios.contains("A|Vd. no tiene acceso al programa Clientes"), !c.ejecuta) << c.usuario;
        // The menu lists what the row admits (configurators see the rest through the designer).
        if (QString(c.usuario) != "CONF" && QString(c.usuario) != "ADMIN") {
            // The menu and the runner have to agree: a report refused on opening must not be
            // offered to that user either.
            EXPECT_EQ(TModuloDatos::GetFormatosPersonalizados(c.usuario, "ZAVUVO", "GeneradorInformes").contains("Clientes"),
                      c.ejecuta)
                << c.usuario << " " << c.autorizados;
        }
    }
}

TEST_F(Ejecutor, AMissingReportAndOneWithoutMarkers)
{
    auto f = Abrir("No existe");
    EXPECT_FALSE(f->Cargado);
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|¡El informe no está disponible!"}));

    Almacenar("Todos", "SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo", "Opciones=FormatoColumnar,");
    auto g = Abrir("Todos");
    ASSERT_TRUE(g->Cargado);
    EXPECT_EQ(g->Caption(), "Todos");
    EXPECT_EQ(g->LabelRestricciones->text(), "No hay restricciones definidas para este informe");
    // The call returns no text when it succeeds and an error text otherwise; it also fills
    // ClientDataSet1, which is read next.
    EXPECT_EQ(g->AbrirConsultaInforme(), "");
    EXPECT_EQ(Filas(g->ClientDataSet1), QStringList({"1|O'Neil", "2|Ruiz", "3|Abad"}));
    // Without preview the rows go to the printer under the report's name.
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    g->VisualizacionPrevia->setChecked(false);
    mensajesUsuarios.clear();
    g->pbListarClick();
    EXPECT_EQ(mensajesUsuarios, QStringList());
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    for (const char* t : {"Todos", "O'Neil", "Ruiz", "Abad"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
}

// The sign after the colon sets what a box accepts: $ a text, # a number, & a date. A default may
// follow in brackets, here the current day.
TEST_F(Ejecutor, RestrictionsTheirDefaultsAndChecks)
{
    SetClock([] { return EncodeDate(2024, 2, 29) + EncodeTime(10, 0, 0, 0); });
    Almacenar("Por nombre",
              "SELECT Codigo FROM CLIENTE WHERE Nombre = :$NombreCliente AND Precio >= :#PrecioMinimo "
              "AND Alta <= :&Hasta(DiaActual) AND Nombre <> 'x' AND Nombre = :$NombreCliente ORDER BY Codigo");
    auto f = Abrir("Por nombre");
    ASSERT_TRUE(f->Cargado);
    // The repeated marker shows one box.
    int visibles = 0;
    // Four markers with one repeated leave three boxes. The form is never shown, so isVisible
    // would be false for all of them; isVisibleTo tells whether they would appear along with it.
    for (TEdit* e : f->edParametros)
        visibles += e->isVisibleTo(f.get());
    EXPECT_EQ(visibles, 3);
    ASSERT_TRUE(Caja(*f, "Hasta"));
    EXPECT_EQ(Caja(*f, "Hasta")->Text(), DateToStr(EncodeDate(2024, 2, 29)));
    // Typed day first, and late enough to admit all three customers, so the date does not decide
    // the result.
    Caja(*f, "Hasta")->SetText("31/12/2024");
    Caja(*f, "NombreCliente")->SetText("O'Neil");
    struct Caso {
        const char* precio;
        bool valido;
    };
    // Comma and point both work as the decimal sign. O'Neil's price is 2.5: if "1,5" were read as
    // 15, his row would drop out and the result would be empty.
    for (const Caso& c : {Caso{"1,5", true}, Caso{"1.5", true}, Caso{"2", true}, Caso{"abc", false}}) {
        Caja(*f, "PrecioMinimo")->SetText(c.precio);
        mensajesUsuarios.clear();
        const QString r = f->AbrirConsultaInforme();
        if (c.valido) {
            EXPECT_EQ(r, "") << c.precio;
            EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1"})) << c.precio;
        } else {
            EXPECT_EQ(r, "Error: Validación Incorrecta");
            ASSERT_FALSE(mensajesUsuarios.isEmpty());
            // The message has to name the box at fault, so the user knows which value to correct.
            EXPECT_TRUE(mensajesUsuarios.join("\n").contains("PrecioMinimo")) << mensajesUsuarios.join("\n").toStdString();
        }
    }
}

TEST_F(Ejecutor, ListMarkersBecomeLiterals)
{
    Almacenar("Lista", "SELECT Codigo FROM CLIENTE WHERE Nombre IN ( :*Nombres ) ORDER BY Codigo");
    auto f = Abrir("Lista");
    ASSERT_TRUE(f->Cargado);
    struct Caso {
        const char* valor;
        const char* lista;
        QStringList filas;
    };
    // In the first case the blank item and the one after the final comma are dropped. The item 'c'
    // stays in the list but matches no customer, and ORDER BY returns 2 before 3 although Ruiz was
    // typed first. In the second the apostrophe is doubled inside the literal.
    const Caso casos[] = {
        {"Ruiz, ,Abad,c,", "( 'Ruiz','Abad','c' )", {"2", "3"}},
        {"O'Neil", "( 'O''Neil' )", {"1"}},
        {"", "( '' )", {}},
    };
    for (const Caso& c : casos) {
        Caja(*f, "Nombres")->SetText(c.valor);
        EXPECT_EQ(f->AbrirConsultaInforme(), "") << c.valor;
        // Looks at the statement after it has run: the list is written into its text as quoted
        // values, in the place of the marker.
        EXPECT_TRUE(f->QryConsultasSQL->SQL().Text().contains(c.lista)) << f->QryConsultasSQL->SQL().Text().toStdString();
        EXPECT_EQ(Filas(f->ClientDataSet1), c.filas) << c.valor;
    }
}

// Checks that what the designer generates can be run unchanged, so the two forms have to agree on
// the markers and on the column aliases.
TEST_F(Ejecutor, StatementsOfTheDesignerRun)
{
    // Sorted by an expression column, with a join and a date restriction.
    const QString sentencia = TfGENECINF::GenerarSentenciaSQL(
        "Tablas=CLIENTE,\r\nCampos=CLIENTE.Nombre AS 'Cliente',(CLIENTE.Precio*CLIENTE.Cantidad) AS 'Total',\r\n"
        "Restricciones=CLIENTE.Alta >= :&Desde·\r\nOrdenacion=_Expresion AS 'Total' DESC,\r\nVinculos=");
    Almacenar("Totales", sentencia,
              "ListaSumatorios=CLIENTE.Precio,(CLIENTE.Precio*CLIENTE.Cantidad) AS 'Total',\r\n"
              "ListaGrupos=CLIENTE.Nombre AS 'Cliente',\r\nFormatoColumnas=-1|50|\r\nOpciones=FormatoColumnar,");
    auto f = Abrir("Totales");
    ASSERT_TRUE(f->Cargado);
    // Read day first, this is 1 February and leaves out O'Neil, who joined on 15 January. Ruiz (1
    // x 10 = 10) and Abad (3 x 1 = 3) remain, sorted by total downwards.
    Caja(*f, "Desde")->SetText("01/02/2024");
    EXPECT_EQ(f->AbrirConsultaInforme(), "");
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"Ruiz|10", "Abad|3"}));
    // The names come from ListaSumatorios: the alias where there is one, otherwise the field
    // without its table. Precio is returned even though the statement does not select it.
    EXPECT_EQ(f->ColumnasConTotales(), "Precio,Total");
    EXPECT_EQ(f->GroupExpression(), "Cliente");
    EXPECT_FALSE(f->EsFormatoFicha());
}

TEST_F(Ejecutor, CardLayoutNumbers)
{
    Almacenar("Fichas", "SELECT Codigo FROM CLIENTE", "Opciones=FormatoFicha(2,5),OrientacionApaisada,\r\n"
                                                     "ListaSumatorios=CLIENTE.Precio,");
    auto f = Abrir("Fichas");
    ASSERT_TRUE(f->Cargado);
    EXPECT_TRUE(f->EsFormatoFicha());
    // FormatoFicha(2,5) holds the card columns first and then the lines given to a memo.
    EXPECT_EQ(f->NumeroColumnasFicha(), 2);
    EXPECT_EQ(f->NumeroLineasMemoFicha(), 5);
    // The card layout gives no totals, even though this report has a ListaSumatorios.
    EXPECT_EQ(f->ColumnasConTotales(), "Ninguna");
    EXPECT_EQ(f->FormatoColumnas(), "");
}

TEST_F(Ejecutor, PictureWithRestrictions)
{
    Almacenar("Por fechas", "SELECT Codigo FROM CLIENTE WHERE Alta >= :&FechaDesde AND Alta <= :&FechaHasta "
                            "AND Nombre LIKE :$NombreCliente");
    auto f = Abrir("Por fechas");
    ASSERT_TRUE(f->Cargado);
    f->show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/";
    QDir().mkpath(carpeta);
    EXPECT_TRUE(f->grab().save(carpeta + "EjecutorInformes.png"));
    f->hide();
}

TEST_F(Ejecutor, PrintedColumnsTotalsAndCards)
{
    Sql("CREATE TABLE NOTA (Codigo INT NOT NULL, Asunto VARCHAR(20), Texto TEXT, CONSTRAINT NOTA_Clave1 PRIMARY KEY (Codigo))");
    // Seven lines, more than either card report allows, so that the cut after five lines and after
    // one can be seen.
    Sql("INSERT INTO NOTA VALUES (1, 'Visita', 'L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7')");
    // The texts are regular expressions tried on the printed page. Adding 7000 to the code gives
    // key values that stand out there: a width of -1 must hide the column, so neither "Clave" nor
    // "700" may remain.
    struct Caso {
        const char* nombre;
        QString sentencia;
        const char* instrucciones;
        QStringList presentes, ausentes;
    };
    // Prices 2.5 + 1 + 3 give 6,5 and products 10 + 10 + 3 give 23. No single row holds 6,5, so
    // finding it means a totals line was printed, which only ListaSumatorios should cause.
    const QString totales = "SELECT Nombre, Precio, (Precio*Cantidad) AS Total FROM CLIENTE ORDER BY Codigo";
    // Patterns of the printed text, line by line.
    const Caso casos[] = {
        {"Todas", "SELECT Codigo + 7000 AS Clave, Nombre FROM CLIENTE ORDER BY Codigo",
         "FormatoColumnas=50|50|\r\nOpciones=FormatoColumnar,", {"Clave", "7002 +Ruiz"}, {}},
        {"Sin clave", "SELECT Codigo + 7000 AS Clave, Nombre FROM CLIENTE ORDER BY Codigo",
         "FormatoColumnas=-1|50|\r\nOpciones=FormatoColumnar,", {"Ruiz", "Abad"}, {"Clave", "700"}},
        {"Sin totales", totales, "FormatoColumnas=40|20|20|\r\nOpciones=FormatoColumnar,", {"Ruiz"}, {"6,5"}},
        {"Con totales", totales,
         "ListaSumatorios=CLIENTE.Precio,(CLIENTE.Precio*CLIENTE.Cantidad) AS 'Total',\r\n"
         "FormatoColumnas=40|20|20|\r\nOpciones=FormatoColumnar,",
         {"Ruiz", "^ *6,5 +23 *$"}, {}},
        // Two card columns side by side; the memo shows its five lines and no part of a sixth.
        {"Fichas", "SELECT Codigo, Asunto, Texto FROM NOTA", "Opciones=FormatoFicha(2,5),",
         {"Codigo +1 +Texto +L1", "Asunto +Visita +L2", "^ +L5 *$"}, {"L6", "L7"}},
        {"Ficha de una linea", "SELECT Codigo, Asunto, Texto FROM NOTA", "Opciones=FormatoFicha(2,1),",
         {"Texto +L1", "Asunto +Visita"}, {"L2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Almacenar(QString::fromUtf8(c.nombre), c.sentencia, c.instrucciones);
        mensajesUsuarios.clear();
        // A report that fails to load or print gives empty text, which would satisfy every absent
        // pattern; each case therefore has at least one that must be present.
        const QString texto = Imprimir(QString::fromUtf8(c.nombre));
        EXPECT_EQ(mensajesUsuarios, QStringList());
        const auto hay = [&](const QString& patron) {
            // With this option ^ and $ match at each line of the page. Without it, "^ +L5 *$" and
            // the totals pattern would have to match the whole text.
            return texto.contains(QRegularExpression(patron, QRegularExpression::MultilineOption));
        };
        for (const QString& t : c.presentes)
            EXPECT_TRUE(hay(t)) << t.toStdString() << "\n" << texto.toStdString();
        for (const QString& t : c.ausentes)
            EXPECT_FALSE(hay(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

} // namespace
