// Report presentation: the company's printing parameters on a report form,
// the listing's first page header, and the choice of a document layout.
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/Dialogs.h"

#include <cmath>
#include <exception>

namespace {

// Picks the containers: AplicarTramas whitens their silver background, and AplicarCompresion
// changes just their font, leaving their place and width alone.
bool EsBanda(TComponent* c)
{
    return ComponentCast<TQRBand>(c) || ComponentCast<TQRChildBand>(c) || ComponentCast<TQRSubDetail>(c);
}

// Label, data text, memo, expression and system data: the texts.
bool EsTexto(TComponent* c)
{
    return ComponentCast<TQRLabel>(c) || ComponentCast<TQRDBText>(c) || ComponentCast<TQRMemo>(c) ||
           ComponentCast<TQRExpr>(c) || ComponentCast<TQRSysData>(c);
}

// Gives a text the background of the control it sits on; an element without a parent gets white.
TColor ColorPadre(const TQRPrintable* c)
{
    const TQRPrintable* padre = c->ParentControl();
    return padre ? padre->Color : clWhite;
}

// Drops the fraction instead of rounding, so a positive size does not come out larger than the
// exact product: 50 * 0.75 = 37.5 gives 37.
int Comprimir(int Valor, double Factor) { return int(std::trunc(Valor * Factor)); }

// "Standard" puts labels with white text on black and touches nothing else. Other names whiten the
// silver bands and match texts to their background; "Basica" and "Blanco y Negro" also turn
// white-on-dark labels into framed cells, and the latter makes texts and pens black as well.
void AplicarTramas(TComponent* Sender, const QString& Tipo)
{
    const int n = Sender->ComponentCount();
    if (Tipo == QLatin1String("Standard")) {
        for (int i = 0; i < n; ++i)
            if (auto* etiqueta = ComponentCast<TQRLabel>(Sender->Components(i)); etiqueta && etiqueta->Font.Color == clWhite)
                etiqueta->Color = clBlack;
        return;
    }
    // Bands go first because the labels and data texts below copy their parent's colour: on a
    // silver band they have to find white already.
    for (int i = 0; i < n; ++i)
        if (EsBanda(Sender->Components(i)))
            if (auto* banda = ComponentCast<TQRPrintable>(Sender->Components(i)); banda->Color == clSilver)
                banda->Color = clWhite;
    const bool blancoYNegro = Tipo == QLatin1String("Blanco y Negro");
    const bool enmarcar = blancoYNegro || Tipo == QLatin1String("Basica");
    for (int i = 0; i < n; ++i) {
        TComponent* c = Sender->Components(i);
        if (auto* etiqueta = ComponentCast<TQRLabel>(c)) {
            if (etiqueta->Font.Color != clWhite) {
                etiqueta->Color = ColorPadre(etiqueta);
                if (blancoYNegro)
                    etiqueta->Font.Color = clBlack;
            } else if (enmarcar) {
                // A white-on-dark heading becomes a framed cell.
                etiqueta->Color = clWhite;
                etiqueta->Font.Color = clBlack;
                etiqueta->Transparent = true;
                etiqueta->Frame.DrawLeft = etiqueta->Frame.DrawTop = true;
                etiqueta->Frame.DrawRight = etiqueta->Frame.DrawBottom = true;
            } else {
                etiqueta->Color = clBlack;
            }
        } else if (auto* dato = ComponentCast<TQRDBText>(c)) {
            dato->Color = ColorPadre(dato);
            if (blancoYNegro)
                dato->Font.Color = clBlack;
        } else if (blancoYNegro) {
            // Labels and data texts were dealt with above, so what EsTexto finds here are memos,
            // expressions and system data.
            if (auto* forma = ComponentCast<TQRShape>(c))
                forma->Pen.Color = clBlack;
            else if (EsTexto(c))
                ComponentCast<TQRPrintable>(c)->Font.Color = clBlack;
        }
    }
}

// Scales the current values, not stored originals, so a second call on the same form compresses it
// again. With a position factor of 0.75, Left 100 becomes 79 and Width 50 becomes 37; with a
// letter factor of 0.75, a 10-point font becomes 7.
void AplicarCompresion(TComponent* Sender, const TParametrosListados& p)
{
    const double fPosicion = p.FCompresionListados, fLetra = p.FCompresionTLetraListados;
    const bool porDefecto = p.TipoLetraListados == QLatin1String("Por Defecto");
    // A factor of 0 would collapse the elements, so it counts as no setting. Two factors of 1 with
    // the default typeface leave nothing to do.
    if (fPosicion == 0 || fLetra == 0 || (fPosicion == 1 && fLetra == 1 && porDefecto))
        return;
    for (int i = 0; i < Sender->ComponentCount(); ++i) {
        TComponent* c = Sender->Components(i);
        auto* elemento = ComponentCast<TQRPrintable>(c);
        if (!elemento)
            continue;
        if (EsBanda(c)) {
            elemento->Font.Size = Comprimir(elemento->Font.Size, fLetra);
            continue;
        }
        // Exactly a label, not a kind of label.
        const bool etiqueta = elemento->metaObject() == &TQRLabel::staticMetaObject;
        // A descendant of TQRLabel that matches none of the other classes is left as designed.
        const bool texto = etiqueta || ComponentCast<TQRDBText>(c) || ComponentCast<TQRMemo>(c) ||
                           ComponentCast<TQRExpr>(c) || ComponentCast<TQRSysData>(c);
        if (!texto && !ComponentCast<TQRShape>(c) && !ComponentCast<TQRImage>(c))
            continue;
        elemento->Left = Comprimir(elemento->Left, fPosicion) + 4;
        elemento->Width = Comprimir(elemento->Width, fPosicion);
        if (texto) {
            elemento->Font.Size = Comprimir(elemento->Font.Size, fLetra);
            if (!porDefecto)
                elemento->Font.Name = p.TipoLetraListados;
        }
    }
}

// The statement service answers a failed statement with its error text.
bool EsErrorSentencia(const QString& Resultado)
{
    return Resultado.startsWith(QLatin1String("Error. No es posible ejecutar la sentencia SQL"));
}

const QString kTituloRestricciones = QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ");

} // namespace

