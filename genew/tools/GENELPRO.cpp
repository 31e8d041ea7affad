/*
 * Prints a data set as a table or as cards, with the bands made once in the constructor and the
 * column controls rebuilt for each print. QuickReportBeforePrint fixes paper and margins and then
 * calls CrearListadoColumnas or CrearListadoFicha. Both start with NumerarCampos, which writes the
 * print column of each field into its Tag; widths, captions and totals find their field through
 * that number, so nothing may change the tags until the print ends. While printing, the band
 * handlers load the record into the controls, and the OnPrint handlers format the values. A last
 * field named InstruccionesListado can set bold and alignment record by record.
 */
#include "genew/tools/GENELPRO.h"

#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEPREV.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>

namespace {

// Tag of a field that takes no column; printed fields carry 0, 1, 2 and so on, so column numbers
// must stay below it.
constexpr qint64 kNoImprime = 999;
// Recognised by NumerarCampos only as the last field of the data set; its text holds one
// instruction a line.
const QString kInstrucciones = QStringLiteral("InstruccionesListado");

bool EsNumeroDecimal(const TField* Campo)
{
    // Integer types are left out, so they print left-aligned, without a mask and without totals.
    const TFieldType t = Campo->DataType();
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}

bool EsImagen(const TField* Campo)
{
    return Campo->DataType() == ftGraphic || Campo->DataType() == ftBlob;
}

bool EsFecha(const TField* Campo)
{
    const TFieldType t = Campo->DataType();
    return t == ftDate || t == ftTime || t == ftDateTime;
}

// The column number at the end of an element's name ("LBDetalle12" -> 12); -1 when none.
int ColumnaDeNombre(const QString& Nombre, const QString& Prefijo)
{
    // The prefix keeps the families of names apart: "LBTotales3" asked for with "LBDetalle" gives
    // -1, as does a name with no digits after the prefix.
    if (!Nombre.startsWith(Prefijo))
        return -1;
    bool ok = false;
    const int n = Nombre.mid(Prefijo.size()).toInt(&ok);
    return ok ? n : -1;
}

QFont QFontDe(const TQRFont& F)
{
    QFont fuente(F.Name);
    // Points to pixels at 96 per inch: size 8 gives 10.67, rounded to 11. The minimum of 1 is
    // there because Qt rejects a pixel size of zero.
    fuente.setPixelSize(qMax(1, qRound(F.Size * 96.0 / 72.0)));
    fuente.setBold(F.Bold);
    return fuente;
}

} // namespace

