// The events that let a form draw cells, items and panels itself, resize
// notices, and the question asked before a form closes.
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatusBar.h"

#include "support/ColumnasPrueba.h"
#include "support/PixelesPrueba.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(TCanvas, TextRectFillsTheRectangleAndCutsTheText)
{
    QImage imagen(60, 30, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read; the pixels are only sure to
        // be there once painting has finished.
        QPainter p(&imagen);
        TCanvas canvas(p, QFont(), clBlue, clLime);
        // Eight wide letters need far more than the 20 pixels given, so without clipping the text
        // would reach the right part.
        canvas.TextRect(QRect(0, 0, 20, 30), 0, 2, QStringLiteral("WWWWWWWW"));
    }
    EXPECT_EQ(Pixeles(imagen, QRect(20, 0, 40, 30), clBlue), 0); // nothing outside the rectangle
    // The letters hide an unknown share of the fill, so inside only the presence of both colours
    // is checked.
    EXPECT_GT(Pixeles(imagen, QRect(0, 0, 20, 30), clBlue), 0);
    EXPECT_GT(Pixeles(imagen, QRect(0, 0, 20, 30), clLime), 0);
    EXPECT_EQ(Pixeles(imagen, QRect(20, 0, 40, 30), clLime), 0);
}

TEST(TFormEventos, OnResizeFollowsTheSize)
{
    TForm form;
    std::vector<QSize> tamanos;
    form.OnResize = [&](TComponent* s) { tamanos.push_back(dynamic_cast<TForm*>(s)->size()); };
    form.resize(300, 200);
    form.show();
    form.resize(320, 210);
    // How many notices come depends on the platform, so only the last is compared; the list must
    // have one before back is called.
    ASSERT_FALSE(tamanos.empty());
    EXPECT_EQ(tamanos.back(), QSize(320, 210));
}

TEST(TFormEventos, ANoFromOnCloseQueryKeepsTheFormOpenModalOrNot)
{
    TForm form;
    int preguntas = 0;
    bool permitir = false;
    // The answer goes back through CanClose, and permitir lets the test change it between two
    // closes without a new handler.
    form.OnCloseQuery = [&](TComponent* s, bool& CanClose) {
        EXPECT_EQ(s, &form);
        ++preguntas;
        CanClose = permitir;
    };
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    permitir = true;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(preguntas, 2);

    // The close button of a modal form asks too; refused, the form stays modal.
    TScriptedModalDialogs dialogos;
    preguntas = 0;
    permitir = false;
    bool seguiaAbierto = false;
    // The script runs while the form is modal. The refused close must leave it visible with no
    // result; that is noted here because it can no longer be seen once ShowModal returns. The
    // second close is allowed, ends the modal state and gives mrCancel.
    dialogos.Add([&](TForm& f) {
        f.close();
        seguiaAbierto = f.isVisible() && f.ModalResult() == mrNone;
        permitir = true;
        f.close();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(seguiaAbierto);
    EXPECT_EQ(preguntas, 2);

    // Without a handler the form closes as before.
    TForm otra;
    otra.show();
    EXPECT_TRUE(otra.close());
}

TEST(TDBGridEventos, TheHandlerDrawsOverTheCellsTheGridDrew)
{
    auto rs = std::make_shared<TRecordset>(
        std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString)});
    rs->AppendRow({Variant(1), Variant(QStringLiteral("Uno"))});
    rs->AppendRow({Variant(2), Variant(QStringLiteral("Dos"))});
    TDataSet ds;
    ds.SetRecordset(rs);
    TDataSource fuente;
    fuente.SetDataSet(&ds);
    TDBGrid grid(nullptr);
    grid.resize(300, 120);
    grid.SetDataSource(&fuente);
    grid.show();
    ds.Open();

    // Taken before the handler exists, as the picture to compare with.
    const QImage sinManejador = Captura(grid);
    struct Llamada {
        int col;
        QString campo;
        QRect rect;
        TColor fondo;
    };
    std::vector<Llamada> llamadas;
    grid.OnDrawColumnCell = [&](TDBGrid* g, TCanvas& canvas, const QRect& r, int col, TColumn* c, TGridDrawState) {
        EXPECT_EQ(g, &grid);
        // The text is read inside the call, since the field gives the record being drawn at that
        // moment and would give another later.
        llamadas.push_back({col, c->Field()->AsString(), r, canvas.BrushColor()});
        if (c->FieldName() == QLatin1String("Nombre")) {
            canvas.SetBrushColor(clYellow);
            canvas.FillRect(r);
        }
    };
    const QImage conManejador = Captura(grid);

    ASSERT_EQ(llamadas.size(), 4u); // data cells only, never titles or the indicator
    // Two records by two columns make the four calls, row by row: 0 and 1 are Codigo and Nombre of
    // the first record, 2 and 3 those of the second.
    EXPECT_EQ(llamadas[0].col, 0);
    EXPECT_EQ(llamadas[1].col, 1);
    EXPECT_EQ(llamadas[1].campo, QStringLiteral("Uno")); // the cell's record is current while drawn
    EXPECT_EQ(llamadas[3].campo, QStringLiteral("Dos"));
    EXPECT_EQ(llamadas[3].fondo, grid.Color()); // an unselected cell on the grid's colour
    // The handled column is painted over; the other one stays as the grid drew it.
    const QRect nombre = llamadas[3].rect.translated(grid.viewport()->pos());
    // The handler's rectangles are relative to the viewport, while the capture covers the whole
    // grid, so they are moved by the viewport's position before pixels are compared.
    const QRect codigo = llamadas[2].rect.translated(grid.viewport()->pos());
    // Every pixel must be yellow: the handler paints last, so nothing of the grid's own text may
    // remain.
    EXPECT_EQ(Pixeles(conManejador, nombre, clYellow), nombre.width() * nombre.height());
    EXPECT_EQ(Pixeles(sinManejador, nombre, clYellow), 0);
    EXPECT_EQ(conManejador.copy(codigo), sinManejador.copy(codigo));
}

