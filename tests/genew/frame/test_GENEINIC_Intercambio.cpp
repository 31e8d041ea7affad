// The list exchanger and the option search driven as the user does, with
// the keys and the mouse, offscreen: what each answers, how items move,
// how the search narrows, the sizes they open at, and screenshots.
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/tools/GENEBOPC.h"
#include "genew/tools/GENEXLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

// Runs the list exchanger and the option search modally without a user. Each test queues a script
// through Intercambiar or Buscar, the frame's call opens the form, the script works it and copies
// out what it sees, and most checks follow once the call has returned. The remembered sizes, the
// side menu's offset, the look and the DPI are globals shared by the tests, so the fixture or the
// test itself puts them back. Most expectations sit in tables of cases, walked in a loop that
// names the case on failure.
QStringList Elementos(const TListBox* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Goes by row, so the result does not depend on the order in which the items were selected.
QStringList Seleccionados(const TListBox* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            r << l->item(i)->text();
    return r;
}

// Key events and focus need an active window, so scripts call this before typing when the focus
// matters. A failed ASSERT leaves just this function; the calling script goes on with the failure
// recorded.
void Activar(TForm& f)
{
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
}

class Intercambio : public AspectoPrueba {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;

    void SetUp() override
    {
        AspectoPrueba::SetUp();
        ModosAplicacion = QStringLiteral("ADO,evo"); // plain look unless a test asks for the style
        RegisterClass<TfGENEXLIS>();
        RegisterClass<TfGENEBOPC>();
        // Zero means that no "Formato" has been given yet. These globals outlive the dialogs, so a
        // size kept by one test would otherwise become the opening size in the next.
        AnchoGENEXLIS = AltoGENEXLIS = AnchoGENEBOPC = AltoGENEBOPC = 0;
    }
    void TearDown() override
    {
        // SizesAndPlace ends with sizes kept and an offset of 100; both are cleared here, before
        // the base class takes its own setup down.
        AnchoGENEXLIS = AltoGENEXLIS = AnchoGENEBOPC = AltoGENEBOPC = 0;
        DesplazamientoMenuLateral = 0;
        UnRegisterClass("TfGENEXLIS");
        UnRegisterClass("TfGENEBOPC");
        AspectoPrueba::TearDown();
    }

    // The exchanger run with a script on its form, then answered.
    void Intercambiar(const QString& Parametros, QString& A, QString& B, std::function<void(TfGENEXLIS&)> Guion,
                      TModalResult Respuesta)
    {
        // Capturing by reference is enough because the script runs inside the modal call below,
        // while the arguments are still alive.
        dialogos.Add([&](TForm& f) {
            // The cast to a reference throws if some other form opens, so a wrong dialog cannot
            // pass unnoticed.
            Guion(dynamic_cast<TfGENEXLIS&>(f));
            // With mrNone the form gets no answer from here; the script has to close it itself.
            if (Respuesta != mrNone)
                f.SetModalResult(Respuesta);
        });
        // A and B go in as the starting lists and are written back on OK, straight into the
        // caller's variables.
        marco.IntercambiarListas(Parametros, A, B);
    }
    // Unlike Intercambiar it sets no answer: a script that cares how the dialog ends must accept
    // or cancel by itself. The return value is the chosen option, empty when cancelled.
    QString Buscar(const QString& Parametros, const QString& Lista, std::function<void(TfGENEBOPC&)> Guion)
    {
        dialogos.Add([&](TForm& f) { Guion(dynamic_cast<TfGENEBOPC&>(f)); });
        return marco.BuscarYSeleccionarOpcion(Parametros, Lista);
    }
};

const QString ParametrosFavoritos = "Titulo=Configuración de Favoritos\r\nTituloListaA=Programas Disponibles\r\n"
                                    "TituloListaB=Favoritos\r\nComportamiento=Modo1";

} // namespace