// Makes the fixed bands and their controls and ties the report's events to this form's methods.
// Most widths are left open here, as they depend on the paper chosen when printing.
TfGENELPRO::TfGENELPRO(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENELPRO"));
    QuickReport = new TQuickRep(this);
    QuickReport->SetName(QStringLiteral("QuickReport"));
    QuickReport->Page.TopMargin = QuickReport->Page.BottomMargin = 10;
    // Starting values only: QuickReportBeforePrint sets both side margins again for each print.
    QuickReport->Page.LeftMargin = QuickReport->Page.RightMargin = 5;
    QuickReport->FirstPageHeader = QuickReport->LastPageFooter = true;
    QuickReport->PrintIfEmpty = false;

    auto banda = [this](const char* Nombre, TQRBandType Tipo, int Alto) {
        auto* b = new TQRBand(this, QuickReport, Tipo);
        b->SetName(QLatin1String(Nombre));
        b->Height = Alto;
        return b;
    };
    auto etiqueta = [this](const char* Nombre, TQRPrintable* Banda, int Top, int Size) {
        auto* l = new TQRLabel(this, Banda);
        l->SetName(QLatin1String(Nombre));
        l->Top = Top;
        // The height follows from the font: 12 points give 24, 10 points give 20.
        l->Height = Size * 2;
        l->Font.Size = Size;
        // Centred in a box of fixed width, the text ends up in the middle of the page once the box
        // is given the full width.
        l->Alignment = Qt::AlignHCenter;
        l->AutoSize = false;
        return l;
    };
    auto linea = [this](const char* Nombre, TQRPrintable* Banda, int Top) {
        auto* s = new TQRShape(this, Banda);
        s->SetName(QLatin1String(Nombre));
        s->Shape = TQRShapeType::qrsHorLine;
        s->Top = Top;
        s->Height = 2;
        return s;
    };

    CabeceraPagina = banda("CabeceraPagina", TQRBandType::rbPageHeader, 98);
    TituloLogotipoEmpresa = new TQRImage(this, CabeceraPagina);
    TituloLogotipoEmpresa->SetName(QStringLiteral("TituloLogotipoEmpresa"));
    TituloLogotipoEmpresa->Height = 36;
    TituloLogotipoEmpresa->Width = 120;
    TituloLogotipoEmpresa->Center = TituloLogotipoEmpresa->Stretch = true;
    QRTitulo = etiqueta("QRTitulo", CabeceraPagina, 38, 12);
    QRTitulo->Font.Bold = true;
    TituloNombreEmpresa = etiqueta("TituloNombreEmpresa", CabeceraPagina, 60, 10);

    BandaCabeceraGrupo = new TQRGroup(this, QuickReport);
    BandaCabeceraGrupo->SetName(QStringLiteral("BandaCabeceraGrupo"));
    BandaCabeceraGrupo->Height = 24;
    // The group header, group footer and totals bands start switched off; CrearListadoColumnas
    // enables them when there is a grouping expression or a column to total.
    BandaCabeceraGrupo->Enabled = false;
    ImgCabeceraGrupo = new TQRImage(this, BandaCabeceraGrupo);
    ImgCabeceraGrupo->SetName(QStringLiteral("ImgCabeceraGrupo"));
    SeparadorCabecera = linea("SeparadorCabecera", BandaCabeceraGrupo, 20);

    BandaDetalle = banda("BandaDetalle", TQRBandType::rbDetail, 15);
    BordeBandaDetalle = new TQRShape(this, BandaDetalle);
    BordeBandaDetalle->SetName(QStringLiteral("BordeBandaDetalle"));
    // With a clear brush the shape is just a frame, so it does not hide the card's fields.
    BordeBandaDetalle->Brush.Clear = true;
    BordeBandaDetalle->Enabled = false;

    BandaPieGrupo = banda("BandaPieGrupo", TQRBandType::rbGroupFooter, 20);
    BandaPieGrupo->Enabled = false;
    SeparadorPieGrupo = linea("SeparadorPieGrupo", BandaPieGrupo, 0);
    // Pairs the footer with its group; CrearListadoColumnas switches the two on and off together.
    BandaCabeceraGrupo->FooterBand = BandaPieGrupo;
    BandaTotales = banda("BandaTotales", TQRBandType::rbSummary, 17);
    BandaTotales->Enabled = false;
    SeparadorTotales = linea("SeparadorTotales", BandaTotales, 2);

    PiePagina = banda("PiePagina", TQRBandType::rbPageFooter, 20);
    QRFechaImpreso = new TQRSysData(this, PiePagina);
    QRFechaImpreso->SetName(QStringLiteral("QRFechaImpreso"));
    QRFechaImpreso->Data = TQRSysDataType::qrsDateTime;
    // FormCreate recognises the print date by this beginning, so the two texts must change
    // together.
    QRFechaImpreso->Text = QStringLiteral("Impreso el ");
    QRFechaImpreso->Alignment = Qt::AlignRight;
    QRFechaImpreso->AutoSize = false;
    QRFechaImpreso->Font.Size = 8;
    QRFechaImpreso->Top = 4;
    QRFechaImpreso->Height = 14;
    QRNumeroPagina = new TQRSysData(this, PiePagina);
    QRNumeroPagina->SetName(QStringLiteral("QRNumeroPagina"));
    QRNumeroPagina->Data = TQRSysDataType::qrsPageNumber;
    QRNumeroPagina->Text = QStringLiteral("Página  ");
    QRNumeroPagina->Alignment = Qt::AlignHCenter;
    QRNumeroPagina->AutoSize = false;
    QRNumeroPagina->Font.Size = 8;
    QRNumeroPagina->Top = 4;
    QRNumeroPagina->Height = 14;

    QuickReport->BeforePrint = [this](TComponent* s, bool& p) { QuickReportBeforePrint(s, p); };
    QuickReport->OnPreview = [this](TComponent* s) { QuickReportPreview(s); };
    // Reads the flag at each call instead of keeping its present value, so a cancellation during
    // the print is noticed.
    QuickReport->Cancelado = [] { return CancelarListado; };
    BandaDetalle->BeforePrint = [this](TComponent* s, bool& p) { BandaDetalleBeforePrint(s, p); };
    BandaCabeceraGrupo->BeforePrint = [this](TComponent* s, bool& p) { BandaCabeceraGrupoBeforePrint(s, p); };
    BandaPieGrupo->BeforePrint = [this](TComponent* s, bool& p) { BandaPieGrupoBeforePrint(s, p); };
    BandaTotales->BeforePrint = [this](TComponent* s, bool& p) { BandaTotalesBeforePrint(s, p); };
    fGENELPRO = this;
    // Runs last because it walks through the components made above.
    FormCreate();
}

TfGENELPRO::~TfGENELPRO()
{
    LiberarControles();
    // The pointer is cleared only when its memo belongs to this form; a memo registered by another
    // form stays in place.
    if (MemoRestriccionesListado && MemoRestriccionesListado->Owner() == this)
        MemoRestriccionesListado = nullptr;
    // A form created later may have taken over the global pointer, which must then stay as it is.
    if (fGENELPRO == this)
        fGENELPRO = nullptr;
}

void TfGENELPRO::FormCreate()
{
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
    QuickReport->PrinterSettings.OutputBin = 0;
    // A cancellation left from an earlier report would otherwise stop this one.
    CancelarListado = false;
    if (DesactivarFechaHoraEnListados)
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* s = ComponentCast<TQRSysData>(Components(i)); s && s->Text.startsWith(QLatin1String("Impreso el")))
                s->Enabled = false;
}