void TfGENEINIC::AplicarParametrosQuickReport(TComponent* Sender, TQuickRep* QuickReport)
{
    try {
        TParametrosListados p;
        // Without the data module or its table, p keeps the structure's initial values and is
        // applied as it is.
        if (ModuloDatos && ModuloDatos->ParamGenerales) {
            TKVOTable* tabla = ModuloDatos->ParamGenerales;
            TModuloDatos::RefrescarTabla(tabla, QString());
            // A column missing from the table yields 0, or the structure's own default for a text.
            // AplicarParametrosListado leaves the margin and the sizes alone on 0.
            auto numero = [tabla](const char* nombre) {
                const TField* f = tabla->FindField(QLatin1String(nombre));
                return f ? f->AsFloat() : 0.0;
            };
            auto texto = [tabla](const char* nombre, const QString& defecto) {
                const TField* f = tabla->FindField(QLatin1String(nombre));
                return f ? f->AsString() : defecto;
            };
            p.MargenIzquierdoImpresora = numero("MargenIzquierdoImpresora");
            p.TipoCombinacionTramas = texto("TipoCombinacionTramas", p.TipoCombinacionTramas);
            p.FCompresionListados = numero("FCompresionListados");
            p.FCompresionTLetraListados = numero("FCompresionTLetraListados");
            p.TipoLetraListados = texto("TipoLetraListados", p.TipoLetraListados);
        }
        AplicarParametrosListado(Sender, QuickReport, p);
    } catch (const std::exception&) {
        // A report that cannot take the parameters prints as designed.
    }
}

void TfGENEINIC::AplicarParametrosListado(TComponent* Sender, TQuickRep* QuickReport,
                                          const TParametrosListados& Parametros)
{
    if (!Sender)
        return;
    // An exception ends the work quietly, but elements changed before it keep their new look:
    // colours go first, then sizes.
    try {
        if (QuickReport && Parametros.MargenIzquierdoImpresora != 0)
            QuickReport->Page.LeftMargin = Parametros.MargenIzquierdoImpresora;
        // Stretching goes back on once the logo has been fitted.
        if (auto* logo = ComponentCast<TQRImage>(Sender->FindComponent(QStringLiteral("TituloLogotipoEmpresa"))))
            logo->Stretch = false;
        AplicarTramas(Sender, Parametros.TipoCombinacionTramas);
        AplicarCompresion(Sender, Parametros);
    } catch (const std::exception&) {
    }
}

