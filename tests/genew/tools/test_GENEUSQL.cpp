// The user SQL query window on a company catalog of the embedded engine:
// who may run a query, query or process, the parameter panel and the checks
// of its values, list markers, the grid's settings, memo cells and filters,
// the grid's edits written back, and files written and read back.
#include "ConsultasGuardadasPrueba.h"
#include "support/LibroExcelPrueba.h"
#include "support/TestSupport.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENEUSQL.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the SQL query window against a small catalog and compares what it shows, says and writes
// with what is expected. A test stores a statement under a name with Almacenar, then opens a
// window on that name with Abrir, in that order because the window looks the text up as it opens.
// A statement without parameters runs during the opening; one with markers waits for values and
// for pbAplicar. Results are read from three places: the window's client data set, the tables
// through Sql, and the messages gathered in mensajesUsuarios. The current user, the clock and the
// list of hidden fields are shared global state, so they are set before the window opens.
class ConsultasUsuario : public ConsultasGuardadasPrueba {
protected:
    void SetUp() override
    {
        ConsultasGuardadasPrueba::SetUp();
        Sql("CREATE TABLE CLIENTE (Codigo INT NOT NULL, Nombre VARCHAR(40), Alta DATETIME, Precio FLOAT, "
            "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // The doubled quote stores O'Neil, a name that later tests use to check quoting. Literals
        // are month/day/year: the three dates are 15 January, 1 March and 1 May.
        Sql("INSERT INTO CLIENTE VALUES (1, 'O''Neil', '01/15/2024', 2.5)");
        Sql("INSERT INTO CLIENTE VALUES (2, 'Ruiz', '03/01/2024', 1)");
        Sql("INSERT INTO CLIENTE VALUES (3, 'Abad', '05/01/2024', 3)");
        Sql("CREATE TABLE AVISO (Codigo INT NOT NULL, HoraAviso DATETIME, Alta DATETIME, Importe FLOAT, Notas TEXT, "
            "CONSTRAINT AVISO_Clave1 PRIMARY KEY (Codigo))");
        // 30 December 1899 is day zero of the platform's dates, so HoraAviso holds a bare time of
        // day. The note contains a real line break, which the memo test needs.
        Sql("INSERT INTO AVISO VALUES (1, '12/30/1899 09:30:00', '01/15/2024', 2.5, 'uno\r\ndos')");
    }
    void TearDown() override
    {
        // The list is global and one test fills it; left as it was, it would hide the column in
        // the tests that follow.
        ListaCamposNoVisiblesUsuario.clear();
        ConsultasGuardadasPrueba::TearDown();
    }
    // Stores one query with its instructions, which are Name=value lines parted by CR LF. The
    // earlier row of the same description is deleted first, so a loop can store the same name
    // again with other contents. EntrecomillarSQL quotes the values, so a statement that has its
    // own quotes can be stored as text.
    static void Almacenar(const QString& nombre, const QString& filtro, const QString& instrucciones = QString())
    {
        Sql("DELETE FROM FILTRO WHERE Descripcion = " + EntrecomillarSQL(nombre));
        Sql("INSERT INTO FILTRO VALUES ('SQL', " + EntrecomillarSQL(nombre) + ", " + EntrecomillarSQL(filtro) + ", " +
            EntrecomillarSQL(instrucciones) + ")");
    }
    // Gives back a window on which the named query has been loaded and, if it asks for nothing,
    // already run. Messages are cleared first, so afterwards the list holds just those of this
    // opening. The caller owns the window.
    std::unique_ptr<TfGENEUSQL> Abrir(const QString& nombre)
    {
        mensajesUsuarios.clear();
        auto f = std::make_unique<TfGENEUSQL>(Application());
        // The unique_ptr destroys the window; with the attribute on, closing it would delete it a
        // second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->EjecutarConsultaSQL(nombre);
        return f;
    }
    // Finds a parameter's box by its object name, "ed" plus the marker's name. The result is null
    // if there is no such box and the tests use it unchecked, so the name must be that of a marker
    // in the stored statement.
    static TEdit* Caja(TfGENEUSQL& f, const QString& nombre) { return f.findChild<TEdit*>("ed" + nombre); }
};

TEST_F(ConsultasUsuario, WhoMayRunAQuery)
{
    // The statement is an INSERT, so the count of customer 9 tells whether it really ran, apart
    // from what the window reports.
    struct Caso {
        const char* usuario;
        const char* autorizados;
        bool ejecuta;
    };
    const Caso casos[] = {
        {"LUIS", "ANA,OTRO,", false}, // neither his code nor a profile listed
        {"LUIS", "", true},           // no list: everybody
        {"ANA", "PERFIL,", true},     // her profile listed
        {"ANA", "ANA,", true},        // her own code, though she has a profile
        {"CONF", "OTRO,", true},      // a configurator
        {"ADMIN", "OTRO,", true},     // an administrator
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.autorizados);
        // A case that was allowed leaves row 9 behind; the next insert would then break the
        // primary key, and a refused case would still count 1.
        Sql("DELETE FROM CLIENTE WHERE Codigo = 9");
        Almacenar("Alta", "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (9, 'Nuevo')",
                  QString("UsuariosAutorizados=") + c.autorizados + "\r\nAplicacionesContenedoras=ZAVUVO,");
        // Has to precede Abrir, since access is decided while the query is being loaded.
        CodigoUsuarioActual = c.usuario;
        auto f = Abrir("Alta");
        // Three signs must agree. For LUIS against "ANA,OTRO,": Cargado is false, the refusal is
        // among the messages and the count is 0. With no list they turn to true, no refusal and 1.
        EXPECT_EQ(f->Cargado, c.ejecuta);
        EXPECT_EQ(mensajesUsuarios.contains("A|Vd. no tiene acceso al programa Alta"), !c.ejecuta);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM CLIENTE WHERE Codigo = 9"), c.ejecuta ? "1" : "0");
    }
}

