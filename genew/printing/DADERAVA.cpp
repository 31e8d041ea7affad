/*
 * Turns the text of a print layout into six lists of lines and places what they describe in
 * screen, printer or PDF coordinates. CargarFormato finds the row in Impreso and sets page size
 * and text mode; CargarInstrucciones splits the layout text by section title and runs the
 * [SISTEMA] lines through EjecutarInstruccion, which stores settings or hands drawing lines to the
 * element methods. Those settings feed PosicionX and PosicionY, whose results the pixel
 * conversions or EscalarX and EscalarY turn into output units. Page size and Dispositivo must be
 * set before the instructions load, because the watermark and the label question read them.
 */
#include "genew/printing/DADERAVA.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasColores.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/ui/TImage.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/NumConv.h"

#include <QImage>
#include <QInputDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSet>
#include <cmath>

namespace {

// Section titles are matched exactly, case included, against the text before the first "=" of a
// line.
const QString kSistema = QStringLiteral("[SISTEMA]");
const QString kCabecera = QStringLiteral("[CABECERA]");
const QString kLineas = QStringLiteral("[LINEAS]");
const QString kPieSumaYSigue = QStringLiteral("[PIESUMAYSIGUE]");
const QString kPie = QStringLiteral("[PIE]");
const QString kPiePagina = QStringLiteral("[PIEPAGINA]");

// Respuesta is both the preset text of the dialog and its result. On cancel it keeps the preset,
// which is how LeerFormatoEtiqueta still ends up with position 1.
bool PreguntarConDialogo(const QString& Pregunta, QString& Respuesta)
{
    bool Aceptado = false;
    const QString Texto = QInputDialog::getText(nullptr, QString(), Pregunta, QLineEdit::Normal,
                                                Respuesta, &Aceptado);
    if (Aceptado)
        Respuesta = Texto;
    return Aceptado;
}

TPreguntarPosicionEtiqueta& PreguntaInstalada()
{
    // Built on first use, so SetPreguntarPosicionEtiqueta can be called during static
    // initialisation. An empty function means that the Qt dialog asks.
    static TPreguntarPosicionEtiqueta Pregunta;
    return Pregunta;
}

// Halves go to the even neighbour, as the device conversions expect.
int Redondear(double Valor)
{
    return static_cast<int>(std::nearbyint(Valor));
}

// The text before the first "=" (the whole line without one).
QString Clave(const QString& Linea)
{
    const int Igual = Linea.indexOf(u'=');
    return Igual < 0 ? Linea : Linea.left(Igual);
}

// Missing or unreadable text counts as 0, so a layout line with too few parameters still runs; a
// setting for which 0 is harmful has to check for it, as Compresion does.
double Decimal(const QString& Texto)
{
    return StrToFloatDef(Texto.trimmed(), 0);
}

int Entero(const QString& Texto)
{
    return StrToIntDef(Texto.trimmed(), 0);
}

} // namespace

TPreguntarPosicionEtiqueta SetPreguntarPosicionEtiqueta(TPreguntarPosicionEtiqueta Pregunta)
{
    // Copied out before the slot is overwritten, so the caller can install the old question again
    // afterwards.
    TPreguntarPosicionEtiqueta Anterior = PreguntaInstalada();
    PreguntaInstalada() = std::move(Pregunta);
    return Anterior;
}

TfDADERAVA::TfDADERAVA(TComponent* owner) : TForm(owner), PdfVectorWriter(std::make_unique<TPdfVectorialWriter>())
{
    setObjectName(QStringLiteral("fDADERAVA"));
    fDADERAVA = this;

    Impreso = new TKVOTable(this);
    Impreso->SetName(QStringLiteral("Impreso"));
    Impreso->SetDatabaseName(QStringLiteral("DERIDI"));
    Impreso->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("IMPRESO")));
    Impreso->SetReadOnly(true);

    Temporal = new TKVOTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);
    LTemporal = new TKVOTable(this);
    LTemporal->SetName(QStringLiteral("LTemporal"));
    // Master-detail link: LTemporal follows the current row of Temporal. Neither working table has
    // a table name yet, which is why FormDestroy tests for an empty one.
    LTemporal->SetMasterSource(DataSource1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->resize(800, 600);
    Image1 = new TImage(this, ScrollBox1);
    Image1->SetName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    CrearVista();

    // Comes last because FormCreate opens and searches Impreso, which must already have its
    // database and table name.
    FormCreate();
}

