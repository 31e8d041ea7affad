// The text elements of a layout: texts with their alignment, legal
// legends, justification and inline marks, the print variables and the
// font element, drawn on the printer, the page bitmap and the PDF writer.
#include "genew/printing/DADERAVA.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

// Value of Dispositivo that sends output to the page bitmap. In this code any other value means
// the printer.
const QString kPantalla = QStringLiteral("Pantalla");
// Mark that ends a text: DibujarTexto drops it with everything after it and does not stretch that
// line.
const QString kUltimaLinea = QStringLiteral("<ULTIMALINEA>");

// Blank, missing or unreadable text counts as 0, so a layout entry without a width arrives as W =
// 0, which means no alignment and no clipping.
double Decimal(const QString& Texto)
{
    return StrToFloatDef(Texto.trimmed(), 0);
}

// As Decimal, for whole numbers: 0 stands for "not given", and AsignarFuente then keeps the
// current size.
int Entero(const QString& Texto)
{
    return StrToIntDef(Texto.trimmed(), 0);
}

// Only "a" to "z" become capitals: accented letters stay as they are.
QString MayusculasAscii(const QString& Texto)
{
    QString Resultado = Texto;
    for (QChar& C : Resultado)
        if (C >= u'a' && C <= u'z')
            C = QChar(C.unicode() - 32);
    return Resultado;
}

// Without leading and trailing blanks (only blanks, not other spaces).
QString SinBlancos(const QString& Texto)
{
    int Inicio = 0, Fin = Texto.size();
    while (Inicio < Fin && Texto[Inicio] == u' ')
        ++Inicio;
    while (Fin > Inicio && Texto[Fin - 1] == u' ')
        --Fin;
    return Texto.mid(Inicio, Fin - Inicio);
}

// A company's general parameter as text; empty when it cannot be read.
QString ParametroGeneral(const QString& Nombre)
{
    // No data module, a closed table and an unknown field all end as empty text, so a test against
    // "SI" simply fails and the option counts as off.
    TKVOTable* Parametros = ::ModuloDatos ? ::ModuloDatos->ParamGenerales : nullptr;
    TField* F = Parametros && Parametros->Active() ? Parametros->FindField(Nombre) : nullptr;
    return F ? F->AsString().trimmed() : QString();
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Redondear(double Valor)
{
    return static_cast<int>(std::nearbyint(Valor));
}

} // namespace

// Returned by reference: callers change the font of the current device in place, and the change
// lasts until someone puts the old values back.
TfDADERAVA::TFuenteLienzo& TfDADERAVA::FuenteLienzo()
{
    return Dispositivo == kPantalla ? FuentePantalla : FuenteImpresora;
}

// The sign of Size chooses the unit: -12 is 12 pixels, 12 is 12 points, and 0 leaves the default
// size of the QFont.
QFont TfDADERAVA::FuenteQt(const TFuenteLienzo& Fuente)
{
    QFont F(Fuente.Nombre);
    if (Fuente.Size < 0)
        F.setPixelSize(-Fuente.Size);
    else if (Fuente.Size > 0)
        F.setPointSize(Fuente.Size);
    F.setBold(Fuente.Estilo.Contains(fsBold));
    F.setItalic(Fuente.Estilo.Contains(fsItalic));
    F.setUnderline(Fuente.Estilo.Contains(fsUnderline));
    F.setStrikeOut(Fuente.Estilo.Contains(fsStrikeOut));
    return F;
}

// The PDF writer keeps a font of its own, so this has to follow each change of the canvas font
// during a preview that also produces a PDF; otherwise the two outputs drift apart. The writer
// gets the size without its sign, -12 as 12.
void TfDADERAVA::FuentePDFDesdeLienzo()
{
    if (Dispositivo != kPantalla || !EsSalidaPDF())
        return;
    const TFuenteLienzo& F = FuenteLienzo();
    PdfVectorWriter->SetFont(F.Nombre, F.Size < 0 ? -F.Size : F.Size, F.Color, F.Estilo);
}

