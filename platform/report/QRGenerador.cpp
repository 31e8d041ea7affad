// Page generation of banded reports with QPainter, and its two outputs: a
// job on the program's printer and a PDF file.
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/os/Impresoras.h"
#include "platform/report/TQuickRep.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/TStringList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextStream>
#include <QWidget>

#include <utility>

namespace {

// Lays out a banded report page by page, in pixels of 96 to the inch, and sends the pages to a
// printer, a PDF, a list of pictures or a record of texts. The methods of TQuickRep each set up a
// TQRGenerador, choose its output and call Generar once. Generar walks the data set and hands the
// bands to ImprimirBanda, which breaks pages, gathers totals and then paints or records. The
// layout runs in full whatever the output, so page numbers and totals do not depend on the range
// printed. The report holds the page count, and its data set is moved along the way.
constexpr double kPixelesPorMm = 96.0 / 25.4;

// Children come in the order they were added to the report, and that is the order in which bands
// of one type print.
QList<TQRCustomBand*> Bandas(const TQuickRep& Informe, TQRBandType Tipo)
{
    QList<TQRCustomBand*> bandas;
    for (QObject* hijo : Informe.children())
        if (auto* banda = qobject_cast<TQRCustomBand*>(hijo); banda && banda->BandType == Tipo)
            bandas.append(banda);
    return bandas;
}

// The sheet upright, in millimetres; callers swap the sides themselves for landscape.
QSizeF HojaMm(const TQRPage& Page)
{
    switch (Page.PaperSize) {
    case TQRPaperSize::A4:
        return {210, 297};
    case TQRPaperSize::A3:
        return {297, 420};
    case TQRPaperSize::Custom:
        break;
    }
    return {Page.Width, Page.Length};
}

// Takes the upright size and lets QPageLayout turn it, so the size must not be transposed
// beforehand. The margins are zero because the report's own ones are already part of the band
// positions.
QPageLayout Formato(const TQRPage& Page, TQRPrinterOrientation Orientacion)
{
    const QPageSize tamano = Page.PaperSize == TQRPaperSize::A4   ? QPageSize(QPageSize::A4)
                             : Page.PaperSize == TQRPaperSize::A3 ? QPageSize(QPageSize::A3)
                                                                  : QPageSize(HojaMm(Page), QPageSize::Millimeter);
    return QPageLayout(tamano,
                       Orientacion == TQRPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont Fuente(const TQRFont& F)
{
    QFont fuente(F.Name);
    // Pixels and not points: the painter is scaled from 96 dpi to the device, and a point size
    // would be scaled twice. 12 points make 16 pixels.
    fuente.setPixelSize(qMax(1, qRound(F.Size * 96.0 / 72.0)));
    fuente.setBold(F.Bold);
    fuente.setItalic(F.Italic);
    fuente.setUnderline(F.Underline);
    return fuente;
}

// A text as a page prints it, for the text exports.
struct TTextoRegistrado {
    double x = 0, y = 0;
    QString texto;
};
using TPaginasRegistradas = QList<QList<TTextoRegistrado>>;
// The text each label of a band prints, its print event already heard.
using TTextosBanda = QHash<const TQRCustomLabel*, QString>;

} // namespace

// Walks the report page by page; paints only the pages of the range asked,
// or, without a device, records the texts of every page.
class TQRGenerador {
public:
    TQRGenerador(TQuickRep& Informe, QPagedPaintDevice* Dispositivo, TQRPrinterOrientation Orientacion, int Primera,
                 int Ultima)
        : r(Informe), m_dispositivo(Dispositivo), m_primera(Primera), m_ultima(Ultima)
    {
        QSizeF hoja = HojaMm(r.Page);
        if (Orientacion == TQRPrinterOrientation::poLandscape)
            hoja.transpose();
        // An upright A4 sheet is 210 mm by 297 mm, about 793.7 by 1122.5 pixels.
        m_ancho = hoja.width() * kPixelesPorMm;
        m_alto = hoja.height() * kPixelesPorMm;
    }

    // False when the device could not be painted on, or there was nothing to paint.
    bool Generar()
    {
        // The page count and the record count start again here, since the report outlives the
        // generator.
        r.m_pagina = 0;
        m_detalles = 0;
        try {
            bool seguir = true;
            // The handler may refuse the run through seguir. That leaves Error empty, so callers
            // show their general message, while an exception supplies its own text.
            r.BeforePrint(&r, seguir);
            if (!seguir) {
                r.m_paginas = 0;
                return false;
            }
        } catch (const std::exception& e) {
            r.m_paginas = 0;
            Error = MotivoDe(e);
            return false;
        }
        // Every run starts its totals from nothing.
        for (QObject* banda : r.children())
            for (QObject* hijo : banda->children())
                if (auto* x = qobject_cast<TQRExpr*>(hijo); x && x->TieneTotales()) {
                    x->Reset();
                    m_totales.append(x);
                }
        TDataSet* ds = r.DataSet;
        // First comes before Eof in the comma expression so that the test does not depend on where
        // the cursor was left.
        if (!r.PrintIfEmpty && ds && (!ds->Active() || (ds->First(), ds->Eof()))) {
            r.m_paginas = 0;
            Error = QStringLiteral("El informe no tiene registros");
            return false;
        }
        NuevaPagina();
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbTitle))
            ImprimirBanda(banda, false);
        // Under the title the page is still fresh: a band that wants a page of its own stays on it.
        m_inicioDetalle = m_y;
        const QList<TQRCustomBand*> detalles = Bandas(r, TQRBandType::rbDetail);
        QList<TQRGroup*> grupos;
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbGroupHeader))
            if (auto* grupo = qobject_cast<TQRGroup*>(banda))
                grupos.append(grupo);
        // Without a data set the detail bands print once. With a closed one, allowed by
        // PrintIfEmpty, no detail prints, but title and summary still do.
        if (!ds) {
            ImprimirDetalle(detalles);
        } else if (ds->Active()) {
            ds->First();
            QStringList anteriores;
            const int total = ds->RecordCount();
            // Starting at -1 makes the first percentage count as a change even when it is 0. With
            // 200 records, record 1 reports 0, record 2 reports 1 and record 3 reports nothing
            // new.
            int hechos = 0, avance = -1;
            while (!ds->Eof()) {
                const QStringList valores = ValoresGrupos(grupos);
                // The first record opens all the groups. Later ones open from the outermost change
                // inwards: going from (A, x) to (A, y) prints the second header alone.
                for (qsizetype i = anteriores.isEmpty() ? 0 : PrimerCambio(anteriores, valores); i < grupos.size(); ++i)
                    ImprimirBanda(grupos[i], true);
                anteriores = valores;
                ImprimirDetalle(detalles);
                ++hechos;
                if (Progreso && total > 0 && hechos * 100 / total != avance)
                    Progreso(avance = hechos * 100 / total);
                // Leaving the loop here still runs the summary and the page end below, so the last
                // page is closed properly.
                if (r.Cancelado && r.Cancelado())
                    break;
                ds->Next();
                if (grupos.isEmpty())
                    continue;
                // At the end of the data all open groups close, without stepping back with Prior
                // as a change between two records needs.
                if (ds->Eof()) {
                    PiesGrupos(grupos, 0);
                } else if (const qsizetype cambio = PrimerCambio(anteriores, ValoresGrupos(grupos)); cambio < grupos.size()) {
                    // The footers print on the group's last record.
                    ds->Prior();
                    PiesGrupos(grupos, cambio);
                    ds->Next();
                }
            }
        }
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbSummary))
            ImprimirBanda(banda, true);
        // The last footer waits until the summary has printed, because the summary may itself move
        // to another page.
        TerminarPagina(true);
        r.m_paginas = r.m_pagina;
        if (m_imagenes) {
            CerrarImagen();
            return !m_fallo;
        }
        if (m_registro)
            return !m_fallo;
        // No page in the range asked leaves the device unpainted: no job at all.
        const bool pintado = m_pintor.isActive();
        // The painter is ended even though its result decides the return value: a device that
        // fails while finishing the job counts as a failed run.
        const bool bien = !m_fallo && pintado && m_pintor.end();
        return bien;
    }

    QString Error;
    // Set by the text exports; one list per page, in page order. The owner of the list must
    // outlive Generar.
    TPaginasRegistradas* m_registro = nullptr;
    // Pages made as pictures, and who hears of each one finished and of the progress.
    TQuickRep::TPaginas* m_imagenes = nullptr;
    // Both are optional. PaginaLista gets the number of the page just finished, Progreso a
    // percentage of records.
    std::function<void(int)> PaginaLista, Progreso;