// Makes room for the restrictions memo on the first header and takes it back on later ones. Before
// printing starts it needs PrimeraCabeceraListado raised, AlturaCabeceraListado holding the band's
// height without the memo, and PosicionesCabeceraListado holding the labels' tops as Name=Top
// lines. PrintBand is left as it comes.
void TfGENEINIC::PageHeaderBeforePrint(TComponent* Sender, bool& PrintBand)
{
    auto* banda = ComponentCast<TQRCustomBand>(Sender);
    TQRMemo* memo = MemoRestriccionesListado;
    if (!banda || !memo)
        return;
    QString texto = memo->Lines.Text();
    // The title goes in once, as later calls find it in the memo. An empty memo gets no title and
    // takes no room.
    if (!texto.isEmpty() && !texto.contains(kTituloRestricciones)) {
        memo->Lines.SetText(kTituloRestricciones + texto);
        texto = memo->Lines.Text();
    }
    const TQuickRep* informe = banda->Report();
    const bool apaisada = informe && informe->Page.Orientation == TQRPrinterOrientation::poLandscape;
    const int linea = ScaleValue(15, QStringLiteral("AppliedDPI"));
    // Estimates the lines from the character count, title included, at 150 per line upright or 240
    // landscape: 320 characters make 320 / 150 + 1 = 3 lines upright and 2 landscape.
    int altura = linea * (int(texto.size()) / (apaisada ? 240 : 150) + 1);
    // True when the estimate is a single line, which gets the scaled height of 30 instead of 15.
    if (linea >= altura)
        altura = ScaleValue(30, QStringLiteral("AppliedDPI"));
    TStringList posiciones;
    posiciones.SetText(PosicionesCabeceraListado);
    const bool primera = PrimeraCabeceraListado && !texto.isEmpty();
    memo->Enabled = primera;
    if (primera)
        memo->Height = altura;
    banda->Height = AlturaCabeceraListado + (primera ? altura : 0);
    for (QObject* hijo : banda->children()) {
        auto* etiqueta = qobject_cast<TQRLabel*>(hijo);
        // On the first page the company name keeps its place while the other labels move down.
        if (!etiqueta || (primera && etiqueta->Name() == QLatin1String("TituloNombreEmpresa")))
            continue;
        // Tops come from the stored list, not from the current position, so the shifts do not add
        // up from page to page: a stored 40 with a memo of 45 gives 85 on the first page and 40
        // afterwards. A label not in the list counts as 0.
        etiqueta->Top = posiciones.Values(etiqueta->Name()).toInt() + (primera ? altura : 0);
    }
    // Has to be raised again before another run, or the memo stays disabled.
    PrimeraCabeceraListado = false;
}

// Returns "Cancelar", the layout's code alone, or code and printer joined by a bar, as in
// "FAC1|Laser"; callers have to tell these apart.
QString TfGENEINIC::SeleccionarImpreso(const QString& TipoDocumento)
{
    const QString impresos = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Codigo + ' - ' + Descripcion   FROM IMPRESO   WHERE TipoDocumento = ") +
            EntrecomillarSQL(TipoDocumento),
        QString(), QString());
    if (EsErrorSentencia(impresos))
        return QStringLiteral("Cancelar"); // already told by the statement service
    const QString elegido = SeleccionOpciones(QStringLiteral("Titulo=Seleccione el impreso\r\nFormato=0,0,300,0"),
                                              impresos);
    if (elegido.isEmpty())
        return QStringLiteral("Cancelar");
    // Cuts at the first separator, so "FAC1 - Factura - A4" gives FAC1 and a code must not contain
    // " - " itself.
    const QString codigo = elegido.section(QStringLiteral(" - "), 0, 0);
    // The printer is assigned per layout and computer, so one layout can go to different printers
    // on different machines.
    QString impresora = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT IdImpresora FROM QMIMPRES   WHERE CodigoImpreso = ") + EntrecomillarSQL(codigo) +
            QStringLiteral("    AND IdFromDevice = ") + EntrecomillarSQL(NombreEquipoActual),
        QString(), QString());
    // A failed lookup counts as no assignment and leads to the printer dialog.
    if (EsErrorSentencia(impresora))
        impresora.clear(); // already told by the statement service
    if (impresora.isEmpty()) {
        const bool aceptado = ModuloDatos && ModuloDatos->PrintDialog1 ? ModuloDatos->PrintDialog1->Execute()
                                                                        : Dialogos().ElegirImpresora(false);
        if (!aceptado)
            return QStringLiteral("Cancelar");
        // Read after the dialog has been accepted; if it is still empty, the code goes back alone.
        impresora = ImpresoraSeleccionada();
    }
    return impresora.isEmpty() ? codigo : codigo + u'|' + impresora;
}
