/*
 * Checks how the frame turns a style and its ThemesConfig.ini into icons, colours, backgrounds and
 * logos. Much of the state is global (DirectorioEjecutable, ModosAplicacion, AspectoAplicacion),
 * so the program folder and mode must be in place before CargarEstiloAplicacion, and that call
 * must come before CargarConfiguracionTema, which picks the theme section by the loaded style. A
 * test that calls ProgramaPropio works on files it writes or copies into a temporary folder;
 * without that call, style lookups go to the Styles folder that the build places beside the
 * program.
 */
#include "FormularioPrueba.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStyleManager.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Replaces any earlier content and writes the text as UTF-8 with its line ends untouched. The file
// is closed on return, so a loader can read it at once. A failed open ends only this helper: the
// failure is recorded, but the calling test goes on.
void Escribir(const QString& ruta, const QString& texto)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
}

// A picture of one colour, saved in the format its extension names.
void Imagen(const QString& ruta, QSize tamano, QColor color)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    ASSERT_TRUE(imagen.save(ruta));
}

// Stays on the build's own folder even after ProgramaPropio has redirected DirectorioEjecutable.
// It ends in a slash, so callers append "Styles" directly.
QString ProgramaConEstilos() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

// Each test gets a new fixture, hence an empty Styles folder and a frame with no theme loaded. The
// temporary folder is deleted with the fixture.
class Temas : public AspectoPrueba {
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything else here. A fatal failure in SetUp keeps the
        // test body from running, so the tests can rely on the folder being there.
        AspectoPrueba::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(QDir(carpeta.path()).mkdir("Styles"));
    }
    // A program folder of its own: Styles holds what the test writes.
    void ProgramaPropio() { DirectorioEjecutable = carpeta.path() + QLatin1Char('/'); }
    // Points into the temporary folder whether or not ProgramaPropio has been called, so files can
    // be written before or after the switch.
    QString Estilos(const QString& archivo) const { return carpeta.path() + "/Styles/" + archivo; }

    QTemporaryDir carpeta;
    TfGENEINIC marco;
};

// Registered as the browser window while it lives: the addresses the frame
// shows in it.
class Navegador {
public:
    Navegador()
    {
        // The edit must be called URL, because the callback in Esperar finds it by that name.
        RegisterClass("TfGENEWEBB", [](TComponent* owner) -> TComponent* {
            auto* f = new TForm(owner);
            auto* url = new TEdit(f, f);
            url->SetName("URL");
            return f;
        });
    }
    // The registry is global, so the entry is removed here; otherwise the substitute window would
    // stay registered for later tests.
    ~Navegador() { UnRegisterClass("TfGENEWEBB"); }
    // Each window shown records its address and is closed.
    void Esperar(int n)
    {
        // Queues one answer per expected window, so it must be called before the action that opens
        // them. The callbacks keep a pointer to this object, which therefore has to outlive the
        // windows.
        for (int i = 0; i < n; ++i)
            dialogos.Add([this](TForm& f) {
                abiertas << QUrl(f.findChild<QLineEdit*>("URL")->text());
                f.close();
            });
    }
    TScriptedModalDialogs dialogos;
    QList<QUrl> abiertas;
};

// [THEME_Prueba] has no SectionColorSet, which triggers the fallback to [THEME_Default].
// [BUTTON_ICONS] repeats keys, with the empty value last for pbD and first for pbE.
// SeccionSinIconosYArchivosQueFaltan replaces the line "IconSet=Propia" by its exact text, so a
// change to it must be made there too. The text holds a non-ASCII separator and has to be read as
// UTF-8.
const char* ConfiguracionPrueba = "[THEME_Default]\r\n"
                                  "IconSet=Basica\r\n"
                                  "SectionColorSet=COLORESBASE\r\n"
                                  "ThemeFeatures=FontName=DejaVu Serif,PrettyGrid\r\n"
                                  "ThemeHintText=Base\r\n"
                                  "\r\n"
                                  "[THEME_Prueba]\r\n"
                                  "IconSet=Propia\r\n"
                                  "ThemeFeatures=Dark\r\n"
                                  "ThemeHintText=Propio·URL=https://example.org/tema\r\n"
                                  "\r\n"
                                  "[COLORESBASE]\r\n"
                                  "clNavy=$00400000\r\n"
                                  "\r\n"
                                  "[BUTTON_ICONS]\r\n"
                                  "pbA=0,0\r\n"
                                  "pbB=16,0\r\n"
                                  "pbA=32,0\r\n"
                                  "pbC=\r\n"
                                  "pbD=48,0\r\n"
                                  "pbD=\r\n"
                                  "pbE=\r\n"
                                  "pbE=16,16\r\n"
                                  "\r\n"
                                  "[MENUBUTTONS]\r\n"
                                  "mbFicheros=Archivo,Fichero,\r\n"
                                  "mbVacio=\r\n";

} // namespace