// Adds one mark to Marcas and tells whether it was a known one. The last colour wins, styles add
// up, and a number such as "<14>" is a font size. An unknown mark returns false, which makes
// LeerMarcas treat it as the start of the text.
bool TfDADERAVA::AplicarMarca(const QString& Marca, TMarcas& Marcas)
{
    static const struct {
        const char* Marca;
        const char* Color;
        const char* Estilo;
    } Conocidas[] = {{"<R>", "Rojo", nullptr},    {"<V>", "Verde", nullptr},    {"<A>", "Azul", nullptr},
                     {"<N>", nullptr, "Negrita"}, {"<C>", nullptr, "Italica"}, {"<S>", nullptr, "Subrayado"}};
    for (const auto& C : Conocidas) {
        if (Marca != QLatin1String(C.Marca))
            continue;
        if (C.Color) {
            Marcas.Color = QLatin1String(C.Color);
        } else if (Marcas.NumeroEstilos < 3) {
            Marcas.Estilos[Marcas.NumeroEstilos++] = QLatin1String(C.Estilo);
        }
        return true;
    }
    if (!Marca.startsWith(u'<') || !Marca.endsWith(u'>') || Marca.size() < 3)
        return false;
    bool Ok = false;
    const int Size = Marca.mid(1, Marca.size() - 2).toInt(&Ok);
    // Size 0 means "no size mark" to AplicarMarcasLienzo, so "<0>" cannot be a mark and stays as
    // text.
    if (!Ok || Size == 0)
        return false;
    Marcas.Size = Size;
    return true;
}

// Reads the blanks and marks in front of a text and stops at the first thing that is neither. Fin
// is where the text starts, FinPrefijo the place just after the last mark, and Blancos the blanks
// passed on the way. For " <R> <N>Hola" it finds red and bold, Blancos 2, and both Fin and
// FinPrefijo 8. Nothing is applied here; the callers decide that.
TfDADERAVA::TLecturaMarcas TfDADERAVA::LeerMarcas(const QString& Texto)
{
    TLecturaMarcas L;
    int I = 0;
    // The last character is never scanned: a lone "<" is a text.
    while (I < Texto.size() - 1) {
        const QChar C = Texto[I];
        if (C == u' ') {
            ++L.Blancos;
            ++I;
            continue;
        }
        if (C != u'<')
            break;
        // A "<" that is never closed belongs to the text, so the scan ends there.
        const int Cierre = Texto.indexOf(u'>', I);
        if (Cierre < 0)
            break;
        const QString Marca = Texto.mid(I, Cierre - I + 1);
        if (Marca == QLatin1String("</>")) {
            // "</>" cancels the marks: both callers leave the font alone when Cancelado is set. It
            // also ends the scan, so a mark written after it is printed as text.
            L.Cancelado = true;
            I = Cierre + 1;
            L.FinPrefijo = I;
            break;
        }
        if (!AplicarMarca(Marca, L.Marcas))
            break;
        I = Cierre + 1;
        // Moves only past marks, so blanks after the last one stay outside the prefix: in "<R>
        // Hola" FinPrefijo is 3 and Fin is 5.
        L.FinPrefijo = I;
    }
    L.Fin = I;
    return L;
}

// Only what the marks name is changed. Styles replace those of the font instead of joining them: a
// bold font with "<S>" becomes underlined and no longer bold. The old values are not kept here, so
// a caller that needs them back must save them first.
void TfDADERAVA::AplicarMarcasLienzo(const TMarcas& Marcas)
{
    TFuenteLienzo& F = FuenteLienzo();
    if (!Marcas.Color.isEmpty())
        F.Color = ColorDeNombreONumero(Marcas.Color);
    if (Marcas.NumeroEstilos > 0) {
        TFontStyles Estilos;
        for (int I = 0; I < Marcas.NumeroEstilos; ++I)
            Estilos.Include(static_cast<TFontStyle>(EstiloFuenteDeNombre(Marcas.Estilos[I])));
        F.Estilo = Estilos;
    }
    if (Marcas.Size != 0)
        F.Size = Marcas.Size;
}