TEST(TStatusBarEventos, OnlyOwnerDrawnPanelsReachTheHandler)
{
    TStatusBar barra(nullptr, nullptr);
    barra.resize(300, 24);
    barra.show();
    barra.AddPanel().Text = QStringLiteral("Normal");
    TStatusPanel& propio = barra.AddPanel();
    propio.Text = QStringLiteral("Propio");
    propio.Style = psOwnerDraw;
    // The second panel is already owner-drawn here but has no handler yet, so any difference in
    // the next capture comes from the handler.
    const QImage antes = Captura(barra);

    std::vector<std::pair<QString, QRect>> llamadas;
    barra.OnDrawPanel = [&](TStatusBar* b, TCanvas& canvas, TStatusPanel& panel, const QRect& r) {
        EXPECT_EQ(b, &barra);
        llamadas.emplace_back(panel.Text, r);
        canvas.SetBrushColor(clAqua);
        canvas.FillRect(r);
    };
    const QImage despues = Captura(barra);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].first, QStringLiteral("Propio"));
    const QRect r = llamadas[0].second;
    EXPECT_GE(r.left(), barra.Panel(0).Width); // the second panel's place
    EXPECT_EQ(Pixeles(despues, r, clAqua), r.width() * r.height());
    // The first panel's strip must be the same in both captures, which shows the handler's fill
    // did not spill to the left.
    const QRect primero(0, 0, barra.Panel(0).Width, barra.height());
    EXPECT_EQ(despues.copy(primero), antes.copy(primero));
}

TEST(ListasEventos, ItemsAreDrawnByTheHandlerWhenAssigned)
{
    TListBox lista(nullptr, nullptr);
    lista.resize(150, 100);
    lista.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    lista.show();
    std::vector<int> indices;
    lista.OnDrawItem = [&](QWidget* c, TCanvas& canvas, int i, const QRect& r, TOwnerDrawState) {
        EXPECT_EQ(c, &lista);
        indices.push_back(i);
        canvas.SetBrushColor(clFuchsia);
        canvas.FillRect(r);
    };
    const QImage imagen = Captura(lista);
    // One paint asks once for each item, from top to bottom.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_GT(Pixeles(imagen, lista.rect(), clFuchsia), 0);
    lista.OnDrawItem = nullptr;
    EXPECT_EQ(Pixeles(Captura(lista), lista.rect(), clFuchsia), 0);

    // A combo box draws through the handler only in an owner-drawn style;
    // the closed box draws its current item as the edit part.
    TComboBox combo(nullptr, nullptr);
    combo.resize(150, 26);
    combo.addItems({QStringLiteral("x"), QStringLiteral("y")});
    combo.setCurrentIndex(1);
    combo.show();
    std::vector<std::pair<int, TOwnerDrawState>> llamadas;
    combo.OnDrawItem = [&](QWidget*, TCanvas&, int i, const QRect&, TOwnerDrawState estado) {
        llamadas.emplace_back(i, estado);
    };
    Captura(combo);
    EXPECT_TRUE(llamadas.empty()); // csDropDown
    // Only the style changes; the handler was there before and was not called.
    combo.SetStyle(csOwnerDrawFixed);
    Captura(combo);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].first, 1);
    // Tested as a bit, since the state can hold other flags at the same time.
    EXPECT_TRUE(llamadas[0].second & odComboBoxEdit);
}