namespace {

// A company's general parameter as text; empty when it cannot be read.
QString ParametroGeneral(const QString& Nombre)
{
    TKVOTable* Parametros = ::ModuloDatos ? ::ModuloDatos->ParamGenerales : nullptr;
    TField* Campo = Parametros && Parametros->Active() ? Parametros->FindField(Nombre) : nullptr;
    return Campo ? Campo->AsString().trimmed() : QString();
}

} // namespace

void TfDADERAVA::FormCreate()
{
    CancelarListado = false;
    if (fGENEINIC) {
        fGENEINIC->AbrirTablasForm(this);
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Fit"));
    }
    // CodigoImpresoActual must be set before the form is created, since the layout row is looked
    // up here. Switching the preview off changes the shared global, not a member.
    if (Impreso->Active() && Impreso->Locate(QStringLiteral("Codigo"), Variant(CodigoImpresoActual))) {
        const QString Modo = Impreso->FieldByName(QStringLiteral("Modo"))->AsString();
        if (Modo == QLatin1String("ASCII") || Modo == QLatin1String("MSWord"))
            PrevisualizarImpreso = false;
    }
    // The parameter can only turn the omission on: a caller that already set it to true keeps it.
    // FormDestroy sets it back to false, so the next job reads the parameter again.
    if (!OmitirDialogoImpresora)
        OmitirDialogoImpresora = ParametroGeneral(QStringLiteral("SolicitarDialogoImpresora")) == QLatin1String("NO");
    MensajeAvisoMaxPaginasContestado = false;
    ImpresoraIncondicional.clear();
    PantallaVisualAjustado = false;
}

void TfDADERAVA::FormDestroy()
{
    // The try block sits inside the loop, so a failure with Temporal still lets LTemporal be
    // dropped. This runs from the destructor, where an escaping exception would end the program.
    for (TKVOTable* Tabla : {Temporal, LTemporal}) {
        try {
            Tabla->Close();
            if (!Tabla->TableName().isEmpty())
                Tabla->DeleteTable();
        } catch (const std::exception&) {
            // a working table that cannot be dropped is left to the next clean-up
        }
    }
    OmitirDialogoImpresora = false;
    FormularioLlamador.clear();
    MarcaAguaImpreso.clear();
}

TfDADERAVA::~TfDADERAVA()
{
    FormDestroy();
    // Another engine may have registered itself while this one was alive; its pointer must survive
    // this destruction.
    if (fDADERAVA == this)
        fDADERAVA = nullptr;
}

QString TfDADERAVA::CaracterLibre(const QString& Texto)
{
    // Characters above 255 are left out because the search below covers codes 255 to 0 alone. A
    // text containing ÿ (255) but not þ (254) gives þ.
    QSet<char16_t> Usados;
    for (const QChar C : Texto)
        if (C.unicode() <= 255)
            Usados.insert(C.unicode());
    for (int Codigo = 255; Codigo >= 0; --Codigo)
        if (!Usados.contains(static_cast<char16_t>(Codigo)))
            return QString(QChar(Codigo));
    return QString();
}

QString TfDADERAVA::ValorOpcion(const QStringList& Lineas, const QString& Nombre)
{
    for (const QString& Linea : Lineas) {
        // Split at the first "=", so the value may itself contain more of them. The first matching
        // line wins, and neither name nor value is trimmed.
        const int Igual = Linea.indexOf(u'=');
        if (Igual >= 0 && Linea.left(Igual).compare(Nombre, Qt::CaseInsensitive) == 0)
            return Linea.mid(Igual + 1);
    }
    return QString();
}

