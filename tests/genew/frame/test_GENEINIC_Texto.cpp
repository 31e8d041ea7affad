// The frame's text utilities: the fast replace against Qt's own, HTML
// wrapping, the error-list report, Base64 of a file, INI sections and acronyms.
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TComponent.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

using Flags = TReplaceFlags;

TEST(StringReplaceBoyerMoore, Cases)
{
    struct Caso {
        QString fuente, buscado, nuevo;
        Flags flags;
        QString esperado;
    };
    // Matches are taken from the left and don't overlap: in "aaa" the first two letters become x
    // and the search goes on after them, where a single a is left, giving "xa".
    const QList<Caso> casos = {
        {"aaa", "aa", "x", rfReplaceAll, "xa"},
        {"a=b=c", "=", "$IGUAL$", rfReplaceAll, "a$IGUAL$b$IGUAL$c"},
        {"a=b", "=", "$IGUAL$", rfReplaceAll, "a$IGUAL$b"},
        {"a=b=c", "=", "$IGUAL$", {}, "a$IGUAL$b=c"},                 // the first only
        {"ab", "abc", "x", rfReplaceAll, "ab"},                        // find text longer than the source
        {"abc", "", "x", rfReplaceAll, "abc"},                         // empty find text
        {"", "a", "x", rfReplaceAll, ""},
        {"abc", "abc", "", rfReplaceAll, ""},                          // the whole text, replaced by nothing
        {"xabcx", "abc", "[$&]", rfReplaceAll, "x[$&]x"},              // no pattern syntax in the replacement
        {"abcabd", "abd", "X", rfReplaceAll, "abcX"},                  // a false candidate before the match
        {"l1\r\nl2\r\n", "\r\n", "$CRLF$", rfReplaceAll, "l1$CRLF$l2$CRLF$"},
        {"Año €uro año", "año", "-", rfReplaceAll, "Año €uro -"},      // exact case
        {"Año €uro año", "AÑO", "-", rfReplaceAll | rfIgnoreCase, "- €uro -"},
        {"Año año", "aÑo", "-", rfIgnoreCase, "- año"},
        {"xx€UROyy", "€uro", "E", rfIgnoreCase, "xxEyy"},             // the original text around it is kept
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.fuente + " / " + c.buscado).toStdString());
        EXPECT_EQ(TfGENEINIC::StringReplaceBoyerMoore(c.fuente, c.buscado, c.nuevo, c.flags, ""), c.esperado);
    }
}

// Against Qt's own replace, on small alphabets so that matches are frequent
// and overlapping candidates common; code units far apart in the table too.
TEST(StringReplaceBoyerMoore, AsQtReplaceOnRandomTexts)
{
    // The fixed seed repeats the same texts from run to run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 azar(2924);
    const QList<QString> alfabetos = {"ab", "abc", QString::fromUtf16(u"a\u20ACz\uFFFF"), "aAbB"};
    auto texto = [&](const QString& alfabeto, int largo) {
        QString t;
        for (int i = 0; i < largo; ++i)
            t += alfabeto[std::uniform_int_distribution<int>(0, int(alfabeto.size()) - 1)(azar)];
        return t;
    };
    for (int vuelta = 0; vuelta < 20000; ++vuelta) {
        const QString& alfabeto = alfabetos[vuelta % alfabetos.size()];
        const QString fuente = texto(alfabeto, std::uniform_int_distribution<int>(0, 40)(azar));
        // At least one character long: Qt's replace inserts the new text around each character
        // when the find text is empty, while the function tested here returns the source
        // unchanged.
        const QString buscado = texto(alfabeto, std::uniform_int_distribution<int>(1, 5)(azar));
        // The replacement uses letters found in none of the alphabets, so it can't form new
        // matches with the text around it.
        const QString nuevo = texto("xy", std::uniform_int_distribution<int>(0, 3)(azar));
        // The fourth alphabet comes up when vuelta % 4 is 3. Testing % 8 splits those rounds in
        // half, so the mixed-case texts are compared both with and without regard to case.
        const bool mayusculas = alfabeto == "aAbB" && vuelta % 8 == 3;
        const Qt::CaseSensitivity cs = mayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive;
        SCOPED_TRACE((fuente + " / " + buscado + " / " + nuevo).toStdString());

        QString todas = fuente;
        todas.replace(buscado, nuevo, cs);
        QString primera = fuente;
        // Qt's replace changes all matches, so the expected result for the first match alone is
        // built by finding it and replacing just that stretch.
        if (const qsizetype i = primera.indexOf(buscado, 0, cs); i >= 0)
            primera.replace(i, buscado.size(), nuevo);
        const Flags extra = mayusculas ? Flags(rfIgnoreCase) : Flags();
        // A fatal check, so the run stops at the first text that differs instead of reporting
        // thousands.
        ASSERT_EQ(TfGENEINIC::StringReplaceBoyerMoore(fuente, buscado, nuevo, rfReplaceAll | extra), todas);
        ASSERT_EQ(TfGENEINIC::StringReplaceBoyerMoore(fuente, buscado, nuevo, extra), primera);
    }
}

