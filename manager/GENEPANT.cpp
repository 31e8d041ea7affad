/*
 * Builds the start-up splash in code: a white panel with an outline, a picture, and labels placed
 * by fixed pixel coordinates. The constructor creates the widgets first and calls FormCreate last,
 * which tries to replace the drawn picture with the one on disk and writes the year's notice. The
 * drawn picture comes from two free functions, a gradient and a mark painted at sizes the caller
 * passes, so other forms can use them too. The global fGENEPANT points to the first instance until
 * that instance is destroyed.
 */
#include "manager/GENEPANT.h"

#include "genew/frame/GENEINIC.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QPainter>

namespace {

const QString ArchivoLogo = QStringLiteral("LOGOINI.BMP");
const QColor Verdeazulado(0x00, 0x80, 0x80);

// The teal outline drawn over the background panel.
class TFiguraContorno : public QWidget {
public:
    // The outline covers nearly the whole panel, so mouse events must pass through it to the
    // widgets underneath.
    explicit TFiguraContorno(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Verdeazulado, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, one unit to each side. Shrinking the rectangle by 1
        // keeps the stroke inside the widget: 500 x 303 gives a path of 498 x 301.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
};

TLabel* NuevaEtiqueta(TComponent* owner, QWidget* parent, const QString& nombre, const QRect& zona, int puntos,
                      bool negrita)
{
    auto* etiqueta = new TLabel(owner, parent);
    etiqueta->SetName(nombre);
    etiqueta->setGeometry(zona);
    etiqueta->setAlignment(Qt::AlignCenter);
    QFont fuente = etiqueta->font();
    fuente.setPointSize(puntos);
    fuente.setBold(negrita);
    etiqueta->setFont(fuente);
    return etiqueta;
}

} // namespace

QCursor CursorPrograma(int Numero)
{
    // Compares with the program's own number: -23 gives the drag-copy pointer, while 0 or an
    // unknown number gives the arrow.
    return QCursor(Numero == crCatDragCopy ? Qt::DragCopyCursor : Qt::ArrowCursor);
}

TfGENEPANT::TfGENEPANT(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEPANT"));
    // Borderless, without border icons, kept above while the forms are created.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    SetBorderStyle(bsNone);
    SetPosition(TPosition::poMainFormCenter);
    setFixedSize(AnchoCliente, AltoCliente);

    PanelFondo = new TPanel(this, this);
    PanelFondo->SetName(QStringLiteral("PanelFondo"));
    PanelFondo->setGeometry(0, 0, AnchoCliente, AltoCliente);
    PanelFondo->setAutoFillBackground(true);
    PanelFondo->SetColor(clWhite);

    // Created before PanelImagen, so it lies below it among the children of PanelFondo. The margin
    // of 6 on each side leaves 500 x 303 of the 512 x 315 client area.
    Shape1 = new TFiguraContorno(PanelFondo);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(6, 6, AnchoCliente - 12, AltoCliente - 12);

    PanelImagen = new TPanel(this, PanelFondo);
    PanelImagen->SetName(QStringLiteral("PanelImagen"));
    PanelImagen->setGeometry(24, 20, AnchoCliente - 48, 190);
    PanelImagen->SetBevelOuter(bvLowered);
    PanelImagen->setLineWidth(1);

    Image1 = new TImage(this, PanelImagen);
    Image1->SetName(QStringLiteral("Image1"));
    // The bevel and line width are set beforehand because contentsRect leaves out the frame. With
    // scaled contents, a picture of another size is stretched to this area.
    Image1->setGeometry(PanelImagen->contentsRect());
    Image1->setScaledContents(true);
    Image1->SetPicture(ImagenIncorporada());

    Label5 = NuevaEtiqueta(this, PanelFondo, QStringLiteral("Label5"), QRect(24, 220, AnchoCliente - 48, 24), 11, true);
    Label5->SetCaption(QStringLiteral("Gestor de Aplicaciones Comerciales e Industriales"));
    Version = NuevaEtiqueta(this, PanelFondo, QStringLiteral("Version"), QRect(24, 248, AnchoCliente - 48, 22), 10, false);
    LabelFabricante = NuevaEtiqueta(this, PanelFondo, QStringLiteral("LabelFabricante"),
                                    QRect(24, AltoCliente - 34, AnchoCliente - 48, 18), 7, false);
    QPalette paleta = LabelFabricante->palette();
    paleta.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
    LabelFabricante->setPalette(paleta);

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    // A later instance doesn't displace the first; the destructor clears the pointer only when it
    // is its own.
    if (!fGENEPANT)
        fGENEPANT = this;
    // Has to come last, as it uses Image1 and LabelFabricante.
    FormCreate(this);
}

TfGENEPANT::~TfGENEPANT()
{
    if (fGENEPANT == this)
        fGENEPANT = nullptr;
}

void DibujarMarcaProducto(QPainter& Pintor, const MarcaProducto& Marca)
{
    // One pen draws ring and tail. The painter's state isn't saved, so the caller gets it back
    // with the subtitle's pen and font and without a brush.
    Pintor.setPen(QPen(Marca.ColorAnillo, Marca.Grosor, Qt::SolidLine, Qt::RoundCap));
    Pintor.setBrush(Qt::NoBrush);
    Pintor.drawEllipse(Marca.Anillo);
    Pintor.drawLine(Marca.Cola);
    QFont titulo(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the text keeps its proportion to the boxes whatever the
    // screen's resolution.
    titulo.setPixelSize(Marca.AltoTitulo);
    titulo.setBold(true);
    Pintor.setFont(titulo);
    Pintor.setPen(Marca.ColorTitulo);
    Pintor.drawText(Marca.CajaTitulo, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorix"));
    QFont subtitulo(QStringLiteral("DejaVu Sans"));
    subtitulo.setPixelSize(Marca.AltoSubtitulo);
    Pintor.setFont(subtitulo);
    Pintor.setPen(Marca.ColorSubtitulo);
    Pintor.drawText(Marca.CajaSubtitulo, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("E R P"));
}

QLinearGradient DegradadoProducto(const QSize& Tamano)
{
    // The gradient starts at (0, 0), so it fits an area painted from the origin. For 464 x 186 it
    // ends at (464, 186).
    QLinearGradient degradado(0, 0, Tamano.width(), Tamano.height());
    degradado.setColorAt(0, QColor(0x0B, 0x5F, 0x6B));
    degradado.setColorAt(1, QColor(0x1E, 0x9C, 0x9A));
    return degradado;
}

QPixmap TfGENEPANT::ImagenIncorporada()
{
    QPixmap imagen(464, 186);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(imagen.rect(), DegradadoProducto(imagen.size()));
    // The values follow the field order of MarcaProducto. The ring is centred on (77, 91) with
    // radius 43; the tail starts about 34 from that centre, inside the ring, and ends about 74
    // away, so it crosses the stroke.
    DibujarMarcaProducto(p, {QColor(255, 255, 255, 230), 10, QRectF(34, 48, 86, 86),
                             QLineF(100, 116, 128, 144), QColor(Qt::white), 46, QRect(146, 46, 300, 60),
                             QColor(0xD8, 0xF2, 0xF0), 26, QRect(148, 104, 300, 36)});
    return imagen;
}

QString TfGENEPANT::AvisoFabricante(int Anio)
{
    return QStringLiteral("© ") + QString::number(Anio) + QStringLiteral(" Quorix ERP. Todos los derechos reservados.");
}

void TfGENEPANT::FormCreate(TComponent*)
{
    int anio = 0, mes = 0, dia = 0;
    DecodeDate(Date(), anio, mes, dia);
    // A missing or unreadable file leaves the built-in picture.
    QPixmap logo = Image1->Picture();
    if (TfGENEINIC::LoadFromFile(&logo, ArchivoLogo))
        Image1->SetPicture(logo);
    LabelFabricante->SetCaption(AvisoFabricante(anio));
}

void TfGENEPANT::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

// Paints at once instead of queuing the request, since the splash is shown before the message loop
// runs.
void TfGENEPANT::FormActivate(TComponent*) { repaint(); }
