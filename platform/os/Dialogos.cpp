/*
 * Shows Qt's message, file, font, colour and printer dialogs behind a replaceable interface.
 * Callers reach the current implementation through Dialogos(), which gives the object set by
 * SetDialogos or, when that is null, a static Qt-backed one. The choosers write to the caller's
 * argument only after the user confirms. The print dialogs work on the one QPrinter that
 * Impresora() creates, so a choice made there carries over to later jobs.
 */
#include "platform/os/Dialogos.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

bool TDialogos::ElegirArchivo(const TDialogoArchivo&, QString&) { return false; }

bool EsFiltroProgramas(const QString& Filtro)
{
    // Anchored at the end and limited to one mask: "Programas (*.EXE)" matches, "Programas (*.exe
    // *.com)" does not.
    static const QRegularExpression patron(QStringLiteral("\\(\\s*\\*\\.exe\\s*\\)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return patron.match(Filtro).hasMatch();
}

bool TDialogos::ElegirFuente(QFont&) { return false; }
bool TDialogos::ElegirColor(QColor&) { return false; }
bool TDialogos::ElegirImpresora(bool) { return false; }

namespace {

// While a programs filter is chosen, only folders and executable files are listed.
class TFiltroProgramas : public QSortFilterProxyModel {
public:
    // The dialog is also the proxy's parent, so it deletes the proxy and m_ventana needs no
    // separate ownership.
    TFiltroProgramas(QFileDialog* Ventana, QString Filtro)
        : QSortFilterProxyModel(Ventana), m_ventana(Ventana), m_filtro(std::move(Filtro))
    {
        // Row acceptance depends on the selected name filter, which the proxy base class does not
        // follow; without this the list would keep the rows of the previous filter.
        QObject::connect(Ventana, &QFileDialog::filterSelected, this, [this] { invalidateFilter(); });
    }

protected:
    bool filterAcceptsRow(int Fila, const QModelIndex& Padre) const override
    {
        auto* modelo = qobject_cast<QFileSystemModel*>(sourceModel());
        // The comparison is on the filter's whole text, so m_filtro must be the exact string given
        // to setNameFilters.
        if (!modelo || m_ventana->selectedNameFilter() != m_filtro)
            return true;
        const QFileInfo info = modelo->fileInfo(modelo->index(Fila, 0, Padre));
        return info.isDir() || info.isExecutable();
    }

private:
    QFileDialog* m_ventana;
    QString m_filtro;
};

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
        if (!dialogo.Filtros.isEmpty()) {
            // The programs filter lists every name; the proxy keeps the executables.
            QStringList filtros = dialogo.Filtros;
            QString programas;
            for (QString& f : filtros)
                if (EsFiltroProgramas(f) && programas.isEmpty()) {
                    // "Programas (*.exe)" becomes "Programas (*)", so the name filter no longer
                    // hides files without that extension. Only the first programs filter is
                    // rewritten, since programas is no longer empty after it.
                    f = f.left(f.lastIndexOf(u'(')).trimmed() + QStringLiteral(" (*)");
                    programas = f;
                }
            ventana.setNameFilters(filtros);
            if (!programas.isEmpty()) {
                // A proxy model has no effect on a native dialog, so Qt's own is forced, but only
                // when there is a programs filter.
                ventana.setOption(QFileDialog::DontUseNativeDialog, true);
                ventana.setProxyModel(new TFiltroProgramas(&ventana, programas));
            }
        }
        switch (dialogo.Modo) {
        case TDialogoArchivo::TModo::Carpetas:
            ventana.setFileMode(QFileDialog::Directory);
            ventana.setOption(QFileDialog::ShowDirsOnly, true);
            break;
        case TDialogoArchivo::TModo::Archivos: ventana.setFileMode(QFileDialog::AnyFile); break;
        case TDialogoArchivo::TModo::Defecto: ventana.setFileMode(QFileDialog::ExistingFile); break;
        }
        // Added to the filter in force; replacing it would drop the kinds of entry already listed.
        if (dialogo.MostrarOcultos)
            ventana.setFilter(ventana.filter() | QDir::Hidden);
        if (!dialogo.TextoAceptar.isEmpty())
            ventana.setLabelText(QFileDialog::Accept, dialogo.TextoAceptar);
        // An empty or missing folder leaves the dialog at its own starting place.
        if (QFileInfo(dialogo.Carpeta).isDir())
            ventana.setDirectory(dialogo.Carpeta);
        if (!dialogo.NombreInicial.isEmpty())
            ventana.selectFile(dialogo.NombreInicial);
        if (ventana.exec() != QDialog::Accepted)
            return false;
        const QStringList elegidos = ventana.selectedFiles();
        if (elegidos.isEmpty())
            return false;
        // None of the modes above allows several files, so the first path is the whole choice.
        elegido = elegidos.first();
        return true;
    }

    bool ElegirFuente(QFont& fuente) override
    {
        bool aceptado = false;
        // getFont returns a font even after a cancel, so only the flag tells whether to copy it.
        const QFont elegida = QFontDialog::getFont(&aceptado, fuente);
        if (aceptado)
            fuente = elegida;
        return aceptado;
    }

    bool ElegirColor(QColor& color) override
    {
        const QColor elegido = QColorDialog::getColor(color);
        // An invalid colour is how getColor reports a cancel.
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

// Not owned: nothing here deletes it, so an installed object must stay alive until it is replaced.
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
    // With nothing installed this is the address of the Qt instance, so the result is not null and
    // can be passed back later to restore the earlier dialogs.
    TDialogos* anteriores = &Dialogos();
    g_dialogos = dialogos;
    return anteriores;
}
