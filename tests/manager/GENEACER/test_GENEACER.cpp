// The about box: the version of the running program, the theme's colours
// and logo, the links and the keyboard.
#include "manager/GENEACER.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/os/FakesOs.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/ScaleBy.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives the about box a program file with a known path and date, then checks its texts, layout,
// links and pictures. TModuloDatos::ArchivoEjecutablePrograma takes a plain function, so the path
// is passed through this global, which SetUp fills and a test may change before it builds the box.
// Tests that need the box on screen run it with a scripted dialog; the others build it and read or
// click its controls directly. TearDown puts back the global modes, magnification and formats, and
// sets both DPI values to 96.
QString ejecutable;
// Returns the path as it is at the time of the call, so changing ejecutable is enough to switch
// programs.
QString Ejecutable() { return ejecutable; }

class Acerca : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    // Collects the launches in llamadas, where the links test reads the program and its arguments.
    TLanzadorFalso lanzador;
    TfGENEINIC* marco = nullptr;
    QString modosAnt;
    QString magnificacionAnt;
    TFormatSettings formatoAnt;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        modosAnt = ModosAplicacion;
        magnificacionAnt = MagnificacionAplicacion;
        formatoAnt = FormatSettings();
        marco = new TfGENEINIC(Application());
        TModuloDatos::ArchivoEjecutablePrograma = &Ejecutable;
        // The path has no Trevlo folder, so the tests start from the ERP edition.
        ejecutable = Crear("bin/ZAVUVO", QDateTime(QDate(2026, 11, 3), QTime(9, 45)));
    }
    void TearDown() override
    {
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        delete marco;
        ModosAplicacion = modosAnt;
        MagnificacionAplicacion = magnificacionAnt;
        // FormatSettings() gives a reference to the global formats, so assigning to it restores
        // them all at once.
        FormatSettings() = formatoAnt;
        DPIFormularios = DPIAplicacion = 96;
    }
    // Makes the file with its folders and gives it that modification time, from which the version
    // text takes its date.
    QString Crear(const QString& nombre, const QDateTime& fecha)
    {
        const QString ruta = carpeta.path() + "/" + nombre;
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Opened again because setFileTime needs an open file. The time is set after the written
        // byte has been closed, since a later write would move it to the present.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
        return ruta;
    }
};

TEST_F(Acerca, TheVersionNamesTheEditionAndTheProgramsDate)
{
    const QDateTime fecha(QDate(2026, 11, 3), QTime(9, 45));
    // Same file name and same date as the default program: the folder alone makes the name change
    // from ERP to Trevlo.
    const QString trevlo = Crear("Trevlo/bin/ZAVUVO", fecha);
    const QString cuando = DateTimeToStr(QDateTimeToDateTime(fecha));
    EXPECT_EQ(TfGENEACER::TextoVersion(ejecutable), "Quorix ERP 26 Wexo - (" + cuando + ")");
    EXPECT_EQ(TfGENEACER::TextoVersion(trevlo), "Quorix Trevlo 26 Wexo - (" + cuando + ")");
    // Fixes the format as well: day and month have two digits, but the hour has no leading zero.
    EXPECT_EQ(cuando, "03/11/2026 9:45:00");
}

TEST_F(Acerca, ShownModallyItShowsTheVersionAndEnterOrEscCloseIt)
{
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(tecla);
        // Made anew for each key, so the counts below start from zero.
        TScriptedModalDialogs dialogos;
        QString version, aviso;
        int ancho = 0;
        bool cerrada = false;
        dialogos.Add([&](TForm& form) {
            auto& acerca = dynamic_cast<TfGENEACER&>(form);
            version = acerca.Version->Caption();
            aviso = acerca.Aviso->Caption();
            ancho = acerca.width();
            QTest::keyClick(&acerca, tecla);
            // Read inside the script, to see that the key itself closed the box.
            cerrada = !acerca.isVisible();
        });
        TfGENEACER acerca(Application());
        EXPECT_EQ(acerca.Caption(), "Acerca de...");
        EXPECT_EQ(acerca.ShowModal(), mrCancel);
        EXPECT_TRUE(cerrada);
        EXPECT_EQ(dialogos.Shown(), 1);
        EXPECT_EQ(dialogos.Unscripted(), 0);
        EXPECT_EQ(version, "Quorix ERP 26 Wexo - (03/11/2026 9:45:00)");
        EXPECT_TRUE(aviso.contains("Quorix ERP. Todos los derechos reservados.")) << aviso.toStdString();
        EXPECT_EQ(ancho, 230);
        // Centred in the 230 pixels: a logo 150 wide would start at (230 - 150) / 2 = 40.
        EXPECT_EQ(acerca.LogoQuorixERP->x(), (230 - acerca.LogoQuorixERP->width()) / 2);
        EXPECT_EQ(acerca.LogoQuorixERPDark->pos(), acerca.LogoQuorixERP->pos());
    }
}