TEST_F(ConsultasUsuario, QueriesFillTheGridAndProcessesRunToTheirEnd)
{
    struct Caso {
        const char* sentencia;
        bool consulta;
    };
    // Leading blanks, tabs and line breaks are skipped and case does not matter. WITH counts as a
    // query as SELECT does, while UPDATE and EXEC are processes.
    const Caso casos[] = {
        {"SELECT Codigo FROM CLIENTE ORDER BY Codigo", true},
        {"  \r\n\tselect Codigo FROM CLIENTE ORDER BY Codigo", true},
        {"\r\nWITH C AS (SELECT Codigo FROM CLIENTE) SELECT Codigo FROM C ORDER BY Codigo", true},
        {"UPDATE CLIENTE SET Precio = Precio WHERE Codigo = 1", false},
        {"\r\n  EXEC sp_help", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(TfGENEUSQL::EsSentenciaConsulta(c.sentencia), c.consulta);
    }
    // The case with leading blanks and a lower-case select, so the same classification is also
    // tried through the window.
    Almacenar("Lista", casos[1].sentencia);
    auto f = Abrir("Lista");
    EXPECT_EQ(f->Caption(), "Lista");
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(f->pbExportar->isEnabled());
    EXPECT_TRUE(f->pbImprimir->isEnabled());
    EXPECT_FALSE(f->QryConsultasSQL->Active()) << "the rows live in the client data set";

    Almacenar("Subida", "UPDATE CLIENTE SET Precio = Precio + 1 WHERE Codigo = 2");
    auto g = Abrir("Subida");
    // The whole list is compared: a process gives this one message and no other. Customer 2 goes
    // from 1 to 2.
    EXPECT_EQ(mensajesUsuarios, QStringList({"I|El proceso ha finalizado correctamente"}));
    EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 2"), "2");

    // A name that is not stored leaves the window unloaded and says nothing, unlike a refusal of
    // access.
    auto h = Abrir("No existe");
    EXPECT_FALSE(h->Cargado);
    EXPECT_TRUE(mensajesUsuarios.isEmpty());
}

TEST_F(ConsultasUsuario, TheParameterPanelAndItsChecks)
{
    // The sign after the colon gives the kind of value: # a number, $ a text, & a date and * a
    // list. Here the same number is used twice.
    Almacenar("Desde", "SELECT Codigo FROM CLIENTE WHERE Codigo >= :#Desde OR Codigo = :#Desde ORDER BY Codigo");
    auto f = Abrir("Desde");
    ASSERT_TRUE(f->EsConsultaInteractiva);
    // A repeated marker shows one box; one visible box gives the narrow panel.
    int visibles = 0;
    // The window has not been shown, so isVisible would be false for every box; isVisibleTo tells
    // whether the box would appear once its window does.
    for (TEdit* e : f->edParametros)
        visibles += e->isVisibleTo(f.get());
    EXPECT_EQ(visibles, 1);
    // Widths are compared through ScaleValue, so the test does not depend on the screen's scale.
    // They do not simply grow with the boxes: 325 for one, 573 for two, 494 for three.
    EXPECT_EQ(f->PanelInterior->width(), TfGENEINIC::ScaleValue(325));
    EXPECT_EQ(f->LabelParametros->text(), "Introduzca los valores para la consulta");
    EXPECT_FALSE(f->ClientDataSet1->Active()) << "nothing runs before Aplicar";

    struct Caso {
        const char* valor;
        bool valido;
    };
    // Comma and point are both taken as the decimal sign. A rejected value must also give a
    // message that names the parameter.
    const Caso casos[] = {{"2", true}, {"1,5", true}, {"1.5", true}, {"abc", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        mensajesUsuarios.clear();
        Caja(*f, "Desde")->SetText(c.valor);
        EXPECT_EQ(f->ValidarParametros(), c.valido);
        EXPECT_EQ(mensajesUsuarios.join(";").contains("Desde"), !c.valido);
    }
    // The last case left "abc" in the box, which would not pass the checks. With 2 the condition
    // reads Codigo >= 2 OR Codigo = 2, giving rows 2 and 3.
    Caja(*f, "Desde")->SetText("2");
    f->pbAplicar->click();
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"2", "3"}));
    EXPECT_EQ(Caja(*f, "Desde_0")->Text(), "2") << "the repeat takes the first box's value";

    // Two and three visible markers: even and odd widths.
    Almacenar("Dos", "SELECT Codigo FROM CLIENTE WHERE Codigo BETWEEN :#Desde AND :#Hasta");
    // The window is a temporary and is gone at the end of the statement, before the next query is
    // stored.
    EXPECT_EQ(Abrir("Dos")->PanelInterior->width(), TfGENEINIC::ScaleValue(573));
    Almacenar("Tres", "SELECT Codigo FROM CLIENTE WHERE Codigo BETWEEN :#Desde AND :#Hasta OR Nombre = :$Nombre");
    EXPECT_EQ(Abrir("Tres")->PanelInterior->width(), TfGENEINIC::ScaleValue(494));

    // A process asks for data, without grid.
    Almacenar("Precio", "UPDATE CLIENTE SET Precio = :#Precio WHERE Codigo = 3");
    // Like a query with markers, the process waits for its values: the price of customer 3 changes
    // on the click below, not on opening.
    auto p = Abrir("Precio");
    EXPECT_EQ(p->LabelParametros->text(), "Introduzca los datos para realizar el proceso");
    EXPECT_FALSE(p->DBGrid1->isVisibleTo(p.get()));
    EXPECT_FALSE(p->pbFont->isEnabled());
    Caja(*p, "Precio")->SetText("7");
    // Cleared just before the click, so the exact comparison sees only what the run itself
    // reports.
    mensajesUsuarios.clear();
    p->pbAplicar->click();
    EXPECT_EQ(mensajesUsuarios, QStringList({"I|El proceso ha finalizado correctamente"}));
    EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 3"), "7");
}

