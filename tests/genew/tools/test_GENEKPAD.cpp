// The on-screen keypad: where the frame places it beside a form, and what
// its buttons type into the form's edit boxes and grid cells.
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEKPAD.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TecladoNumerico : public ::testing::Test {
protected:
    TfGENEINIC marco;
    QString interruptor;
    std::unique_ptr<TForm> form;

    void SetUp() override
    {
        RegisterClass<TfGENEKPAD>();
        interruptor = TecladoNumericoActivado;
        TecladoNumericoActivado = QStringLiteral("SI");
        form = std::make_unique<TForm>(Application());
        form->resize(300, 200);
        form->move(10, 20);
    }
    void TearDown() override
    {
        delete fGENEKPAD.data();
        form.reset();
        TecladoNumericoActivado = interruptor;
    }
    // The frame's timer fires: the keypad opens (or not).
    TForm* Abrir(const QString& Opciones)
    {
        marco.ActivarKeyPad(form.get(), Opciones);
        EXPECT_TRUE(marco.TimerKeyPad->isActive());
        EXPECT_EQ(marco.TimerKeyPad->interval(), 100);
        marco.TimerKeyPadTimer(&marco);
        EXPECT_FALSE(marco.TimerKeyPad->isActive());
        return fGENEKPAD;
    }
};

} // namespace

TEST_F(TecladoNumerico, ThePlacementTable)
{
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    const int sw = pantalla.width(), sh = pantalla.height();
    struct Caso {
        const char* opciones;
        // Expected form and keypad positions from the outer sizes of the
        // form (pw × ph) and the keypad (kw × kh); the form starts at 10, 20.
        std::function<QPoint(int pw, int ph, int kw, int kh)> form, teclado;
    };
    const Caso casos[] = {
        {"Posicion=Derecha", [&](int pw, int, int kw, int) { return QPoint((sw - (pw + kw + 4)) / 2, 20); },
         [&](int pw, int ph, int kw, int kh) { return QPoint((sw - (pw + kw + 4)) / 2 + pw + 4, 20 - (kh - ph) / 2); }},
        {"Titulo=X;Posicion=Arriba",
         [&](int, int ph, int, int kh) { return QPoint(10, (sh - (ph + kh + 4)) / 2 + kh); },
         [&](int pw, int ph, int kw, int kh) { return QPoint(10 - (kw - pw) / 2, (sh - (ph + kh + 4)) / 2 - 4); }},
        {"Posicion=Abajo", [&](int, int ph, int, int kh) { return QPoint(10, (sh - (ph + kh + 4)) / 2); },
         [&](int pw, int ph, int kw, int kh) {
             return QPoint(10 - (kw - pw) / 2, (sh - (ph + kh + 4)) / 2 + ph + 4);
         }},
        {"", [&](int, int, int, int) { return QPoint(10, 20); },
         [&](int, int, int kw, int kh) { return QPoint((sw - kw) / 2, (sh - kh) / 2); }},
    };
    for (const Caso& c : casos) {
        form->move(10, 20);
        const int pw = form->frameGeometry().width(), ph = form->frameGeometry().height();
        TForm* k = Abrir(QString::fromLatin1(c.opciones));
        ASSERT_TRUE(k) << c.opciones;
        // Placed before it was shown, when it had no window frame yet.
        const int kw = k->width(), kh = k->height();
        EXPECT_EQ(form->pos(), c.form(pw, ph, kw, kh)) << c.opciones;
        EXPECT_EQ(k->pos(), c.teclado(pw, ph, kw, kh)) << c.opciones;
        EXPECT_TRUE(k->isVisible());
        EXPECT_EQ(dynamic_cast<TDatosTecladoNumerico*>(k)->ParentForm, form.get());
    }
    // One keypad at a time, freed by the frame.
    EXPECT_EQ(form->findChildren<TfGENEKPAD*>().size(), 1);
    marco.DesactivarKeyPad();
    EXPECT_FALSE(fGENEKPAD);
}

TEST_F(TecladoNumerico, NothingOpensWithTheSwitchOff)
{
    TecladoNumericoActivado = QStringLiteral("NO");
    EXPECT_EQ(Abrir(QStringLiteral("Posicion=Derecha")), nullptr);
    EXPECT_EQ(form->pos(), QPoint(10, 20));
    marco.DesactivarKeyPad(); // nothing to free
}