bool TfDADERAVA::CargarFormato(const QString& Codigo)
{
    if (!Impreso->Active())
        return false;
    // A successful Locate leaves Impreso on the row found, and the field reads below depend on
    // that position. The second search moves to the job's own layout when Codigo is unknown.
    if (!Impreso->Locate(QStringLiteral("Codigo"), Variant(Codigo))
        && !Impreso->Locate(QStringLiteral("Codigo"), Variant(CodigoImpresoActual)))
        return false;
    AplicarFormato(Impreso->FieldByName(QStringLiteral("Formato"))->AsString(),
                   Impreso->FieldByName(QStringLiteral("Modo"))->AsString());
    const QString Tabla = Impreso->FieldByName(QStringLiteral("TablaControlImpresion"))->AsString();
    ControlImpresion = fGENEINIC ? fGENEINIC->GetControlImpresionEfectivo(Tabla) : QStringLiteral("Ninguno");
    return true;
}

void TfDADERAVA::AplicarFormato(const QString& Formato, const QString& Modo)
{
    EsModoTexto = Modo == QLatin1String("Texto");
    struct TFijo { const char* Nombre; int Ancho, Alto; };
    static const TFijo Fijos[] = {
        {"A4", 210, 297}, {"A4-Apaisado", 297, 210}, {"A5", 148, 210}, {"A5-Apaisado", 210, 148}};
    // Named sizes are tried first and need an exact match; they are width and height in
    // millimetres, already turned for the landscape names.
    for (const TFijo& F : Fijos) {
        if (Formato == QLatin1String(F.Nombre)) {
            PaginaWidth = F.Ancho;
            PaginaHeight = F.Alto;
            return;
        }
    }
    const bool Apaisado = Formato.contains(QLatin1String("Apaisado"));
    // "100x50" gives a page 100 mm wide and 50 mm high. With "100" alone the second piece is an
    // empty string, which toInt rejects, so the A4 case below applies.
    const QStringList Piezas = Formato.split(u'x');
    bool AnchoOk = false, AltoOk = false;
    const int Primero = Piezas.value(0).toInt(&AnchoOk);
    const int Segundo = Piezas.value(1).toInt(&AltoOk);
    // A side of 0 mm or less would divide every pixel conversion by zero:
    // such a size falls back to A4 like any unreadable one.
    if (!AnchoOk || !AltoOk || Primero <= 0 || Segundo <= 0) {
        PaginaWidth = Apaisado ? 297 : 210;
        PaginaHeight = Apaisado ? 210 : 297;
    } else if (Apaisado) {
        PaginaWidth = Segundo;
        PaginaHeight = Primero;
    } else {
        PaginaWidth = Primero;
        PaginaHeight = Segundo;
    }
}