// Cancelled, both texts stay as they were whatever was moved; confirmed,
// both come back, unchanged ones too.
TEST_F(Intercambio, CancelLeavesBothListsAndOkReturnsBoth)
{
    // Here a and b are the texts expected after the call; the starting lists are the same for
    // every case.
    struct Caso {
        const char* nombre;
        bool mover;
        TModalResult respuesta;
        QString a, b;
    };
    // Moved items are appended behind those already there: Facturas stays first, then Clientes and
    // Artículos in their old order. The emptied list comes back as an empty text, without a line
    // break.
    const Caso casos[] = {
        {"cancelled after moving", true, mrCancel, "Clientes\r\nArtículos\r\n", "Facturas\r\n"},
        {"confirmed unchanged", false, mrOk, "Clientes\r\nArtículos\r\n", "Facturas\r\n"},
        {"confirmed after moving", true, mrOk, "", "Facturas\r\nClientes\r\nArtículos\r\n"},
        {"closed by its window", true, mrNone, "Clientes\r\nArtículos\r\n", "Facturas\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Fresh copies for each case, since a confirmed call overwrites them.
        QString a = "Clientes\r\nArtículos\r\n", b = "Facturas\r\n";
        Intercambiar(ParametrosFavoritos, a, b, [&](TfGENEXLIS& f) {
            if (c.mover)
                f.pb_AListaBTodo->click();
            // Closing the window without an answer must count as cancelling, so both texts stay
            // untouched.
            if (c.respuesta == mrNone)
                f.close();
        }, c.respuesta);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

// What the caller sets, and what showing does with it: titles in the
// hints, the OK button active, the default size.
TEST_F(Intercambio, ShowsTheTitlesAndNamesThemInTheHints)
{
    QString a = "x", b;
    QStringList hints;
    Intercambiar(ParametrosFavoritos, a, b, [&](TfGENEXLIS& f) {
        EXPECT_EQ(f.Caption(), "Configuración de Favoritos");
        EXPECT_EQ(f.TituloListaA->Caption(), "Programas Disponibles");
        EXPECT_EQ(f.TituloListaB->Caption(), "Favoritos");
        // focusWidget() tells which child holds the focus within the form even when its window is
        // not active, so no activation is needed here.
        EXPECT_EQ(f.focusWidget(), f.pbAceptar);
        EXPECT_EQ(f.size(), QSize(525, 600));
        // The order of the buttons here must match the order of the expected hints below.
        for (TButton* boton : {f.pb_AListaB, f.pb_AListaBTodo, f.pb_AListaA, f.pb_AListaATodo})
            hints << boton->Caption() + " " + boton->toolTip();
    }, mrCancel);
    EXPECT_EQ(hints, QStringList({
                         "> Pasar los elementos seleccionados en la lista Programas Disponibles a la lista Favoritos",
                         ">> Pasar todos los elementos de la lista Programas Disponibles a la lista Favoritos",
                         "< Pasar los elementos seleccionados en la lista Favoritos a la lista Programas Disponibles",
                         "<< Pasar todos los elementos de la lista Favoritos a la lista Programas Disponibles",
                     }));

    // Without titles the labels are empty, and a title holding the other
    // list's name is not replaced again.
    Intercambiar("TituloListaA=De ListaB\r\nTituloListaB=B", a, b, [&](TfGENEXLIS& f) {
        // Were ListaB replaced over the whole hint after the first title had gone in, "De ListaB"
        // would come out as "De B".
        EXPECT_EQ(f.pb_AListaB->toolTip(), "Pasar los elementos seleccionados en la lista De ListaB a la lista B");
    }, mrCancel);
    Intercambiar("", a, b, [&](TfGENEXLIS& f) {
        EXPECT_EQ(f.Caption(), "");
        EXPECT_EQ(f.TituloListaA->Caption(), "");
    }, mrCancel);
}

// Items moved with the four buttons, both ways; what stays selected.
TEST_F(Intercambio, MovingItems)
{
    // The values index the botones array in the script below, so both must keep the same order.
    enum Boton { Derecha, DerechaTodo, Izquierda, IzquierdaTodo };
    struct Caso {
        const char* nombre;
        QStringList a, b;
        Boton boton;
        QList<int> seleccion; // in the source list
        // The final lists are named by side, but the selections by role: when moving left the
        // source is B and the target A.
        QStringList aFinal, bFinal, seleccionOrigen, seleccionDestino;
    };
    // Removing row 1 of a, b, c, d brings c to row 1, and c is selected. Removing rows 1 and 2 of
    // x, y, z leaves nothing at row 1, so the selection falls back to x; "y" matches the target's
    // "Y" and is dropped, and "z" alone is added. Moving everything skips that check, hence b, a,
    // b.
    const Caso casos[] = {
        {"one from the middle: the next one is selected", {"a", "b", "c", "d"}, {}, Derecha, {1},
         {"a", "c", "d"}, {"b"}, {"c"}, {}},
        {"several; one already in the target (any case) only leaves", {"x", "y", "z"}, {"Y"}, Derecha, {1, 2},
         {"x"}, {"Y", "z"}, {"x"}, {}},
        {"only items the target holds: removed, nothing selected", {"a", "b"}, {"A"}, Derecha, {0},
         {"b"}, {"A"}, {}, {}},
        {"the last item: nothing selected in the emptied source", {"a"}, {}, Derecha, {0},
         {}, {"a"}, {}, {}},
        {"nothing selected moves nothing", {"a", "b"}, {"c"}, Derecha, {},
         {"a", "b"}, {"c"}, {}, {}},
        {"back from B: the one before when past the end", {}, {"p", "q"}, Izquierda, {1},
         {"q"}, {"p"}, {"p"}, {}},
        {"all keeps duplicates and selects the target's first", {"a", "b"}, {"b"}, DerechaTodo, {},
         {}, {"b", "a", "b"}, {}, {"b"}},
        {"all of an empty list", {"a"}, {}, IzquierdaTodo, {},
         {"a"}, {}, {}, {"a"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString a = c.a.join("\r\n"), b = c.b.join("\r\n");
        QStringList vistoA, vistoB, selOrigen, selDestino;
        Intercambiar("", a, b, [&](TfGENEXLIS& f) {
            const bool haciaB = c.boton == Derecha || c.boton == DerechaTodo;
            TListBox* origen = haciaB ? f.ListaA : f.ListaB;
            TListBox* destino = haciaB ? f.ListaB : f.ListaA;
            for (int i : c.seleccion)
                origen->item(i)->setSelected(true);
            TButton* botones[] = {f.pb_AListaB, f.pb_AListaBTodo, f.pb_AListaA, f.pb_AListaATodo};
            QTest::mouseClick(botones[c.boton], Qt::LeftButton);
            // Copied while the form is open, to be compared after the call has returned.
            vistoA = Elementos(f.ListaA);
            vistoB = Elementos(f.ListaB);
            selOrigen = Seleccionados(origen);
            selDestino = Seleccionados(destino);
        }, mrOk);
        EXPECT_EQ(vistoA, c.aFinal);
        EXPECT_EQ(vistoB, c.bFinal);
        EXPECT_EQ(selOrigen, c.seleccionOrigen);
        EXPECT_EQ(selDestino, c.seleccionDestino);
        // The returned text must agree with what the list showed. The line break that ends a
        // returned text does not count as one more empty item.
        EXPECT_EQ(TStringList::TextLines(a), c.aFinal);
        EXPECT_EQ(TStringList::TextLines(b), c.bFinal);
    }
}

// The size each opens at: the default before any "Formato", what a
// "Formato" gives (kept for later calls that give none), scaled in the
// styled look, never taller than the main window less a margin; moved
// right by the side menu's room.
TEST_F(Intercambio, SizesAndPlace)
{
    struct Caso {
        const char* nombre;
        const char* formato;
        // An altoPrincipal of 0 stands for having no main form at all.
        int dpi, altoPrincipal;
        QSize exchanger, busqueda;
    };
    // The order of the rows matters, as each builds on the size kept before it: 700x500 becomes
    // 700x450 when only the height can be read, 144/96 makes that 1050x675, and a main window 400
    // high limits 450 to 400 - 20 = 380.
    const Caso casos[] = {
        {"no Formato ever given", "", 96, 0, {525, 600}, {400, 600}},
        {"Formato", "Formato=700,500", 96, 0, {700, 500}, {700, 500}},
        {"kept for a later call without it", "", 96, 0, {700, 500}, {700, 500}},
        {"an unreadable number keeps its value", "Formato=x,450", 96, 0, {700, 450}, {700, 450}},
        {"scaled to the application's DPI", "", 144, 0, {1050, 675}, {1050, 675}},
        {"no taller than the main window less 20", "", 96, 400, {700, 380}, {700, 380}},
    };
    TForm principal;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.dpi != 96)
            Escala(c.dpi);
        else
            ModosAplicacion = QStringLiteral("ADO,evo");
        principal.resize(800, c.altoPrincipal);
        Application()->SetMainForm(c.altoPrincipal ? &principal : nullptr);
        QSize vistoX, vistoB;
        QString a, b;
        Intercambiar(c.formato, a, b, [&](TfGENEXLIS& f) { vistoX = f.size(); }, mrCancel);
        // Receives the same "Formato" as the exchanger, but each dialog keeps its size in its own
        // pair of globals.
        Buscar(c.formato, "uno", [&](TfGENEBOPC& f) { vistoB = f.size(); });
        EXPECT_EQ(vistoX, c.exchanger);
        EXPECT_EQ(vistoB, c.busqueda);
    }
    // The main form is a local of this test, so the application must let go of it before it is
    // destroyed.
    Application()->SetMainForm(nullptr);
    ModosAplicacion = QStringLiteral("ADO,evo");
    DPIAplicacion = 96;

    // The side menu's room: each opens that much further right.
    QPoint sin[2], con[2];
    QString a, b;
    // No "Formato" is given in either round, so the sizes stay the same and the offset alone can
    // move the forms.
    for (int desplazamiento : {0, 100}) {
        DesplazamientoMenuLateral = desplazamiento;
        QPoint* p = desplazamiento ? con : sin;
        Intercambiar("", a, b, [&](TfGENEXLIS& f) { p[0] = f.pos(); }, mrCancel);
        Buscar("", "uno", [&](TfGENEBOPC& f) { p[1] = f.pos(); });
    }
    EXPECT_EQ(con[0], sin[0] + QPoint(100, 0));
    EXPECT_EQ(con[1], sin[1] + QPoint(100, 0));
}

// The list is rebuilt on every keystroke: the options containing the
// text, whatever the case, in their own order.
TEST_F(Intercambio, SearchNarrowsTheListOnEveryChange)
{
    const QString opciones = "Ficheros\\Tipos de IVA\r\nCompras\\Iva soportado\r\nContabilidad\\Libro de iva\r\n"
                             "Ventas\\Clientes\r\nVentas\\Divisas";
    struct Caso {
        const char* texto;
        QStringList vistas;
    };
    // The text may match anywhere in an option, path included. The backslash in "ventas\" is taken
    // literally, not as part of a pattern.
    const Caso casos[] = {
        {"", {"Ficheros\\Tipos de IVA", "Compras\\Iva soportado", "Contabilidad\\Libro de iva", "Ventas\\Clientes",
              "Ventas\\Divisas"}},
        {"iva", {"Ficheros\\Tipos de IVA", "Compras\\Iva soportado", "Contabilidad\\Libro de iva"}},
        {"IVA", {"Ficheros\\Tipos de IVA", "Compras\\Iva soportado", "Contabilidad\\Libro de iva"}},
        {"ventas\\", {"Ventas\\Clientes", "Ventas\\Divisas"}},
        {"xyz", {}},
    };
    QStringList alAbrir;
    Buscar("Titulo=Buscar y Seleccionar una Opción de Menú", opciones, [&](TfGENEBOPC& f) {
        EXPECT_EQ(f.Caption(), "Buscar y Seleccionar una Opción de Menú");
        EXPECT_EQ(f.focusWidget(), f.EditBuscar);
        alAbrir = Elementos(f.ListaOpciones);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            // Emptying the box first brings the whole list back, so each case starts from all the
            // options; for the empty text this is the only change made.
            f.EditBuscar->clear();
            QTest::keyClicks(f.EditBuscar, c.texto);
            EXPECT_EQ(Elementos(f.ListaOpciones), c.vistas);
        }
        // Every step of the typing narrows: "iv" already holds "Divisas".
        f.EditBuscar->clear();
        // "iv" is in the three IVA options and in "Divisas", which makes 4; the "a" that completes
        // "iva" would drop "Divisas".
        QTest::keyClicks(f.EditBuscar, "iv");
        EXPECT_EQ(f.ListaOpciones->count(), 4);
        f.SetModalResult(mrCancel);
    });
    // The whole list must be there on opening, before a key is pressed.
    EXPECT_EQ(alAbrir, TStringList::TextLines(opciones));
}

// The keys and the mouse: the answer and how the dialog closed.
TEST_F(Intercambio, KeysAndMouseAcceptAnOption)
{
    const QString opciones = "Ventas\\Clientes\r\nVentas\\Facturas\r\nCompras\\Proveedores";
    struct Caso {
        const char* nombre;
        std::function<void(TfGENEBOPC&)> guion;
        QString resultado;
        TModalResult cierre;
    };
    // Builds a script that types, goes down into the list, runs an optional extra step and presses
    // Enter. It captures by value because the script runs long after this call has returned.
    auto bajarYPulsar = [](const char* texto, std::function<void(TfGENEBOPC&)> antes) {
        return [=](TfGENEBOPC& f) {
            QTest::keyClicks(f.EditBuscar, texto);
            QTest::keyClick(f.EditBuscar, Qt::Key_Down);
            // A nullptr passed as the step gives an empty function, which tests as false.
            if (antes)
                antes(f);
            QTest::keyClick(f.ListaOpciones, Qt::Key_Return);
        };
    };
    const Caso casos[] = {
        {"down arrow enters the list on its first item, Enter accepts it", bajarYPulsar("ven", nullptr),
         "Ventas\\Clientes", mrOk},
        {"Enter on the item the arrow keys reach",
         bajarYPulsar("", [](TfGENEBOPC& f) { QTest::keyClick(f.ListaOpciones, Qt::Key_Down); }), "Ventas\\Facturas",
         mrOk},
        {"Enter with nothing selected: OK and an empty answer",
         bajarYPulsar("", [](TfGENEBOPC& f) { f.ListaOpciones->clearSelection(); }), "", mrOk},
        {"Enter in an empty list", bajarYPulsar("xyz", nullptr), "", mrOk},
        {"a click on an option",
         [](TfGENEBOPC& f) {
             // An item view takes its mouse events on the viewport, and visualItemRect uses that
             // widget's coordinates. Row 2 is "Compras\Proveedores".
             const QRect zona = f.ListaOpciones->visualItemRect(f.ListaOpciones->item(2));
             QTest::mouseClick(f.ListaOpciones->viewport(), Qt::LeftButton, {}, zona.center());
         },
         "Compras\\Proveedores", mrOk},
        {"cancelled with a selected option",
         [](TfGENEBOPC& f) {
             // Selecting a row from code must not accept it; the Cancel click still decides, and
             // the answer is empty.
             f.ListaOpciones->setCurrentRow(1);
             QTest::mouseClick(f.pbCancelar, Qt::LeftButton);
         },
         "", mrCancel},
        {"Escape", [](TfGENEBOPC& f) { QTest::keyClick(f.EditBuscar, Qt::Key_Escape); }, "", mrCancel},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TModalResult cierre = mrNone;
        const QString r = Buscar("", opciones, [&](TfGENEBOPC& f) {
            Activar(f);
            c.guion(f);
            // Read inside the script, while the form is certain to exist.
            cierre = f.ModalResult();
        });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(cierre, c.cierre);
    }
}

// Both dialogs in the styled look, offscreen, for a look at them.
TEST_F(Intercambio, Screenshots)
{
    Escala(96);
    CargarEstiloAplicacion(AspectoAplicacion);
    marco.CargarBitmapsEstandar();
    marco.CargarConfiguracionTema();
    QString a = "Ventas\\Clientes\r\nVentas\\Facturas\r\nCompras\\Proveedores\r\nCompras\\Pedidos\r\n";
    QString b = "Ficheros\\Artículos\r\n";
    Intercambiar(ParametrosFavoritos, a, b, [&](TfGENEXLIS& f) {
        f.ListaA->item(1)->setSelected(true);
        f.pb_AListaB->click();
        // Lets pending layout and painting finish, so the picture shows the list after the move.
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(CarpetaArtefactos() + "IntercambiadorListas.png"));
    }, mrOk);
    EXPECT_EQ(b, "Ficheros\\Artículos\r\nVentas\\Facturas\r\n");
    // Joining works because a ends in a line break. Facturas now comes from b, behind Clientes, so
    // "ventas" leaves those two and the down arrow selects Clientes.
    const QString r = Buscar("Titulo=Buscar y Seleccionar una Opción de Menú", a + b, [&](TfGENEBOPC& f) {
        Activar(f);
        QTest::keyClicks(f.EditBuscar, "ventas");
        QTest::keyClick(f.EditBuscar, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(CarpetaArtefactos() + "BusquedaOpcion.png"));
        f.AceptarOpcion();
    });
    EXPECT_EQ(r, "Ventas\\Clientes");
}