void TfGENELPRO::closeEvent(QCloseEvent* event)
{
    // The column controls are not needed between prints, as the layout methods make new ones from
    // the data set's fields.
    LiberarControles();
    TForm::closeEvent(event);
}

// --------------------------------------------------------------- layout

int TfGENELPRO::AnchoUtil() const
{
    // Usable width of the page in the units of the controls. A size other than "A3", ignoring case
    // and outer blanks, counts as A4. A3 upright and A4 landscape share 1047 because the short
    // side of A3 is the long side of A4.
    const bool a3 = TamanioPagina.trimmed().compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0;
    if (QuickReport->Page.Orientation == TQRPrinterOrientation::poLandscape)
        return a3 ? 1511 : 1047;
    return a3 ? 1047 : 750;
}

QString TfGENELPRO::TituloColumna(const QString& NombreCampo)
{
    // A name with a space is taken as a finished title; other names go through the abbreviation.
    if (NombreCampo.contains(u' '))
        return NombreCampo;
    return AbreviarTexto(NombreCampo, 1);
}

int TfGENELPRO::IndiceCampoPorOrden(int Columna) const
{
    // Looks up the field by the number NumerarCampos left in its Tag. The numbers run without
    // gaps, so a caller counting up from 0 can stop at the first -1. Without a data set the answer
    // is -1 too.
    TDataSet* ds = Datos();
    for (int i = 0; ds && i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->Tag() == Columna)
            return i;
    return -1;
}

// Gives each field its print column or kNoImprime. With the fields A, B, C, InstruccionesListado
// and B hidden, the tags become 0, 999, 1, 999 and IXMaxCampo is 2. It must run before
// AnchoColumna or IndiceCampoPorOrden is used for a print.
void TfGENELPRO::NumerarCampos()
{
    TDataSet* ds = Datos();
    const int campos = ds ? ds->FieldCount() : 0;
    TieneInstruccionesListado =
        campos > 0 && ds->Fields(campos - 1)->FieldName().compare(kInstrucciones, Qt::CaseInsensitive) == 0;
    IXMaxCampo = campos - 1 - (TieneInstruccionesListado ? 1 : 0);
    // Whole names: "Nota" is not hidden because "Notas" is.
    const QStringList noVisibles =
        CamposNoVisibles.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    int columna = 0;
    for (int i = 0; i < campos; ++i) {
        TField* f = ds->Fields(i);
        const bool oculto = i > IXMaxCampo || noVisibles.contains(f->FieldName(), Qt::CaseInsensitive);
        // The counter moves on only for a printed field, which keeps the column numbers free of
        // gaps.
        f->SetTag(oculto ? kNoImprime : columna++);
    }
    // Thrown before the old controls are freed or new ones made, so a refused report leaves the
    // controls of the previous layout untouched.
    if (columna > MaxColumnas)
        throw Exception(QStringLiteral("El listado tiene %1 campos imprimibles y no puede imprimir más de %2. "
                                       "Quite campos del listado.")
                            .arg(columna)
                            .arg(MaxColumnas));
}

// Deletes the controls made for the columns and the group headings. LBDetalle and LBImagen hold
// nulls where the other list has the control, and deleting a null does nothing. Clearing the lists
// keeps a second call from deleting twice.
void TfGENELPRO::LiberarControles()
{
    auto liberar = [](auto& Lista) {
        for (auto* c : Lista)
            delete c;
        Lista.clear();
    };
    liberar(LBCabecera);
    liberar(LBDetalle);
    liberar(LBPieGrupo);
    liberar(LBTotales);
    liberar(LBImagen);
    liberar(LBCabeceraGrupo);
}

TQRFont TfGENELPRO::FuenteTitulos() const
{
    // LBFont, when set, supplies the typeface, otherwise the detail band does. Size, bold and
    // colour are forced: white suits the black background of the titles, and the value labels
    // change it back to black.
    TQRFont f = LBFont ? *LBFont : BandaDetalle->Font;
    f.Size = 8;
    f.Bold = true;
    f.Color = clWhite;
    return f;
}

// Shares the page width among the printed fields in proportion to their weights. With "10|20|30",
// the second field hidden and 750 available, the total is 40 and the columns get 187 and 562.
// Fractions are cut off, so with weights of zero or more the sum cannot pass the page width.
int TfGENELPRO::AnchoColumna(int Columna)
{
    TDataSet* ds = Datos();
    if (!ds)
        return 0;
    const QStringList pesos = FormatoColumnas.split(u'|');
    // Weights go by the field's position in the data set, not by print column, so a hidden field
    // still needs its place in the list. A missing or unreadable weight counts as 0 and gives a
    // column without width; with no list at all, the display widths serve as weights.
    auto peso = [&](int Indice) -> double {
        if (FormatoColumnas.isEmpty())
            return ds->Fields(Indice)->DisplayWidth();
        bool ok = false;
        const double p = Indice < pesos.size() ? pesos[Indice].trimmed().toDouble(&ok) : 0;
        return ok ? p : 0;
    };
    double total = 0;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->Tag() != kNoImprime)
            total += peso(i);
    const int indice = IndiceCampoPorOrden(Columna);
    // The second test avoids a division by zero when all the weights are 0.
    if (indice < 0 || total <= 0)
        return 0;
    const double ancho = peso(indice) * AnchoUtil() / total;
    // Text such as "inf" or "nan" reads as a number, and converting such a result to int would be
    // undefined.
    return std::isfinite(ancho) ? int(ancho) : 0;
}

