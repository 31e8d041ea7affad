// The frame's standard drawing handlers (memo cells, status-bar panels,
// translated list items), the resize handler, and the close question
// reached by closing a form, as the form configuration installs them.
#include "FormularioPrueba.h"
#include "test_GENEINIC_Estructura.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatusBar.h"

#include "support/ColumnasPrueba.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include "support/PixelesPrueba.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// What a text drawn with TextRect over a blank cell of that size looks like.
QImage Esperada(QSize tamano, const QFont& fuente, TColor color, TColor fondo, int y, const QString& texto)
{
    // The black ground makes any pixel that TextRect leaves unpainted show up when the images are
    // compared.
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::black);
    QPainter p(&imagen);
    TCanvas canvas(p, fuente, color, fondo);
    canvas.TextRect(QRect(QPoint(0, 0), tamano), 0, y, texto);
    return imagen;
}

// The modes set here do not include "Coat", under which the status-bar handler draws nothing; the
// case that needs it sets its own value.
class DibujoEstandar : public AspectoPrueba {
protected:
    void SetUp() override
    {
        AspectoPrueba::SetUp();
        ModosAplicacion = QStringLiteral("ADO,evo");
    }
    TfGENEINIC marco;
};

} // namespace

TEST_F(DibujoEstandar, MemoCellsTellWhetherTheyHoldNotes)
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{
        Col("Codigo", ftInteger), Col("Notas", ftMemo), Col("Texto", ftString)});
    // One record holds a note and the other a null memo, the two states that the memo drawing must
    // tell apart.
    rs->AppendRow({Variant(1), Variant(QStringLiteral("Llamar antes de servir")), Variant(QStringLiteral("rojo"))});
    rs->AppendRow({Variant(2), Variant(), Variant(QStringLiteral("ninguna"))});
    TDataSet ds;
    ds.SetRecordset(rs);
    TDataSource fuente;
    fuente.SetDataSet(&ds);
    TDBGrid grid(nullptr);
    grid.resize(400, 120);
    grid.SetDataSource(&fuente);
    grid.show();
    ds.Open();
    // This capture is taken before OnDrawColumnCell is assigned, so it holds the grid's own
    // drawing, against which the columns that are not memos are compared later.
    const QImage normal = Captura(grid);

    std::map<std::pair<int, int>, QRect> celdas; // (record, column) -> rectangle
    grid.OnDrawColumnCell = [&](TDBGrid* g, TCanvas& canvas, const QRect& r, int col, TColumn* c, TGridDrawState s) {
        // While a cell is drawn the dataset stands on that cell's record, so Codigo identifies the
        // row. The rectangle comes in viewport coordinates and is moved to those of the whole
        // grid, because the cells are later cut out of a capture of the grid.
        celdas[{static_cast<int>(ds.FieldByName("Codigo")->AsInteger()), col}] = r.translated(g->viewport()->pos());
        const TColor fuenteAntes = canvas.FontColor();
        marco.DBGridDrawColumnCellStandard(g, canvas, r, col, c, s);
        EXPECT_EQ(canvas.FontColor(), fuenteAntes); // the font colour is given back
    };
    // Painting this capture is also what fills celdas, so the rectangles can be read only after
    // it.
    const QImage dibujada = Captura(grid);
    // Two records by three columns give six keys; a cell painted more than once only overwrites
    // its own entry.
    ASSERT_EQ(celdas.size(), 6u);

    const QRect conNotas = celdas[{1, 1}], sinNotas = celdas[{2, 1}];
    // A memo with text shows " ->" in red and a null one " ..." in the normal text colour, both
    // two pixels below the top of the cell.
    EXPECT_EQ(dibujada.copy(conNotas),
              Esperada(conNotas.size(), grid.font(), clRed, grid.Color(), 2, QStringLiteral(" ->")));
    // Two equally blank images would also compare equal, so this makes sure that red text was
    // really drawn.
    EXPECT_GT(Pixeles(dibujada, conNotas, clRed), 0);
    EXPECT_EQ(dibujada.copy(sinNotas),
              Esperada(sinNotas.size(), grid.font(), clWindowText, grid.Color(), 2, QStringLiteral(" ...")));
    EXPECT_EQ(Pixeles(dibujada, sinNotas, clRed), 0);
    // The other columns are drawn as the grid draws them.
    for (int registro : {1, 2})
        for (int col : {0, 2})
            EXPECT_EQ(dibujada.copy(celdas[{registro, col}]), normal.copy(celdas[{registro, col}]))
                << registro << "," << col;
}

