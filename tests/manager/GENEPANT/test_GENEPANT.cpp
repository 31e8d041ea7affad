// The splash: its picture from the installation folder or its own, its
// texts, its translation before the frame exists, and the program's cursor.
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/GENEPANT.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The current folder is the installation folder while the splash exists.
class PantallaInicio : public ::testing::Test {
protected:
    // The old folder is remembered before the change, and the temporary one starts empty, so no
    // real LOGOINI.BMP can be picked up.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        anterior = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // The current folder, the language, the translation cache and the clock belong to the whole
    // process and would reach later tests. The folder is left before dir is destroyed, as some
    // systems refuse to remove a folder in use.
    void TearDown() override
    {
        QDir::setCurrent(anterior);
        IdiomaAplicacion.clear();
        CacheTraducciones.Clear();
        SetClock(nullptr);
    }
    // The file closes when f goes out of scope, so the whole content is on disk before the caller
    // builds the splash.
    void EscribirLogo(const QByteArray& contenido)
    {
        QFile f(dir.filePath("LOGOINI.BMP"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }

    QTemporaryDir dir;
    QString anterior;
};

} // namespace

TEST_F(PantallaInicio, AspectoYTextosFijos)
{
    // A year far from the present shows that the maker's label takes it from the clock and not
    // from a fixed text.
    SetClock([] { return EncodeDate(2031, 5, 4); });
    TfGENEPANT pantalla;
    // The constructor itself publishes the splash in the global pointer.
    EXPECT_EQ(fGENEPANT, &pantalla);
    EXPECT_EQ(pantalla.size(), QSize(512, 315));
    EXPECT_TRUE(pantalla.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(pantalla.Label5->Caption(), "Gestor de Aplicaciones Comerciales e Industriales");
    EXPECT_TRUE(pantalla.Version->Caption().isEmpty());
    EXPECT_TRUE(pantalla.LabelFabricante->Caption().contains("2031")) << pantalla.LabelFabricante->Caption().toStdString();
    EXPECT_TRUE(pantalla.Image1->hasScaledContents());
}

TEST_F(PantallaInicio, ImagenDelArchivoDeLaInstalacionOLaPropia)
{
    QByteArray bmp;
    {
        // BMP keeps the pixels exactly, so the size and the pure red can be compared after the
        // file has been written and read again.
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(logo.save(&b, "BMP"));
    }
    struct Caso {
        const char* nombre;
        bool hayArchivo;
        QByteArray contenido;
        bool esperaLogo;
    };
    // An unreadable or empty file has to count as no file at all: the splash falls back to its
    // built-in picture instead of showing nothing.
    const Caso casos[] = {
        {"sin archivo", false, {}, false},
        {"archivo válido", true, bmp, true},
        {"archivo ilegible", true, QByteArray("no es una imagen"), false},
        {"archivo vacío", true, QByteArray(), false},
    };
    const QImage propia = TfGENEPANT::ImagenIncorporada().toImage();
    for (const Caso& c : casos) {
        // Each case starts without the file that the previous one may have left.
        QFile::remove(dir.filePath("LOGOINI.BMP"));
        if (c.hayArchivo)
            EscribirLogo(c.contenido);
        TfGENEPANT pantalla;
        const QImage mostrada = pantalla.Image1->Picture().toImage();
        if (c.esperaLogo) {
            EXPECT_EQ(mostrada.size(), QSize(40, 30)) << c.nombre;
            EXPECT_EQ(mostrada.pixelColor(5, 5), QColor(Qt::red)) << c.nombre;
        } else {
            EXPECT_EQ(mostrada, propia) << c.nombre;
        }
    }
}

// Shown before the frame and the data module exist: the translation has
// no general database to read, so the texts stay as designed.
TEST_F(PantallaInicio, SeMuestraConIdiomaAntesDelMarcoYDelModuloDeDatos)
{
    // With a frame or a data module left over from another test, the case meant here would not be
    // tried at all.
    ASSERT_EQ(fGENEINIC, nullptr);
    ASSERT_EQ(ModuloDatos, nullptr);
    // A language has to be set, or showing the splash would have no translation to attempt.
    IdiomaAplicacion = "English";
    TfGENEPANT pantalla;
    EXPECT_NO_THROW(pantalla.show());
    EXPECT_TRUE(pantalla.isVisible());
    EXPECT_EQ(pantalla.Label5->Caption(), "Gestor de Aplicaciones Comerciales e Industriales");
    pantalla.hide();
}

TEST(CursoresPrograma, ElDeArrastrarCopiando)
{
    EXPECT_EQ(crCatDragCopy, -23);
    EXPECT_EQ(CursorPrograma(crCatDragCopy).shape(), Qt::DragCopyCursor);
    // A number next to the known one that has no cursor of its own gives the plain arrow.
    EXPECT_EQ(CursorPrograma(-22).shape(), Qt::ArrowCursor);
}