TEST_F(Temas, CargaDelTemaYSusValoresPorDefecto)
{
    ProgramaPropio();
    // Colours in a style file are written blue, green, red: $00102030 is red 0x30, green 0x20,
    // blue 0x10, the QColor expected further down.
    Escribir(Estilos("Prueba.estilo"), "[ColoresSistema]\nclBtnFace=$00102030\n");
    Escribir(Estilos("ThemesConfig.ini"), QString::fromUtf8(ConfiguracionPrueba));
    QImage tira(64, 32, QImage::Format_ARGB32);
    tira.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted when it is saved. The red square is the cell at 16,0, the position listed for pbB.
    QPainter(&tira).fillRect(16, 0, 16, 16, Qt::red);
    ASSERT_TRUE(tira.save(Estilos("Propia.png")));
    ASSERT_TRUE(CargarEstiloAplicacion("Prueba"));
    marco.CargarBitmapsEstandar();
    marco.CargarConfiguracionTema();

    // Icon set from the style; its section lacks the colour set, so the
    // colour set and every later key come from the default section.
    EXPECT_EQ(marco.ThemeIcons.size(), QSize(64, 32));
    EXPECT_EQ(marco.ThemeColorSet.Values("clNavy"), "$00400000");
    EXPECT_EQ(marco.ThemeFeatures, "FontName=DejaVu Serif,PrettyGrid");
    EXPECT_EQ(marco.ThemeHintText, "Base");
    // Transparent parts of the strip show the style's button face.
    EXPECT_EQ(marco.ThemeIcons.toImage().pixelColor(0, 0), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(marco.ThemeIcons.toImage().pixelColor(20, 4), QColor(Qt::red));

    // A repeated button keeps its last position; an empty last value drops it.
    EXPECT_EQ(marco.ThemeIconsList.Values("pbA"), "32,0");
    EXPECT_EQ(marco.ThemeIconsList.Values("pbB"), "16,0");
    EXPECT_EQ(marco.ThemeIconsList.IndexOfName("pbC"), -1);
    // pbD had 48,0 and loses it to the empty line that follows, while pbE keeps 16,16 because its
    // empty line comes first.
    EXPECT_EQ(marco.ThemeIconsList.IndexOfName("pbD"), -1);
    EXPECT_EQ(marco.ThemeIconsList.Values("pbE"), "16,16");
    // Two prefixes and a trailing comma: two lines with the icon's name.
    EXPECT_EQ(marco.ThemeMenuIconsList.Text(), "Archivo=mbFicheros\r\nFichero=mbFicheros\r\n");

    // A button without a themed icon keeps its resource picture.
    QPixmap propio(16, 16);
    propio.fill(Qt::green);
    // For a name that isn't in ThemeIconsList the pixmap passed in is left as it was, so callers
    // can preload it with their own picture.
    marco.AsignarIcono("pbNoListado", propio);
    EXPECT_EQ(propio.toImage().pixelColor(8, 8), QColor(Qt::green));
    // pbB stands at 16,0, so the 16 by 16 piece cut from the strip is the red square.
    marco.AsignarIcono("pbB", propio);
    EXPECT_EQ(propio.toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(propio.size(), QSize(16, 16));
}

TEST_F(Temas, SeccionSinIconosYArchivosQueFaltan)
{
    ProgramaPropio();
    // A section header with no colours is enough for a style file to load.
    Escribir(Estilos("Prueba.estilo"), "[Estilo]\n");
    QString config = QString::fromUtf8(ConfiguracionPrueba);
    // The reverse of the previous test: the section now names a colour set but no icon set, so the
    // icon set name comes from the default section, which says Basica.
    config.replace("IconSet=Propia\r\n", "SectionColorSet=COLORESBASE\r\n");
    Escribir(Estilos("ThemesConfig.ini"), config);
    ASSERT_TRUE(CargarEstiloAplicacion("Prueba"));
    // The default section's icon set is missing: the file error escapes.
    try {
        marco.CargarConfiguracionTema();
        ADD_FAILURE() << "a missing icon strip must raise";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("Basica.png")) << e.Message().toStdString();
    }
    Imagen(Estilos("Basica.png"), QSize(32, 16), Qt::blue);
    // The same frame is loaded again after the exception, so a failed load must leave it usable.
    // The 32 by 16 size shows that the strip written just above was read.
    marco.CargarConfiguracionTema();
    EXPECT_EQ(marco.ThemeIcons.size(), QSize(32, 16));
    // The style's own section says Dark, but the fallback began at the missing IconSet, and the
    // keys read after it come from the default section as well.
    EXPECT_EQ(marco.ThemeFeatures, "FontName=DejaVu Serif,PrettyGrid");

    QFile::remove(Estilos("ThemesConfig.ini"));
    EXPECT_THROW(marco.CargarConfiguracionTema(), EFOpenError);

    // Outside styled mode nothing is read and the theme stays empty.
    ModosAplicacion = "ADO,evo";
    marco.CargarConfiguracionTema();
    EXPECT_TRUE(marco.ThemeIconsList.IsEmpty());
    EXPECT_TRUE(marco.ThemeIcons.isNull());
}

// Works on the installed Styles folder, so it checks that the data agrees with itself: positions
// lie inside the strip, menu entries point at listed icons, colours can be parsed and the
// background pictures load.
TEST_F(Temas, ElEstiloDeUnaInstalacionNuevaEstaCompleto)
{
    // The build places the Styles folder beside the program.
    EXPECT_TRUE(marco.GetListaEstilos().split("\r\n").contains("Donostia"));
    ASSERT_TRUE(CargarEstiloAplicacion("Donostia"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Donostia");
    EXPECT_EQ(qApp->palette().color(QPalette::Window), ColorToQColor(TStyleManager::GetSystemColor(clBtnFace)));
    // The digits are in TColor order, blue first: the same 0xF6F1EC that ReglasDeColores expects
    // for clBtnFace under Donostia.
    EXPECT_EQ(ColorAHexadecimal(clBtnFace), "F6F1EC") << "the common routines read the style's colours";

    marco.CargarBitmapsEstandar();
    // Taken between the two loads: CargarBitmapsEstandar brings the resource pictures and
    // CargarConfiguracionTema replaces them, so a later copy would no longer hold the resource
    // version.
    const QImage manoRecurso = marco.BMPSeleccionado.toImage();
    EXPECT_EQ(marco.BMPSeleccionado.size(), QSize(16, 16));
    ASSERT_NO_THROW(marco.CargarConfiguracionTema());
    EXPECT_TRUE(marco.ThemeFeatures.contains("PrettyGrid"));
    const QRect tira = marco.ThemeIcons.rect();
    ASSERT_FALSE(tira.isEmpty());
    for (int i = 0; i < marco.ThemeIconsList.Count(); ++i) {
        const QStringList xy = marco.ThemeIconsList.ValueFromIndex(i).split(',');
        // The whole 16 by 16 cell has to fit, not just its corner: in a strip 64 wide the last
        // valid x is 48.
        EXPECT_TRUE(tira.contains(QRect(xy.value(0).toInt(), xy.value(1).toInt(), 16, 16)))
            << marco.ThemeIconsList[i].toStdString();
    }
    // A name missing from the list would make AsignarIcono leave the picture it was given, so the
    // theme would be applied only in part.
    for (const char* boton : {"pbSinImagen", "mbDefault", "mbDefault3", "pbSeleccionado", "pbDocumentacionElectronicaON",
                              "pbDocumentacionElectronica", "pbSemaforoROJO", "pbSemaforoAMBAR", "pbSemaforoVERDE",
                              "pbSemaforo", "pbContextMenuPanelControl", "pbLedVerde", "pbLedAmbar", "pbLedRojo",
                              "pbInformacion"})
        EXPECT_GE(marco.ThemeIconsList.IndexOfName(boton), 0) << boton;
    // The value of a menu entry is an icon name, which must itself have a position in
    // ThemeIconsList.
    for (int i = 0; i < marco.ThemeMenuIconsList.Count(); ++i)
        EXPECT_GE(marco.ThemeIconsList.IndexOfName(marco.ThemeMenuIconsList.ValueFromIndex(i)), 0);
    for (int i = 0; i < marco.ThemeColorSet.Count(); ++i)
        EXPECT_NO_THROW(ColorDeTexto(marco.ThemeColorSet.ValueFromIndex(i)));
    // The standard pictures now come from the theme.
    QPixmap informacion;
    marco.AsignarIcono("pbInformacion", informacion);
    EXPECT_EQ(marco.BMPInformacion.toImage(), informacion.toImage());
    EXPECT_NE(marco.BMPSeleccionado.toImage(), manoRecurso);
    QPixmap fondo;
    EXPECT_TRUE(fondo.load(DirectorioEjecutable + "Styles/DonostiaBackground.jpg"));
    EXPECT_TRUE(fondo.load(DirectorioEjecutable + "Styles/DefaultBackground.jpg"));
}

TEST_F(Temas, CargaDeEstilos)
{
    ProgramaPropio();
    // "Windows" stands for no custom style and needs no file: the Styles folder is still empty
    // here.
    EXPECT_TRUE(CargarEstiloAplicacion("Windows"));
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    // A failed load returns false and leaves the active style as it was.
    EXPECT_FALSE(CargarEstiloAplicacion("NoExiste"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows");
    // "blanco" can't be read as a colour, so the whole style is refused and no custom style
    // becomes active.
    Escribir(Estilos("Roto.estilo"), "[ColoresSistema]\nclWindow=blanco\n");
    EXPECT_FALSE(CargarEstiloAplicacion("Roto"));
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());

    Escribir(Estilos("Prueba.estilo"), "[Estilo]\n");
    // The listed name ends at the first dot, so Otro.v2.estilo appears as Otro. Roto is listed as
    // well although it doesn't load, since the list goes by file names and not by contents.
    Escribir(Estilos("Otro.v2.estilo"), "[Estilo]\n");
    Escribir(Estilos("ThemesConfig.ini"), "");
    ASSERT_TRUE(QDir(carpeta.path() + "/Styles").mkdir("Carpeta.estilo"));
    QStringList lista = marco.GetListaEstilos().split("\r\n", Qt::SkipEmptyParts);
    // Sorted so that the comparison doesn't depend on the order in which the folder is listed.
    lista.sort();
    EXPECT_EQ(lista, QStringList({"Otro", "Prueba", "Roto"})) << "every style file, folders left out";
}

// Runs eleven colour rules in four modes, compares each result with a fixed value and writes the
// results as a Markdown table. A new mode needs a new column in each rule's esperado, in the loop
// bound and in the table's separator line.
TEST_F(Temas, ReglasDeColores)
{
    // A dark style beside the program's light one.
    ProgramaPropio();
    // The styles are copied because ThemesConfig.ini is extended below, and the installed one must
    // stay unchanged for the other tests.
    for (const QString& archivo : QDir(ProgramaConEstilos() + "Styles").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(ProgramaConEstilos() + "Styles/" + archivo, Estilos(archivo)));
    Escribir(Estilos("Noche.estilo"), "[ColoresSistema]\nclWindow=$001E1E1E\nclWindowText=$00E6E6E6\n"
                                      "clBtnFace=$00302D2D\n[ColoresElementos]\nscPanel=$00282828\n"
                                      "[ColoresFuente]\nsfGridItemNormal=$00DCDCDC\n");
    QFile config(Estilos("ThemesConfig.ini"));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("\r\n[THEME_Noche]\r\nIconSet=DonostiaIconSet\r\nSectionColorSet=NOCHECOLORSET\r\n"
                 "ThemeFeatures=Dark\r\nThemeHintText=Noche\r\n\r\n[NOCHECOLORSET]\r\nclYellow=$0080FFFF\r\n");
    // Closed before the loop so that the added sections are on disk when CargarConfiguracionTema
    // reads the file.
    config.close();

    // nombre labels the table column and the failure messages; the other three are copied to
    // ModosAplicacion, AspectoAplicacion and AnularModalidadCoat, the last as the text SI or NO.
    struct Modo {
        const char* nombre;
        const char* modos;
        const char* aspecto;
        const char* anular;
    };
    const Modo modos[] = {
        {"sin estilo (AnularModalidadCoat)", "ADO,evo", "Windows", "SI"},
        {"estilizado, aspecto Windows", "ADO,evo,Coat", "Windows", "NO"},
        {"estilizado claro (Donostia)", "ADO,evo,Coat", "Donostia", "NO"},
        {"estilizado oscuro (Noche)", "ADO,evo,Coat", "Noche", "NO"},
    };
    struct Regla {
        const char* regla;
        std::function<TColor(TfGENEINIC&, TPanel*)> calcular;
        // One value per mode, in the order of modos: the index of a mode is also the index of its
        // column.
        TColor esperado[4];
    };
    const TColor navyDonostia = 0x823C14;
    // Symbolic and concrete colours are told apart: GetStyleSystemColor(clBtnFace) returns the
    // constant itself without a style but 0xF0F0F0 in styled mode with the Windows look. The clRed
    // given to GetStyleFontColor is its fallback, and sfButtonTextNormal returns it in all four
    // modes.
    const Regla reglas[] = {
        {"GetBetterColor(clWindowText)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(clWindowText); },
         {clBlack, clBlack, clWindowText, clWindowText}},
        {"GetBetterColor(clWhite)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(clWhite); },
         {clWhite, clWhite, clWhite, 0x1E1E1E}},
        {"GetBetterColor(clBlack)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(clBlack); },
         {clBlack, clBlack, 0x30241C, 0xE6E6E6}},
        {"GetBetterColor(clNavy)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(clNavy); },
         {clNavy, clNavy, navyDonostia, clBlack}},
        {"GetBetterColor(clYellow)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(clYellow); },
         {clYellow, clYellow, 0x008CBE, 0x80FFFF}},
        {"GetBetterColor($123456)", [](TfGENEINIC& m, TPanel*) { return m.GetBetterColor(0x123456); },
         {0x123456, 0x123456, 0x123456, 0x123456}},
        {"GetStyleSystemColor(clWindowText)", [](TfGENEINIC& m, TPanel*) { return m.GetStyleSystemColor(clWindowText); },
         {clBlack, clBlack, 0x30241C, 0xE6E6E6}},
        {"GetStyleSystemColor(clBtnFace)", [](TfGENEINIC& m, TPanel*) { return m.GetStyleSystemColor(clBtnFace); },
         {clBtnFace, 0xF0F0F0, 0xF6F1EC, 0x302D2D}},
        {"GetStyleFontColor(sfGridItemNormal, clRed)",
         [](TfGENEINIC& m, TPanel*) { return m.GetStyleFontColor("sfGridItemNormal", clRed); },
         {clRed, clBlack, 0x30241C, 0xDCDCDC}},
        {"GetStyleFontColor(sfButtonTextNormal, clRed)",
         [](TfGENEINIC& m, TPanel*) { return m.GetStyleFontColor("sfButtonTextNormal", clRed); },
         {clRed, clRed, clRed, clRed}},
        {"GetStyleColor(panel)", [](TfGENEINIC& m, TPanel* p) { return m.GetStyleColor(p); },
         {clBtnFace, 0xF0F0F0, 0xF6F1EC, 0x282828}},
    };

    QString tabla = "| regla |";
    for (const Modo& m : modos)
        tabla += QString(" %1 |").arg(m.nombre);
    tabla += "\n|---|---|---|---|---|\n";
    // The modes are the outer loop but the table has a row per rule, so each rule collects its
    // cells here until the end.
    QVector<QStringList> filas(std::size(reglas));
    for (int m = 0; m < 4; ++m) {
        ModosAplicacion = modos[m].modos;
        AspectoAplicacion = modos[m].aspecto;
        AnularModalidadCoat = modos[m].anular;
        CargarEstiloAplicacion(ModosAplicacion.contains("Coat") ? AspectoAplicacion : QString());
        // Created anew for each mode, after the globals are set and the style is loaded, so that
        // no theme value from the previous mode can affect the result.
        TfGENEINIC frame;
        frame.CargarConfiguracionTema();
        TForm f;
        TPanel panel(&f, &f);
        for (size_t r = 0; r < std::size(reglas); ++r) {
            const TColor obtenido = reglas[r].calcular(frame, &panel);
            EXPECT_EQ(obtenido, reglas[r].esperado[m]) << reglas[r].regla << " / " << modos[m].nombre;
            // System colour constants are negative as TColor and are shown by their low byte; the
            // rest appear as eight hexadecimal digits, such as $00F0F0F0.
            filas[r] << (obtenido < 0 ? QString("sistema(%1)").arg(obtenido & 0xFF)
                                      : QString("$%1").arg(uint(obtenido), 8, 16, QChar('0')).toUpper());
        }
    }
    for (size_t r = 0; r < std::size(reglas); ++r)
        tabla += QString("| %1 | %2 |\n").arg(reglas[r].regla, filas[r].join(" | "));
    // The checks above don't stop the test, so the table is written even when some fail and then
    // shows the values actually obtained.
    Escribir(CarpetaArtefactos() + "ReglasDeColores.md", tabla);
}

TEST_F(Temas, OscurecerColor)
{
    // grado is the percentage taken off each channel: 0xFF with 25 keeps 255 × 0.75 = 191.25, so
    // 191 or 0xBF. Negative values brighten: 0x80 with -100 doubles to 256 and is held at 255.
    struct Caso {
        TColor color;
        int grado;
        TColor esperado;
    };
    const Caso casos[] = {
        {0xFFFFFF, 50, 0x808080},  // 127.5 goes to the even 128
        {0x123456, 0, 0x123456},   //
        {0x808080, -100, 0xFFFFFF}, // brightens, held at 255
        {0x0000FF, 25, 0x0000BF},  // 191.25
        {0x010101, 50, 0x000000},  // 0.5 goes to the even 0
        {0x030303, 50, 0x020202},  // 1.5 goes to the even 2
        {0x00FF00, 100, 0x000000}, //
        {0x102030, 200, 0x000000}, // never below 0
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfGENEINIC::OscurecerColor(c.color, c.grado), c.esperado) << std::hex << c.color << " " << c.grado;
}

TEST_F(Temas, IconoEnUnaCelda)
{
    QImage lienzo(40, 20, QImage::Format_RGB32);
    lienzo.fill(Qt::yellow);
    QImage icono(16, 16, QImage::Format_RGB32);
    icono.fill(Qt::red);
    icono.setPixelColor(0, 15, Qt::white); // the see-through colour
    // (0, 15) is the bottom-left pixel. This second white pixel lands at 12 + 1, 2 + 15, which is
    // (13, 17) on the canvas, where the yellow must show through.
    icono.setPixelColor(1, 15, Qt::white);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter pintor(&lienzo);
        // The last two numbers of the rectangle act as right and bottom edges here, not as width
        // and height: the cell runs from x 10 to 30, and the icon starts at 10 + (20 - 16) / 2 =
        // 12. The -1 keeps the cell's own left edge.
        TfGENEINIC::DrawBitmapInCanvas(&pintor, QPixmap::fromImage(icono), QRect(10, 0, 30, 20), -1);
    }
    // A 20-pixel cell from x 10: the icon at (12, 2).
    EXPECT_EQ(lienzo.pixelColor(12, 2), QColor(Qt::red));
    EXPECT_EQ(lienzo.pixelColor(11, 2), QColor(Qt::yellow));
    EXPECT_EQ(lienzo.pixelColor(13, 17), QColor(Qt::yellow)) << "white drawn see-through";
    EXPECT_EQ(lienzo.pixelColor(27, 17), QColor(Qt::red));
    EXPECT_EQ(lienzo.pixelColor(28, 2), QColor(Qt::yellow));

    lienzo.fill(Qt::yellow);
    {
        QPainter pintor(&lienzo);
        // The last argument now replaces the left edge: 4 + (26 - 16) / 2 = 9.
        TfGENEINIC::DrawBitmapInCanvas(&pintor, QPixmap::fromImage(icono), QRect(10, 0, 30, 20), 4);
    }
    // From x 4 to the cell's right edge (29): the icon at x 9.
    EXPECT_EQ(lienzo.pixelColor(9, 2), QColor(Qt::red));
    EXPECT_EQ(lienzo.pixelColor(8, 2), QColor(Qt::yellow));
}

TEST_F(Temas, FondoEImagenInformativaDelTema)
{
    ASSERT_TRUE(CargarEstiloAplicacion("Donostia"));
    marco.CargarConfiguracionTema();
    TForm f;
    f.resize(800, 600);
    auto* fondo = new TImage(&f, &f);
    // AsignarBackgroundTema finds its images by name: Image1 takes the background and ImagenKVO
    // the theme information.
    fondo->SetName("Image1");
    auto* info = new TImage(&f, &f);
    info->SetName("ImagenKVO");
    marco.AsignarBackgroundTema(&f);
    EXPECT_EQ(fondo->Picture().size(), QSize(960, 540));
    // The image is renamed once it has been handled, so the name has to be set back before a later
    // call can find it again.
    EXPECT_EQ(info->Name(), "InfoTheme");
    EXPECT_EQ(info->toolTip(), "\r\n  Tema Donostia  \r\n  Fondos claros y acentos azules  \r\n"
                               "  Rejillas sin líneas verticales  \r\n");
    EXPECT_FALSE(info->isHidden());
    EXPECT_EQ(info->y(), 24);
    EXPECT_EQ(info->x(), 800 - info->width() - 24);

    // Tabbed interface: below the tab bar. A theme without hint lines hides it.
    ModalidadInterfazOperativa = "Tabulada";
    Escala(144);
    info->SetName("ImagenKVO");
    marco.ThemeHintText.clear();
    marco.AsignarBackgroundTema(&f);
    EXPECT_EQ(info->y(), 24 + 33);
    EXPECT_TRUE(info->isHidden());

    // A style without its own background takes the default one; without
    // any, a picture one pixel high.
    AspectoAplicacion = "Otro";
    marco.AsignarBackgroundTema(&f);
    EXPECT_EQ(fondo->Picture().size(), QSize(960, 540));
    ProgramaPropio();
    marco.AsignarBackgroundTema(&f);
    EXPECT_EQ(fondo->Picture().height(), 1);

    // "Basic": nothing at all.
    AspectoAplicacion = "Basic";
    // Cleared first, so that a picture still null after the call shows that none was assigned.
    fondo->SetPicture(QPixmap());
    marco.AsignarBackgroundTema(&f);
    EXPECT_TRUE(fondo->Picture().isNull());
}

TEST_F(Temas, LaImagenInformativaAbreLaPaginaDelTema)
{
    Navegador navegador;
    navegador.Esperar(1);
    marco.ThemeHintText = "Propio·URL=https://example.org/tema·Otra línea";
    TForm f;
    auto* info = new TImage(&f, &f);
    info->SetName("ImagenKVO");
    marco.AsignarBackgroundTema(&f);
    EXPECT_EQ(info->toolTip(), "\r\n  Propio  \r\n  Otra línea  \r\n");
    // Goes through the handler that AsignarBackgroundTema attached; the cases below call the
    // handler directly and change only ThemeHintText, which is read at the moment of the click.
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_EQ(navegador.abiertas.size(), 1);
    EXPECT_EQ(navegador.abiertas[0], QUrl("https://example.org/tema"));

    // Only web pages: a file address in the theme opens nothing.
    marco.ThemeHintText = "URL=file:///etc/passwd";
    marco.OnImagenKVOClick(info);
    marco.ThemeHintText = "Sin dirección";
    marco.OnImagenKVOClick(info);
    EXPECT_EQ(navegador.abiertas.size(), 1);
    EXPECT_EQ(navegador.dialogos.Shown(), 1);
}

TEST_F(Temas, LogotipoDeLaEmpresa)
{
    ProgramaPropio();
    const QString png = carpeta.filePath("LOGO.png");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The red strip covers the left edge, and its colour becomes the see-through one in a PNG
    // logo.
    QPainter(&logo).fillRect(0, 0, 10, 20, Qt::red);
    ASSERT_TRUE(logo.save(png));

    TForm f;
    TImage imagen(&f, &f);
    // Shown first, so that isHidden proves the call hid it. isHidden reads the control's own flag,
    // so the form itself needn't be on screen.
    imagen.show();
    marco.AsignarLogoEmpresa(&imagen, png);
    EXPECT_TRUE(imagen.isHidden()) << "only with VisualizarLogoEmpresaEnMenu";
    VisualizarLogoEmpresaEnMenu = true;
    marco.AsignarLogoEmpresa(&imagen, carpeta.filePath("NOEXISTE.BMP"));
    EXPECT_TRUE(imagen.isHidden());
    marco.AsignarLogoEmpresa(&imagen, png);
    EXPECT_FALSE(imagen.isHidden());
    EXPECT_EQ(imagen.Picture().toImage().pixelColor(5, 5).alpha(), 0) << "red is see-through";
    EXPECT_EQ(imagen.Picture().toImage().pixelColor(20, 5), QColor(Qt::blue));

    // A picture of another kind gets a frame in the window text's colour.
    const QString otro = carpeta.filePath("LOGO.ppm");
    Imagen(otro, QSize(30, 30), Qt::white);
    ASSERT_TRUE(CargarEstiloAplicacion("Windows"));
    AspectoAplicacion = "Windows";
    marco.AsignarLogoEmpresa(&imagen, otro);
    EXPECT_EQ(imagen.Picture().toImage().pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(imagen.Picture().toImage().pixelColor(15, 15), QColor(Qt::white));

    // In a report: the picture keeps its proportions inside the control's.
    const QString ancho = carpeta.filePath("ANCHO.png");
    Imagen(ancho, QSize(200, 100), Qt::blue);
    // The logo isn't scaled; the canvas grows to the control's proportions. A 200 by 100 logo in a
    // square control gives 200 by 200, with white bands of (200 - 100) / 2 = 50 rows above and
    // below.
    const QPixmap cuadrado = TfGENEINIC::LogoEmpresaInforme(ancho, QSize(50, 50));
    ASSERT_EQ(cuadrado.size(), QSize(200, 200));
    EXPECT_EQ(cuadrado.toImage().pixelColor(100, 49), QColor(Qt::white)) << "a band a quarter of the width high";
    EXPECT_EQ(cuadrado.toImage().pixelColor(100, 50), QColor(Qt::blue));
    EXPECT_EQ(cuadrado.toImage().pixelColor(100, 150), QColor(Qt::white));
    const QString alto = carpeta.filePath("ALTO.jpg");
    Imagen(alto, QSize(100, 200), Qt::blue);
    // Here the width grows: a 100 by 200 logo in a control twice as wide as high gives 400 by 200.
    EXPECT_EQ(TfGENEINIC::LogoEmpresaInforme(alto, QSize(100, 50)).size(), QSize(400, 200));
    EXPECT_TRUE(TfGENEINIC::LogoEmpresaInforme(carpeta.filePath("NO.png"), QSize(10, 10)).isNull());
}

// A logo path naming a FIFO or a device: no picture, and the load neither
// waits for a writer nor reads for ever. Should a load open the FIFO, a
// watchdog opens its other end after a while, so the test fails instead of
// hanging.
TEST_F(Temas, UnLogotipoQueNoEsUnArchivoNormalNoSeLee)
{
    // Without this setting AsignarLogoEmpresa hides the image whatever the path, and the test
    // would prove nothing about the file.
    VisualizarLogoEmpresaEnMenu = true;
    const QString fifo = carpeta.filePath("FIFO.BMP");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The links carry picture extensions and lead to the FIFO and the device, so the decision has
    // to rest on what the path resolves to and not on its name.
    ASSERT_TRUE(QFile::link(fifo, carpeta.filePath("ENLACE.PNG")));
    ASSERT_TRUE(QFile::link("/dev/zero", carpeta.filePath("CERO.BMP")));
    // Runs the load on the test's own thread, as widgets and pixmaps require, and returns true if
    // it ended by itself. The watchdog waits up to 100 × 50 ms, about five seconds.
    const auto sinBloquearse = [&fifo](const std::function<void()>& carga) {
        std::atomic<bool> terminado{false};
        std::atomic<bool> desbloqueado{false};
        std::thread vigilante([&] {
            for (int i = 0; i < 100 && !terminado; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (terminado)
                return;
            desbloqueado = true;
            // Opening for writing releases a reader blocked on the FIFO, and closing gives it end
            // of file. With O_NONBLOCK the open fails at once if there is no reader, so the
            // watchdog itself can't hang.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        carga();
        // Set before join, or each load would wait out the full five seconds. The join must come
        // before the return because the thread uses the local flags by reference.
        terminado = true;
        vigilante.join();
        return !desbloqueado;
    };
    TForm f;
    TImage imagen(&f, &f);
    for (const QString& ruta : {fifo, carpeta.filePath("ENLACE.PNG"), carpeta.filePath("CERO.BMP"), QString("/dev/zero")}) {
        SCOPED_TRACE(ruta.toStdString());
        // Shown again on each turn, so that the hidden state checked below comes from this path
        // and not from the previous one.
        imagen.show();
        EXPECT_TRUE(sinBloquearse([&] { marco.AsignarLogoEmpresa(&imagen, ruta); }));
        EXPECT_TRUE(imagen.isHidden());
        QPixmap informe;
        EXPECT_TRUE(sinBloquearse([&] { informe = TfGENEINIC::LogoEmpresaInforme(ruta, QSize(10, 10)); }));
        EXPECT_TRUE(informe.isNull());
    }
}