TEST_F(DibujoEstandar, StatusBarPanelsTakeTheBackgroundOfTheirOwner)
{
    ColorFondoFormulario = clMoneyGreen;
    ColorFondoDialogo = clCream;
    TForm hija, dialogo;
    hija.SetFormStyle(fsMDIChild);
    TDataSource otro; // any component that is not a form
    struct Caso {
        const char* nombre;
        TComponent* propietario;
        QString modos;
        TColor fondo; // clBlack: nothing drawn
    };
    // An MDI child gives the form colour and any other form the dialog colour. With an owner that
    // is not a form the canvas keeps its own yellow, and with "Coat" among the modes the black
    // image is left as it was.
    for (const Caso& caso : std::vector<Caso>{{"hija MDI", &hija, "ADO,evo", clMoneyGreen},
                                              {"dialogo", &dialogo, "ADO,evo", clCream},
                                              {"otro", &otro, "ADO,evo", clYellow},
                                              {"estilo", &dialogo, "ADO,evo,Coat", clBlack}}) {
        ModosAplicacion = caso.modos;
        TStatusBar barra(caso.propietario, nullptr);
        TStatusPanel& panel = barra.AddPanel();
        panel.Text = QStringLiteral("WWW");
        QImage imagen(60, 20, QImage::Format_RGB32);
        imagen.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels of the image are read.
            QPainter p(&imagen);
            TCanvas canvas(p, barra.font(), clBlue, clYellow);
            TfGENEINIC::OnStatusBarDrawPanel(&barra, canvas, panel, QRect(10, 0, 40, 20));
        }
        // The panel covers x from 10 to 49 and y from 0 to 19, so (48, 18) lies just inside its
        // bottom right corner and (5, 5) lies to its left.
        EXPECT_EQ(imagen.pixel(48, 18), ColorToQColor(caso.fondo).rgb()) << caso.nombre;
        EXPECT_EQ(imagen.pixel(5, 5), QColor(Qt::black).rgb()) << caso.nombre; // only the panel
        // The canvas font is blue, so blue pixels mean that the panel's text was drawn. That must
        // happen in exactly the cases where the background is painted.
        EXPECT_EQ(Pixeles(imagen, imagen.rect(), clBlue) > 0, caso.fondo != clBlack) << caso.nombre;
    }
}

TEST_F(DibujoEstandar, TheConfiguredStatusBarIsDrawnOnTheDialogColour)
{
    ColorFondoDialogo = clCream;
    TForm form;
    auto* barra = new TStatusBar(&form, &form);
    barra->setGeometry(0, 0, 300, 22);
    barra->SetSimplePanel(true);
    barra->SetSimpleText(QStringLiteral("Listo"));
    marco.ConfigurarAspecto(&form); // a simple bar becomes one owner-drawn panel
    ASSERT_EQ(barra->PanelCount(), 1);
    form.show();
    const QImage imagen = Captura(*barra);
    // The two-pixel inset keeps the panel's edge out of the count. The text covers part of the
    // area, so the test asks for more than 100 cream pixels and not for a full rectangle.
    EXPECT_GT(Pixeles(imagen, QRect(2, 2, barra->Panel(0).Width - 4, 16), clCream), 100);
}

namespace {

// Q_OBJECT and the slots section put FormResize in the meta-object, where it can be found by name
// from a plain TForm pointer. The moc include at the end of the file belongs to this class.
class TfRedimensionPrueba : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    QList<TComponent*> Recibidos;
public slots:
    void FormResize(TComponent* Sender) { Recibidos << Sender; }
};

} // namespace

