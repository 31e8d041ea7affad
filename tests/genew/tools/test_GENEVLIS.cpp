// The field viewer: read-only and editing modes, its keys, the memo editor
// and the lookups of the generic record editor.
#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENESELE.h"
#include "genew/tools/GENETEXT.h"
#include "genew/tools/GENEVLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStringGrid.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <deque>

namespace {

// Drives the field viewer through scripted modal dialogs: a test builds a viewer with Crear,
// queues lambdas in dialogos and calls ShowModal, so keys and clicks happen while the form is up
// and most results are checked once it has closed. A dialog that opens inside another takes the
// next queued script, so scripts must be queued in the order in which their dialogs open. Messages
// and record searches go to two functions hooked in by SetUp, which share the three lists below
// with the tests. SetUp empties those lists, so nothing carries over between tests.
QStringList mensajesVisor;
std::deque<QString> busquedas; // what each record search answers
QStringList tablasBuscadas;

// Keeps the type and the text joined as "A|text", so one comparison covers both, and leaves the
// answer empty.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesVisor << Tipo + "|" + Texto;
    Respuesta.clear();
}

// Notes the table even when no answer is left, so searches can be counted apart from their
// results. Each call uses up the front of busquedas: with {"7", "9"} the first search gives 7, the
// second 9, and a third returns false with an empty Variant, like a search where nothing was
// chosen.
bool BusquedaPrueba(const QString& NombreTabla, int, const QString&, Variant& Valores)
{
    tablasBuscadas << NombreTabla;
    if (busquedas.empty()) {
        Valores = Variant();
        return false;
    }
    Valores = VarArrayOf({Variant(busquedas.front())});
    busquedas.pop_front();
    return true;
}

void Grabar(TfGENEVLIS& v) { v.pbGrabar->click(); }

// The marks inside ListaCamposMemo: 0xFF parts the field's name from its text and 0xB7 takes the
// place of a line break in that text, because a real CR LF ends the entry.
const QString Memo = QString(QChar(0xFF));
const QString Salto = QString(QChar(0xB7));

// The hooks, the class registry, the mode and the geometry are global and outlive a test, so
// TearDown puts back or clears what SetUp and Crear have changed.
class Visor : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarDatosProc busquedaAnterior = nullptr;

    void SetUp() override
    {
        RegisterClass<TfGENESELE>();
        RegisterClass<TfGENETEXT>();
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        busquedaAnterior = OnBuscarDatos;
        OnBuscarDatos = &BusquedaPrueba;
        mensajesVisor.clear();
        busquedas.clear();
        tablasBuscadas.clear();
        // Cleared before and after each test, so the geometry left by one viewer can't reach the
        // next.
        GeometriaGENEVLIS = {};
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        OnBuscarDatos = busquedaAnterior;
        UnRegisterClass("TfGENESELE");
        UnRegisterClass("TfGENETEXT");
        ModoVisorCampos.clear();
        GeometriaGENEVLIS = {};
    }

    // A viewer in that mode over "name|value" rows.
    std::unique_ptr<TfGENEVLIS> Crear(const QString& modo, const QStringList& filas)
    {
        // The mode is a global, so a second Crear replaces it. The test with two viewers shows the
        // first one before it makes the second.
        ModoVisorCampos = modo;
        auto v = std::make_unique<TfGENEVLIS>(Application());
        // One row more than the data, because row 0 holds the headings; row i of filas lands in
        // grid row i + 1.
        v->StringGrid->SetRowCount(filas.size() + 1);
        v->StringGrid->SetCells(0, 0, "Campo");
        v->StringGrid->SetCells(1, 0, "Valor");
        for (int i = 0; i < filas.size(); ++i) {
            v->StringGrid->SetCells(0, i + 1, filas[i].section('|', 0, 0));
            // Takes everything after the first bar, so a value may hold bars itself: "A|b|c" gives
            // the name A and the value "b|c".
            v->StringGrid->SetCells(1, i + 1, filas[i].section('|', 1));
        }
        return v;
    }
    static void Tecla(TfGENEVLIS& v, int fila, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key acts on the current row, so the cell has to be chosen before the key is sent.
        v.StringGrid->setCurrentCell(fila, 1);
        QTest::keyClick(v.StringGrid, tecla, mods);
    }
    // The text editor's script: records its caption and text, then types Nuevo (or cancels).
    void Editor(QString* titulo, QString* texto, const QString& nuevo = QString())
    {
        // Captured by value, since the script runs inside a later ShowModal, when Editor has
        // already returned. The strings behind titulo and texto must still exist by then.
        dialogos.Add([=](TForm& f) {
            auto* memo = f.findChild<QPlainTextEdit*>("Memo1");
            *titulo = f.Caption();
            *texto = memo->toPlainText();
            // An empty Nuevo means cancel, so this helper can't confirm a text that was emptied.
            if (nuevo.isEmpty()) {
                f.SetModalResult(mrCancel);
                return;
            }
            memo->setPlainText(nuevo);
            f.SetModalResult(mrOk);
        });
    }
};

