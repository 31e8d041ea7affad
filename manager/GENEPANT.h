#pragma once
// The splash window shown while the program creates its long-lived forms.
// It lives only during start-up: created with the application as owner,
// never the main form, freed before the message loop starts.
#include "platform/ui/TForm.h"

#include <QColor>
#include <QCursor>
#include <QLineF>
#include <QLinearGradient>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class TImage;
class TLabel;
class TPanel;

// Number of the drag-and-copy pointer the program adds to the screen's cursors.
constexpr int crCatDragCopy = -23;
// The pointer of one of the program's own cursor numbers (crCatDragCopy);
// the arrow for any other number.
QCursor CursorPrograma(int Numero);

// The product's mark, drawn at each size the forms show it: a "Q" ring with
// a tail, and the name "Quorix" over "E R P".
struct MarcaProducto {
    QColor ColorAnillo;
    qreal Grosor;
    QRectF Anillo;
    QLineF Cola;
    QColor ColorTitulo;
    int AltoTitulo;
    QRect CajaTitulo;
    QColor ColorSubtitulo;
    int AltoSubtitulo;
    QRect CajaSubtitulo;
};
void DibujarMarcaProducto(QPainter& Pintor, const MarcaProducto& Marca);
// The product's two-colour gradient, corner to corner of an area of Tamano.
QLinearGradient DegradadoProducto(const QSize& Tamano);

// The fixed caption of the splash's version label.
inline const QString VersionPantallaInicio = QStringLiteral("Quorix ERP 26 Wexo");

class TfGENEPANT : public TForm {
    Q_OBJECT
public:
    explicit TfGENEPANT(TComponent* owner = nullptr);
    ~TfGENEPANT() override;

    static constexpr int AnchoCliente = 512;
    static constexpr int AltoCliente = 315;

    TPanel* PanelFondo;
    QWidget* Shape1;
    TPanel* PanelImagen;
    TImage* Image1;
    TLabel* Label5;
    TLabel* Version;
    TLabel* LabelFabricante;

    // The picture the form holds when the installation has no "LOGOINI.BMP".
    static QPixmap ImagenIncorporada();
    // The maker's notice of the bottom label for a year.
    static QString AvisoFabricante(int Anio);

public slots:
    // Picture from "LOGOINI.BMP" of the current folder, the maker's notice.
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
};

inline TfGENEPANT* fGENEPANT = nullptr;