// Sets the font from the marks and returns the text to draw without them. Blanks found before or
// between marks are kept, gathered in front: " <R> Hola" becomes "  Hola" with two blanks. After
// "</>" the marks are still removed but the font stays as it was.
QString TfDADERAVA::DibujarTextoConMarcas(const QString& Texto)
{
    const TLecturaMarcas L = LeerMarcas(Texto);
    if (!L.Cancelado) {
        AplicarMarcasLienzo(L.Marcas);
        FuentePDFDesdeLienzo();
    }
    return QString(L.Blancos, u' ') + Texto.mid(L.Fin);
}

// Returns the marks of a text as a compact prefix, "<R> <N>Hola" giving "<R><N>", and applies them
// to the font, which stays changed on return. The result is false, with an empty prefix, when the
// text has no marks. A cancelled prefix returns true and includes "</>", with the font untouched.
bool TfDADERAVA::LeerMarcasIniciales(const QString& Texto, QString& Prefijo)
{
    const TLecturaMarcas L = LeerMarcas(Texto);
    Prefijo = Texto.left(L.FinPrefijo);
    Prefijo.remove(u' ');
    if (L.Cancelado)
        return true;
    if (Prefijo.isEmpty())
        return false;
    AplicarMarcasLienzo(L.Marcas);
    return true;
}