TEST(FmtTextoHTML, LaterItemsWrapEarlierOnes)
{
    struct Caso {
        QString atributos, esperado;
    };
    // Items are applied from left to right, each around the result so far: Negrita makes <b>x</b>
    // and Color=Azul then puts the font tag outside it.
    const QList<Caso> casos = {
        {"Negrita,Color=Azul", "<font color=\"blue\"><b>x</b></font>"},
        {"Color=Azul,Negrita", "<b><font color=\"blue\">x</font></b>"},
        {"Color=Rojo", "<font color=\"red\">x</font>"},
        {"Color=Verde", "<font color=\"green\">x</font>"},
        {"Color=Amarillo", "<font color=\"yellow\">x</font>"},
        {"Color=Cyan", "<font color=\"cyan\">x</font>"},
        {"Color=Magenta", "<font color=\"magenta\">x</font>"},
        {"Color=Morado", "<font color=\"purple\">x</font>"},
        {"negrita,Color=Gris, Negrita,", "x"}, // items compared exactly; unknown ones ignored
        {"", "x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.atributos.toStdString());
        EXPECT_EQ(TfGENEINIC::FmtTextoHTML(c.atributos, "x"), c.esperado);
    }
}

// What the detail viewer was asked to show.
struct TDetalle {
    QString texto, titulo, opciones;
};
// The viewer is created through the class registry, so the test holds no pointer to it; the calls
// are recorded outside the object for that reason.
QList<TDetalle> detalles;

// Takes the place of the real viewer under the name TfGENEDETA. Q_INVOKABLE makes MostrarDetalle
// callable by name through Qt's meta-object, so its name and parameter types must stay as they
// are. Q_OBJECT in a source file is also why the .moc is included at the end.
class TfGENEDETAPrueba : public QObject, public TComponent {
    Q_OBJECT
public:
    // The owner goes to TComponent; the QObject parent stays null.
    explicit TfGENEDETAPrueba(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones)
    {
        detalles.append({Texto, Titulo, Opciones});
    }
};

// Replaces two pieces of global state, the registered viewer and FuenteAplicacion, and puts them
// back in TearDown, which also runs after a failed test.
class ListaErrores : public ::testing::Test {
protected:
    std::optional<QFont> fuenteAnt;
    void SetUp() override
    {
        fuenteAnt = FuenteAplicacion;
        // The family name appears in the generated HTML, so a fixed one keeps the expected text
        // the same on any machine.
        FuenteAplicacion = QFont("Fuente Prueba");
        detalles.clear();
        RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new TfGENEDETAPrueba(owner); });
    }
    void TearDown() override
    {
        UnRegisterClass("TfGENEDETA");
        FuenteAplicacion = fuenteAnt;
    }
};

TEST_F(ListaErrores, ErrorsAndWarningsAsOneHtmlReportRepeatsOnce)
{
    // Errors are reported before warnings although a warning comes first in the list. "falta el
    // CLIENTE" counts as a repeat because case is ignored, and the first spelling is kept. The
    // line without a marker is dropped.
    TfGENEINIC::VerDetalleListaErrores("$Warning$ Sin fecha de entrega\r\n"
                                       "$Error$ Falta el cliente\r\n"
                                       "Línea de otro tipo\r\n"
                                       "$Error$ falta el CLIENTE\r\n"
                                       "$Error$ Importe negativo\r\n"
                                       "$Warning$ Sin fecha de entrega",
                                       "Comprobación del pedido");
    // Fatal, because the checks below read the first element.
    ASSERT_EQ(detalles.size(), 1);
    const QString sangria = "&nbsp;&nbsp;&nbsp;&nbsp;";
    EXPECT_EQ(detalles[0].texto,
              "<div style=\"font-family:Fuente Prueba; font-size:140%;\">  <center><b><font color=\"blue\">"
              "Comprobación del pedido</font></b></center><hr></div><div style=\"font-family:Fuente Prueba;\">"
              "<br>Los siguientes errores deben subsanarse antes de continuar con el proceso:<br><br>"
              "<font color=\"red\">"
                  + sangria + "<font color=\"red\">Falta el cliente</font><br>" + sangria
                  + "<font color=\"red\">Importe negativo</font><br></font>"
                    "<br>Los siguientes avisos puede que deban tenerse en cuenta antes de continuar con el proceso:"
                    "<br><br>"
                  + sangria + "<font color=\"orange\">Sin fecha de entrega</font><br></div>");
    EXPECT_EQ(detalles[0].titulo, "Comprobación del pedido");
    EXPECT_EQ(detalles[0].opciones, "Interprete=HTML\r\nFormato=640,480");
}