TEST_F(Visor, ReadOnlyModeShowsNoButtonsAndClosesOnItsKeys)
{
    auto v = Crear("VisorCampos", {"CodigoCliente|7", "Notas|a b"});
    // The cell holds the flattened "a b" and this list the text with its break. The "a\nb"
    // expected from the editor therefore proves that F2 reads the list and not the cell.
    v->ListaCamposMemo = "Notas" + Memo + "a" + Salto + "b\r\n";
    QString titulo, texto;
    bool botones = true, editable = true;
    QString primera;
    dialogos.Add([&](TForm&) {
        botones = v->Panel1->isVisible();
        editable = v->StringGrid->item(1, 1)->flags().testFlag(Qt::ItemIsEditable);
        primera = v->StringGrid->Cells(0, 0);
        Tecla(*v, 2, Qt::Key_F2); // the memo's whole text, even read only
        Tecla(*v, 1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        // Ctrl with the keypad plus closes the editing mode, as the next test shows, but must do
        // nothing here; only the Ctrl+Z that follows may end the dialog.
        EXPECT_EQ(v->ModalResult(), mrNone);
        Tecla(*v, 1, Qt::Key_Z, Qt::ControlModifier);
    });
    Editor(&titulo, &texto);
    EXPECT_EQ(v->ShowModal(), mrCancel);
    // Two dialogs: the viewer and the memo editor that F2 opened from it.
    EXPECT_EQ(dialogos.Shown(), 2);
    EXPECT_EQ(dialogos.Pending(), 0);
    EXPECT_FALSE(botones);
    EXPECT_FALSE(editable);
    // Crear wrote "Campo"; the six spaces in front are there by the time the viewer is up.
    EXPECT_EQ(primera, "      Campo");
    EXPECT_EQ(v->Caption(), "Visor de Campos");
    EXPECT_EQ(titulo, "Contenido del Campo: Notas");
    EXPECT_EQ(texto, "a\nb");

    // Escape closes it too
    dialogos.Add([&](TForm&) { Tecla(*v, 1, Qt::Key_Escape); });
    EXPECT_EQ(v->ShowModal(), mrCancel);
    EXPECT_EQ(dialogos.Unscripted(), 0);
}

// Visits the rows in the order 1, 2, 1, 3. The second visit to row 1 must find the text typed in
// the first, although another memo was opened and cancelled in between.
TEST_F(Visor, EachMemoOpensItsOwnTextAndKeepsWhatWasTyped)
{
    auto v = Crear("VisorAgregarDatos", {"Notas|uno dos", "Observaciones|tres", "Codigo|1"});
    v->ListaCamposMemo = "Notas" + Memo + "uno" + Salto + "dos\r\n" + "Observaciones" + Memo + "tres\r\n";
    QString titulo1, texto1, titulo2, texto2, titulo3, texto3;
    QString celda;
    dialogos.Add([&](TForm&) {
        Tecla(*v, 1, Qt::Key_F2);
        // Read straight after the first edit, so the cell is seen before another editor opens. The
        // typed line break must have gone back to the 0xB7 mark.
        celda = v->StringGrid->Cells(1, 1);
        Tecla(*v, 2, Qt::Key_F2);
        Tecla(*v, 1, Qt::Key_F2);
        Tecla(*v, 3, Qt::Key_F2); // no memo, no lookup: nothing
        Tecla(*v, 1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    });
    // One script for each F2 that opens an editor: Notas, Observaciones, then Notas again. The key
    // on row 3 opens nothing, so it has none.
    Editor(&titulo1, &texto1, "nuevo\ntexto");
    Editor(&titulo2, &texto2);
    Editor(&titulo3, &texto3);
    EXPECT_EQ(v->ShowModal(), mrCancel);
    // The viewer and three editors; a fifth would mean that row 3 had opened something.
    EXPECT_EQ(dialogos.Shown(), 4);
    EXPECT_EQ(texto1, "uno\ndos");
    EXPECT_EQ(celda, "nuevo" + Salto + "texto");
    EXPECT_EQ(titulo2, "Contenido del Campo: Observaciones");
    EXPECT_EQ(texto2, "tres");
    EXPECT_EQ(texto3, "nuevo\ntexto");
    EXPECT_EQ(v->StringGrid->Cells(1, 2), "tres"); // cancelled: as it was
}

TEST_F(Visor, AddDataLookupsAndChecksOnSaving)
{
    auto v = Crear("VisorAgregarDatos", {"TipoIva|", "Codigos|", "Libre|x"});
    // With "?" in the table's place the values come from the list A/B/C in a window of their own,
    // without a record search: tablasBuscadas ends up with ARTIC alone.
    v->ListaTablasConexion.Add("?>TipoIva>TipoIva>A/B/C>");
    // Multiseleccion makes each search add its value and a comma to what the cell holds: 7 and
    // then 9 give "7,9,".
    v->ListaTablasConexion.Add("ARTIC>Codigos>>Multiseleccion,NoValidar");
    busquedas = {"7", "9"};
    QStringList opciones;
    QString caption;
    TModalResult primeraVez = -1;
    dialogos.Add([&](TForm&) {
        // TipoIva is still empty, so this save has to leave the form open and give one message;
        // the second save, at the end of the script, is the one that closes it.
        Grabar(*v);
        primeraVez = v->ModalResult(); // an empty fixed value is refused
        Tecla(*v, 1, Qt::Key_F2);
        Tecla(*v, 2, Qt::Key_F2);
        Tecla(*v, 2, Qt::Key_F2);
        EXPECT_EQ(v->StringGrid->Cells(1, 2), "7,9,");
        Grabar(*v);
    });
    dialogos.Add([&](TForm& f) {
        caption = f.Caption();
        auto* lista = dynamic_cast<TListBox*>(f.FindComponent("ListBox1"));
        for (int i = 0; i < lista->count(); ++i)
            opciones << lista->item(i)->text();
        // Rows count from 0, so 2 chooses "C".
        lista->setCurrentRow(2);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(v->ShowModal(), mrOk);
    EXPECT_EQ(primeraVez, mrNone);
    // The user sees the field's name split into words, TipoIva as "Tipo Iva", both in this message
    // and in the caption of the list.
    EXPECT_EQ(mensajesVisor, QStringList({"A|¡El valor para el campo Tipo Iva es incorrecto!"}));
    EXPECT_EQ(caption, "Selección de Tipo Iva");
    EXPECT_EQ(opciones, QStringList({"A", "B", "C"}));
    EXPECT_EQ(tablasBuscadas, QStringList({"ARTIC", "ARTIC"}));
    EXPECT_EQ(v->StringGrid->Cells(1, 1), "C");
    EXPECT_EQ(v->StringGrid->Cells(1, 2), "7,9"); // the trailing comma goes on saving
}

TEST_F(Visor, ATallRecordOpensTwentyRowsHigh)
{
    QStringList filas;
    for (int i = 0; i < 40; ++i)
        filas << QString("Campo%1|%1").arg(i);
    // A main form of known size takes the place of the current one while the viewer is built and
    // shown. It is a local object, so the former one has to be put back before this function ends.
    TForm principal(Application());
    principal.resize(800, 500);
    TComponent* anterior = Application()->MainForm();
    Application()->SetMainForm(&principal);
    auto v = Crear("VisorCampos", filas);
    int alto = 0;
    // Taken while the form is up, as this is the height it opened with.
    dialogos.Add([&](TForm& f) { alto = f.height(); });
    v->ShowModal();
    Application()->SetMainForm(anterior);
    const int fila = v->StringGrid->verticalHeader()->defaultSectionSize();
    // Leaves up to five rows' height for what surrounds the grid rows. If a row were 24 pixels
    // high, the form would have to be between 480 and 600, while the 41 rows with the heading
    // would need 984.
    EXPECT_LT(alto, 25 * fila);
    EXPECT_GT(alto, 20 * fila);
}

// A line of only the table and the field, as the record editors write
// them, is a record search over that table.
TEST_F(Visor, TwoElementLookupLinesSearchTheirTable)
{
    auto v = Crear("VisorAgregarDatos", {"Cliente|", "Nota|"});
    // The answer 43 goes into the cell alone, without the comma that a multiple selection adds.
    v->ListaTablasConexion.Add("CLIENTE>Cliente");
    busquedas = {"43"};
    dialogos.Add([&](TForm& f) {
        Tecla(*v, 1, Qt::Key_F2);
        Tecla(*v, 2, Qt::Key_F2); // no line: nothing
        f.close();
    });
    v->ShowModal();
    EXPECT_EQ(tablasBuscadas, QStringList({"CLIENTE"}));
    EXPECT_EQ(v->StringGrid->Cells(1, 1), "43");
    EXPECT_EQ(v->StringGrid->Cells(1, 2), "");
}

// The instruction mode: names abbreviated (also when fitting the column),
// the names' column 50 pixels wider; its border dragged with the mouse;
// the form resized keeps its buttons centred and its height capped.
TEST_F(Visor, InstructionModeColumnDragAndResizing)
{
    // A viewer in the add mode gives the normal width of the names' column, against which the 50
    // extra pixels are measured.
    auto otro = Crear("VisorAgregarDatos", {"CodigoCliente|7"});
    int anchoNormal = 0;
    dialogos.Add([&](TForm& f) {
        anchoNormal = otro->StringGrid->columnWidth(0);
        f.close();
    });
    otro->ShowModal();

    auto v = Crear("VisorInstrucciones", {"CodigoCliente|7", "NombreDelArticuloLargo|Ana"});
    int anchoInicial = 0, anchoArrastrado = 0, anchoAjustado = 0;
    int alto = 0, maximo = 0, anchoEstrecho = 0, columnaEstrecha = 0;
    int hueco = 0, izquierda = 0, derecha = 0;
    QString mostrado;
    dialogos.Add([&](TForm& f) {
        mostrado = v->NombreMostrado("CodigoCliente");
        anchoInicial = v->StringGrid->columnWidth(0);
        QWidget* vista = v->StringGrid->viewport();
        // The drag has to begin on the column's right border, which is its left edge in the
        // viewport plus its width.
        const int borde = v->StringGrid->columnViewportPosition(0) + anchoInicial;
        QTest::mousePress(vista, Qt::LeftButton, {}, QPoint(borde, 10));
        // Stops halfway at 15 pixels before the release at 30, so the expected gain of 30 shows
        // that the width follows the pointer to its last position.
        QTest::mouseMove(vista, QPoint(borde + 15, 10));
        QTest::mouseRelease(vista, Qt::LeftButton, {}, QPoint(borde + 30, 10));
        anchoArrastrado = v->StringGrid->columnWidth(0);

        // Called after the drag, so the width it leaves must come from the texts and not from the
        // dragged 30 pixels.
        v->AjustarPrimeraColumna();
        anchoAjustado = v->StringGrid->columnWidth(0);

        maximo = v->AlturaMaxima();
        // Asks for 300 pixels more than the maximum; the height read afterwards must be the
        // maximum exactly.
        f.resize(f.width() + 100, maximo + 300);
        // Lets the pending events run, so the sizes read next are the settled ones.
        QApplication::processEvents();
        alto = f.height();
        const QRect grabar = v->pbGrabar->geometry(), cancelar = v->pbCancelar->geometry();
        // QRect::right() is the last pixel inside, one less than left plus width, hence the 1
        // taken off. With grabar from 100 to 174 and cancelar starting at 177, the gap is 177 -
        // 174 - 1 = 2.
        hueco = cancelar.left() - grabar.right() - 1;
        izquierda = grabar.left();
        derecha = v->Panel1->width() - cancelar.right() - 1;
        // Far narrower than the names' column; the form must stay at least as wide as that column.
        f.resize(20, f.height());
        QApplication::processEvents();
        anchoEstrecho = f.width();
        columnaEstrecha = v->StringGrid->columnWidth(0);
        f.close();
    });
    v->ShowModal();
    EXPECT_EQ(mostrado, AbreviarTexto("CodigoCliente", 1));
    // The literal text is checked besides the call above, which alone would still pass if
    // AbreviarTexto changed.
    EXPECT_EQ(mostrado, "C.Cliente");
    EXPECT_EQ(anchoInicial, anchoNormal + 50);
    EXPECT_EQ(anchoArrastrado, anchoInicial + 30);
    // The heading is measured in bold and the names in the normal font, so either may be the wider
    // one.
    QFont negrita = v->StringGrid->font();
    negrita.setBold(true);
    const int nombres = std::max(QFontMetrics(v->StringGrid->font()).horizontalAdvance(AbreviarTexto("NombreDelArticuloLargo", 1)),
                                 QFontMetrics(negrita).horizontalAdvance(v->StringGrid->Cells(0, 0)));
    EXPECT_EQ(anchoAjustado, nombres + 8);
    EXPECT_GT(maximo, 0);
    EXPECT_EQ(alto, maximo);
    EXPECT_EQ(hueco, 2);
    // When the free space is odd the two sides can't be equal: 101 pixels split into 50 and 51.
    EXPECT_LE(std::abs(izquierda - derecha), 1);
    EXPECT_GE(anchoEstrecho, columnaEstrecha);
}

} // namespace