void TfDADERAVA::CargarInstrucciones(const QString& Instrucciones)
{
    // Listas and Cabeceras are parallel: the same index ties a title to its list. The three
    // footers must stay at indexes 3 to 5, because EnPie is derived from I >= 3.
    QStringList* Listas[] = {&InstrucSis, &InstrucCab, &InstrucLin, &InstrucPieSumaYSigue, &InstrucPie, &InstrucPiePag};
    const QString* Cabeceras[] = {&kSistema, &kCabecera, &kLineas, &kPieSumaYSigue, &kPie, &kPiePagina};
    for (QStringList* Lista : Listas)
        Lista->clear();
    for (QString& Campo : SumaYSigue.Campo)
        Campo.clear();

    // Chosen from the whole layout text before a line is run, so the character cannot already
    // occur in the lines split from it. EjecutarInstruccion uses it to protect literal bars.
    DelimitadorStdAlt = CaracterLibre(Instrucciones);

    QStringList* Actual = nullptr;
    bool EnPie = false;
    int Sumas = 0;
    const QStringList Lineas = Instrucciones.split(QStringLiteral("\r\n"));
    for (const QString& Linea : Lineas) {
        const QString LineaClave = Clave(Linea);
        for (int I = 0; I < 6; ++I) {
            // The title line itself is appended to its list too, so a section that has a title and
            // nothing else is not empty and counts for TieneInstrucciones. Having no "=", it does
            // nothing when run. Lines before the first title are dropped.
            if (LineaClave == *Cabeceras[I]) {
                Actual = Listas[I];
                EnPie = I >= 3;
            }
        }
        if (!Actual)
            continue;
        Actual->append(Linea);
        // In "Suma=10;250;30;Importe" the fourth piece, "Importe", is the field name. The
        // numbering runs on through the three footer sections in the order of the text, so moving
        // a line changes its slot in SumaYSigue.
        if (EnPie && Linea.startsWith(QLatin1String("Suma"))) {
            // Every "Suma" line takes a number, named or not; past the
            // record's capacity the names are dropped.
            const QStringList Partes = Linea.split(u';');
            if (Sumas < TSumaYSigue::Capacidad && Partes.size() > 3)
                SumaYSigue.Campo[Sumas] = Partes[3];
            ++Sumas;
        }
    }

    // Must come after the split, because it searches InstrucCab, and before TieneInstrucciones,
    // because the lines it inserts make the header non-empty.
    if (!MarcaAguaImpreso.isEmpty() && MarcaAguaImpreso != QLatin1String("Ninguna"))
        AnadirMarcaAgua();

    TieneInstrucciones = !InstrucCab.isEmpty() || !InstrucLin.isEmpty() || !InstrucPieSumaYSigue.isEmpty()
                         || !InstrucPie.isEmpty() || !InstrucPiePag.isEmpty();

    // Back to neutral values before [SISTEMA] runs, so that a layout omitting these lines does not
    // inherit them from the one loaded before. The two lists would otherwise grow with each load.
    MargenX = MargenY = 0;
    NumColumnasX = NumColumnasY = 1;
    MedidasX = MedidasY = 0;
    CompresionX = CompresionY = 1;
    AlturaLinea = 0;
    DriverAlternativo.clear();
    ListaConexion.clear();
    ListaGruposAnalisis.clear();

    for (const QString& Linea : std::as_const(InstrucSis))
        EjecutarInstruccion(Linea);

    // "a.drv>b.drv" copies a.drv over to b.drv; without ">" the whole text is the source and the
    // destination is empty. A failed copy is reported and loading goes on.
    if (!DriverAlternativo.isEmpty()) {
        const int Flecha = DriverAlternativo.indexOf(u'>');
        const QString Origen = Flecha < 0 ? DriverAlternativo : DriverAlternativo.left(Flecha);
        const QString Destino = Flecha < 0 ? QString() : DriverAlternativo.mid(Flecha + 1);
        if (!CopiarArchivo(Origen, Destino))
            Dialogos().MostrarMensaje(QStringLiteral("¡Imposible copiar el Driver Alternativo!"));
    }

    // Whole lines that fit in the area: a start of 100, an end of 250 and a height of 4 give 37,
    // the half line being cut off. An end of 9999 is passed through undivided, the same value for
    // which PosicionY lets the footer follow the lines. A height of 0 gives 0 instead of a
    // division by zero.
    auto Capacidad = [this](int Fin) {
        if (Fin == 9999)
            return 9999;
        return AlturaLinea == 0 ? 0 : (Fin - InicioLineas) / AlturaLinea;
    };
    NumeroLineasMax = Capacidad(FinLineas);
    NumeroLineasMaxContinuo = Capacidad(FinLineasContinuo);

    NumeroImpresosPorHoja = NumColumnasX * NumColumnasY;
    // Starts one past the last position: 2 columns by 5 rows give 10 labels and a counter of 11.
    // Positions on the sheet run from 1 to 10.
    ContadorImpresosPorHoja = NumeroImpresosPorHoja + 1;
}