// Lays out one card per record: the fields run down a card column, title on the left and value
// beside it, then continue in the next one. The data set must exist, which QuickReportBeforePrint
// has checked before calling.
void TfGENELPRO::CrearListadoFicha()
{
    // These lines belong to the table layout; a card has its frame instead.
    SeparadorCabecera->Enabled = SeparadorPieGrupo->Enabled = SeparadorTotales->Enabled = false;
    BordeBandaDetalle->Enabled = true;
    BandaDetalle->ForceNewPage = SepararPorPaginas;
    NumerarCampos();
    LiberarControles();
    TDataSet* ds = Datos();
    const int w = AnchoUtil();
    const int columnas = qMax(1, NumeroColumnasFicha);
    int n = 0;
    for (int i = 0; i < ds->FieldCount(); ++i)
        n += ds->Fields(i)->Tag() != kNoImprime;
    // At least one field a card column: more card columns than fields leave the right ones empty.
    const int k = qMax(1, int(Redondear(static_cast<long double>(n) / columnas)));
    const TQRFont titulo = FuenteTitulos();
    // The memo box holds exactly the asked lines at the font it prints with; rounded down, as a pixel
    // more lets the next line show cut.
    TQRFont fuenteMemo = titulo;
    fuenteMemo.Bold = false;
    const int altoMemo = int(std::floor(NumeroLineasMemoFicha * QFontMetricsF(QFontDe(fuenteMemo)).lineSpacing()));
    int top = 17, maximo = 17;
    // Tells whether the field just above was a memo, since the step to the next row depends on
    // that one's height and not on the current field's.
    bool trasMemo = false;
    for (int col = 0; col < n; ++col) {
        TField* f = ds->Fields(IndiceCampoPorOrden(col));
        const int e = col / k;
        // Print column 7 of that example falls in card column 1, which on a width of 750 starts at
        // 375. Its title then begins at 379 and is 121 wide, and its value runs from 504 to 746.
        const int x = w / columnas * e;
        if (col % k == 0)
            top = 17;
        else
            top += trasMemo ? qMax(17, altoMemo + 2) : 17;
        trasMemo = IsMemoType(f->DataType());
        auto* cab = new TQRLabel(this, BandaDetalle);
        cab->Left = x + 4;
        cab->Top = top;
        cab->Width = w / columnas / 3 - 4;
        cab->Height = 15;
        cab->Caption = TituloColumna(f->FieldName());
        cab->Color = clBlack;
        cab->Font = titulo;
        cab->AutoSize = false;
        LBCabecera.append(cab);
        const int izquierda = cab->Left + cab->Width + 4;
        const int ancho = 2 * w / columnas / 3 - 8;
        if (EsImagen(f)) {
            auto* img = new TQRImage(this, BandaDetalle);
            img->SetName(QStringLiteral("LBImagen%1").arg(col));
            img->Left = izquierda;
            img->Top = top;
            img->Width = ancho;
            img->Height = 17;
            LBImagen.append(img);
            // The null keeps LBDetalle and LBImagen in step: position col in both lists stands for
            // the same field, and just one of them holds a control.
            LBDetalle.append(nullptr);
        } else {
            auto* val = new TQRLabel(this, BandaDetalle);
            // LBDetallePrint reads the column back from this name.
            val->SetName(QStringLiteral("LBDetalle%1").arg(col));
            val->Left = izquierda;
            val->Top = top;
            val->Width = ancho;
            val->Height = IsMemoType(f->DataType()) ? altoMemo : 17;
            val->Font = titulo;
            val->Font.Color = clBlack;
            val->Font.Bold = false;
            val->Color = BandaDetalle->Color;
            val->AutoSize = false;
            val->WordWrap = TieneWordWrap;
            val->Alignment = Qt::AlignLeft;
            val->OnPrint = [this](TComponent* s, QString& v) { LBDetallePrint(s, v); };
            LBDetalle.append(val);
            LBImagen.append(nullptr);
        }
        // A memo counts with its height less 15, so the 32 added below leaves room under it: a
        // memo of 60 at 34 gives 79 and a band of 111, while the box ends at 94. An ordinary last
        // row at 34 gives a band of 66 and ends at 51.
        maximo = qMax(maximo, top + (IsMemoType(f->DataType()) ? altoMemo - 15 : 0));
    }
    BandaDetalle->Height = qMax(17, maximo + 32);
    BordeBandaDetalle->Left = 0;
    BordeBandaDetalle->Top = 2;
    BordeBandaDetalle->Width = w - 2;
    BordeBandaDetalle->Height = BandaDetalle->Height - 2;
}