TEST_F(ConsultasUsuario, DefaultsTextsAndLists)
{
    // The default in parentheses, DiaActual, is resolved as the window opens, so the clock must be
    // fixed before that.
    SetClock([] { return EncodeDate(2024, 3, 1); });
    Almacenar("Altas", "SELECT Codigo FROM CLIENTE WHERE Alta <= :&Hasta(DiaActual) ORDER BY Codigo");
    auto f = Abrir("Altas");
    EXPECT_EQ(Caja(*f, "Hasta")->Text(), DateToStr(EncodeDate(2024, 3, 1)));
    f->pbAplicar->click();
    // The limit itself is included: customer 2 was added on 1 March, the very day of the clock,
    // while customer 3, of 1 May, stays out.
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1", "2"}));

    Almacenar("Nombre", "SELECT Codigo FROM CLIENTE WHERE Nombre = :$Nombre");
    auto g = Abrir("Nombre");
    // The quote in the value must not end the literal in the statement; if it did, the query would
    // fail instead of finding customer 1.
    Caja(*g, "Nombre")->SetText("O'Neil");
    g->pbAplicar->click();
    EXPECT_EQ(Filas(g->ClientDataSet1), QStringList({"1"}));

    struct Caso {
        const char* valor;
        QStringList codigos;
    };
    // Blank entries and a trailing comma do no harm: "Ruiz, ,Abad," looks for two names and finds
    // customers 2 and 3. A quote inside an entry is accepted too.
    const QList<Caso> casos = {
        {"Ruiz, ,Abad,", {"2", "3"}},
        {"O'Neil", {"1"}},
        {"", {}}, // the empty literal: the statement still runs
    };
    Almacenar("Varios", "SELECT Codigo FROM CLIENTE WHERE Nombre IN (:*Nombres ) ORDER BY Codigo");
    auto h = Abrir("Varios");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        mensajesUsuarios.clear();
        Caja(*h, "Nombres")->SetText(c.valor);
        // Run directly on one window, so the three values go through the same stored statement and
        // a second run must not keep anything of the first.
        EXPECT_EQ(h->EjecutarConsulta(h->SentenciaSQL, h->Instrucciones), "");
        EXPECT_EQ(Filas(h->ClientDataSet1), c.codigos);
        EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join(";").toStdString();
    }
}