// Draws one text from "X|Y|W|text|alignment", where the alignment is D (right), C (centre), J
// (justified) or anything else for left. The tests that skip a text come first, before the font is
// touched. After that there is no early return, so the font saved here is restored at the end.
void TfDADERAVA::DibujarTexto(const QString& Parametros)
{
    // Missing fields read as empty through value(), so a short entry is accepted: no width and
    // left alignment.
    const QStringList P = Parametros.split(u'|');
    const double X = Decimal(P.value(0)), Y = Decimal(P.value(1)), W = Decimal(P.value(2));
    QString Texto = P.value(3);
    QString Alineacion = P.value(4);
    // A "|" written in the layout, or in a value another element prints,
    // came here as the free character.
    Texto.replace(DelimitadorStdAlt.isEmpty() ? QChar(0x1F) : DelimitadorStdAlt[0], u'|');

    // The legends of verifiable invoices go on the first page of each document only.
    static const QStringList Leyendas = {QStringLiteral("VERI*FACTU"),
                                         QStringLiteral("FACTURA VERIFICABLE EN LA SEDE ELECTRÓNICA DE LA AEAT"),
                                         QStringLiteral("QR TRIBUTARIO:"), QStringLiteral("QR TRIBUTARIO")};
    // The whole text has to match. Accented letters are not raised, so the "Ó" of the long legend
    // must already be a capital in the layout.
    if (NumeroPagina > 1 && Leyendas.contains(MayusculasAscii(Texto)))
        return;

    // A provisional invoice of the fiscal regimes shows no invoice title.
    if (!EstaProcesandoLineas
        && (ParametroGeneral(QStringLiteral("TieneTicketBAI")) == QLatin1String("SI")
            || ParametroGeneral(QStringLiteral("TieneSDH")) == QLatin1String("SI"))
        && MayusculasAscii(MarcaAguaImpreso) == QLatin1String("PROVISIONAL")) {
        static const QStringList Palabras = {QStringLiteral("Factura"),       QStringLiteral("factura"),
                                             QStringLiteral("FACTURA"),       QStringLiteral("Fra."),
                                             QStringLiteral("F a c t u r a"), QStringLiteral("f a c t u r a"),
                                             QStringLiteral("F A C T U R A"), QStringLiteral("F r a.")};
        // The word counts only when it is the entire text apart from blanks, in one of the listed
        // spellings; "Factura nº" is left as it is.
        const QString Limpio = SinBlancos(Texto);
        for (const QString& Palabra : Palabras) {
            if (Limpio == Palabra) {
                // Only the word goes; the blanks around it remain, and the rest of the method runs
                // as for other texts.
                Texto.remove(Texto.indexOf(Palabra), Palabra.size());
                break;
            }
        }
    }

    // The sub-lines of a memo field carry only that field.
    if (EstaProcesandoLineas && Instruccion != QLatin1String("Camp") && LTemporal && LTemporal->Active()) {
        TField* Memo = LTemporal->FindField(QStringLiteral("LineaMemo"));
        if (Memo && !Memo->IsNull() && Memo->AsInteger() != 0)
            return;
    }

    const bool EnPantalla = Dispositivo == kPantalla;
    TFuenteLienzo& Fuente = FuenteLienzo();
    // The marks of this text may change colour, size and style, so these three are set aside and
    // put back below. The name needs no saving because no mark changes it.
    Fuente_Color = Fuente.Color;
    Fuente_Size = Fuente.Size;
    Fuente_Stilo = Fuente.Estilo;

    // Must come before measuring: a size or bold mark alters the widths on which alignment and
    // justification are based.
    Texto = DibujarTextoConMarcas(Texto);

    const int Ultima = Texto.indexOf(kUltimaLinea);
    if (Ultima >= 0) {
        Texto = Texto.left(Ultima);
        // The last line of a justified paragraph keeps its natural spacing; with a width it is
        // then clipped like a left-aligned text.
        if (Alineacion == QLatin1String("J"))
            Alineacion.clear();
    }

    QImage* Pagina = EnPantalla ? PaginaActual() : nullptr;
    QPaintDevice* Lienzo = EnPantalla ? static_cast<QPaintDevice*>(Pagina) : &Impresora();
    if (Lienzo) {
        const QFont Qf = FuenteQt(Fuente);
        // Measured on the target device, so the widths are in the same pixels as AnchoW.
        const QFontMetricsF Medidas(Qf, Lienzo);
        const int AnchoW = EnPantalla ? PixelesPantallaX(W) : PixelesImpresoraX(W);

        // Right and centre alignment are made by putting blanks in front of the text, so TextoPDF
        // below receives them too. With 300 pixels of width, a text of 180 and a blank of 6, N is
        // 20: right alignment uses 19 and centring 10. A text wider than its space gives a
        // negative N and stays at the left.
        if (W != 0 && (Alineacion == QLatin1String("D") || Alineacion == QLatin1String("C"))) {
            const double Blanco = Medidas.horizontalAdvance(u' ');
            int N = Blanco > 0 ? Redondear((AnchoW - Medidas.horizontalAdvance(Texto)) / Blanco) : 0;
            if (Alineacion == QLatin1String("C"))
                N /= 2;
            else if (N > 0)
                --N;
            if (N > 0)
                Texto.prepend(QString(N, u' '));
        }

        QPainter* Pintor = nullptr;
        std::unique_ptr<QPainter> PintorPagina;
        if (EnPantalla) {
            PintorPagina = std::make_unique<QPainter>(Pagina);
            Pintor = PintorPagina.get();
        } else if (!EsModoTexto && PintorImpresora && PintorImpresora->isActive()) {
            // This painter is shared by the elements printed on the page, which is why the changes
            // below stand between save and restore. In text mode there is no painter and nothing
            // is drawn here.
            Pintor = PintorImpresora.get();
        }
        if (Pintor) {
            const int PX = EnPantalla ? PixelesPantallaX(PosicionX(X)) : PixelesImpresoraX(PosicionX(X));
            const int PY = EnPantalla ? PixelesPantallaY(PosicionY(Y)) : PixelesImpresoraY(PosicionY(Y));
            QFont Dibujo = Qf;
            Pintor->save();
            if (W != 0 && Alineacion == QLatin1String("J")) {
                const int Blancos = int(Texto.count(u' '));
                // The free width is divided among the blanks: 500 pixels for a text of 440 with 6
                // blanks adds 10 to each on the screen. The printer keeps 10 pixels in reserve. A
                // text that is too long gets a negative share and its blanks shrink; one without
                // blanks is drawn as it is.
                const double Hueco = AnchoW - Medidas.horizontalAdvance(Texto) - (EnPantalla ? 0 : 10);
                if (Blancos > 0)
                    Dibujo.setWordSpacing(Hueco / Blancos);
            } else if (W != 0) {
                // Cuts what does not fit in the width, so a long value does not run into the next
                // column. A text with W = 0 is not clipped.
                Pintor->setClipRect(QRectF(PX, PY, AnchoW, Medidas.height()));
            }
            Pintor->setFont(Dibujo);
            Pintor->setPen(ColorToQColor(Fuente.Color));
            // PY is the top of the text, while drawText expects the baseline, hence the ascent.
            Pintor->drawText(QPointF(PX, PY + QFontMetricsF(Dibujo, Lienzo).ascent()), Texto);
            Pintor->restore();
        }
    }

    if (EnPantalla)
        TextoPDF(Texto, X, Y);

    Fuente.Color = Fuente_Color;
    Fuente.Size = Fuente_Size;
    Fuente.Estilo = Fuente_Stilo;
    // The marks were also sent to the PDF writer, so the restored font has to be sent as well.
    FuentePDFDesdeLienzo();
}

