#include "platform/os/Dialogos.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

bool TDialogos::ElegirArchivo(const TDialogoArchivo&, QString&) { return false; }
bool TDialogos::ElegirFuente(QFont&) { return false; }
bool TDialogos::ElegirColor(QColor&) { return false; }
bool TDialogos::ElegirImpresora(bool) { return false; }

namespace {

class TDialogosQt : public TDialogos {
public:
    void MostrarMensaje(const QString& texto) override
    {
        QMessageBox caja(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), texto, QMessageBox::Ok);
        caja.exec();
    }

    bool ElegirArchivo(const TDialogoArchivo& dialogo, QString& elegido) override
    {
        QFileDialog ventana(nullptr, dialogo.Titulo);
        ventana.setAcceptMode(dialogo.Guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!dialogo.Filtros.isEmpty())
            ventana.setNameFilters(dialogo.Filtros);
        switch (dialogo.Modo) {
        case TDialogoArchivo::TModo::Carpetas:
            ventana.setFileMode(QFileDialog::Directory);
            ventana.setOption(QFileDialog::ShowDirsOnly, true);
            break;
        case TDialogoArchivo::TModo::Archivos: ventana.setFileMode(QFileDialog::AnyFile); break;
        case TDialogoArchivo::TModo::Defecto: ventana.setFileMode(QFileDialog::ExistingFile); break;
        }
        if (dialogo.MostrarOcultos)
            ventana.setFilter(ventana.filter() | QDir::Hidden);
        if (!dialogo.TextoAceptar.isEmpty())
            ventana.setLabelText(QFileDialog::Accept, dialogo.TextoAceptar);
        if (QFileInfo(dialogo.Carpeta).isDir())
            ventana.setDirectory(dialogo.Carpeta);
        if (!dialogo.NombreInicial.isEmpty())
            ventana.selectFile(dialogo.NombreInicial);
        if (ventana.exec() != QDialog::Accepted)
            return false;
        const QStringList elegidos = ventana.selectedFiles();
        if (elegidos.isEmpty())
            return false;
        elegido = elegidos.first();
        return true;
    }

    bool ElegirFuente(QFont& fuente) override
    {
        bool aceptado = false;
        const QFont elegida = QFontDialog::getFont(&aceptado, fuente);
        if (aceptado)
            fuente = elegida;
        return aceptado;
    }

    bool ElegirColor(QColor& color) override
    {
        const QColor elegido = QColorDialog::getColor(color);
        if (!elegido.isValid())
            return false;
        color = elegido;
        return true;
    }

    bool ElegirImpresora(bool configurar) override
    {
        // The user's choice stays for what is printed next.
        QPrinter& impresora = Impresora();
        if (configurar) {
            QPageSetupDialog ventana(&impresora);
            return ventana.exec() == QDialog::Accepted;
        }
        QPrintDialog ventana(&impresora);
        return ventana.exec() == QDialog::Accepted;
    }
};

TDialogosQt& DialogosReales()
{
    static TDialogosQt reales;
    return reales;
}

TDialogos* g_dialogos = nullptr;

} // namespace

TDialogos& Dialogos() { return g_dialogos ? *g_dialogos : DialogosReales(); }

QPrinter& Impresora()
{
    static QPrinter* impresora = new QPrinter;
    return *impresora;
}

TDialogos* SetDialogos(TDialogos* dialogos)
{
    TDialogos* anteriores = &Dialogos();
    g_dialogos = dialogos;
    return anteriores;
}