TEST_F(DibujoEstandar, TheResizeCallsTheFormsFormResizeWithItsActiveControl)
{
    TfRedimensionPrueba form;
    auto* edit = new TEdit(&form, &form);
    edit->SetName("EditCodigo");
    bool propio = false;
    // This handler is assigned before the frame installs its own, so that the test can tell
    // replacing from keeping. The resize phase replaces it, unlike the close, list and
    // double-click phases, which respect a handler already there.
    form.OnResize = [&](TComponent*) { propio = true; };
    marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Redimension);
    form.resize(300, 200);
    form.show();
    edit->setFocus();
    // The first resize and the showing may have called FormResize before the edit had the focus.
    // Clearing the list leaves only the calls from the next resize on.
    form.Recibidos.clear();
    form.resize(320, 220);
    ASSERT_FALSE(form.Recibidos.isEmpty());
    // More than one call is allowed for a single resize; the last one must carry the focused edit,
    // not the form.
    EXPECT_EQ(form.Recibidos.back(), edit);
    EXPECT_FALSE(propio); // the designed handler is replaced

    // A form without "FormResize" resizes without complaint.
    TForm otra;
    marco.InstalarManejadoresEstandar(&otra, TFaseManejadores::Redimension);
    otra.show();
    otra.resize(200, 100);
}

TEST_F(DibujoEstandar, ListsGetTheItemDrawingOnlyWhereTheFormLeftIt)
{
    // The four controls cover the choices of the list phase: a drop-down list without a handler
    // becomes owner-drawn, a combo with typed text is left alone, a list with its own handler
    // keeps both handler and style, and a list box gets the handler.
    TForm form;
    auto* lista = new TComboBox(&form, &form);
    lista->SetStyle(csDropDownList);
    auto* libre = new TComboBox(&form, &form); // csDropDown: typed text
    auto* propia = new TComboBox(&form, &form);
    propia->SetStyle(csDropDownList);
    int propias = 0;
    propia->OnDrawItem = [&](QWidget*, TCanvas&, int, const QRect&, TOwnerDrawState) { ++propias; };
    auto* caja = new TListBox(&form, &form);
    marco.InstalarManejadoresEstandar(&form, TFaseManejadores::DibujoListas);

    EXPECT_EQ(lista->Style(), csOwnerDrawFixed);
    EXPECT_EQ(lista->ItemHeight(), 15);
    EXPECT_TRUE(lista->OnDrawItem.assigned());
    EXPECT_EQ(libre->Style(), csDropDown);
    EXPECT_FALSE(libre->OnDrawItem.assigned());
    EXPECT_EQ(propia->Style(), csDropDownList);
    // The canvas is here only because the handler's signature asks for one; the handler itself
    // just counts its calls.
    QImage lienzo(10, 10, QImage::Format_RGB32);
    {
        QPainter p(&lienzo);
        TCanvas canvas(p, QFont(), clBlack, clWhite);
        propia->OnDrawItem(propia, canvas, 0, QRect(), 0); // still the form's own
    }
    EXPECT_EQ(propias, 1);
    EXPECT_TRUE(caja->OnDrawItem.assigned());

    // Anything else than a list or combo box is not drawn.
    QImage imagen(40, 20, QImage::Format_RGB32);
    imagen.fill(Qt::black);
    {
        QPainter p(&imagen);
        // Font and background are both white, so text or a fill of any kind would show against the
        // black image.
        TCanvas canvas(p, QFont(), clWhite, clWhite);
        QWidget otro;
        TfGENEINIC::OnDrawItemStandard(&otro, canvas, 0, imagen.rect(), 0);
    }
    EXPECT_EQ(Pixeles(imagen, imagen.rect(), clWhite), 0);
}

namespace {

// A form of the company database with pending edits, configured by the frame.
class CierreEstandar : public EntornoEstructura {
protected:
    // Scripts are queued here before the action that opens the dialog, because the modal call does
    // not return until a script has answered it.
    TScriptedModalDialogs dialogos;
    std::unique_ptr<TForm> form;
    // The form owns the table, so this pointer is no longer valid once form is reset.
    TKVOTable* tabla = nullptr;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(30) NULL, "
                             "CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))");
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (1, 'Tornillo')");
        form = std::make_unique<TForm>(Application());
        form->SetName("fARTIC");
        form->SetCaption("Artículos");
        tabla = new TKVOTable(form.get());
        tabla->SetName("Table1");
        tabla->SetTableName("ARTIC");
        tabla->SetDatabaseName("EMPRESA1");
        // Both phases are installed before the table opens, so its opening and its edits already
        // run with the frame's handlers in place.
        marco->InstalarManejadoresEstandar(form.get(), TFaseManejadores::Tablas);
        marco->InstalarManejadoresEstandar(form.get(), TFaseManejadores::Formulario);
        tabla->Open();
    }
    void TearDown() override
    {
        // The form goes first, while the frame and the database that its open table uses still
        // exist.
        form.reset();
        // One test switches the language to English; the language and the cached translations are
        // global and would otherwise reach the tests that follow.
        IdiomaAplicacion.clear();
        CacheTraducciones.Clear();
        EntornoEstructura::TearDown();
    }
    void Pulsar(const char* boton)
    {
        // Only the pointer is captured and the script runs later, so the name passed in must
        // outlive it, as a string literal does.
        dialogos.Add([boton](TForm& f) { f.findChild<TButton*>(boton)->click(); });
    }
    // The value is read with a separate query and not through tabla, so it shows what was really
    // saved and never an edit still pending.
    QString Nombre() { return Filas("EMPRESA1", "SELECT Nombre FROM ARTIC WHERE Codigo = 1").value(0); }
    void Editar(const QString& nombre)
    {
        // There is no Post here: the record stays in edit state, which is what makes the close
        // question appear.
        tabla->Edit();
        tabla->FieldByName("Nombre")->SetAsString(nombre);
    }
};

} // namespace