TEST_F(TecladoNumerico, TheKeypadsButtons)
{
    TfGENEKPAD k;
    EXPECT_EQ(k.Caption(), "Teclado Numérico");
    const QList<TPanel*> botones = k.findChildren<TPanel*>();
    ASSERT_EQ(botones.size(), 17);
    for (TPanel* b : botones) {
        const bool alto = b->Caption() == "+" || b->Caption() == "Intro";
        const bool ancho = b->Caption() == "0";
        EXPECT_EQ(b->size(), QSize(ancho ? 100 : 50, alto ? 100 : 50)) << b->Caption().toStdString();
    }
    EXPECT_EQ(k.Boton("Intro")->pos(), QPoint(150, 150));
    EXPECT_EQ(k.Boton(",")->pos(), QPoint(100, 200));
}

namespace {

// A form with two edits and a grid over a float and a text field.
class TecladoEscritura : public ::testing::Test {
protected:
    TForm form{Application()};
    TfGENEKPAD teclado;
    TEdit *edit1 = nullptr, *edit2 = nullptr;
    TKVODBGrid* grid = nullptr;
    TDataSet ds;
    TDataSource fuente;

    void SetUp() override
    {
        TColumnDef importe, nombre;
        importe.Name = "Importe";
        importe.DataType = ftFloat;
        nombre.Name = "Nombre";
        nombre.DataType = ftString;
        nombre.Size = 20;
        auto filas = std::make_shared<TRecordset>(std::vector<TColumnDef>{importe, nombre});
        filas->AppendRow({12.0, "Uno"});
        filas->AppendRow({3.0, "Dos"});
        ds.SetRecordset(filas);
        ds.Open();
        fuente.SetDataSet(&ds);

        auto* capa = new QVBoxLayout(&form);
        edit1 = new TEdit(&form, &form);
        edit2 = new TEdit(&form, &form);
        grid = new TKVODBGrid(&form, &form);
        grid->SetDataSource(&fuente);
        for (QWidget* w : std::initializer_list<QWidget*>{edit1, edit2, grid})
            capa->addWidget(w);
        form.show();
        teclado.ParentForm = &form;
    }
    void Pulsar(const QString& tecla)
    {
        TPanel* b = teclado.Boton(tecla);
        ASSERT_TRUE(b) << tecla.toStdString();
        teclado.BotonClick(b);
    }
};

} // namespace

TEST_F(TecladoEscritura, AnEditGetsTheKeys)
{
    edit1->setFocus();
    for (const char* t : {"1", ",", "5", "+"})
        Pulsar(t);
    EXPECT_EQ(edit1->Text(), "1,5+");
    Pulsar("Supr");
    EXPECT_EQ(edit1->Text(), "1,5");
    EXPECT_EQ(edit1->cursorPosition(), 3);

    // With the whole text selected Supr empties it; with part, one character goes.
    edit1->selectAll();
    Pulsar("Supr");
    EXPECT_EQ(edit1->Text(), "");
    edit1->SetText("789");
    edit1->setSelection(0, 2);
    Pulsar("Supr");
    EXPECT_EQ(edit1->Text(), "78");
    EXPECT_FALSE(edit1->hasSelectedText());

    Pulsar("Intro");
    EXPECT_EQ(form.focusWidget(), edit2);
}

TEST_F(TecladoEscritura, AGridCellGetsTheKeysWithTheDecimalComma)
{
    grid->setFocus();
    grid->SetSelectedIndex(0);
    // 12, then "," and "5": 12,5.
    Pulsar(",");
    EXPECT_EQ(teclado.Coma, ",");
    EXPECT_EQ(ds.State(), dsBrowse);
    Pulsar("5");
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_DOUBLE_EQ(ds.FieldByName("Importe")->AsFloat(), 12.5);
    EXPECT_EQ(teclado.Coma, "");
    Pulsar("Supr");
    EXPECT_DOUBLE_EQ(ds.FieldByName("Importe")->AsFloat(), 12);

    // Intro: the next column, then in the last one the row is posted and
    // the next row comes.
    Pulsar("Intro");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    Pulsar("7");
    EXPECT_EQ(ds.FieldByName("Nombre")->AsString(), "Uno7");
    Pulsar("Intro");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName("Nombre")->AsString(), "Dos");
    ds.First();
    EXPECT_EQ(ds.FieldByName("Nombre")->AsString(), "Uno7");
    EXPECT_DOUBLE_EQ(ds.FieldByName("Importe")->AsFloat(), 12);

    // Browsing in the last column past the end: a new row, first column.
    ds.Last();
    grid->SetSelectedIndex(1);
    Pulsar("Intro");
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}