// At the two magnifications and with a version text far longer than the
// design's, every text is whole inside the box: the box grows to hold it.
TEST_F(Acerca, ItGrowsToItsTextsAtEachMagnification)
{
    struct Caso {
        const char* magnificacion;
        int dpi;
        const char* familia; // the installation's font; empty: the system's
        const char* imagen;
    };
    // The first two cases differ in scale alone. The third returns to 96 DPI with a monospaced
    // font, where the same texts take a different width.
    const Caso casos[] = {
        {"100% (96dpi)", 96, "", "acerca_96dpi.png"},
        {"150% (144dpi)", 144, "", "acerca_144dpi.png"},
        {"100% (96dpi)", 96, "DejaVu Sans Mono", "acerca_96dpi_mono.png"},
    };
    // A date written out in words makes the version text much longer; the quotes keep "de" from
    // being read as format letters.
    FormatSettings().ShortDateFormat = "dddd, d 'de' mmmm 'de' yyyy";
    ejecutable = Crear("Trevlo/bin/ZAVUVO", QDateTime(QDate(2026, 9, 30), QTime(19, 45)));
    const QFont fuenteAnt = QApplication::font();
    ModosAplicacion = "ADO,evo,Coat";
    const QString carpeta = QStringLiteral(CARPETA_ARTEFACTOS);
    // The folder has to exist before the captures, because saving a picture doesn't create it.
    ASSERT_TRUE(QDir().mkpath(carpeta));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.imagen);
        MagnificacionAplicacion = c.magnificacion;
        // The forms' DPI stays at 96 while the application's changes, so the ratio gives the
        // scale: 144 / 96 = 1.5.
        DPIFormularios = 96;
        DPIAplicacion = c.dpi;
        // Starts from the saved font in each case, so the family of one case can't pass to the
        // next.
        QFont fuente = fuenteAnt;
        if (*c.familia)
            fuente.setFamily(c.familia);
        QApplication::setFont(fuente);
        TScriptedModalDialogs dialogos;
        dialogos.Add([&](TForm& form) {
            auto& acerca = dynamic_cast<TfGENEACER&>(form);
            EXPECT_TRUE(acerca.Version->Caption().contains("miércoles, 30 de septiembre de 2026"))
                << acerca.Version->Caption().toStdString();
            // A lower limit and not the exact width, since the box may grow for its texts: at 144
            // DPI it is 230 * 144 / 96 = 345.
            EXPECT_GE(acerca.width(), MulDiv(230, c.dpi, 96));
            for (QLabel* etiqueta :
                 QList<QLabel*>{acerca.NombreProducto, acerca.Version, acerca.DireccionEMail, acerca.CIF, acerca.Aviso}) {
                SCOPED_TRACE(etiqueta->objectName().toStdString());
                const QRect zona = etiqueta->contentsRect();
                // Lays the text out again with the label's own font, alignment and word wrap
                // inside its area. If it needs more lines than fit, the rectangle is higher than
                // the area and the text would be cut.
                const QRect texto = QFontMetrics(etiqueta->font())
                                        .boundingRect(zona, int(etiqueta->alignment()) | Qt::TextWordWrap,
                                                      etiqueta->text());
                EXPECT_LE(texto.width(), zona.width());
                EXPECT_LE(texto.height(), zona.height());
                EXPECT_TRUE(acerca.rect().contains(etiqueta->geometry())) << etiqueta->geometry().right();
            }
            // The button's caption needs at least the width of its size hint to be read whole.
            EXPECT_LE(acerca.Button1->sizeHint().width(), acerca.Button1->width());
            for (QWidget* control : QList<QWidget*>{acerca.Button1, acerca.PanelLogo, acerca.LogoQuorixERP})
                EXPECT_TRUE(acerca.rect().contains(control->geometry())) << control->objectName().toStdString();
            // Stacked as designed: nothing overlaps what is below it.
            EXPECT_LE(acerca.NombreProducto->geometry().bottom(), acerca.Version->y());
            EXPECT_LE(acerca.Version->geometry().bottom(), acerca.DireccionEMail->y());
            EXPECT_LE(acerca.CIF->geometry().bottom(), acerca.PanelLogo->y());
            EXPECT_LE(acerca.Button1->geometry().bottom(), acerca.Aviso->y());
            EXPECT_TRUE(acerca.grab().save(carpeta + "/" + c.imagen));
            acerca.close();
        });
        TfGENEACER acerca(Application());
        acerca.ShowModal();
        EXPECT_EQ(dialogos.Shown(), 1);
    }
    // The font belongs to the whole application, so it would otherwise stay for the following
    // tests.
    QApplication::setFont(fuenteAnt);
}

