// The print engine against the company's layouts: the page format of a
// layout row, the fallback to the current layout, the print control, and
// what the form's creation takes from the layout.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/printing/DADERAVA.h"

#include <memory>

namespace {

// Fixture that gives each test a company database with an IMPRESO table of known layouts, and sets
// the global print settings the form works from.
class Impresos : public EntornoEstructura {
protected:
    QString controlAnterior;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        PathBaseDatosGeneral = CarpetaInstalacion();
        // This setting is a static that outlives the test, so its value is kept here before a test
        // overwrites it, and TearDown puts it back.
        controlAnterior = TModuloDatos::ParamGeneralesControlImpresionGeneral;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("IMPRESO", "?EMPRESA1", ""));
        // The columns are Codigo, Modo, Formato and TablaControlImpresion. The sizes cover a named
        // format, a turned one, a width and height in millimetres, and two whose numbers cannot be
        // read.
        const char* filas[][4] = {
            {"A4", "Grafico", "A4", ""},
            {"A5AP", "Grafico", "A5-Apaisado", ""},
            {"ETIQ", "Grafico", "100x150", ""},
            {"ETIQAP", "Grafico", "100x150 Apaisado", ""},
            {"APAIS", "Grafico", "70xAp Apaisado", ""},
            {"SINF", "Texto", "Sin Formato", "FACTURA"},
            {"ASC", "ASCII", "A4", ""},
            {"WORD", "MSWord", "A4", ""},
        };
        for (const auto& f : filas)
            Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO IMPRESO (Codigo, Modo, Formato, TablaControlImpresion) "
                                                "VALUES ('%1', '%2', '%3', '%4')")
                                     .arg(f[0], f[1], f[2], f[3]));
        CodigoImpresoActual = "A4";
        PrevisualizarImpreso = false;
        OmitirDialogoImpresora = false;
    }
    void TearDown() override
    {
        TModuloDatos::ParamGeneralesControlImpresionGeneral = controlAnterior;
        CodigoImpresoActual.clear();
        PrevisualizarImpreso = false;
        EntornoEstructura::TearDown();
    }
    // Creation already acts on CodigoImpresoActual and PrevisualizarImpreso, so a test sets both
    // before it calls this.
    std::unique_ptr<TfDADERAVA> Crear() { return std::make_unique<TfDADERAVA>(Application()); }
};

TEST_F(Impresos, TheFormatOfALayoutRow)
{
    struct Caso {
        const char* codigo;
        const char* actual;
        bool encontrado;
        int ancho, alto;
        bool texto;
    };
    const Caso casos[] = {
        {"A4", "A4", true, 210, 297, false},
        {"A5AP", "A4", true, 210, 148, false},
        {"ETIQ", "A4", true, 100, 150, false},
        {"ETIQAP", "A4", true, 297, 210, false},   // "150 Apaisado" is no whole number
        {"APAIS", "A4", true, 297, 210, false},
        {"SINF", "A4", true, 210, 297, true},
        {"NOEXISTE", "A5AP", true, 210, 148, false}, // the current layout instead
        {"NOEXISTE", "TAMPOCO", false, 1, 2, false}, // nothing changes
    };
    auto f = Crear();
    ASSERT_TRUE(f->Impreso->Active());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        CodigoImpresoActual = c.actual;
        // No row gives a page of 1 by 2, so the last case can tell fields left alone from fields
        // filled with some default.
        f->PaginaWidth = 1;
        f->PaginaHeight = 2;
        f->EsModoTexto = false;
        EXPECT_EQ(f->CargarFormato(c.codigo), c.encontrado);
        EXPECT_EQ(f->PaginaWidth, c.ancho);
        EXPECT_EQ(f->PaginaHeight, c.alto);
        EXPECT_EQ(f->EsModoTexto, c.texto);
    }
}

TEST_F(Impresos, ThePrintControlThatApplies)
{
    auto f = Crear();
    // The row of SINF names FACTURA, yet the result follows the general parameter: "Ninguno" while
    // that is empty, its own text otherwise.
    TModuloDatos::ParamGeneralesControlImpresionGeneral.clear();
    ASSERT_TRUE(f->CargarFormato("SINF"));
    EXPECT_EQ(f->ControlImpresion, "Ninguno");
    TModuloDatos::ParamGeneralesControlImpresionGeneral = "Aviso";
    ASSERT_TRUE(f->CargarFormato("SINF"));
    EXPECT_EQ(f->ControlImpresion, "Aviso");
}

TEST_F(Impresos, CreationDropsThePreviewOfModesThatNeverShowOne)
{
    const struct {
        const char* codigo;
        // A code with no row keeps the preview, since there is no mode that could drop it.
        bool previsualizar;
    } casos[] = {{"A4", true}, {"ASC", false}, {"WORD", false}, {"NOEXISTE", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        CodigoImpresoActual = c.codigo;
        // Creation may have turned this global off in the round before, so every round sets it
        // again.
        PrevisualizarImpreso = true;
        auto f = Crear();
        EXPECT_EQ(PrevisualizarImpreso, c.previsualizar);
    }
}

TEST_F(Impresos, DestructionClearsTheJobsSettings)
{
    FormularioLlamador = "fPRUEBA";
    MarcaAguaImpreso = "COPIA";
    OmitirDialogoImpresora = true;
    CodigoImpresoActual = "ETIQ";
    PrevisualizarImpreso = true;
    // The form is destroyed within this statement. The caller, the watermark and the skipped
    // printer dialog belong to one job and are cleared, while the layout code and the preview
    // choice must survive it.
    Crear().reset();
    EXPECT_TRUE(FormularioLlamador.isEmpty());
    EXPECT_TRUE(MarcaAguaImpreso.isEmpty());
    EXPECT_FALSE(OmitirDialogoImpresora);
    EXPECT_EQ(CodigoImpresoActual, "ETIQ");
    EXPECT_TRUE(PrevisualizarImpreso);
}

} // namespace
