// The INI-record editor: the merge of default and current lines, what
// accepting and cancelling give, the value editors of the line options
// driven through the grid, and the window's remembered size.
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/GENERINI.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TValueListEditor.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// These lists live at namespace scope because the services below are plain functions and cannot
// capture a fixture; SetUp empties them for each test.
QStringList preguntas;          // "text|proposed answer"
std::deque<QString> respuestas; // what each question answers
QStringList opcionesPedidas;    // "parameters#data" of each choice dialog
std::deque<QString> elecciones;
QStringList avisosEditor;

// Stands in for the message box. A type other than P is noted and its answer left untouched; for P
// the proposal is noted before it is overwritten, and a question with nothing queued is answered
// with an empty text.
void Responder(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    if (Tipo != "P") {
        avisosEditor << Tipo + "|" + Texto;
        return;
    }
    preguntas << Texto + "|" + Respuesta;
    Respuesta = respuestas.empty() ? QString() : respuestas.front();
    if (!respuestas.empty())
        respuestas.pop_front();
}

QString Elegir(const QString& Parametros, const QString& Datos)
{
    opcionesPedidas << Parametros + "#" + Datos;
    // An exhausted queue answers Cancelar, the same text the editor takes as a cancelled choice.
    QString e = elecciones.empty() ? QStringLiteral("Cancelar") : elecciones.front();
    if (!elecciones.empty())
        elecciones.pop_front();
    return e;
}

// The cast to a reference throws std::bad_cast if some other form opened instead of the editor.
TfGENERINI& Editor(TForm& f) { return dynamic_cast<TfGENERINI&>(f); }

// Cell editors are children of the grid's viewport, where hidden widgets may be found too, so the
// first visible one of the type is taken, matched by name when one is given. Null means none is
// open.
template <typename T>
T* Visible(TfGENERINI& e, const char* nombre = nullptr)
{
    for (T* w : e.StringGrid->viewport()->findChildren<T*>())
        if (w->isVisible() && (!nombre || w->objectName() == QLatin1String(nombre)))
            return w;
    return nullptr;
}

// The value cell of the row with that name becomes current, its editor open.
void Celda(TfGENERINI& e, const QString& nombre)
{
    for (int fila = 1; fila < e.StringGrid->RowCount(); ++fila)
        if (e.StringGrid->Cells(0, fila) == nombre) {
            // Cells takes column then row, but setCurrentCell takes row then column. Column 1
            // holds the values; row 0, skipped by the loop, holds the headings.
            e.StringGrid->setCurrentCell(fila, 1);
            return;
        }
    ADD_FAILURE() << "no row " << nombre.toStdString();
}

void Elipsis(TfGENERINI& e, const QString& nombre)
{
    Celda(e, nombre);
    auto* boton = Visible<QToolButton>(e, "BotonElipsis");
    // A failed ASSERT leaves just this helper, so the calling script goes on and still closes the
    // dialog.
    ASSERT_NE(boton, nullptr) << nombre.toStdString();
    boton->click();
}

class EditorINI : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;

    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        TModuloDatos::DialogoSeleccionOpciones = &Elegir;
        preguntas.clear();
        respuestas.clear();
        opcionesPedidas.clear();
        elecciones.clear();
        avisosEditor.clear();
        // The remembered geometry outlives an editor, so without this a width left by one test
        // would change the window of the next.
        LeftGENERINI = TopGENERINI = WidthGENERINI = HeightGENERINI = 0;
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        TModuloDatos::DialogoSeleccionOpciones = nullptr;
        LeftGENERINI = TopGENERINI = WidthGENERINI = HeightGENERINI = 0;
    }
};