void TfDADERAVA::AnadirMarcaAgua()
{
    // Read straight from the section's text because the [SISTEMA] lines have not been run yet at
    // this point.
    const int Inicio = Entero(ValorOpcion(InstrucSis, QStringLiteral("InicioLineas")));
    const int Fin = Entero(ValorOpcion(InstrucSis, QStringLiteral("FinLineas")));
    const bool TicketBAI = ValorOpcion(InstrucSis, QStringLiteral("Directiva")).contains(QLatin1String("TicketBAI"));
    // Middle of the lines area: from 100 to 240 it is 170. With the TicketBAI directive 40 is
    // taken off the height first, which gives 150.
    const int Y = TicketBAI ? Inicio + (Fin - Inicio - 40) / 2 : Inicio + (Fin - Inicio) / 2;
    InicioLineas = Inicio;
    FinLineas = Fin;

    QString Fuente;
    // Keeps the last Font line of the whole header section, to be repeated after the watermark so
    // that its large font does not carry over. With no such line Fuente stays empty, and
    // EjecutarInstruccion skips an empty line.
    for (const QString& Linea : std::as_const(InstrucCab))
        if (Linea.startsWith(QLatin1String("Font=")))
            Fuente = Linea;

    // X of 0 and a width of PaginaWidth span the whole page. The watermark text is the last arg()
    // on purpose: a "%1" inside it is then not taken for a placeholder.
    const QStringList Nuevas = {
        QStringLiteral("Font=Arial;40;Plateado;Negrita"),
        QStringLiteral("Text=0;%1;%2;%3;C").arg(Y).arg(PaginaWidth).arg(MarcaAguaImpreso),
        Fuente,
    };
    // Inserted in front of the body marker, or at the end of the header when the marker is absent.
    // Later header elements are therefore drawn after the watermark.
    int Posicion = InstrucCab.size();
    for (int I = 0; I < InstrucCab.size(); ++I) {
        if (InstrucCab[I].compare(QLatin1String("//Formato del Cuerpo"), Qt::CaseInsensitive) == 0) {
            Posicion = I;
            break;
        }
    }
    for (int I = 0; I < Nuevas.size(); ++I)
        InstrucCab.insert(Posicion + I, Nuevas[I]);
}

