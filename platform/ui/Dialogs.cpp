/*
 * Shows the system dialogs through the shared Dialogos object and returns whether it reports a
 * choice. The font, colour and file dialogs pass their stored value out and keep the answer in the
 * component; opening and saving meet in Mostrar, which first turns the filter text into the
 * system's form.
 */
#include "platform/ui/Dialogs.h"

#include "platform/os/Dialogos.h"

#include <QColor>

bool TFontDialog::Execute()
{
    return Dialogos().ElegirFuente(m_font);
}

bool TColorDialog::Execute()
{
    QColor color = ColorToQColor(m_color);
    if (!Dialogos().ElegirColor(color))
        return false;
    m_color = QColorToColor(color);
    return true;
}

// "Text (*.txt)|*.txt|All|*.*" gives "Text (*.txt)" and "All (*)". A last description without a
// pattern is dropped, as is a pair whose pattern is blank.
QStringList TOpenDialog::NameFilters(const QString& Filter)
{
    QStringList filtros;
    const QStringList partes = Filter.split(u'|');
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QString descripcion = partes[i].trimmed();
        const QString patron = partes[i + 1].trimmed();
        if (patron.isEmpty())
            continue;
        QStringList lista = patron.split(u';', Qt::SkipEmptyParts);
        for (QString& p : lista)
            if (p.trimmed() == QLatin1String("*.*"))
                p = QStringLiteral("*"); // every file, with or without an extension
        const QString patrones = lista.join(u' ');
        // The description usually shows its own patterns already.
        const QString mostrado = u'(' + patron + u')';
        // Compared with the pattern as written, before *.* became *, so the patterns don't show
        // twice.
        if (descripcion.endsWith(mostrado))
            descripcion = descripcion.chopped(mostrado.size()).trimmed();
        filtros << (descripcion.isEmpty() ? QString() : descripcion + u' ') + u'(' + patrones + u')';
    }
    return filtros;
}

bool TOpenDialog::Mostrar(bool Guardar)
{
    TDialogoArchivo dialogo;
    dialogo.Titulo = m_title;
    dialogo.Carpeta = m_initialDir;
    dialogo.NombreInicial = m_fileName;
    dialogo.Modo = Guardar ? TDialogoArchivo::TModo::Archivos : TDialogoArchivo::TModo::Defecto;
    dialogo.Guardar = Guardar;
    dialogo.Filtros = NameFilters(m_filter);
    return Dialogos().ElegirArchivo(dialogo, m_fileName);
}

bool TPrintDialog::Execute()
{
    return Dialogos().ElegirImpresora(false);
}

bool TPrinterSetupDialog::Execute()
{
    return Dialogos().ElegirImpresora(true);
}