TEST_F(ListaErrores, WithoutErrorOrWarningLinesTheViewerDoesNotOpen)
{
    // The marker counts only at the very start of a line: a single space before $Error$ is enough
    // for the line to be ignored.
    for (const QString& lista : {QString(), QString("Línea\r\nOtra"), QString(" $Error$ no al principio")}) {
        TfGENEINIC::VerDetalleListaErrores(lista, "Título");
        EXPECT_TRUE(detalles.isEmpty()) << lista.toStdString();
    }
    TfGENEINIC::VerDetalleListaErrores("$Warning$ Solo un aviso", "Título");
    ASSERT_EQ(detalles.size(), 1);
    // With warnings alone the error heading is left out as well, not just its lines.
    EXPECT_FALSE(detalles[0].texto.contains("errores deben subsanarse"));
    EXPECT_TRUE(detalles[0].texto.contains("<font color=\"orange\">Solo un aviso</font>"));
}

TEST(ImagenAStringBase64, LinesOf76CharactersAndAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Caso {
        QByteArray datos;
        QList<int> largos; // of the lines
    };
    // Three bytes give four characters, so 57 bytes fill a line of 76 exactly and one more byte
    // needs a padded group of four. 200 bytes make 67 groups, 268 characters: three lines of 76
    // and one of 40.
    const QList<Caso> casos = {
        {QByteArray(), {}},
        {"M", {4}},                                // "TQ=="
        {QByteArray(57, 'x'), {76}},               // exactly one full line, no trailing break
        {QByteArray(58, 'x'), {76, 4}},
        {QByteArray(200, '\xFF'), {76, 76, 76, 40}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.datos.size());
        QFile f(dir.filePath("imagen.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.datos);
        f.close();
        const QString texto = TfGENEINIC::ImagenAStringBase64(f.fileName());
        // Decoding skips the line breaks, so the broken text can be compared with the original
        // bytes directly.
        EXPECT_EQ(QByteArray::fromBase64(texto.toLatin1()), c.datos);
        QList<int> largos;
        // Skipping empty parts makes the empty text of a zero-byte file count as no lines rather
        // than one empty line.
        for (const QString& linea : texto.split(CRLF, Qt::SkipEmptyParts))
            largos << int(linea.size());
        EXPECT_EQ(largos, c.largos);
    }

    // A folder is reported with the same error and message as a path that doesn't exist.
    for (const QString& ausente : {dir.filePath("no.png"), dir.path()}) {
        try {
            TfGENEINIC::ImagenAStringBase64(ausente);
            ADD_FAILURE() << "no error for " << ausente.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "No se encuentra el archivo: " + ausente);
        }
    }
}

TEST(GetSeccionesTexto, SectionNamesOnePerLine)
{
    struct Caso {
        QString texto, esperado;
    };
    // A match runs from the first opening bracket of a line to the last closing one, and the
    // brackets inside it are removed too: "[A] y [B]" gives the single name "A y B". Brackets
    // needn't start the line, as x=[1] shows, and each name is followed by a line break.
    const QList<Caso> casos = {
        {"[General]\r\nClave=1\r\n[Otros]", "General\r\nOtros\r\n"},
        {"Clave=1\r\nOtra=2", ""},
        {"[A] y [B]\r\nx=[1]", "A y B\r\n1\r\n"}, // greedy within a line, never across one
        {"[Sin cerrar\r\n]", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(TfGENEINIC::GetSeccionesTexto(c.texto), c.esperado);
    }
}

TEST(GetAcronimoParametroCfg, InitialsOfAllWordsButTheLast)
{
    struct Caso {
        QString parametro, esperado;
    };
    // A capital letter starts a word, and spaces are dropped: FechaDeEntrega gives F and D, then
    // the last word whole, FDEntrega. A single word is itself the last one and comes back
    // unchanged.
    const QList<Caso> casos = {
        {"FechaDeEntrega", "FDEntrega"},
        {"Fecha De Entrega", "FDEntrega"},
        {"SerieFacturasVentaPorDefecto", "SFVPDefecto"},
        {"Serie", "Serie"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametro.toStdString());
        EXPECT_EQ(TfGENEINIC::GetAcronimoParametroCfg(c.parametro), c.esperado);
    }
}

} // namespace

#include "test_GENEINIC_Texto.moc"