void TfDADERAVA::EjecutarInstruccion(const QString& Linea)
{
    // The order of the two replacements matters: literal bars are moved out of the way before the
    // semicolons become bars. "Text=1;2;50;a|b;C" keeps "a", the free character and "b" together
    // as one parameter; the other way round the separators would be replaced as well. If no free
    // character was found, literal bars act as separators.
    QString Texto = Linea;
    if (!DelimitadorStdAlt.isEmpty())
        Texto.replace(u'|', DelimitadorStdAlt[0]);
    Texto.replace(u';', u'|');
    if (!Texto.contains(u'='))
        return;

    const QStringList Trozos = Texto.split(u'=');
    const QString Key = Trozos.value(0);
    const QString ParametrosTexto = Trozos.value(1);
    // Parameters are read with value(), which returns an empty string past the end, so a short
    // line gives 0 or empty text instead of an out-of-range access.
    const QStringList Parametros = ParametrosTexto.split(u'|');
    Instruccion = Key;

    if (Key == QLatin1String("Margenes")) {
        MargenX = Decimal(Parametros.value(0));
        MargenY = Decimal(Parametros.value(1));
    } else if (Key == QLatin1String("FormatoEtiqueta")) {
        LeerFormatoEtiqueta(Parametros);
    } else if (Key == QLatin1String("Compresion")) {
        // A factor of 0 (missing or unreadable) would collapse the layout
        // and divide by zero in the positions: it counts as 1.
        CompresionX = Decimal(Parametros.value(0));
        CompresionY = Decimal(Parametros.value(1));
        if (CompresionX == 0)
            CompresionX = 1;
        if (CompresionY == 0)
            CompresionY = 1;
    } else if (Key == QLatin1String("AlturaLinea")) {
        AlturaLinea = Entero(Parametros.value(0));
    } else if (Key == QLatin1String("InicioLineas")) {
        InicioLineas = Entero(Parametros.value(0));
    } else if (Key == QLatin1String("FinLineas")) {
        FinLineas = Entero(Parametros.value(0));
    } else if (Key == QLatin1String("FinLineasContinuo")) {
        FinLineasContinuo = Entero(Parametros.value(0));
    } else if (Key == QLatin1String("DriverAlternativo")) {
        DriverAlternativo = Parametros.value(0);
    } else if (Key == QLatin1String("Conexion")) {
        const QStringList Partes = ParametrosTexto.split(u'>');
        // Stored as "table>rest" with the table's real name in front, whatever name the layout
        // used.
        ListaConexion.append(TModuloDatos::NombreTablaReal(Partes.value(0)) + u'>' + Partes.value(1));
    } else if (Key.left(13) == QLatin1String("GrupoAnalisis") && Entero(Key.mid(13, 2)) != 0) {
        // Needs a non-zero number in the two characters after the 13-letter prefix.
        // "GrupoAnalisis07=Zona;A" is stored as "GrupoAnalisis07;Zona|A": the first ";" separates
        // the key, while the bars separate the parameters.
        ListaGruposAnalisis.append(Key + u';' + ParametrosTexto);
    } else if (Key == QLatin1String("Text")) {
        DibujarTexto(ParametrosTexto);
    } else if (Key == QLatin1String("Vari")) {
        DibujarVariable(ParametrosTexto);
    } else if (Key == QLatin1String("Font")) {
        if (!EsModoTexto)
            AsignarFuente(ParametrosTexto);
    } else if (Key == QLatin1String("Camp")) {
        // The running section decides the table: line fields come from LTemporal, header and
        // footer fields from Temporal. EstaProcesandoLineas must therefore be right before a
        // section is run; Expr and Conc follow the same rule.
        DibujarCampo(ParametrosTexto, EstaProcesandoLineas ? LTemporal : Temporal);
    } else if (Key == QLatin1String("Expr")) {
        DibujarExpresion(ParametrosTexto, EstaProcesandoLineas ? LTemporal : Temporal);
    } else if (Key == QLatin1String("Conc")) {
        DibujarConcatenacion(ParametrosTexto, EstaProcesandoLineas ? LTemporal : Temporal);
    } else if (Key == QLatin1String("Suma")) {
        // Sum lines inside the lines section are ignored.
        if (!EstaProcesandoLineas)
            DibujarSuma(ParametrosTexto);
    } else if (Key == QLatin1String("ISum")) {
        if (!EstaProcesandoLineas)
            IniciarSuma(ParametrosTexto);
    }
    // The other elements draw nothing yet; unknown keys are ignored.
}

void TfDADERAVA::LeerFormatoEtiqueta(const QStringList& Parametros)
{
    NumColumnasX = Entero(Parametros.value(0));
    NumColumnasY = Entero(Parametros.value(1));
    MedidasX = Decimal(Parametros.value(2));
    MedidasY = Decimal(Parametros.value(3));
    // Other devices use the grid without asking, and PosicionContadorImpresosPorHoja keeps its
    // value.
    if (Dispositivo != QLatin1String("Impresora"))
        return;
    // A sheet of fewer than one position still holds one label, so the
    // question always ends.
    const int Posiciones = std::max(1, NumColumnasX * NumColumnasY);
    QString Valor = Parametros.value(4);
    // The position written in the layout is tried first, and the question is put when that one is
    // empty or was refused. On a sheet of 3 by 8, position 25 shows the message and asks again
    // with 1 as the preset. With the dialog omitted, 1 is taken and passes at once.
    for (;;) {
        if (Valor.isEmpty()) {
            Valor = QStringLiteral("1");
            if (!OmitirDialogoImpresora) {
                const TPreguntarPosicionEtiqueta& Pregunta = PreguntaInstalada();
                const QString Texto = QStringLiteral("Introduzca la posición de la primera etiqueta: ");
                if (Pregunta)
                    Pregunta(Texto, Valor);
                else
                    PreguntarConDialogo(Texto, Valor);
            }
        }
        PosicionContadorImpresosPorHoja = Entero(Valor);
        if (PosicionContadorImpresosPorHoja <= Posiciones)
            return;
        Dialogos().MostrarMensaje(QStringLiteral("La posición no puede ser mayor que %1").arg(NumColumnasX * NumColumnasY));
        Valor.clear();
    }
}