// Lays out a table: titles in the page header, one value or image per column in the detail band
// and a sum per column in both footers. As with the cards, the data set must exist.
void TfGENELPRO::CrearListadoColumnas()
{
    NumerarCampos();
    // An empty expression switches off the group header and its footer together.
    BandaCabeceraGrupo->Enabled = !GroupExpression.isEmpty();
    BandaCabeceraGrupo->Expression = GroupExpression;
    BandaPieGrupo->Enabled = BandaCabeceraGrupo->Enabled;
    BandaTotales->Enabled = !ColumnasConTotales.isEmpty();
    BandaCabeceraGrupo->ForceNewPage = BandaTotales->ForceNewPage = SepararPorPaginas;
    BordeBandaDetalle->Enabled = false;
    LiberarControles();
    const int w = AnchoUtil();
    for (TQRCustomBand* b : {static_cast<TQRCustomBand*>(CabeceraPagina), static_cast<TQRCustomBand*>(BandaCabeceraGrupo),
                             static_cast<TQRCustomBand*>(BandaDetalle), static_cast<TQRCustomBand*>(BandaPieGrupo),
                             static_cast<TQRCustomBand*>(BandaTotales), static_cast<TQRCustomBand*>(PiePagina)})
        b->Width = w;
    const bool totales = !ColumnasConTotales.isEmpty();
    // The line sits under the group header when no columns are totalled, and over the group footer
    // when some are.
    SeparadorCabecera->Enabled = !totales;
    SeparadorPieGrupo->Enabled = totales;
    SeparadorTotales->Enabled = true;
    for (TQRShape* s : {SeparadorCabecera, SeparadorPieGrupo, SeparadorTotales}) {
        s->Left = 0;
        s->Width = w;
    }
    BandaDetalle->Height = 15;
    BandaTotales->Height = 17;
    TDataSet* ds = Datos();
    const TQRFont titulo = FuenteTitulos();
    int x = 0;
    for (int col = 0;; ++col) {
        const int indice = IndiceCampoPorOrden(col);
        // The first number without a field marks the end, as the column numbers have no gaps.
        if (indice < 0)
            break;
        TField* f = ds->Fields(indice);
        const int anchoColumna = AnchoColumna(col);
        // Leaves 2 free between neighbouring columns; a column without width must not turn
        // negative.
        const int ancho = qMax(0, anchoColumna - 2);
        // Placed in the page header, the titles appear again with each page header.
        auto* cab = new TQRLabel(this, CabeceraPagina);
        cab->SetName(QStringLiteral("LBCabecera%1").arg(col));
        cab->Caption = TituloColumna(f->FieldName());
        cab->Left = x;
        cab->Top = 79;
        cab->Width = ancho;
        cab->Height = 15;
        cab->Color = clBlack;
        cab->Font = titulo;
        cab->AutoSize = false;
        LBCabecera.append(cab);
        if (EsImagen(f)) {
            auto* img = new TQRImage(this, BandaDetalle);
            img->SetName(QStringLiteral("LBImagen%1").arg(col));
            img->Left = x;
            img->Width = ancho;
            img->Height = BandaDetalle->Height;
            LBImagen.append(img);
            // Keeps the two lists aligned by column, as in the card layout.
            LBDetalle.append(nullptr);
        } else {
            auto* val = new TQRLabel(this, BandaDetalle);
            val->SetName(QStringLiteral("LBDetalle%1").arg(col));
            val->Left = x;
            val->Width = ancho;
            val->Height = 15;
            // Decimal figures line up on the right, under the same edge as their totals.
            val->Alignment = EsNumeroDecimal(f) ? Qt::AlignRight : Qt::AlignLeft;
            val->AutoSize = false;
            val->AutoStretch = true;
            val->WordWrap = TieneWordWrap;
            val->Font = titulo;
            val->Font.Color = clBlack;
            val->Font.Bold = false;
            val->Color = BandaDetalle->Color;
            val->OnPrint = [this](TComponent* s, QString& v) { LBDetallePrint(s, v); };
            LBDetalle.append(val);
            LBImagen.append(nullptr);
        }
        // Makes the sum control of one column for the group footer or the totals band. A field
        // that is not decimal gets one too, without an expression, so that the position in
        // LBPieGrupo and LBTotales is the column number; the bands' BeforePrint handlers then
        // switch it off.
        auto suma = [&](const QString& Prefijo, TQRCustomBand* Banda, int Top) {
            auto* e = new TQRExpr(this, Banda);
            e->SetName(Prefijo + QString::number(col));
            e->Left = x;
            e->Top = Top;
            e->Width = ancho;
            e->Height = 15;
            e->Alignment = Qt::AlignRight;
            e->AutoSize = false;
            e->AutoStretch = true;
            e->WordWrap = TieneWordWrap;
            e->Font = titulo;
            e->Font.Color = clBlack;
            e->Color = Banda->Color;
            // The sum starts again from zero once printed, so a group's total does not carry into
            // the next group.
            e->ResetAfterPrint = true;
            if (EsNumeroDecimal(f)) {
                // A field named Importe gives "Sum(Importe)", shown with the same mask that its
                // detail values use.
                e->Expression = QStringLiteral("Sum(") + f->FieldName() + u')';
                e->Mask = TfGENEINIC::ReasignaPlantilla(f->FieldName());
            }
            e->OnPrint = [this](TComponent* s, QString& v) { LBTotalesPrint(s, v); };
            return e;
        };
        LBPieGrupo.append(suma(QStringLiteral("LBPieGrupo"), BandaPieGrupo, 2));
        LBTotales.append(suma(QStringLiteral("LBTotales"), BandaTotales, 8));
        // Moves on by the full column width, including the gap that the controls leave free.
        x += anchoColumna;
    }
    // "Importe, Iva" becomes two names without blanks, which the footers compare with the field
    // names. The word "Todas" is not expanded here; the footer handlers test for it themselves.
    ListaColumnasConTotales = ColumnasConTotales.split(u',', Qt::SkipEmptyParts);
    for (QString& c : ListaColumnasConTotales)
        c = c.trimmed();
}