// Puts the value of a print variable in place of its name and hands the entry to DibujarTexto, so
// position, width and alignment work as for a fixed text. An unknown name draws nothing.
void TfDADERAVA::DibujarVariable(const QString& Parametros)
{
    QStringList P = Parametros.split(u'|');
    // The fourth field is read and written by index, so a short entry is filled up first.
    while (P.size() < 5)
        P.append(QString());
    const QString Variable = P[3];
    QString Valor;
    if (Variable == QLatin1String("NumeroPagina")) {
        Valor = QString::number(NumeroPagina);
    } else if (Variable == QLatin1String("ContadorPaginas")) {
        Valor = QString::number(ContadorPaginas);
    } else if (Variable.contains(QLatin1String("OriginalCopia"))) {
        // The two words may follow the name: "OriginalCopia,Cliente,Archivo" prints "Cliente" on
        // copy 1 and "Archivo" on the others. The default words apply only when both are empty; if
        // just one is empty, its copies print an empty value.
        const QStringList Textos = Variable.split(u',');
        QString Original = Textos.value(1), Copia = Textos.value(2);
        if (Original.isEmpty() && Copia.isEmpty()) {
            Original = QStringLiteral("ORIGINAL");
            Copia = QStringLiteral("COPIA");
        }
        Valor = NumeroCopia == 1 ? Original : Copia;
    } else if (Variable == QLatin1String("NumeroCopia")) {
        Valor = QString::number(NumeroCopia);
    } else if (Variable == QLatin1String("FechaImpresion")) {
        Valor = DateToStr(Date());
    } else if (Variable == QLatin1String("FechaYHoraImpresion")) {
        Valor = DateTimeToStr(Now());
    } else if (Variable == QLatin1String("NombreEmpresa")) {
        Valor = NombreEmpresaInstalacion;
    } else {
        return;
    }
    P[3] = Valor;
    DibujarTexto(P.mid(0, 5).join(u'|'));
}

// Sets the font for the elements that follow, from "name|size|colour|styles". An empty name or a
// size of 0 keeps the current one, but colour and styles are always replaced: no colour means
// "Negro".
void TfDADERAVA::AsignarFuente(const QString& Parametros)
{
    const QStringList P = Parametros.split(u'|');
    TFuenteLienzo& F = FuenteLienzo();
    if (!P.value(0).isEmpty())
        F.Nombre = P.value(0);
    const int Size = Entero(P.value(1));
    if (Size != 0) {
        // One factor scales the size: CompresionY, or CompresionX when the vertical one is 1.
        // Fractions are cut off, so size 10 at 0.85 gives 8.
        int Escalado = static_cast<int>(std::trunc(Size * (CompresionY == 1 ? CompresionX : CompresionY)));
        // The interface scale applies only to a plain preview; with PDF output the size stays in
        // the units of the layout.
        if (Dispositivo == kPantalla && !EsSalidaPDF())
            Escalado = TfGENEINIC::ScaleValue(Escalado);
        F.Size = Escalado;
    }
    F.Color = ColorDeNombreONumero(P.value(2).isEmpty() ? QStringLiteral("Negro") : P.value(2));
    TFontStyles Estilos;
    const QStringList Nombres = P.value(3).split(u',');
    // At most two style names are read, and 255 marks a name that is not a style.
    for (int I = 0; I < Nombres.size() && I < 2; ++I) {
        const uint8_t Estilo = EstiloFuenteDeNombre(Nombres[I]);
        if (Estilo != 255)
            Estilos.Include(static_cast<TFontStyle>(Estilo));
    }
    F.Estilo = Estilos;
    FuentePDFDesdeLienzo();
}