TEST_F(Acerca, TheLinksOpenTheirPagesAndTheMailProgram)
{
    TfGENEACER acerca(Application());
    QTest::mouseClick(acerca.CIF, Qt::LeftButton);
    QTest::mouseClick(acerca.LogoQuorixERP, Qt::LeftButton);
    QTest::mouseClick(acerca.ImageLogo, Qt::LeftButton);
    acerca.Button1->click();
    QTest::mouseClick(acerca.DireccionEMail, Qt::LeftButton);
    QStringList abiertas;
    for (const auto& llamada : lanzador.llamadas) {
        // Each link goes to the desktop's opener, and the box must not wait for it to end.
        EXPECT_EQ(llamada.programa, "xdg-open");
        EXPECT_FALSE(llamada.esperando);
        abiertas << llamada.argumentos.join(" ");
    }
    // In the order of the clicks above: CIF, the product's logo, ImageLogo, the button and the
    // mail address. CIF and ImageLogo lead to the same page.
    EXPECT_EQ(abiertas, QStringList({URLWebFabricante, TfGENEACER::URLWebProducto, URLWebFabricante,
                                     TfGENEACER::URLSoporteRemoto, "mailto:" + DireccionEMailSoporte}));
    EXPECT_EQ(acerca.DireccionEMail->Caption(), DireccionEMailSoporte);
    EXPECT_EQ(acerca.LogoQuorixERP->toolTip(), "Acceso a la Página Web de QUORIX");
}

TEST_F(Acerca, TheThemeGivesTheLabelsColourAndTheDarkLogo)
{
    struct Caso {
        const char* rasgos;
        TColor color; // -1: the style's own
        bool oscuro;
    };
    // The word Dark alone decides the logo: the last case sets a colour without it and keeps the
    // light one. An empty BackgroundFontColor counts as white.
    const Caso casos[] = {
        {"", -1, false},
        {"Dark,BackgroundFontColor=$00FF00,", 0x00FF00, true},
        {"BackgroundFontColor=", 0xFFFFFF, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rasgos);
        // The box is never shown in this test, so the theme has to be in place before it is built.
        marco->ThemeFeatures = c.rasgos;
        TfGENEACER acerca(Application());
        if (c.color >= 0) {
            for (TLabel* etiqueta : {acerca.NombreProducto, acerca.Version, static_cast<TLabel*>(acerca.CIF)})
                EXPECT_EQ(ControlFontColor(etiqueta), c.color) << etiqueta->Name().toStdString();
        }
        const QImage claro = TfGENEACER::LogoProducto(false).toImage();
        const QImage oscuro = TfGENEACER::LogoProducto(true).toImage();
        const QImage mostrado = acerca.LogoQuorixERP->Picture().toImage();
        // Compared with both logos: if the two pictures were the same, both comparisons would be
        // true and one of the two checks would fail.
        EXPECT_EQ(mostrado == oscuro, c.oscuro);
        EXPECT_EQ(mostrado == claro, !c.oscuro);
    }
}

TEST_F(Acerca, TheBackgroundIsTheMainFormsPicture)
{
    TForm principal(Application());
    auto* imagen = new TImage(&principal, &principal);
    imagen->SetName("IMAGE1"); // names are compared without case
    // A small plain picture, easy to tell from one the box might bring itself.
    QPixmap fondo(8, 8);
    fondo.fill(Qt::red);
    imagen->SetPicture(fondo);
    TComponent* anterior = Application()->MainForm();
    // The change lasts only while the box is built, so the box has to take the picture at that
    // point. The former main form comes back before the local one is destroyed.
    Application()->SetMainForm(&principal);
    TfGENEACER acerca(Application());
    Application()->SetMainForm(anterior);
    EXPECT_EQ(acerca.Image1->Picture().toImage(), fondo.toImage());
}

} // namespace