// --------------------------------------------------------------- printing

void TfGENELPRO::QuickReportBeforePrint(TComponent*, bool& PrintReport)
{
    // Prepares the whole report before its first band: data, paper, margins, layout and headings,
    // in that order, since the layout depends on the fields and on the page's orientation.
    TDataSet* ds = Datos();
    if (!ds) {
        // Without a data set the print is called off, which also lets the layout methods count on
        // having one.
        PrintReport = false;
        return;
    }
    if (auto* tabla = dynamic_cast<TKVOTable*>(ds)) {
        // The table is closed while the property changes and opened again before the layout, so
        // the column numbers are written into the tags of the fields that will be printed.
        tabla->Close();
        tabla->Mostrar100Percent = true;
        tabla->Open();
    }
    QuickReport->Page.PaperSize =
        TamanioPagina.trimmed().compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0 ? TQRPaperSize::A3
                                                                                       : TQRPaperSize::A4;
    const bool apaisado = QuickReport->Page.Orientation == TQRPrinterOrientation::poLandscape;
    const double margen = ModuloDatos ? ModuloDatos->ParamGeneral(QStringLiteral("MargenIzquierdoImpresora")).toDouble()
                                      : 0;
    // A parameter that is missing, zero or not a number reads as 0 and leaves the standard margin,
    // 10 in landscape and 5 upright.
    QuickReport->Page.LeftMargin = margen != 0 ? margen : (apaisado ? 10 : 5);
    QuickReport->Page.RightMargin = apaisado ? 10 : 5;
    if (EsFormatoFicha)
        CrearListadoFicha();
    else
        CrearListadoColumnas();
    const int w = AnchoUtil();
    QRTitulo->Width = TituloNombreEmpresa->Width = QRNumeroPagina->Width = w;
    QRTitulo->Caption = QuickReport->ReportTitle;
    TituloNombreEmpresa->Caption = NombreEmpresaActual;
    QRFechaImpreso->Width = w;
    // Centres the logo: with 750 available and a logo 120 wide it starts at 315.
    TituloLogotipoEmpresa->Left = (w - TituloLogotipoEmpresa->Width) / 2;
    // Must follow the layout, because it notes the positions of the column titles too.
    PrepararRestricciones();
    // Printing totals alone hides the detail band, though its controls have been made as usual.
    BandaDetalle->Enabled = !ListarSoloTotales;
    if (fGENEINIC) {
        // Comes when the column controls are in place, so they are part of the form it receives.
        fGENEINIC->AplicarParametrosQuickReport(this, QuickReport);
        const QPixmap logo = TfGENEINIC::LogoEmpresaInforme(RutaLogotipoEmpresa,
                                                            QSize(TituloLogotipoEmpresa->Width,
                                                                  TituloLogotipoEmpresa->Height));
        TituloLogotipoEmpresa->Picture = logo.toImage();
    }
}

