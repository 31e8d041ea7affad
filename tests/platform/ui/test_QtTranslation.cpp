// Qt's standard buttons and dialogs follow the interface language.
#include "platform/ui/QtTranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The texts of a message box's OK and Cancel buttons.
QStringList BotonesMensaje()
{
    QMessageBox caja(QMessageBox::Question, "Título", "¿Seguro?", QMessageBox::Ok | QMessageBox::Cancel);
    return {caja.button(QMessageBox::Ok)->text(), caja.button(QMessageBox::Cancel)->text()};
}

// The texts of the buttons of Qt's own open dialog.
QStringList BotonesArchivo()
{
    QFileDialog ventana(nullptr, "Abrir");
    ventana.setOption(QFileDialog::DontUseNativeDialog);
    auto* caja = ventana.findChild<QDialogButtonBox*>();
    if (!caja)
        return {};
    return {caja->button(QDialogButtonBox::Open)->text(), caja->button(QDialogButtonBox::Cancel)->text()};
}

class QtTranslation : public ::testing::Test {
protected:
    void TearDown() override { InstallQtTranslation(QString()); }
};

} // namespace

TEST_F(QtTranslation, ButtonsOfMessageAndFileDialogsFollowTheLanguage)
{
    struct Caso {
        QString idioma;
        QStringList mensaje, archivo;
    };
    const QStringList espanolMensaje{"Aceptar", "Cancelar"}, espanolArchivo{"&Abrir", "Cancelar"};
    const QStringList inglesMensaje{"OK", "Cancel"}, inglesArchivo{"&Open", "Cancel"};
    const Caso casos[] = {
        {"", espanolMensaje, espanolArchivo},
        {"ES", espanolMensaje, espanolArchivo},
        {"EN", inglesMensaje, inglesArchivo},
        {"English", inglesMensaje, inglesArchivo},
        {"FR", {"OK", "Annuler"}, {"&Ouvrir", "Annuler"}},
        {"Français", {"OK", "Annuler"}, {"&Ouvrir", "Annuler"}},
        // a language Qt does not know, or one it has no texts for: Spanish
        {"Ninguno", espanolMensaje, espanolArchivo},
        {"eu", espanolMensaje, espanolArchivo},
        // only the territory's file is installed
        {"PT", {"OK", "Cancelar"}, {"&Abrir", "Cancelar"}},
    };
    for (const Caso& c : casos) {
        EXPECT_TRUE(InstallQtTranslation(c.idioma)) << c.idioma.toStdString();
        EXPECT_EQ(BotonesMensaje(), c.mensaje) << c.idioma.toStdString();
        EXPECT_EQ(BotonesArchivo(), c.archivo) << c.idioma.toStdString();
    }
}

TEST_F(QtTranslation, AnotherLanguageReplacesTheFormerOne)
{
    InstallQtTranslation("FR");
    InstallQtTranslation("EN");
    EXPECT_EQ(BotonesMensaje(), (QStringList{"OK", "Cancel"}));
    InstallQtTranslation("");
    InstallQtTranslation("");
    EXPECT_EQ(BotonesMensaje(), (QStringList{"Aceptar", "Cancelar"}));
}