private:
    void CerrarImagen()
    {
        // Nothing is open yet when the first page starts, so that call does nothing.
        if (!m_pintor.isActive())
            return;
        m_pintor.end();
        // Gives the picture the size of the whole sheet; by itself it would cover just the area
        // drawn.
        m_imagenes->last()->setBoundingRect(QRect(0, 0, qRound(m_ancho), qRound(m_alto)));
        if (PaginaLista)
            PaginaLista(r.m_pagina);
    }

    // Pages count from 1, and a last page of 0 or less means no upper end. Without a device this
    // is false, and ImprimirBanda then looks at m_imagenes and m_registro instead.
    bool Pintando() const
    {
        return r.m_pagina >= m_primera && (m_ultima <= 0 || r.m_pagina <= m_ultima) && m_dispositivo;
    }

    QStringList ValoresGrupos(const QList<TQRGroup*>& Grupos)
    {
        QStringList valores;
        // Evaluated with the group as context, so its names resolve through the group's report and
        // owner. The values are compared as texts.
        for (TQRGroup* grupo : Grupos)
            valores << TQRExpr::Evaluar(grupo, grupo->Expression);
        return valores;
    }

    // The first group whose value changed: that one and those inside it end.
    static qsizetype PrimerCambio(const QStringList& Antes, const QStringList& Ahora)
    {
        // Equal lists return their size, which callers read as no change. For (A, x) and (A, y)
        // the result is 1.
        qsizetype i = 0;
        while (i < Antes.size() && i < Ahora.size() && Antes[i] == Ahora[i])
            ++i;
        return i;
    }

    // The footers of the groups from Desde inwards, the innermost first.
    void PiesGrupos(const QList<TQRGroup*>& Grupos, qsizetype Desde)
    {
        // Headers open from the outside in and footers close the other way, so nested groups pair
        // up.
        for (qsizetype i = Grupos.size() - 1; i >= Desde; --i)
            if (Grupos[i]->FooterBand)
                ImprimirBanda(Grupos[i]->FooterBand, true);
    }

    void NuevaPagina()
    {
        // Must come before the page number goes up, because PaginaLista announces the old page.
        if (m_imagenes)
            CerrarImagen();
        // Counted even for a page outside the range, which keeps the numbers printed the same as
        // in a full run.
        ++r.m_pagina;
        if (m_imagenes) {
            m_imagenes->append(std::make_shared<QPicture>());
            // Every picture is a device of its own, so the painter begins again for each page.
            if (!m_pintor.begin(m_imagenes->last().get()))
                m_fallo = true;
        } else if (Pintando()) {
            // Beginning on a printer or PDF already opens its first page; newPage is for the later
            // ones. The start waits for the first page in the range, so skipped pages leave no
            // blank sheets.
            if (!m_pintor.isActive()) {
                if (!m_pintor.begin(m_dispositivo)) {
                    m_fallo = true;
                } else {
                    // Converts layout pixels to device dots: at 1200 dpi the factor is 12.5. It is
                    // set once, as the painter stays active across the pages.
                    const double escala = m_dispositivo->logicalDpiX() / 96.0;
                    m_pintor.scale(escala, m_dispositivo->logicalDpiY() / 96.0);
                }
            } else if (!m_dispositivo->newPage()) {
                m_fallo = true;
            }
        }
        m_y = r.Page.TopMargin * kPixelesPorMm;
        // The footer's height is reserved on every page, also on one that turns out to be the last
        // and prints no footer, since that is not known yet.
        m_limite = m_alto - r.Page.BottomMargin * kPixelesPorMm - AlturaPie();
        if (r.m_pagina > 1 || r.FirstPageHeader)
            for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbPageHeader))
                ImprimirBanda(banda, false);
        // Marks where content starts below the header. ImprimirBanda compares with it to tell
        // whether the page is still fresh.
        m_inicioDetalle = m_y;
    }

    // Counts enabled bands by their fixed Height; NuevaPagina and TerminarPagina must use the same
    // figure for the footer to fit the space kept.
    double AlturaPie() const
    {
        double altura = 0;
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbPageFooter))
            if (banda->Enabled)
                altura += banda->Height;
        return altura;
    }

    void TerminarPagina(bool Ultima = false)
    {
        if (Ultima && !r.LastPageFooter)
            return;
        // The footer goes to a fixed place at the bottom, however far down the content reached.
        m_y = m_alto - r.Page.BottomMargin * kPixelesPorMm - AlturaPie();
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbPageFooter))
            ImprimirBanda(banda, false);
    }

    void ImprimirDetalle(const QList<TQRCustomBand*>& Detalles)
    {
        ++m_detalles;
        // The record counts in the totals of the page its detail goes on:
        // after a page break, if its band causes one.
        m_acumularPendiente = true;
        for (TQRCustomBand* banda : Detalles)
            ImprimirBanda(banda, true);
        // Covers a record none of whose detail bands printed: it still counts in the totals.
        AcumularPendiente();
        // Each record of a second data set under the record just printed.
        for (TQRCustomBand* banda : Bandas(r, TQRBandType::rbSubDetail)) {
            TDataSet* sub = DataSetDe(qobject_cast<TQRSubDetail*>(banda));
            if (!sub || !sub->Active() || !banda->Enabled)
                continue;
            // Sub-detail rows run after the record has been counted and do not feed the totals
            // again.
            for (sub->First(); !sub->Eof(); sub->Next())
                ImprimirBanda(banda, true);
        }
    }

    // A data set assigned directly wins over a name. The name is looked up in the report's owner,
    // or in the band's own when the report has none.
    TDataSet* DataSetDe(const TQRSubDetail* Banda) const
    {
        if (!Banda)
            return nullptr;
        if (Banda->DataSet)
            return Banda->DataSet;
        TComponent* dueno = r.Owner() ? r.Owner() : Banda->Owner();
        return dueno && !Banda->DataSetName.isEmpty()
            ? ComponentCast<TDataSet>(dueno->FindComponent(Banda->DataSetName))
            : nullptr;
    }

    TTextosBanda TextosBanda(const TQRCustomBand& Banda)
    {
        TTextosBanda textos;
        for (QObject* hijo : Banda.children()) {
            auto* e = qobject_cast<TQRCustomLabel*>(hijo);
            if (!e || !e->Enabled)
                continue;
            QString texto = Texto(*e);
            // OnPrint may change the text, and its handler can have effects of its own, so the
            // result is kept and reused for measuring and for painting.
            e->OnPrint(e, texto);
            textos.insert(e, texto);
        }
        return textos;
    }

    static bool TieneEstirables(const TQRCustomBand& Banda)
    {
        for (QObject* hijo : Banda.children())
            if (auto* e = qobject_cast<TQRCustomLabel*>(hijo); e && e->Enabled && e->AutoStretch)
                return true;
        return false;
    }

    // The band's height with its stretching labels' whole texts.
    static double AlturaBanda(const TQRCustomBand& Banda, const TTextosBanda& Textos)
    {
        // The band grows and does not shrink. With Height 20, a label at Top 2 and Height 16 whose
        // text measures 48 gives 2+48, so 50.
        double alto = Banda.Height;
        for (auto it = Textos.cbegin(); it != Textos.cend(); ++it) {
            const TQRCustomLabel* e = it.key();
            if (!e->AutoStretch)
                continue;
            const int banderas = int(e->Alignment) | Qt::AlignTop | (e->WordWrap ? Qt::TextWordWrap : 0);
            // A label that does not wrap gets a width of 1e6, in practice unlimited, so just its
            // own line breaks add height.
            const QRectF medida = QFontMetricsF(Fuente(e->Font)).boundingRect(
                QRectF(0, 0, e->WordWrap && e->Width > 0 ? e->Width : 1e6, 1e6), banderas, it.value());
            alto = qMax(alto, e->Top + qMax(double(e->Height), medida.height()));
        }
        return alto;
    }

    void AcumularPendiente()
    {
        if (!m_acumularPendiente)
            return;
        // Cleared before gathering, so a record counts once however many bands it prints.
        m_acumularPendiente = false;
        for (TQRExpr* total : m_totales)
            total->Acumular();
    }

    // Places one band at m_y and moves m_y below it. The order matters: ask the event, measure,
    // break the page if needed, gather the pending record, take the texts, print, and reset. Salta
    // is false for titles, headers and footers, which must not break a page; a header doing so
    // would call NuevaPagina from inside itself.
    void ImprimirBanda(TQRCustomBand* Banda, bool Salta)
    {
        if (!Banda->Enabled)
            return;
        bool imprimir = true;
        Banda->BeforePrint(Banda, imprimir);
        // Enabled is tested again because the handler may have switched the band off.
        if (!imprimir || !Banda->Enabled)
            return;
        // A stretching band is measured with its texts before it is placed.
        TTextosBanda textos;
        double alto = Banda->Height;
        if (TieneEstirables(*Banda)) {
            textos = TextosBanda(*Banda);
            alto = AlturaBanda(*Banda, textos);
        }
        // A band taller than a whole page goes alone on a fresh one.
        if (Salta && (m_y + alto > m_limite || Banda->ForceNewPage) && m_y > m_inicioDetalle) {
            // The footer and header printed during the break also pass through here and would
            // gather the pending record, counting it on the page it did not fit. The flag is
            // lowered for them and put back afterwards.
            const bool pendiente = std::exchange(m_acumularPendiente, false);
            TerminarPagina();
            NuevaPagina();
            m_acumularPendiente = pendiente;
            textos.clear(); // page numbers and page totals are the new page's
        }
        // Done before the texts below are taken, so a running total in a detail band includes its
        // own record.
        AcumularPendiente();
        const bool pintar = (m_imagenes || Pintando()) && m_pintor.isActive();
        // Texts already taken for measuring are reused, which keeps OnPrint from being called
        // twice for them. Bands on pages that are neither painted nor recorded skip this step.
        if ((pintar || m_registro) && textos.isEmpty())
            textos = TextosBanda(*Banda);
        if (pintar)
            PintarBanda(*Banda, QPointF(r.Page.LeftMargin * kPixelesPorMm, m_y), alto, textos);
        else if (m_registro)
            RegistrarBanda(*Banda, QPointF(r.Page.LeftMargin * kPixelesPorMm, m_y), textos);
        // Advances for unpainted pages too, or the breaks would fall elsewhere when a range is
        // printed.
        m_y += alto;
        // Printed or not (a page outside the range), the band has had its turn.
        for (QObject* hijo : Banda->children())
            if (auto* x = qobject_cast<TQRExpr*>(hijo); x && x->ResetAfterPrint)
                x->Reset();
    }

    void RegistrarBanda(const TQRCustomBand& Banda, QPointF Origen, const TTextosBanda& Textos)
    {
        // Fills in pages that recorded no band, so that the index below exists.
        while (m_registro->size() < r.m_pagina)
            m_registro->append(QList<TTextoRegistrado>());
        QList<TTextoRegistrado>& pagina = (*m_registro)[r.m_pagina - 1];
        for (QObject* hijo : Banda.children()) {
            auto* e = qobject_cast<TQRCustomLabel*>(hijo);
            if (!e || !e->Enabled)
                continue;
            const QString texto = Textos.value(e);
            const double alto = QFontMetricsF(Fuente(e->Font)).lineSpacing();
            // The two-character break comes first in the pattern; otherwise it would count as two
            // and leave an empty line.
            const QStringList lineas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            for (qsizetype i = 0; i < lineas.size(); ++i)
                if (!lineas[i].trimmed().isEmpty())
                    pagina.append({Origen.x() + e->Left, Origen.y() + e->Top + i * alto, lineas[i]});
        }
    }

    void PintarFondo(const TQRPrintable& E, const QRectF& Rect)
    {
        // White counts as no background, which saves covering what lies beneath.
        if (!E.Transparent && E.Color != clWhite)
            m_pintor.fillRect(Rect, ColorToQColor(E.Color));
    }

    void PintarMarco(const TQRPrintable& E, const QRectF& Rect)
    {
        const TQRFrame& f = E.Frame;
        if (!(f.DrawLeft || f.DrawTop || f.DrawRight || f.DrawBottom))
            return;
        m_pintor.setPen(QPen(ColorToQColor(f.Color), f.Width));
        if (f.DrawLeft)
            m_pintor.drawLine(Rect.topLeft(), Rect.bottomLeft());
        if (f.DrawTop)
            m_pintor.drawLine(Rect.topLeft(), Rect.topRight());
        if (f.DrawRight)
            m_pintor.drawLine(Rect.topRight(), Rect.bottomRight());
        if (f.DrawBottom)
            m_pintor.drawLine(Rect.bottomLeft(), Rect.bottomRight());
    }

    void PintarBanda(const TQRCustomBand& Banda, QPointF Origen, double Alto, const TTextosBanda& Textos)
    {
        const double ancho = m_ancho - (r.Page.LeftMargin + r.Page.RightMargin) * kPixelesPorMm;
        // A band without a width of its own takes the space between the margins. Alto may exceed
        // the band's Height when it has stretched.
        const QRectF rectBanda(Origen, QSizeF(Banda.Width > 0 ? Banda.Width : ancho, Alto));
        PintarFondo(Banda, rectBanda);
        PintarMarco(Banda, rectBanda);
        for (QObject* hijo : Banda.children()) {
            auto* e = qobject_cast<TQRPrintable*>(hijo);
            // Bands are printables too, and one nested in another is left out here.
            if (!e || !e->Enabled || qobject_cast<TQRCustomBand*>(hijo))
                continue;
            const QRectF rect(Origen + QPointF(e->Left, e->Top), QSizeF(e->Width, e->Height));
            // A stretching label gets the rest of the band below its Top, so the text measured by
            // AlturaBanda is not cut off.
            if (auto* texto = qobject_cast<TQRCustomLabel*>(e))
                PintarTexto(*texto, texto->AutoStretch ? QRectF(rect.topLeft(), QSizeF(rect.width(), Alto - e->Top))
                                                        : rect,
                            Textos.value(texto));
            else if (auto* forma = qobject_cast<TQRShape*>(e))
                PintarForma(*forma, rect);
            else if (auto* imagen = qobject_cast<TQRImage*>(e))
                PintarImagen(*imagen, rect);
        }
    }

    QString Texto(const TQRCustomLabel& E) const
    {
        if (auto* l = qobject_cast<const TQRLabel*>(&E))
            return l->Caption;
        // Drops the line break that closes the last line, which would otherwise add an empty line
        // to the measured height.
        if (auto* m = qobject_cast<const TQRMemo*>(&E))
            return m->Lines.Text().chopped(m->Lines.Text().endsWith(QLatin1String("\r\n")) ? 2 : 0);
        if (auto* d = qobject_cast<const TQRDBText*>(&E)) {
            TDataSet* ds = r.DataSet;
            // Inside a sub-detail, a text that names no data set reads from that band's own. A
            // name given explicitly is settled by the next test.
            if (auto* sub = qobject_cast<const TQRSubDetail*>(d->parent()); sub && d->DataSetName.isEmpty())
                ds = DataSetDe(sub);
            // Searches the owner only when the name differs from the data set already at hand. If
            // nothing is found the text comes out empty.
            if (!d->DataSetName.isEmpty() && (!ds || ds->Name() != d->DataSetName) && d->Owner())
                ds = ComponentCast<TDataSet>(d->Owner()->FindComponent(d->DataSetName));
            TField* campo = ds && ds->Active() ? ds->FindField(d->DataField) : nullptr;
            return campo ? campo->AsString() : QString();
        }
        if (auto* s = qobject_cast<const TQRSysData*>(&E)) {
            // The clock is read for each text, so the time on later pages may be later.
            const QDateTime ahora = QDateTime::currentDateTime();
            QString dato;
            switch (s->Data) {
            case TQRSysDataType::qrsTime:
                dato = ahora.toString(QStringLiteral("HH:mm:ss"));
                break;
            case TQRSysDataType::qrsDate:
                dato = ahora.toString(QStringLiteral("dd/MM/yyyy"));
                break;
            case TQRSysDataType::qrsDateTime:
                dato = ahora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                break;
            case TQRSysDataType::qrsPageNumber:
                dato = QString::number(r.m_pagina);
                break;
            case TQRSysDataType::qrsReportTitle:
                dato = r.ReportTitle;
                break;
            case TQRSysDataType::qrsDetailCount:
                dato = QString::number(r.DataSet && r.DataSet->Active() ? r.DataSet->RecordCount() : 0);
                break;
            case TQRSysDataType::qrsDetailNo:
                // Counts records handed to the detail since the run began, so it does not restart
                // on a new page or group.
                dato = QString::number(m_detalles);
                break;
            }
            return s->Text + dato;
        }
        if (auto* x = qobject_cast<const TQRExpr*>(&E))
            return const_cast<TQRExpr*>(x)->Value();
        return QString();
    }

    void PintarTexto(const TQRCustomLabel& E, QRectF Rect, const QString& texto)
    {
        const QFont fuente = Fuente(E.Font);
        m_pintor.setFont(fuente);
        int banderas = int(E.Alignment) | Qt::AlignTop;
        if (E.WordWrap || qobject_cast<const TQRMemo*>(&E))
            banderas |= Qt::TextWordWrap;
        // The rectangle grows to hold the text and does not shrink below its design size. It is
        // settled before the background and frame are drawn, so both follow the grown size.
        if (E.AutoSize) {
            const QRectF medida = QFontMetricsF(fuente).boundingRect(
                QRectF(0, 0, E.WordWrap && Rect.width() > 0 ? Rect.width() : 1e6, 1e6), banderas, texto);
            Rect.setWidth(qMax(Rect.width(), medida.width()));
            Rect.setHeight(qMax(Rect.height(), medida.height()));
        }
        PintarFondo(E, Rect);
        m_pintor.setPen(ColorToQColor(E.Font.Color));
        m_pintor.drawText(Rect, banderas, texto);
        // Drawn last, so the frame stays visible over the background.
        PintarMarco(E, Rect);
    }

    void PintarForma(const TQRShape& E, const QRectF& Rect)
    {
        m_pintor.setPen(QPen(ColorToQColor(E.Pen.Color), E.Pen.Width));
        m_pintor.setBrush(E.Brush.Clear ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(E.Brush.Color)));
        switch (E.Shape) {
        case TQRShapeType::qrsRectangle:
            m_pintor.drawRect(Rect);
            break;
        case TQRShapeType::qrsCircle:
            m_pintor.drawEllipse(Rect);
            break;
        case TQRShapeType::qrsVertLine:
            // The two single lines run through the middle of the rectangle, not along an edge.
            m_pintor.drawLine(QPointF(Rect.center().x(), Rect.top()), QPointF(Rect.center().x(), Rect.bottom()));
            break;
        case TQRShapeType::qrsHorLine:
            m_pintor.drawLine(QPointF(Rect.left(), Rect.center().y()), QPointF(Rect.right(), Rect.center().y()));
            break;
        case TQRShapeType::qrsTopAndBottom:
            m_pintor.drawLine(Rect.topLeft(), Rect.topRight());
            m_pintor.drawLine(Rect.bottomLeft(), Rect.bottomRight());
            break;
        case TQRShapeType::qrsRightAndLeft:
            m_pintor.drawLine(Rect.topLeft(), Rect.bottomLeft());
            m_pintor.drawLine(Rect.topRight(), Rect.bottomRight());
            break;
        }
        // Leaves no fill behind for whatever the painter draws next.
        m_pintor.setBrush(Qt::NoBrush);
    }

    void PintarImagen(const TQRImage& E, const QRectF& Rect)
    {
        if (E.Picture.isNull())
            return;
        // Stretch fills the rectangle and may distort the picture; AutoSize keeps the picture's
        // own size and may go beyond the rectangle.
        if (E.Stretch || E.AutoSize) {
            m_pintor.drawImage(E.Stretch ? Rect : QRectF(Rect.topLeft(), E.Picture.size()), E.Picture);
            return;
        }
        QRectF destino(Rect.topLeft(), E.Picture.size());
        if (E.Center)
            destino.moveCenter(Rect.center());
        // The clip cuts a picture larger than its rectangle, and save and restore keep it from
        // reaching the items drawn later.
        m_pintor.save();
        m_pintor.setClipRect(Rect);
        m_pintor.drawImage(destino, E.Picture);
        m_pintor.restore();
    }

    TQuickRep& r;
    QPagedPaintDevice* m_dispositivo;
    int m_primera, m_ultima;
    QPainter m_pintor;
    // Once set it stays set: the run goes on to the end, but Generar returns false.
    bool m_fallo = false;
    double m_ancho = 0, m_alto = 0;
    // Vertical positions on the current page: where the next band goes, where content must stop,
    // and where it began under the header or title.
    double m_y = 0, m_limite = 0, m_inicioDetalle = 0;
    int m_detalles = 0;
    // Expressions with totals, found once at the start of Generar and fed with each record.
    QList<TQRExpr*> m_totales;
    // True from the start of a record's detail until its values have gone into the totals.
    bool m_acumularPendiente = false;
};