// Adds to the page header a memo with the SQL and the filter behind the report, when the general
// parameter is exactly "SI" in capitals, outer blanks aside.
void TfGENELPRO::PrepararRestricciones()
{
    if (!ModuloDatos || ModuloDatos->ParamGeneral(QStringLiteral("ListarRestricciones")).trimmed() !=
                            QLatin1String("SI"))
        return;
    // Notes the top of each named header label as lines like "QRTitulo=38", together with the
    // header's height, before the memo is added.
    TStringList posiciones;
    for (QObject* hijo : CabeceraPagina->children())
        if (auto* l = qobject_cast<TQRLabel*>(hijo); l && !l->Name().isEmpty())
            posiciones.Add(l->Name() + u'=' + QString::number(l->Top));
    PosicionesCabeceraListado = posiciones.Text();
    AlturaCabeceraListado = CabeceraPagina->Height;
    PrimeraCabeceraListado = true;
    CabeceraPagina->BeforePrint = [](TComponent* s, bool& p) { TfGENEINIC::PageHeaderBeforePrint(s, p); };
    // A later print with the same form finds the memo made earlier and only renews its width and
    // text.
    auto* memo = ComponentCast<TQRMemo>(FindComponent(QStringLiteral("MemoRestriccionesListado")));
    if (!memo) {
        memo = new TQRMemo(this, CabeceraPagina);
        memo->SetName(QStringLiteral("MemoRestriccionesListado"));
        memo->Top = TituloLogotipoEmpresa->Height + 2;
        memo->Left = 0;
        memo->Font.Size = 8;
        memo->Font.Color = clMaroon;
        memo->AutoSize = false;
    }
    memo->Width = AnchoUtil();
    QString texto;
    // Other data sets, and the query named here, leave the text empty, which also wipes what a
    // previous print had put in the memo.
    if (auto* q = dynamic_cast<TKVOQuery*>(Datos()); q && q->Name() != QLatin1String("QryConsultasSQL")) {
        texto = QStringLiteral("Sentencia SQL: ") + q->SQL().Text();
        if (!q->Filter().isEmpty())
            texto += QStringLiteral(". Filtro: ") + q->Filter();
    }
    // Joins the lines with blanks: "SELECT *", a line break and "FROM X" become "SELECT * FROM X".
    texto.remove(u'\r').replace(u'\n', u' ');
    texto.remove(QStringLiteral("Edit"));
    memo->Lines.SetText(texto);
    MemoRestriccionesListado = memo;
}

void TfGENELPRO::QuickReportPreview(TComponent*)
{
    // Owned by this form's owner and not by this form.
    auto* previa = new TfGENEPREV(Owner());
    // Set before the preview receives the report, so the handler is in place from the moment the
    // preview has it.
    QuickReport->AfterPrint = [previa](TComponent* s) { previa->QuickReportAfterPrint(s); };
    previa->SetQuickReport(QuickReport);
    previa->show();
}

// Loads the current record into the detail controls just before the band prints. The instructions
// are read first because the bold setting, and later LBDetallePrint, depend on them.
void TfGENELPRO::BandaDetalleBeforePrint(TComponent*, bool&)
{
    TDataSet* ds = Datos();
    if (!ds)
        return;
    if (TieneInstruccionesListado) {
        TField* f = ds->FindField(kInstrucciones);
        ListaInstrucciones = f ? f->AsString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))) : QStringList();
    }
    // The word is looked for in the first line only and applies to the whole record.
    const bool negrita = TieneInstruccionesListado && !ListaInstrucciones.isEmpty() &&
                         ListaInstrucciones.first().contains(QLatin1String("Negrita"));
    for (qsizetype col = 0; col < LBDetalle.size(); ++col) {
        const int indice = IndiceCampoPorOrden(int(col));
        if (indice < 0)
            continue;
        TField* f = ds->Fields(indice);
        if (TQRLabel* l = LBDetalle[col]) {
            l->Caption = f->AsString();
            if (TieneInstruccionesListado)
                l->Font.Bold = negrita;
        } else if (TQRImage* img = LBImagen.value(col)) {
            auto* blob = dynamic_cast<TBlobField*>(f);
            // Without a blob the picture is emptied; otherwise the image of an earlier record
            // would print again.
            img->Picture = blob ? QImage::fromData(blob->AsBytes()) : QImage();
        }
    }
}

QString TfGENELPRO::InstruccionCampo(const QString& Campo) const
{
    // For Importe the line "Importe=JR" gives "JR". The first matching line counts, a further "="
    // stays in the result, and no match gives an empty text.
    for (const QString& linea : ListaInstrucciones)
        if (linea.section(u'=', 0, 0).trimmed().compare(Campo, Qt::CaseInsensitive) == 0)
            return linea.section(u'=', 1);
    return QString();
}

void TfGENELPRO::LBDetallePrint(TComponent* Sender, QString& Value)
{
    try {
        auto* l = dynamic_cast<TQRLabel*>(Sender);
        TDataSet* ds = Datos();
        // One handler serves all the value labels, so the column has to come from the sender's
        // name.
        const int col = l ? ColumnaDeNombre(l->Name(), QStringLiteral("LBDetalle")) : -1;
        const int indice = col >= 0 ? IndiceCampoPorOrden(col) : -1;
        if (!ds || indice < 0)
            return;
        TField* f = ds->Fields(indice);
        if (TieneInstruccionesListado) {
            // Set back to the field's normal side for each record, so a right alignment ordered by
            // an earlier one does not remain.
            l->Alignment = !EsFormatoFicha && EsNumeroDecimal(f) ? Qt::AlignRight : Qt::AlignLeft;
            if (InstruccionCampo(f->FieldName()).contains(QLatin1String("JR")))
                l->Alignment = Qt::AlignRight;
        }
        // Tested after the alignment and before the conversions: a null would otherwise print as a
        // formatted zero.
        if (f->IsNull())
            return;
        if (EsNumeroDecimal(f)) {
            Value = FormatFloat(TfGENEINIC::ReasignaPlantilla(f->FieldName()), f->AsFloat());
        } else if (EsFecha(f)) {
            const TDateTime v = f->AsDateTime();
            // The field's name decides: one containing HORA shows its time of day.
            if (f->FieldName().contains(QLatin1String("HORA"), Qt::CaseInsensitive))
                Value = FormatDateTime(QStringLiteral("hh:nn:ss"), v);
            else if (std::trunc(v) == 0)
                Value.clear();
        }
    } catch (const std::exception&) {
        // The value prints as it came.
    }
}

