// Tree views: the search of a node by its text in three passes, and their
// printout as a picture of the visible area or as an indented text.
#include "FormularioPrueba.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Arbol.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TStyleManager.h"
#include "platform/ui/TTreeView.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// One entry for each message, as type|text|default answer.
QStringList mensajesArbol;
std::deque<QString> respuestasArbol; // what each confirmation answers

// Takes the place of the message service so that no dialog waits for a person. It is a free
// function, so what it records and answers lives in the two variables above, and SetUp has to
// empty them for each test.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    mensajesArbol << Tipo + "|" + Texto + "|" + ValorDefecto;
    // Anything that isn't a confirmation, and a confirmation with no answer left in the queue,
    // gets an empty answer.
    Respuesta.clear();
    if (Tipo == "C" && !respuestasArbol.empty()) {
        Respuesta = respuestasArbol.front();
        respuestasArbol.pop_front();
    }
}

class Arbol : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TServicioMensaje servicioAnterior = nullptr;
    TTreeView arbol{nullptr, nullptr};

    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesArbol.clear();
        respuestasArbol.clear();
        // Clientes
        //   Resumen de facturas
        // Ventas
        //   Pedidos pendientes
        //   Pedidos
        //   Facturas
        //     Facturas rectificativas
        auto* clientes = arbol.Add(nullptr, "Clientes");
        arbol.Add(clientes, "Resumen de facturas");
        auto* ventas = arbol.Add(nullptr, "Ventas");
        // This node comes before the plain «Pedidos» on purpose: a search that took the first
        // match by its beginning would stop here.
        arbol.Add(ventas, "Pedidos pendientes");
        arbol.Add(ventas, "Pedidos");
        // The inner Add returns the new «Facturas» node, which becomes the parent of the third
        // level.
        arbol.Add(arbol.Add(ventas, "Facturas"), "Facturas rectificativas");
        arbol.resize(240, 160);
    }
    void TearDown() override { ServicioMensaje = servicioAnterior; }
};

} // namespace