double TfDADERAVA::PosicionX(double X) const
{
    // Margins and label sizes are real measures, while X is in layout units that are later
    // multiplied by the compression; dividing here cancels that factor. A margin of 10 at a
    // compression of 0.5 adds 20 units, which EscalarX turns back into 10.
    double Posicion = X + MargenX / CompresionX;
    // The counter starts at 1 and fills the sheet row by row: with 3 columns, position 5 gives 4 %
    // 3 = 1, the second column. PosicionY gets the second row from 4 / 3 = 1.
    if (NumColumnasX > 1)
        Posicion += ((ContadorImpresosPorHoja - 1) % NumColumnasX) * MedidasX / CompresionX;
    return Posicion;
}

double TfDADERAVA::PosicionY(double Y) const
{
    double Posicion = Y + MargenY / CompresionY;
    if (EstaProcesandoLineas) {
        // Y of a line element is relative to its own line, and NumeroLinea counts from 1. With a
        // start of 100 and a height of 5, the third line adds 110.
        Posicion += InicioLineas + (NumeroLinea - 1) * AlturaLinea;
    } else if (EstaProcesandoPie && FinLineas == 9999) {
        // With an open-ended lines area the footer has no fixed place: it goes where line
        // NumeroLinea would be, or at PosYModoTexto in text mode.
        Posicion += EsModoTexto ? PosYModoTexto : InicioLineas + (NumeroLinea - 1) * AlturaLinea;
    }
    if (NumColumnasY > 1 && NumColumnasX > 0)
        Posicion += ((ContadorImpresosPorHoja - 1) / NumColumnasX) * MedidasY / CompresionY;
    return Posicion;
}

int TfDADERAVA::PixelesPantallaX(double P) const
{
    // Text mode has its own fixed factor and leaves the compression out.
    if (EsModoTexto)
        return Redondear(P * PantallaVisualWidth / PaginaWidth * 2.54);
    // The cast avoids integer division: 800 pixels over 210 mm would be cut to 3, and the page
    // would fill 630 pixels instead of 800.
    return Redondear(double(PantallaVisualWidth) / PaginaWidth * P * CompresionX);
}

int TfDADERAVA::PixelesPantallaY(double P) const
{
    if (EsModoTexto)
        return Redondear(P * PantallaVisualHeight / PaginaHeight * 4.2333333333);
    return Redondear(double(PantallaVisualHeight) / PaginaHeight * P * CompresionY);
}

int TfDADERAVA::PixelesImpresoraX(double P) const
{
    if (EsModoTexto)
        return Redondear(P * AnchuraPaginaImpresora / PaginaWidth * 2.54);
    return Redondear(double(AnchuraPaginaImpresora) / PaginaWidth * P * CompresionX);
}

int TfDADERAVA::PixelesImpresoraY(double P) const
{
    // Here text mode only rounds P; the page length plays no part.
    if (EsModoTexto)
        return Redondear(P);
    return Redondear(double(LongitudPaginaImpresora) / PaginaHeight * P * CompresionY);
}

int TfDADERAVA::AnchoFisicoImpresora() const
{
    // paperRect covers the whole sheet, unprintable margins included, and depends on the printer's
    // current resolution and orientation.
    return Redondear(Impresora().paperRect(QPrinter::DevicePixel).width());
}

int TfDADERAVA::AltoFisicoImpresora() const
{
    return Redondear(Impresora().paperRect(QPrinter::DevicePixel).height());
}

namespace {

Qt::PenStyle EstiloPlumaPDF(const QString& Estilo)
{
    if (Estilo == QLatin1String("Puntos"))
        return Qt::DotLine;
    // Unknown style names draw a solid line.
    return Estilo == QLatin1String("Ninguno") ? Qt::NoPen : Qt::SolidLine;
}

} // namespace