TEST_F(CierreEstandar, ClosingTheFormAsksAboutPendingEdits)
{
    form->show();
    // "NO": the pending record is saved and the form closes.
    Editar("Guardado");
    // The answer is queued before close(), since the question is asked and answered inside that
    // call.
    Pulsar("pbNO");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogos.Shown(), 1);
    // The handler must have posted the record itself, because the test never does.
    EXPECT_EQ(tabla->State(), dsBrowse);
    EXPECT_EQ(Nombre(), "Guardado");

    // "SI": the edit is dropped.
    form->show();
    Editar("Descartado");
    Pulsar("pbSI");
    EXPECT_TRUE(form->close());
    // The name is still the one saved by the first close, so "Descartado" never reached the
    // database.
    EXPECT_EQ(Nombre(), "Guardado");

    // Nothing pending: no question.
    form->show();
    EXPECT_TRUE(form->close());
    // The count stays at the two earlier questions, so this third close asked nothing.
    EXPECT_EQ(dialogos.Shown(), 2);

    // A designed close question stays, and can keep the form open.
    auto otro = std::make_unique<TForm>(Application());
    // Assigned before the installation, this handler must survive it; the refused close and the
    // unchanged dialog count show that the frame's question did not take its place.
    otro->OnCloseQuery = [](TComponent*, bool& CanClose) { CanClose = false; };
    marco->InstalarManejadoresEstandar(otro.get(), TFaseManejadores::Formulario);
    otro->show();
    EXPECT_FALSE(otro->close());
    EXPECT_TRUE(otro->isVisible());
    EXPECT_EQ(dialogos.Shown(), 2);
}

TEST_F(CierreEstandar, ListItemsAreWrittenInTheApplicationsLanguage)
{
    Ejecutar("GENERAL", "CREATE TABLE TXIDIOMA (Idioma VARCHAR(20), ClaveTexto VARCHAR(255), Texto VARCHAR(255))");
    Ejecutar("GENERAL", "INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('English', 'Tornillo', 'Screw')");
    IdiomaAplicacion = QStringLiteral("English");
    // A translation looked up earlier for the same text would hide the row just inserted, so the
    // cache is emptied after the language changes.
    CacheTraducciones.Clear();
    auto* caja = new TListBox(form.get(), form.get());
    caja->addItems({QStringLiteral("Tornillo")});
    marco->InstalarManejadoresEstandar(form.get(), TFaseManejadores::DibujoListas);
    ASSERT_TRUE(caja->OnDrawItem.assigned());

    const QSize tamano(80, 16);
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::black);
    {
        QPainter p(&imagen);
        TCanvas canvas(p, caja->font(), clBlue, clWhite);
        // The handler is called directly on an image, which keeps the list box's frame and
        // selection out of the comparison.
        caja->OnDrawItem(caja, canvas, 0, imagen.rect(), 0);
    }
    // The list still holds "Tornillo"; only the drawn text is "Screw". It starts at the top of the
    // item, not two pixels down as in the memo cells.
    EXPECT_EQ(imagen, Esperada(tamano, caja->font(), clBlue, clWhite, 0, QStringLiteral("Screw")));
}

#include "test_GENEINIC_DibujoEstandar.moc"
