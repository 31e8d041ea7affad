// The progress window while a listing is made: Escape asks whether to go on,
// the answer reaches the report between records, and the label keeps being
// repainted.
#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEPROG.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TLabel.h"

#include "support/ColumnasPrueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList preguntas;
QString respuesta;
void Responder(const QString& Tipo, const QString& Texto, const QString& Defecto, QString& Respuesta)
{
    preguntas << Tipo + "|" + Texto + "|" + Defecto;
    Respuesta = respuesta;
}

class VentanaProgreso : public ::testing::Test {
protected:
    void SetUp() override
    {
        anterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        preguntas.clear();
        CancelarListado = false;
    }
    void TearDown() override
    {
        ServicioMensaje = anterior;
        CancelarListado = false;
    }
    TServicioMensaje anterior = nullptr;
};

TEST_F(VentanaProgreso, EscapePreguntaSiSigueElListado)
{
    struct Caso {
        const char* respuesta;
        bool cancelado;
    };
    const Caso casos[] = {{"NO", true}, {"SI", false}, {"", true}};
    TfGENEPROG ventana;
    ventana.show();
    for (const Caso& c : casos) {
        respuesta = c.respuesta;
        CancelarListado = !c.cancelado;
        QTest::keyClick(&ventana, Qt::Key_Escape);
        EXPECT_EQ(CancelarListado, c.cancelado) << c.respuesta;
        EXPECT_TRUE(ventana.isVisible()) << c.respuesta; // the work under way closes it, not Escape
    }
    EXPECT_EQ(preguntas.size(), 3);
    EXPECT_EQ(preguntas.value(0),
              "C|El listado será cancelado a continuación. ¿Desea continuar con el listado?|NO");
    // Other keys ask nothing.
    QTest::keyClick(&ventana, Qt::Key_A);
    EXPECT_EQ(preguntas.size(), 3);
}

// A report that polls the flag stops after the record during which the user said "NO".
TEST_F(VentanaProgreso, ElListadoSeDetieneTrasElRegistroEnCurso)
{
    for (const char* r : {"NO", "SI"}) {
        respuesta = r;
        CancelarListado = false;
        TfGENEPROG ventana;
        ventana.show();
        TDataSet datos;
        auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftInteger)});
        for (int i = 1; i <= 20; ++i)
            rs->AppendRow({Variant(i)});
        datos.SetRecordset(rs);
        datos.Open();
        TQuickRep informe(nullptr);
        informe.DataSet = &datos;
        informe.Cancelado = [] { return CancelarListado; };
        auto* detalle = new TQRBand(nullptr, &informe, TQRBandType::rbDetail);
        detalle->Height = 20;
        QStringList impresos;
        detalle->BeforePrint = [&](TComponent*, bool&) {
            impresos << datos.FieldByName("Codigo")->AsString();
            if (impresos.size() == 5)
                QTest::keyClick(&ventana, Qt::Key_Escape);
        };
        QTemporaryDir carpeta;
        ASSERT_TRUE(informe.ExportToPDF(carpeta.filePath("x.pdf")));
        EXPECT_EQ(impresos.size(), QString(r) == "NO" ? 5 : 20) << r;
    }
}

// While the work lets events through, the label is repainted every second
// even when its text has not changed.
TEST_F(VentanaProgreso, LaEtiquetaSeRepintaCadaSegundo)
{
    TfGENEPROG ventana;
    ventana.EditProgreso->SetCaption("Generando PDF...");
    ventana.show();
    struct ContarPintado : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++n;
            return false;
        }
    } contador;
    QCoreApplication::processEvents();
    ventana.EditProgreso->installEventFilter(&contador);
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 2300) {
        QTest::qSleep(50); // busy work
        QCoreApplication::processEvents();
    }
    EXPECT_GE(contador.n, 2);
}

} // namespace