TEST_F(ConsultasUsuario, EditedCellsReachTheirTableWhenTheUserMay)
{
    Almacenar("Precios", "SELECT Codigo, Precio FROM CLIENTE ORDER BY Codigo");
    // Two separate rights: modifica is whether the edit button stays pressed, escribe whether a
    // saved change reaches the table. The last case has the first without the second, so the price
    // typed as 5 stays 2 in CLIENTE.
    struct Caso {
        const char* usuario;
        const char* configuracion; // column, value
        bool modifica;
        bool escribe;
    };
    const Caso casos[] = {
        {"LUIS", "", true, true},
        {"LUIS", "ProgramasSoloLectura|Precios", false, false},
        {"LUIS", "Configuracion|TablasNoAccesibles=CLIENTE", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.configuracion);
        // The first case writes 5; without this the refused ones could not be told from it.
        Sql("UPDATE CLIENTE SET Precio = 2 WHERE Codigo = 1");
        // Both settings are emptied so that a restriction from the previous case does not carry
        // over to the next.
        usuarios->Fijar("LUIS", "ProgramasSoloLectura", "");
        usuarios->Fijar("LUIS", "Configuracion", "");
        // The part before the first bar is the setting's name and the rest its value:
        // "ProgramasSoloLectura|Precios" sets ProgramasSoloLectura to Precios. The first case sets
        // nothing.
        if (*c.configuracion)
            usuarios->Fijar(c.usuario, QString(c.configuracion).section('|', 0, 0),
                            QString(c.configuracion).section('|', 1));
        CodigoUsuarioActual = c.usuario;
        auto f = Abrir("Precios");
        // Turning modification on does not make the rows already loaded editable: the user is told
        // to run the query again, which pbEjecutarClick does below. For a read-only program the
        // button comes back up and there is nothing more to test.
        f->pbEditar->click();
        EXPECT_EQ(f->pbEditar->isChecked(), c.modifica);
        EXPECT_EQ(mensajesUsuarios.join(";").contains("debe volver a ejecutar la consulta"), c.modifica);
        f->pbEjecutarClick();
        if (!c.modifica)
            continue;
        EXPECT_TRUE(f->pbGuardar_Cambios->isEnabled());
        f->ClientDataSet1->First();
        f->ClientDataSet1->Edit();
        f->ClientDataSet1->FieldByName("Precio")->SetAsFloat(5);
        // Post changes the client data set alone; the table is written by the save button.
        f->ClientDataSet1->Post();
        f->pbGuardar_Cambios->click();
        EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 1"), c.escribe ? "5" : "2");
    }
}