TEST_F(EditorINI, MergesEditsAndAnswersByHowItCloses)
{
    // The defaults decide which lines exist, their order and the spelling of their names; the
    // current record supplies values. So modo=Filtrado lands in Modo, the empty Color clears Rojo,
    // Extra is dropped, and Intervalo, absent from the current lines, keeps 1..9.
    const QString defecto = "Modo=Directa\r\nColor=Rojo\r\nRango=\r\nIntervalo=1..9\r\nDias=\r\nFijo(*)=5\r\n";
    const QString actual = "modo=Filtrado\r\nColor=\r\nExtra=1\r\nDias=Lu,Mi\r\nRango=A\r\n";
    const QString merged = "Modo=Filtrado\r\nColor=\r\nRango=A\r\nIntervalo=1..9\r\nDias=Lu,Mi\r\nFijo(*)=5\r\n";
    // The right-hand side picks the value editor: a plain list gives a combo box, ELLIPSIS_RANGO
    // two questions, ELLIPSIS_VALORES a choice among the values after the colon, and ELLIPSIS_NADA
    // a button that leaves the value alone.
    const QString opciones = "Modo=Directa,Filtrado,Comprehensiva\r\nRango=ELLIPSIS_RANGO\r\n"
                             "Intervalo=ELLIPSIS_RANGO\r\nDias=ELLIPSIS_VALORES:Lu,Ma,Mi\r\nColor=ELLIPSIS_NADA";
    using Guion = std::function<void(TfGENERINI&)>;
    const Guion aceptar = [](TfGENERINI& e) { e.pbAceptar->click(); };
    struct Caso {
        const char* que;
        QString parametros;
        std::deque<QString> respuestas;
        std::deque<QString> elecciones;
        Guion guion; // null: cancelled
        QString esperado;
        QStringList preguntas;
    };
    const Caso casos[] = {
        {"accepted as shown: unnamed lines dropped, an empty value clears, names as the defaults write them", "",
         {}, {}, aceptar, merged, {}},
        {"cancelled: the merged lines", "", {}, {}, nullptr, merged, {}},
        {"cancelled with the effective action", "Accion=CancelacionEfectiva", {}, {}, nullptr, "Cancelada\r\n", {}},
        {"a value typed into its cell", "", {}, {},
         [](TfGENERINI& e) {
             Celda(e, "Color");
             auto* linea = Visible<QLineEdit>(e, "ValorElipsis");
             ASSERT_NE(linea, nullptr);
             QTest::keyClicks(linea, "Verde");
             // click() does not move the focus out of the cell, so accepting has to collect the
             // text still in the open editor.
             e.pbAceptar->click();
         },
         QString(merged).replace("Color=", "Color=Verde"), {}},
        {"a value picked from the line's list", "", {}, {},
         [](TfGENERINI& e) {
             Celda(e, "Modo");
             auto* lista = Visible<QComboBox>(e, "ListaValores");
             ASSERT_NE(lista, nullptr);
             EXPECT_EQ(lista->count(), 3);
             lista->setCurrentIndex(2);
             e.pbAceptar->click();
         },
         QString(merged).replace("Filtrado", "Comprehensiva"), {}},
        {"a range without '..' proposes the whole value as From", "", {"B", "C"}, {},
         [](TfGENERINI& e) {
             Elipsis(e, "Rango");
             e.pbAceptar->click();
         },
         QString(merged).replace("Rango=A", "Rango=B..C"),
         {"Introduzca el valor Desde para Rango|A", "Introduzca el valor Hasta para Rango|"}},
        {"a range splits at its first '..'", "", {"2", "8"}, {},
         [](TfGENERINI& e) {
             // 1..9 is proposed as 1 and then 9, and the answers 2 and 8 are joined again with
             // '..' into 2..8.
             Elipsis(e, "Intervalo");
             e.pbAceptar->click();
         },
         QString(merged).replace("1..9", "2..8"),
         {"Introduzca el valor Desde para Intervalo|1", "Introduzca el valor Hasta para Intervalo|9"}},
        {"values chosen among the line's", "", {}, {"Ma\r\nMi"},
         [](TfGENERINI& e) {
             // The choice comes back with one value per line, and the record stores them joined by
             // commas: Ma and Mi become Ma,Mi.
             Elipsis(e, "Dias");
             e.pbAceptar->click();
         },
         QString(merged).replace("Lu,Mi", "Ma,Mi"), {}},
        {"a cancelled choice keeps the value", "", {}, {"Cancelar"},
         [](TfGENERINI& e) {
             Elipsis(e, "Dias");
             e.pbAceptar->click();
         },
         merged, {}},
        {"an ellipsis with no action", "", {}, {},
         [](TfGENERINI& e) {
             Elipsis(e, "Color");
             e.pbAceptar->click();
         },
         merged, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        preguntas.clear();
        respuestas = c.respuestas;
        elecciones = c.elecciones;
        opcionesPedidas.clear();
        // Starts true, so the check after the call also fails if the script did not run.
        bool fijaElegible = true;
        dialogos.Add([&](TForm& f) {
            TfGENERINI& e = Editor(f);
            // Row 0 holds the headings, so row 6 is the sixth default line, Fijo(*). The mark in
            // its name keeps the value from being selected.
            fijaElegible = e.StringGrid->item(6, 1)->flags().testFlag(Qt::ItemIsSelectable);
            if (c.guion)
                c.guion(e);
            else
                e.pbCancelar->click();
        });
        EXPECT_EQ(TModuloDatos::EditarRegistroINI(defecto, actual, "", "Variable;Valor", opciones, c.parametros),
                  c.esperado);
        EXPECT_EQ(preguntas, c.preguntas);
        EXPECT_FALSE(fijaElegible);
        EXPECT_EQ(dialogos.Pending(), 0);
    }
    // The choice dialog had the current values marked.
    elecciones = {"Cancelar"};
    dialogos.Add([](TForm& f) {
        Elipsis(Editor(f), "Dias");
        Editor(f).pbCancelar->click();
    });
    TModuloDatos::EditarRegistroINI(defecto, actual, "", "Variable;Valor", opciones, "");
    // Lu and Mi carry an asterisk because the current value is Lu,Mi, while Ma is offered
    // unmarked. Comparing with a list of one element also shows that the dialog was requested
    // once.
    EXPECT_EQ(opcionesPedidas, QStringList{"Titulo=Seleccione los valores\r\nFormato=0,0,300,0\r\nModo=Multiple\r\n"
                                           "Opciones=AccionCancelarON#Lu*\r\nMa\r\nMi*"});
}

TEST_F(EditorINI, TitlesDescriptionAndScreenshot)
{
    // The script copies what it sees into these, since it is handed the form while the dialog runs
    // and the checks come after the call.
    QString titulo, columnas, descripcion;
    bool visible = false;
    dialogos.Add([&](TForm& f) {
        TfGENERINI& e = Editor(f);
        titulo = e.Caption();
        columnas = e.StringGrid->Cells(0, 0) + ";" + e.StringGrid->Cells(1, 0);
        descripcion = e.Descripcion->text();
        visible = e.Descripcion->isVisible();
        const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/registros/";
        QDir().mkpath(carpeta);
        EXPECT_TRUE(e.grab().save(carpeta + "EditorRegistroINI.png"));
        e.pbAceptar->click();
    });
    EXPECT_EQ(TModuloDatos::EditarRegistroINI("CodigoCliente=7\r\nTipoBusqueda=Directa\r\n", "", "Búsqueda",
                                              "Variable;Valor", "TipoBusqueda=Directa,Filtrado",
                                              "Descripcion=Opciones de la búsqueda"),
              "CodigoCliente=7\r\nTipoBusqueda=Directa\r\n");
    EXPECT_EQ(titulo, "Búsqueda");
    EXPECT_EQ(columnas, "Variable;Valor");
    EXPECT_EQ(descripcion, "Opciones de la búsqueda");
    EXPECT_TRUE(visible);

    // The instructions' editor: its own title and columns; the lines are
    // their own defaults.
    dialogos.Add([&](TForm& f) {
        TfGENERINI& e = Editor(f);
        titulo = e.Caption();
        columnas = e.StringGrid->Cells(0, 0) + ";" + e.StringGrid->Cells(1, 0);
        visible = e.Descripcion->isVisible();
        e.pbAceptar->click();
    });
    EXPECT_EQ(TModuloDatos::MantenerRegistroInstrucciones("A=1\r\nB=2", ""), "A=1\r\nB=2\r\n");
    EXPECT_EQ(titulo, "Mantenimiento de Instrucciones");
    EXPECT_EQ(columnas, "Instrucción;Valor");
    EXPECT_FALSE(visible);
    // With no default lines there is nothing to edit, and the result is empty although no script
    // is queued to answer a dialog.
    EXPECT_EQ(TModuloDatos::EditarRegistroINI("", "", "", ";", "", ""), "");
}

TEST_F(EditorINI, WindowFollowsFormatAndRemembersOnlyItsSize)
{
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    QRect geometria;
    QPoint posicion;
    auto medir = [&](TForm& f) {
        // geometry() leaves out the window frame and pos() includes it, so the size is read from
        // the first and the placement from the second. The editor is cancelled afterwards, and its
        // width is remembered all the same.
        geometria = f.geometry();
        posicion = f.pos();
        Editor(f).pbCancelar->click();
    };
    // Four zeros: centred, at the design width.
    dialogos.Add(medir);
    TModuloDatos::EditarRegistroINI("A=1\r\n", "", "", ";", "", "Formato=0,0,0,0");
    EXPECT_EQ(geometria.width(), 420);
    // Two pixels of tolerance absorb the rounding of the halves and a thin frame.
    EXPECT_LE(qAbs(geometria.center().x() - pantalla.center().x()), 2);
    EXPECT_LE(qAbs(geometria.center().y() - pantalla.center().y()), 2);

    // A position and a width; a bad height counts as not set.
    dialogos.Add(medir);
    TModuloDatos::EditarRegistroINI("A=1\r\n", "", "", ";", "", "Formato=30,40,500,x");
    EXPECT_EQ(posicion, QPoint(30, 40));
    EXPECT_EQ(geometria.width(), 500);
    // The 30 and 40 placed that window but are not kept, whereas its width of 500 is, as the next
    // call shows.
    EXPECT_EQ(LeftGENERINI, 0);
    EXPECT_EQ(TopGENERINI, 0);

    // The next editor keeps the width, centred again.
    dialogos.Add(medir);
    // This call passes no Formato, so the 500 can come from the remembered width alone; the design
    // width would be 420.
    TModuloDatos::EditarRegistroINI("A=1\r\n", "", "", ";", "", "");
    EXPECT_EQ(geometria.width(), 500);
    EXPECT_LE(qAbs(geometria.center().x() - pantalla.center().x()), 2);
}

} // namespace