bool TQuickRep::ExportToPDF(const QString& Archivo, QString* Error)
{
    QFile archivo(Archivo);
    // Opened before the report runs, so a path that cannot be written is reported without calling
    // BeforePrint.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (Error)
            *Error = archivo.errorString();
        return false;
    }
    bool bien = false;
    QString vacio;
    {
        // The inner block destroys the generator and then the writer before the file is closed;
        // both still refer to what lies under them.
        QPdfWriter pdf(&archivo);
        pdf.setTitle(ReportTitle);
        pdf.setCreator(QString());
        pdf.setPageLayout(Formato(Page, Page.Orientation));
        TQRGenerador generador(*this, &pdf, Page.Orientation, 1, 0);
        bien = generador.Generar();
        vacio = !generador.Error.isEmpty() ? generador.Error : QString();
    }
    archivo.close();
    if (!bien || archivo.error() != QFileDevice::NoError) {
        // A file error comes first, being the more precise cause, then the generator's message,
        // then a general text.
        if (Error)
            *Error = archivo.error() != QFileDevice::NoError ? archivo.errorString()
                     : !vacio.isEmpty()                           ? vacio
                                                                  : QStringLiteral("no se pudo generar el documento");
        return false;
    }
    AfterPrint(this);
    return true;
}

// Lends the program's shared printer to Trabajo with this report's settings. Full page, layout and
// copies are read beforehand and put back afterwards whether the job succeeds or not.
bool TQuickRep::EnImpresoraPreparada(const std::function<bool(QPrinter&)>& Trabajo)
{
    QPrinter& impresora = PrepararTrabajoImpresion(ReportTitle);
    const bool hojaEntera = impresora.fullPage();
    const QPageLayout formato = impresora.pageLayout();
    const int copias = impresora.copyCount();
    impresora.setCopyCount(qMax(1, PrinterSettings.Copies));
    impresora.setDuplex(PrinterSettings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    impresora.setColorMode(PrinterSettings.Color ? QPrinter::Color : QPrinter::GrayScale);
    impresora.setPaperSource(QPrinter::PaperSource(PrinterSettings.OutputBin));
    // Puts the origin at the corner of the sheet; otherwise the printer's margins would be added
    // to those in the band positions.
    impresora.setFullPage(true);
    impresora.setPageLayout(Formato(Page, Page.Orientation));
    const bool bien = Trabajo(impresora);
    impresora.setFullPage(hojaEntera);
    impresora.setPageLayout(formato);
    impresora.setCopyCount(copias);
    return bien;
}

bool TQuickRep::Print(QString* Error)
{
    if (!PrinterSettings.PrinterName.isEmpty() && !SeleccionarImpresora(PrinterSettings.PrinterName)) {
        if (Error)
            *Error = QStringLiteral("La impresora ") + PrinterSettings.PrinterName + QStringLiteral(" no existe");
        return false;
    }
    QString errorGenerador;
    // The generator lives inside the job, so its message is copied out before it is destroyed.
    const bool bien = EnImpresoraPreparada([&](QPrinter& impresora) {
        // A first page below 1 is raised to 1. A range beyond the last page paints nothing, and
        // Generar then returns false.
        TQRGenerador generador(*this, &impresora, Page.Orientation, qMax(1, PrinterSettings.FirstPage),
                               PrinterSettings.LastPage);
        const bool hecho = generador.Generar();
        errorGenerador = generador.Error;
        return hecho;
    });
    if (!bien) {
        if (Error)
            *Error = errorGenerador.isEmpty() ? QStringLiteral("La impresora no ha podido imprimir el informe")
                                              : errorGenerador;
        return false;
    }
    AfterPrint(this);
    return true;
}

namespace {

// The recorded texts of a page as lines: texts less than half a line apart
// share one, in order from left to right.
QList<QList<TTextoRegistrado>> LineasPagina(QList<TTextoRegistrado> Textos)
{
    std::stable_sort(Textos.begin(), Textos.end(),
                     [](const TTextoRegistrado& a, const TTextoRegistrado& b) { return a.y < b.y; });
    QList<QList<TTextoRegistrado>> lineas;
    for (const TTextoRegistrado& t : Textos) {
        // Measured from the first text of the line, not from the previous one, so a line cannot
        // drift downwards. At heights 100, 105 and 108, the second joins and the third, 8 below
        // the first, starts a new line.
        if (lineas.isEmpty() || t.y - lineas.last().first().y > 6)
            lineas.append(QList<TTextoRegistrado>());
        lineas.last().append(t);
    }
    for (auto& linea : lineas)
        std::stable_sort(linea.begin(), linea.end(),
                         [](const TTextoRegistrado& a, const TTextoRegistrado& b) { return a.x < b.x; });
    return lineas;
}

QString CampoCSV(const QString& Texto)
{
    // Quotes are added just where the separator or a quote makes them necessary: a"b becomes
    // "a""b". Line breaks do not reach this point, since RegistrarBanda has split the texts by
    // line.
    if (!Texto.contains(u';') && !Texto.contains(u'"'))
        return Texto;
    return u'"' + QString(Texto).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

// Runs the whole report without a device and returns pages, lines and texts. A run refused by
// BeforePrint, or stopped for lack of records, gives an empty list. AfterPrint is not called.
QList<QList<QStringList>> TQuickRep::TextosPaginas()
{
    TPaginasRegistradas paginas;
    TQRGenerador generador(*this, nullptr, Page.Orientation, 1, 0);
    generador.m_registro = &paginas;
    generador.Generar();
    QList<QList<QStringList>> resultado;
    for (const auto& pagina : paginas) {
        QList<QStringList> lineas;
        for (const auto& linea : LineasPagina(pagina)) {
            QStringList textos;
            for (const TTextoRegistrado& t : linea)
                textos << t.texto;
            lineas << textos;
        }
        resultado << lineas;
    }
    return resultado;
}

bool TQuickRep::ExportToFilter(TQRFiltro Filtro, const QString& Archivo, QString* Error)
{
    // The texts are recorded in full before anything is written, so a run that fails does not
    // touch the file.
    TPaginasRegistradas paginas;
    {
        TQRGenerador generador(*this, nullptr, Page.Orientation, 1, 0);
        generador.m_registro = &paginas;
        if (!generador.Generar()) {
            if (Error)
                *Error = generador.Error.isEmpty() ? QStringLiteral("no se pudo generar el documento") : generador.Error;
            return false;
        }
    }
    TStringList lineas;
    if (Filtro == TQRFiltro::HTML) {
        lineas.Add(QStringLiteral("<!DOCTYPE html>"));
        lineas.Add(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + ReportTitle.toHtmlEscaped() +
                   QStringLiteral("</title></head><body>"));
    }
    for (const auto& pagina : paginas) {
        if (Filtro == TQRFiltro::HTML)
            lineas.Add(QStringLiteral("<table>"));
        for (const auto& linea : LineasPagina(pagina)) {
            QString texto;
            for (const TTextoRegistrado& t : linea) {
                switch (Filtro) {
                case TQRFiltro::Texto: {
                    // About seven screen pixels a character; never two texts run together.
                    const int columna = int(t.x / 7);
                    if (!texto.isEmpty())
                        texto += u' ';
                    // A text at x 140 aims for column 20 and is padded up to it. If the line is
                    // already longer, the single space added above is the whole gap.
                    if (texto.size() < columna)
                        texto += QString(columna - texto.size(), u' ');
                    texto += t.texto;
                    break;
                }
                case TQRFiltro::CSV:
                    // Comparing addresses finds the first text of the line; it works because the
                    // loop goes by reference over the same list.
                    texto += (&t == &linea.first() ? QString() : QStringLiteral(";")) + CampoCSV(t.texto);
                    break;
                case TQRFiltro::HTML:
                    texto += QStringLiteral("<td>") + t.texto.toHtmlEscaped() + QStringLiteral("</td>");
                    break;
                }
            }
            lineas.Add(Filtro == TQRFiltro::HTML ? QStringLiteral("<tr>") + texto + QStringLiteral("</tr>") : texto);
        }
        if (Filtro == TQRFiltro::HTML)
            lineas.Add(QStringLiteral("</table>"));
    }
    if (Filtro == TQRFiltro::HTML)
        lineas.Add(QStringLiteral("</body></html>"));
    try {
        // The encoding for HTML matches the charset declared in its head; plain text and CSV use
        // Windows-1252.
        lineas.SaveToFile(Archivo, Filtro == TQRFiltro::HTML ? TTextEncoding::UTF8 : TTextEncoding::Windows1252);
    } catch (const std::exception& e) {
        if (Error)
            *Error = QString::fromLocal8Bit(e.what());
        return false;
    }
    AfterPrint(this);
    return true;
}

bool TQuickRep::GenerarPaginas(TPaginas& Paginas, const std::function<void(int)>& PaginaLista,
                               const std::function<void(int)>& Progreso, QString* Error)
{
    // The caller's list is filled while the report runs, so PaginaLista can already show finished
    // pages. After a failure it may hold some of them.
    Paginas.clear();
    TQRGenerador generador(*this, nullptr, Page.Orientation, 1, 0);
    generador.m_imagenes = &Paginas;
    generador.PaginaLista = PaginaLista;
    generador.Progreso = Progreso;
    if (!generador.Generar()) {
        if (Error)
            *Error = generador.Error.isEmpty() ? QStringLiteral("no se pudo generar el documento") : generador.Error;
        return false;
    }
    return true;
}

QSize TQuickRep::TamanoPagina() const
{
    // Must give the same size as the generator computes, rounded: upright A4 is 794 by 1123.
    QSizeF hoja = HojaMm(Page) * kPixelesPorMm;
    if (Page.Orientation == TQRPrinterOrientation::poLandscape)
        hoja.transpose();
    return hoja.toSize();
}

// Prints pages already made by GenerarPaginas without running the report again, so data changed
// since then does not show.
bool TQuickRep::ImprimirPaginas(const TPaginas& Paginas, int Primera, int Ultima, QString* Error)
{
    if (!PrinterSettings.PrinterName.isEmpty() && !SeleccionarImpresora(PrinterSettings.PrinterName)) {
        if (Error)
            *Error = QStringLiteral("La impresora ") + PrinterSettings.PrinterName + QStringLiteral(" no existe");
        return false;
    }
    const int desde = qMax(1, Primera);
    // With 5 pages, a request for 0 to 9 becomes 1 to 5, and one starting at 6 ends in the error
    // below. An end of 0 or less means the last page.
    const int hasta = Ultima <= 0 ? int(Paginas.size()) : qMin(Ultima, int(Paginas.size()));
    if (desde > hasta) {
        if (Error)
            *Error = QStringLiteral("No hay páginas que imprimir");
        return false;
    }
    const bool bien = EnImpresoraPreparada([&](QPrinter& impresora) {
        QPainter pintor;
        if (!pintor.begin(&impresora))
            return false;
        // The pictures were drawn in pixels of 96 to the inch, so the scale is needed here as in
        // the generator.
        pintor.scale(impresora.logicalDpiX() / 96.0, impresora.logicalDpiY() / 96.0);
        pintor.setPen(Qt::black);
        bool hecho = true;
        for (int i = desde; i <= hasta && hecho; ++i) {
            // The first page is already open once the painter has begun; a page that cannot be
            // opened ends the loop.
            if (i > desde && !impresora.newPage())
                hecho = false;
            else
                pintor.drawPicture(0, 0, *Paginas[i - 1]);
        }
        // end comes first in the expression so that the job is closed even after a failed page.
        return pintor.end() && hecho;
    });
    if (!bien) {
        if (Error)
            *Error = QStringLiteral("La impresora no ha podido imprimir el informe");
        return false;
    }
    AfterPrint(this);
    return true;
}

void TQuickRep::Preview()
{
    OnPreview(this);
    QWidget* ventana = VentanaPrevia;
    // Without a visible window no Hide event would come, and the loop below would not end.
    if (!ventana || !ventana->isVisible())
        return;
    // Returns once the window is hidden or destroyed.
    QEventLoop bucle;
    struct TVigia : QObject {
        QEventLoop* Bucle;
        explicit TVigia(QEventLoop* B) : Bucle(B) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                Bucle->quit();
            // Lets the event continue to the window; the filter just watches it.
            return false;
        }
    } vigia(&bucle);
    ventana->installEventFilter(&vigia);
    // Covers a window deleted without being hidden first.
    QObject::connect(ventana, &QObject::destroyed, &bucle, &QEventLoop::quit);
    bucle.exec();
    // The filter is a local object, so it is taken off a window that is still there. This relies
    // on VentanaPrevia reading as null once the window has been destroyed.
    if (VentanaPrevia)
        VentanaPrevia->removeEventFilter(&vigia);
}