TEST_F(ConsultasUsuario, TheGridFollowsTheFontSettingAndHidesClosedFields)
{
    const QFont aplicacion = FuenteAplicacion.value_or(QApplication::font());
    struct Caso {
        // Family, style, colour and size, parted by commas. A part that cannot be read is passed
        // over and the rest still applies, as "Courier" does in the last case.
        const char* fuente;
        QString familia;
        bool negrita, cursiva;
        TColor color;
        int puntos; // 0: the grid's own size
    };
    const Caso casos[] = {
        {"Arial,Negrita,clRed,12", "Arial", true, false, clRed, 12},
        // The old system font and its sizes follow the application's.
        {"MS Sans Serif,Italica,clBlue,8", aplicacion.family(), false, true, clBlue,
         TfGENEINIC::ScaleValue(aplicacion.pointSize())},
        // What cannot be read leaves the grid as it was.
        {"Courier,Desconocido,,grande", "Courier", false, false, clWindowText, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fuente);
        Almacenar("Avisos", "SELECT Codigo, HoraAviso, Alta, Importe, Notas FROM AVISO",
                  QString("AplicacionesContenedoras=ZAVUVO,\r\nFont=") + c.fuente);
        // A window that has run no query: its grid keeps the size it was built with, the reference
        // for the cases that have 0 points.
        TfGENEUSQL vacia(Application());
        auto f = Abrir("Avisos");
        ASSERT_TRUE(f->ClientDataSet1->Active());
        const QFont fuente = f->DBGrid1->font();
        EXPECT_EQ(fuente.family(), c.familia);
        EXPECT_EQ(fuente.bold(), c.negrita);
        EXPECT_EQ(fuente.italic(), c.cursiva);
        EXPECT_EQ(fuente.pointSize(), c.puntos ? c.puntos : vacia.DBGrid1->font().pointSize());
        EXPECT_EQ(ControlFontColor(f->DBGrid1), c.color);
        EXPECT_EQ(f->DBGrid1->TitleFont().family(), c.familia);
        // The titles take the family of the setting but not its colour, which is derived from navy
        // in all three cases.
        EXPECT_EQ(f->DBGrid1->TitleFontColor(), fGENEINIC->GetBetterColor(clNavy));
    }

    // Written in capitals, yet it hides the column Importe. The window opened next still uses the
    // query stored by the last case, hence the Courier font expected further down.
    ListaCamposNoVisiblesUsuario = "IMPORTE";
    auto f = Abrir("Avisos");
    TDBGridColumns* columnas = f->DBGrid1->Columns();
    EXPECT_FALSE(columnas->ColumnOfField("Importe")->Visible()) << "a field the user may not see";
    EXPECT_TRUE(columnas->ColumnOfField("Alta")->Visible());
    // The text column gets a button in its cell, the one that opens the memo viewer.
    EXPECT_EQ(columnas->ColumnOfField("Notas")->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(columnas->ColumnOfField("HoraAviso")->Title().Caption(), "H.Aviso");
    // Day zero is left out and the time alone is shown, whereas Alta, at midnight, shows its date
    // alone.
    EXPECT_EQ(f->ClientDataSet1->FieldByName("HoraAviso")->DisplayText(), "9:30:00");
    EXPECT_EQ(f->ClientDataSet1->FieldByName("Alta")->DisplayText(), "15/01/2024");

    // The font button: the chooser starts from the grid's font.
    TDialogosFalsos dialogos;
    // The font the chooser will return; once it is reset, the chooser answers as if cancelled.
    dialogos.fuente = QFont("DejaVu Serif", 15);
    f->pbFont->click();
    ASSERT_EQ(dialogos.fuentesMostradas.size(), 1);
    EXPECT_EQ(dialogos.fuentesMostradas[0].family(), "Courier");
    EXPECT_EQ(f->DBGrid1->font().family(), "DejaVu Serif");
    EXPECT_EQ(f->DBGrid1->TitleFont().pointSize(), 15);
    dialogos.fuente.reset();
    f->pbFont->click();
    EXPECT_EQ(f->DBGrid1->font().family(), "DejaVu Serif") << "a cancelled chooser changes nothing";
}

TEST_F(ConsultasUsuario, MemoCellsAreShownOnOneLineAndEditedInTheViewer)
{
    Almacenar("Notas", "SELECT Codigo, Notas FROM AVISO");
    // Declared before the window, so it is destroyed after it and is there whenever the cell's
    // button asks for it.
    const auto visor = std::make_unique<TfGENEVMEM>(Application()); // the program's viewer, gone with the test
    auto f = Abrir("Notas");
    ASSERT_TRUE(f->ClientDataSet1->Active());
    TColumn* notas = f->DBGrid1->Columns()->ColumnOfField("Notas");
    ASSERT_TRUE(notas);

    // The memo is drawn as one line, 4 in and 2 down.
    const QRect celda(0, 0, 200, 20);
    // Paints on a white image of the cell's size with the grid's font and colours. The two
    // pictures then differ only in what the callback draws and can be compared pixel by pixel. The
    // canvas goes out of scope before the painter ends, and the painter ends before the image is
    // returned.
    const auto pintar = [&](auto dibujo) {
        QImage imagen(celda.size(), QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        {
            TCanvas canvas(p, f->DBGrid1->font(), clWindowText, clWindow);
            dibujo(canvas);
        }
        p.end();
        return imagen;
    };
    const QImage dibujada =
        pintar([&](TCanvas& c) { f->DBGrid1DrawColumnCell(f->DBGrid1, c, celda, 1, notas, 0); });
    // The line break of "uno\r\ndos" must appear as a single space.
    const QImage esperada = pintar([&](TCanvas& c) { c.TextRect(celda, 4, 2, "uno dos"); });
    EXPECT_TRUE(dibujada == esperada);

    struct Visto {
        QString caption, texto;
        bool soloLectura = false;
    };
    TScriptedModalDialogs dialogos;
    Visto visto;
    // Queues what to do with the next modal window: note its caption, text and read-only state,
    // type the new text if there is one, and close it. It must be called before the click that
    // opens the viewer, which does not return until the viewer closes. The text is captured by
    // value because the handler runs after this call has ended.
    const auto mirar = [&](const QString& nuevo) {
        dialogos.Add([&visto, nuevo](TForm& v) {
            auto& visor = dynamic_cast<TfGENEVMEM&>(v);
            visto = {v.Caption(), visor.DBMemo->Text(), visor.DBMemo->isReadOnly()};
            if (!nuevo.isEmpty())
                visor.DBMemo->setPlainText(nuevo);
            v.close();
        });
    };
    // The viewer shows the field of the selected column, so the column is chosen before the
    // button's event is fired.
    f->DBGrid1->SetSelectedIndex(notas->Index());
    mirar(QString());
    f->DBGrid1->OnEditButtonClick(f->DBGrid1);
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(visto.caption, "Consultas SQL; Campo Notas");
    EXPECT_EQ(visto.texto, "uno\r\ndos");
    EXPECT_TRUE(visto.soloLectura);

    // With modification on the text typed is stored and saved.
    f->pbEditar->click();
    f->pbEjecutarClick();
    // The column is looked up again after the new run instead of through the pointer taken from
    // the earlier one.
    f->DBGrid1->SetSelectedIndex(f->DBGrid1->Columns()->ColumnOfField("Notas")->Index());
    mirar("tres");
    f->DBGrid1->OnEditButtonClick(f->DBGrid1);
    // The count runs on from the first viewing, so 2 means one more window.
    ASSERT_EQ(dialogos.Shown(), 2);
    EXPECT_FALSE(visto.soloLectura);
    // Closing the viewer puts the text in the client data set; AVISO receives it with the save
    // button.
    EXPECT_EQ(f->ClientDataSet1->FieldByName("Notas")->AsString(), "tres");
    f->pbGuardar_Cambios->click();
    EXPECT_EQ(Sql("SELECT Notas FROM AVISO WHERE Codigo = 1"), "tres");
}

TEST_F(ConsultasUsuario, FiltersFromTheGridsMenu)
{
    Almacenar("Clientes", "SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo");
    auto f = Abrir("Clientes");
    ASSERT_EQ(f->DBGrid1->PopupMenu(), f->PopupMenu1);
    // The filters act on the selected column; 1 is Nombre.
    f->DBGrid1->SetSelectedIndex(1);
    struct Caso {
        TMenuItem* item;
        const char* valor;
        QStringList filas;
    };
    // The limits compare as text: from "P" upwards leaves Ruiz, up to "P" leaves O'Neil and Abad,
    // still in the order of the query.
    const Caso casos[] = {
        {f->FiltrarRegistrosporValorIgualA, "Ruiz", {"2|Ruiz"}},
        {f->FiltrarRegistrosporValorDesde, "P", {"2|Ruiz"}},
        {f->FiltrarRegistrosporValorHasta, "P", {"1|O'Neil", "3|Abad"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        // The answer to the question the menu item asks, so it must be ready before the click.
        respuestasUsuarios = QStringList{c.valor};
        c.item->Click();
        EXPECT_EQ(Filas(f->ClientDataSet1), c.filas);
        // Cancelling brings back the three rows, so the next case starts from the full set.
        f->CancelarFiltros1->Click();
        EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1|O'Neil", "2|Ruiz", "3|Abad"}));
    }
}

TEST_F(ConsultasUsuario, RowsExportedImportedAndSentToAWorkbook)
{
    // The installation's separators, read by the data module at its start.
    const QString pathAnterior = PathBaseDatosGeneral;
    // Points to the installation's table definitions just long enough to create PARAGENE, then
    // goes back to the path of the test.
    PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
    ASSERT_TRUE(marco.CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
    PathBaseDatosGeneral = pathAnterior;
    Sql("INSERT INTO PARAGENE (IdRegistro, CaracterSeparadorASCII, CaracterSeparadorCRLF) VALUES (1, '|', '#')");
    const auto empresaAnterior = CodigoEmpresaActual;
    // The module reads its parameters as it is created, so the row and the company must be in
    // place before it is built anew. The old module is released first and the company restored
    // afterwards; the assertion below confirms that the separator was read.
    CodigoEmpresaActual = 1;
    usuarios->modulo.reset();
    usuarios->CrearModulo();
    CodigoEmpresaActual = empresaAnterior;
    ASSERT_EQ(ModuloDatos->ParamGeneral("CaracterSeparadorASCII"), "|");
    Almacenar("Precios", "SELECT Codigo, Nombre, Precio FROM CLIENTE ORDER BY Codigo");
    auto f = Abrir("Precios");
    TDialogosFalsos dialogos;
    TLanzadorFalso lanzador;

    // Answers for the file dialogs are queued; the one added last serves the next dialog.
    dialogos.elecciones << dir.filePath("precios.txt");
    f->pbExportar->click();
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_TRUE(dialogos.dialogosArchivo[0].NombreInicial.startsWith("SQL")) << dialogos.dialogosArchivo[0].NombreInicial.toStdString();
    QFile texto(dir.filePath("precios.txt"));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    // The file is in Windows-1252, with a separator after the last field too and a decimal comma:
    // 2.5 is written as "2,5|". The empty piece after the final line break is skipped.
    EXPECT_EQ(FromWindows1252(texto.readAll()).split("\r\n", Qt::SkipEmptyParts),
              QStringList({"1|O'Neil|2,5|", "2|Ruiz|1|", "3|Abad|3|"}));

    // A file of new rows read into the grid with modification on, then saved.
    QFile nuevo(dir.filePath("nuevo.txt"));
    ASSERT_TRUE(nuevo.open(QIODevice::WriteOnly));
    // Same layout as the exported file. The conversion matters for ñ, which takes one byte in that
    // code page and two in UTF-8.
    nuevo.write(ToWindows1252("4|Peña|7,5|\r\n"));
    nuevo.close();
    // Importing needs modification on and the query run again, in that order, as editing does.
    f->pbEditar->click();
    f->pbEjecutarClick();
    ASSERT_TRUE(f->pbImportar->isEnabled());
    respuestasUsuarios = QStringList{"SI"};
    dialogos.elecciones << dir.filePath("nuevo.txt");
    f->pbImportar->click();
    EXPECT_EQ(Filas(f->ClientDataSet1).size(), 4);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CLIENTE"), "3") << "nothing written before saving";
    f->pbGuardar_Cambios->click();
    // The comma was read as a decimal sign: the table holds the number 7.5, not a text.
    EXPECT_EQ(Sql("SELECT Nombre + '|' + CONVERT(VARCHAR(10), Precio) FROM CLIENTE WHERE Codigo = 4"), "Peña|7.5");

    // The workbook, with titles, not opened.
    respuestasUsuarios = QStringList{"SI", "NO"};
    // The name is given without extension; the window adds .xlsx.
    dialogos.elecciones << dir.filePath("precios");
    f->pbExcel_Exportar->click();
    const Libro libro = LeerLibro(dir.filePath("precios.xlsx"));
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    // One row of titles and four of data, the imported one included.
    ASSERT_EQ(libro.filas.size(), 5u);
    EXPECT_EQ(libro.filas[0], QStringList({"str:Codigo", "str:Nombre", "str:Precio"}));
    QStringList filas; // in the grid's order: the imported row stands where it was read in
    for (size_t i = 1; i < libro.filas.size(); ++i)
        filas << libro.filas[i].join('|');
    filas.sort();
    // Cells keep their type: prices are numbers, whole ones read back as int and the others as
    // float, not as formatted text.
    EXPECT_EQ(filas, QStringList({"int:1|str:O'Neil|float:2.5", "int:2|str:Ruiz|int:1", "int:3|str:Abad|int:3",
                                  "int:4|str:Peña|float:7.5"}));
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
}

TEST_F(ConsultasUsuario, PrintedPortraitOrLandscapeAfterTheQuestion)
{
    Almacenar("Precios", "SELECT Codigo, Nombre, Precio FROM CLIENTE ORDER BY Codigo");
    auto f = Abrir("Precios");
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    // The printer dialog is accepted, otherwise no job would be sent.
    dialogos.aceptarImpresora = true;
    struct Caso {
        QToolButton* boton;
        bool apaisado;
    };
    for (const Caso& c : {Caso{f->pbImprimir, false}, Caso{f->pbImprimirApaisado, true}}) {
        SCOPED_TRACE(c.apaisado);
        mensajesUsuarios.clear();
        // No preview, so the click prints straight away.
        respuestasUsuarios = QStringList{"NO"};
        // Jobs pile up over the two cases, so the check is for one more than before.
        const qsizetype antes = impresoras.trabajos.size();
        c.boton->click();
        EXPECT_EQ(mensajesUsuarios.value(0), "P|¿Desea realizar una visualización previa?|NO");
        ASSERT_EQ(impresoras.trabajos.size(), antes + 1);
        const QString archivo = impresoras.trabajos.last().archivo;
        const QString texto = TInformePrueba::TextoPdf(archivo);
        // Title, rows and the floating-point column's total.
        for (const char* patron : {"Precios", "O'Neil", "Abad", "^ *6,5 *$"})
            EXPECT_TRUE(texto.contains(QRegularExpression(patron, QRegularExpression::MultilineOption)))
                << patron << "\n" << texto.toStdString();
        const auto pagina = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))")
                                .match(TInformePrueba::Ejecutar("pdfinfo", {archivo}));
        ASSERT_TRUE(pagina.hasMatch());
        // Width comes first in the page size: an upright A4 is about 595 x 842 points, and
        // landscape swaps the two.
        EXPECT_EQ(pagina.captured(1).toDouble() > pagina.captured(2).toDouble(), c.apaisado);
    }
}

TEST_F(ConsultasUsuario, PictureWithParameters)
{
    // Two of the three parameters have defaults: the day of the clock, and the wildcard %, which
    // lets every customer's name through. FechaDesde has none and is typed below.
    Almacenar("Entre fechas", "SELECT Codigo, Nombre, Alta, Precio FROM CLIENTE WHERE Alta BETWEEN :&FechaDesde "
                              "AND :&FechaHasta(DiaActual) AND Nombre LIKE :$NombreCliente(%) ORDER BY Codigo");
    // The last day of the year, so that the default upper limit takes in the three customers'
    // dates.
    SetClock([] { return EncodeDate(2024, 12, 31); });
    auto f = Abrir("Entre fechas");
    f->findChild<TEdit*>("edFechaDesde")->SetText("01/01/2024");
    f->pbAplicar->click();
    ASSERT_EQ(Filas(f->ClientDataSet1).size(), 3);
    // The first run widens the window to its columns and its panel.
    EXPECT_GE(f->width(), 640);
    EXPECT_GE(f->width(), f->PanelInterior->width() + 40);
    EXPECT_GE(f->width(), TModuloDatos::GeTKVODBGridColumnsSize(f->DBGrid1));
    f->show();
    // Lets the pending layout and paint events run, so the picture shows the finished window.
    QCoreApplication::processEvents();
    const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/";
    // The folder is created if needed; without it the picture could not be saved and the test
    // would fail.
    QDir().mkpath(carpeta);
    EXPECT_TRUE(f->grab().save(carpeta + "ConsultaSQL.png"));
    f->hide();
}

} // namespace