// Serves the sums of both footers, hence the two prefixes tried in turn. It changes the alignment
// only and leaves the value alone.
void TfGENELPRO::LBTotalesPrint(TComponent* Sender, QString&)
{
    auto* e = dynamic_cast<TQRExpr*>(Sender);
    if (!e || !TieneInstruccionesListado)
        return;
    int col = ColumnaDeNombre(e->Name(), QStringLiteral("LBTotales"));
    if (col < 0)
        col = ColumnaDeNombre(e->Name(), QStringLiteral("LBPieGrupo"));
    const int indice = col >= 0 ? IndiceCampoPorOrden(col) : -1;
    if (indice >= 0 && InstruccionCampo(Datos()->Fields(indice)->FieldName()).contains(QLatin1String("JR")))
        e->Alignment = Qt::AlignRight;
}

void TfGENELPRO::BandaCabeceraGrupoBeforePrint(TComponent*, bool&)
{
    // The grouping fields left out of the columns, each its title and its value.
    for (TQRLabel* l : LBCabeceraGrupo)
        delete l;
    // The heading is rebuilt for each group, since the values and with them the widths differ.
    LBCabeceraGrupo.clear();
    ImgCabeceraGrupo->Enabled = false;
    TDataSet* ds = Datos();
    if (!ds)
        return;
    const QStringList partes = GroupExpression.split(u'+');
    // A part of "Cliente+'Zona'" matches a field by its name, plain or in single quotes, ignoring
    // case and outer blanks.
    auto esParte = [&](const QString& Nombre) {
        for (const QString& p : partes) {
            const QString t = p.trimmed();
            if (t.compare(Nombre, Qt::CaseInsensitive) == 0 ||
                t.compare(u'\'' + Nombre + u'\'', Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    TQRFont fuente = LBFont ? *LBFont : BandaDetalle->Font;
    fuente.Bold = true;
    // Measured with the font the labels print in, so the next text starts where this one ends.
    const QFontMetricsF medida(QFontDe(fuente));
    int x = 0;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        // A grouping field that has a column of its own is already on the page, so just the hidden
        // ones are named here.
        if (f->Tag() != kNoImprime || !esParte(f->FieldName()))
            continue;
        auto texto = [&](const QString& Texto, TColor Color, int Separacion) {
            auto* l = new TQRLabel(this, BandaCabeceraGrupo);
            l->Caption = Texto;
            l->Left = x;
            l->Top = 4;
            l->Font = fuente;
            l->Font.Color = Color;
            // Rounded up so that the last letter is not cut.
            l->Width = int(std::ceil(medida.horizontalAdvance(Texto)));
            l->Height = 16;
            LBCabeceraGrupo.append(l);
            // The lambda moves x itself: a title 50 wide at 0 puts its value at 54, and the next
            // title follows 8 after that value.
            x += l->Width + Separacion;
        };
        texto(TituloColumna(f->FieldName()) + u':', clNavy, 4);
        texto(f->DisplayText(), clBlack, 8);
    }
}

void TfGENELPRO::BandaPieGrupoBeforePrint(TComponent*, bool&)
{
    try {
        const bool todas = ColumnasConTotales == QLatin1String("Todas");
        // The position in the list is the column number, so each sum can be checked against its
        // field. It shows for a decimal field that is listed or when "Todas" is asked for.
        for (qsizetype col = 0; col < LBPieGrupo.size(); ++col) {
            const int indice = IndiceCampoPorOrden(int(col));
            TField* f = indice >= 0 ? Datos()->Fields(indice) : nullptr;
            const bool suma = f && EsNumeroDecimal(f) &&
                              (todas || ListaColumnasConTotales.contains(f->FieldName(), Qt::CaseInsensitive));
            LBPieGrupo[col]->Enabled = suma;
        }
    } catch (const std::exception&) {
    }
}

void TfGENELPRO::BandaTotalesBeforePrint(TComponent*, bool&)
{
    try {
        const bool todas = ColumnasConTotales == QLatin1String("Todas");
        for (qsizetype col = 0; col < LBTotales.size(); ++col) {
            const int indice = IndiceCampoPorOrden(int(col));
            TField* f = indice >= 0 ? Datos()->Fields(indice) : nullptr;
            // The same rule as in the group footer, applied to the report's final sums; a change
            // to one belongs in the other, or groups and totals would show different columns.
            LBTotales[col]->Enabled = f && EsNumeroDecimal(f) &&
                                      (todas || ListaColumnasConTotales.contains(f->FieldName(), Qt::CaseInsensitive));
        }
    } catch (const std::exception&) {
    }
}
