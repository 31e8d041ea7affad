/*
 * Checks colour styles read from text files: parsing, the fallbacks for colours a file leaves out,
 * activation, and the helpers that colour a single control. The fixture writes each style into a
 * temporary folder, LoadFromFile turns it into an object and SetStyle makes it the active one.
 * Loading alone changes nothing; an active style feeds ColorToRGB and the application's palette
 * and style sheet. As it is shared by the whole process, the fixture drops it after each test.
 */
#include "platform/ui/Graphics.h"
#include "platform/ui/TStyleManager.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Estilos : public ::testing::Test {
protected:
    void TearDown() override { TStyleManager::SetStyle(nullptr); }
    // Replaces a file of the same name, so a loop can reuse one, and closes it on return, before
    // the style is loaded.
    QString Escribir(const QString& nombre, const QByteArray& texto)
    {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return ruta;
    }
    QTemporaryDir carpeta;
};

} // namespace

TEST_F(Estilos, PaletaYHojaDeEstilo)
{
    // clDesconocido is a name the loader does not know; it is passed over and the rest still
    // loads.
    const QString ruta = Escribir("Noche.estilo", "; oscuro\n[Estilo]\nNombre=Noche de prueba\n"
                                                 "[ColoresSistema]\nclWindow=$00202020\nclWindowText=$00E0E0E0\n"
                                                 "clDesconocido=$00000000\n"
                                                 "[ColoresElementos]\nscEdit=$00303030\n"
                                                 "[ColoresFuente]\nsfTextLabelNormal=$00C0C0C0\n");
    // No call names this file: it is found by having the style's folder and base name.
    Escribir("Noche.qss", "QToolTip { padding: 2px; }");
    const auto estilo = TStyleManager::LoadFromFile(ruta);
    EXPECT_EQ(estilo->Name(), "Noche de prueba");
    EXPECT_EQ(estilo->GetSystemColor(clWindow), TColor(0x202020));
    EXPECT_EQ(estilo->GetSystemColor(clBtnFace), StandardSystemColor(15)) << "not given: the standard scheme";
    EXPECT_EQ(estilo->GetSystemColor(clNavy), clNavy) << "not a system colour";
    EXPECT_EQ(estilo->GetStyleColor("scEdit"), TColor(0x303030));
    // The file gives neither scListView nor scPanel: the first falls back to its clWindow, the
    // second to the standard button face.
    EXPECT_EQ(estilo->GetStyleColor("scListView"), TColor(0x202020)) << "stands on the window colour";
    EXPECT_EQ(estilo->GetStyleColor("scPanel"), StandardSystemColor(15));
    EXPECT_EQ(estilo->GetStyleFontColor("sfTextLabelNormal"), TColor(0xC0C0C0));
    EXPECT_EQ(estilo->GetStyleFontColor("sfGridItemNormal"), TColor(0xE0E0E0)) << "the window text";
    EXPECT_EQ(estilo->StyleSheet(), "QToolTip { padding: 2px; }");

    EXPECT_EQ(ColorToRGB(clWindow), TColor(0xFFFFFF)) << "not active yet";
    TStyleManager::SetStyle(estilo);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Noche de prueba");
    EXPECT_EQ(ColorToRGB(clWindow), TColor(0x202020));
    EXPECT_EQ(qApp->palette().color(QPalette::Base), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(qApp->palette().color(QPalette::Text), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(qApp->styleSheet(), "QToolTip { padding: 2px; }");

    TStyleManager::SetStyle(nullptr);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(TStyleManager::GetStyleColor("scEdit"), TColor(0xFFFFFF));
    EXPECT_EQ(ColorToRGB(clWindow), TColor(0xFFFFFF));
}

TEST_F(Estilos, ArchivosQueNoSonEstilos)
{
    EXPECT_THROW(TStyleManager::LoadFromFile(carpeta.filePath("NoExiste.estilo")), EStyleError);
    for (const char* color : {"blanco", "$FFFFFF", "$00GGFFFF", "$01FFFFFF"}) {
        const QString ruta = Escribir("Malo.estilo", QByteArray("[ColoresSistema]\nclWindow=") + color + "\n");
        try {
            TStyleManager::LoadFromFile(ruta);
            ADD_FAILURE() << color;
        } catch (const EStyleError& e) {
            EXPECT_TRUE(e.Message().contains("línea 2")) << e.Message().toStdString();
        }
    }
    // Without a name the file's gives it.
    EXPECT_EQ(TStyleManager::LoadFromFile(Escribir("Claro.estilo", ""))->Name(), "Claro");
}

TEST_F(Estilos, ColoresDeControles)
{
    QWidget control;
    EXPECT_EQ(ControlFontColor(&control), clWindowText);
    SetControlFontColor(&control, clRed);
    EXPECT_EQ(ControlFontColor(&control), clRed);
    EXPECT_EQ(control.palette().color(QPalette::WindowText), QColor(Qt::red));
    // Must also turn on autoFillBackground, since a child widget does not otherwise paint its
    // Window colour.
    ApplyControlColor(&control, QPalette::Window, clInfoBk);
    EXPECT_EQ(control.palette().color(QPalette::Window), QColor(255, 255, 225));
    EXPECT_TRUE(control.autoFillBackground());
    // Red goes in the lowest byte: 1, 2, 3 gives 0x030201.
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), TColor(0x030201));
    EXPECT_EQ(SystemColorIndex("clBtnFace"), 15);
    EXPECT_EQ(SystemColorName(24), "clInfoBk");
    // Names are case-sensitive; a small f is enough for -1.
    EXPECT_EQ(SystemColorIndex("clBtnface"), -1);
}