bool TfDADERAVA::EsSalidaPDF() const
{
    // FormCreate clears ImpresoraIncondicional, so the "PDF:" destination has to be set after the
    // form is created.
    return PdfVectorWriter && ImpresoraIncondicional.startsWith(QLatin1String("PDF:"));
}

void TfDADERAVA::NuevaPaginaPDF()
{
    if (EsSalidaPDF())
        PdfVectorWriter->BeginPage(PaginaWidth, PaginaHeight);
}

void TfDADERAVA::TextoPDF(const QString& Texto, double X, double Y)
{
    // Position first, scale second: X of 40 with a margin of 10 and a compression of 0.5 gives (40
    // + 20) * 0.5 = 30 mm, in the units given to BeginPage.
    if (EsSalidaPDF())
        PdfVectorWriter->DrawText(EscalarX(PosicionX(X)), EscalarY(PosicionY(Y)), Texto);
}

void TfDADERAVA::LineaPDF(double X1, double Y1, double X2, double Y2, int AnchoPx, const QString& Color,
                          const QString& Estilo)
{
    if (!EsSalidaPDF())
        return;
    // A width of 0 is raised to one pixel. The width stays in pixels and travels with
    // ResolucionPDF, unlike the coordinates.
    PdfVectorWriter->DrawLine(EscalarX(PosicionX(X1)), EscalarY(PosicionY(Y1)), EscalarX(PosicionX(X2)),
                              EscalarY(PosicionY(Y2)), std::max(AnchoPx, 1), ResolucionPDF,
                              ColorDeNombreONumero(Color), EstiloPlumaPDF(Estilo));
}

void TfDADERAVA::RectanguloPDF(double X1, double Y1, double X2, double Y2, double RadioX, double RadioY, int AnchoPx,
                               const QString& ColorPluma, const QString& EstiloPluma, const QString& ColorRelleno,
                               const QString& EstiloRelleno)
{
    if (!EsSalidaPDF())
        return;
    // The corner radii are lengths, not places: they are scaled but do not pass through PosicionX
    // or PosicionY, which would add margins and label offsets to them. A fill style other than
    // "Solido" leaves the inside empty.
    PdfVectorWriter->DrawRect(EscalarX(PosicionX(X1)), EscalarY(PosicionY(Y1)), EscalarX(PosicionX(X2)),
                              EscalarY(PosicionY(Y2)), EscalarX(RadioX), EscalarY(RadioY), std::max(AnchoPx, 1),
                              ResolucionPDF, ColorDeNombreONumero(ColorPluma), EstiloPlumaPDF(EstiloPluma),
                              ColorDeNombreONumero(ColorRelleno),
                              EstiloRelleno == QLatin1String("Solido") ? Qt::SolidPattern : Qt::NoBrush);
}

void TfDADERAVA::GraficoPDF(const QImage& Grafico, double X1, double Y1, double X2, double Y2)
{
    if (!EsSalidaPDF())
        return;
    double Izquierda = PosicionX(X1), Arriba = PosicionY(Y1), Derecha, Abajo;
    // Both far coordinates must be 0 for the natural size. This reverses PixelesPantallaX: on a
    // screen page 840 pixels wide for 210 mm, an image of 420 pixels takes 105 units at
    // compression 1. The size is added to a corner already positioned, so the margin counts once,
    // and max() avoids a division by zero while the screen size is unset.
    if (X2 == 0 && Y2 == 0) {
        // Natural size: bitmap pixels back to layout units.
        Derecha = Izquierda + double(Grafico.width()) * PaginaWidth / std::max(PantallaVisualWidth, 1) / CompresionX;
        Abajo = Arriba + double(Grafico.height()) * PaginaHeight / std::max(PantallaVisualHeight, 1) / CompresionY;
    } else {
        Derecha = PosicionX(X2);
        Abajo = PosicionY(Y2);
    }
    PdfVectorWriter->DrawGraphic(EscalarX(Izquierda), EscalarY(Arriba), EscalarX(Derecha), EscalarY(Abajo), Grafico);
}