TEST_F(Arbol, SearchEqualThenBeginningThenContainingInIndexOrder)
{
    struct Caso {
        QString texto, encontrado; // empty: none
    };
    // For «fac» no node is equal, so the second pass finds «Facturas», although «Resumen de
    // facturas» has a lower index and would win in the third pass. «de fac» is found only by that
    // third pass. Upper and lower case don't matter.
    const QList<Caso> casos = {
        {"fac", "Facturas"},        // begins with, though an earlier node contains it
        {"pedidos", "Pedidos"},     // equal, though an earlier node begins with it
        {"de fac", "Resumen de facturas"},
        {"FACTURAS RECTIFICATIVAS", "Facturas rectificativas"},
        {"ción", ""},
        {"albaranes", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // Nodes opened by the previous search would let the check of the parents pass by
        // themselves, so each case starts with the tree closed.
        arbol.collapseAll();
        // A known selection to start from: a search without a result must leave it where it was.
        arbol.SetSelected(arbol.topLevelItem(0));
        const bool encontrado = marco.BuscarNodoTreeView(&arbol, c.texto);
        EXPECT_EQ(encontrado, !c.encontrado.isEmpty());
        if (!encontrado) {
            EXPECT_EQ(TTreeView::Text(arbol.Selected()), "Clientes");
            continue;
        }
        QTreeWidgetItem* nodo = arbol.Selected();
        EXPECT_EQ(TTreeView::Text(nodo), c.encontrado);
        // The node found replaces the former selection instead of being added to it.
        EXPECT_EQ(arbol.selectedItems(), QList<QTreeWidgetItem*>{nodo});
        // Every ancestor must be open, or the selected node would stay out of sight. For «Facturas
        // rectificativas» these are «Facturas» and «Ventas».
        for (QTreeWidgetItem* p = nodo->parent(); p; p = p->parent())
            EXPECT_TRUE(p->isExpanded()) << TTreeView::Text(p).toStdString();
    }
}

TEST_F(Arbol, TheTextIndentsByLevelAndOpensEachTopNodeWithALineBreak)
{
    // A vertical bar inside a node's text comes out as a comma and a blank.
    arbol.topLevelItem(1)->child(1)->setText(0, "Pedidos|servidos");
    // The dash stands after 1 blank on the top level and 5 more for each level below: 1, 6 and 11.
    EXPECT_EQ(TextoTreeView(arbol), "\r\n"
                                    " - Clientes\r\n"
                                    "      - Resumen de facturas\r\n"
                                    "\r\n"
                                    " - Ventas\r\n"
                                    "      - Pedidos pendientes\r\n"
                                    "      - Pedidos, servidos\r\n"
                                    "      - Facturas\r\n"
                                    "           - Facturas rectificativas\r\n");
    // A tree without nodes gives no text at all, not even the opening line break.
    EXPECT_EQ(TextoTreeView(TTreeView(nullptr, nullptr)), "");
}

TEST_F(Arbol, PrintsTheVisibleAreaOrTheWholeTextAfterThePrintDialog)
{
    struct Caso {
        QString respuesta;
        bool acepta;
        QString parametros, titulo;
        bool imagen; // the visible area; else the text
    };
    // SI prints the picture and NO the text. The last two rows cancel the print dialog after each
    // answer, and then the title no longer matters.
    const QList<Caso> casos = {
        {"SI", true, "Titulo=Árbol de cuentas", "Árbol de cuentas", true},
        {"NO", true, "Titulo=Árbol de cuentas", "Árbol de cuentas", false},
        {"NO", true, "", "", false},
        {"SI", false, "Titulo=Nada", "", false},
        {"NO", false, "Titulo=Nada", "", false},
    };
    arbol.show();
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.respuesta + (c.acepta ? " acepta " : " cancela ") + c.parametros).toStdString());
        mensajesArbol.clear();
        respuestasArbol = {c.respuesta};
        // New fakes for each case, so that the list of jobs and the list of dialogs count this
        // case alone.
        TImpresorasFalsas impresoras;
        TDialogosFalsos dialogos;
        dialogos.aceptarImpresora = c.acepta;
        dialogos.impresoraElegida = "Almacén";
        marco.ImprimirTreeView(&arbol, c.parametros);
        // The question is asked before the print dialog, so it appears in the cancelled cases too,
        // and it proposes NO.
        EXPECT_EQ(mensajesArbol, QStringList({"C|¿Desea imprimir solo el área visible?|NO"}));
        EXPECT_EQ(dialogos.impresoras, QList<bool>({false}));
        if (!c.acepta) {
            EXPECT_TRUE(impresoras.trabajos.isEmpty());
            continue;
        }
        ASSERT_EQ(impresoras.trabajos.size(), 1);
        // The printer picked in the dialog is the one that receives the job.
        EXPECT_EQ(impresoras.trabajos[0].impresora, "Almacén");
        EXPECT_EQ(impresoras.trabajos[0].titulo, c.titulo);
        const QByteArray pdf = TImpresorasFalsas::Contenido(impresoras.trabajos[0]);
        EXPECT_TRUE(TImpresorasFalsas::EsPdf(pdf));
        EXPECT_EQ(TImpresorasFalsas::Paginas(pdf), 1);
        // The PDF itself tells the two printouts apart: the picture holds an image and no font,
        // the text a font and no image.
        EXPECT_EQ(pdf.contains("/Subtype /Image"), c.imagen);
        EXPECT_EQ(pdf.contains("/Type /Font"), !c.imagen);
        if (!c.titulo.isEmpty()) {
            EXPECT_TRUE(TImpresorasFalsas::TieneTitulo(pdf, c.titulo));
        }
    }
}

// The styled look finds tree views by their class name and paints them as
// information.
TEST_F(AspectoPrueba, TheStyledLookPaintsTreeViewsAsInformation)
{
    TfGENEINIC marco;
    // The order matters: the style first, then the bitmaps and the theme configuration, and only
    // then the form that is painted with them.
    ASSERT_TRUE(CargarEstiloAplicacion("Donostia"));
    marco.CargarBitmapsEstandar();
    marco.CargarConfiguracionTema();
    TForm form;
    auto* arbol = new TTreeView(&form, &form);
    arbol->SetName("TreeView1");
    marco.ConfigurarAspecto(&form);
    EXPECT_EQ(arbol->Color(), ColorFondoInfo);
    // The palette is checked besides the property, because Qt paints the background of the view
    // from it.
    EXPECT_EQ(arbol->palette().color(QPalette::Base), ColorToQColor(ColorFondoInfo));
}
