#pragma once
// The about box: the product, its version and build date, the maker's
// contact points and the links to the maker's, the product's and the
// remote-support web pages. The main menu creates it, shows it modally
// and frees it.
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"

#include <QPixmap>
#include <QString>

class TButton;
class TImage;
class TPanel;

// A label that answers a click (the about box's links).
class TLabelEnlace : public TLabel {
public:
    TLabelEnlace(TComponent* owner, QWidget* parent) : TLabel(owner, parent) {}
    TNotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfGENEACER : public TForm {
    Q_OBJECT
public:
    explicit TfGENEACER(TComponent* owner = nullptr);
    ~TfGENEACER() override;

    // The texts and addresses of the build.
    static const QString CIFFabricante;
    static const QString URLWebProducto;
    static const QString URLSoporteRemoto;
    // The built-in logos: the product's for light and dark themes, the maker's.
    static QPixmap LogoProducto(bool Oscuro);
    static QPixmap LogoFabricante();
    // "Quorix <edition> 26 Wexo - (<file date and time>)" of an executable:
    // the edition is "Trevlo" when its path holds "/Trevlo", else "ERP".
    static QString TextoVersion(const QString& ArchivoEjecutable);

    TImage* Image1 = nullptr;
    TLabel* NombreProducto = nullptr;
    TLabel* Version = nullptr;
    TLabelEnlace* DireccionEMail = nullptr;
    TLabelEnlace* CIF = nullptr;
    TLabel* Aviso = nullptr;
    TImage* LogoQuorixERP = nullptr;
    TImage* LogoQuorixERPDark = nullptr;
    TPanel* PanelLogo = nullptr;
    TImage* ImageLogo = nullptr;
    TButton* Button1 = nullptr;

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void DireccionEMailClick(TComponent* Sender);
    void CIFClick(TComponent* Sender);
    void LogoQuorixERPClick(TComponent* Sender);
    void ImageLogoClick(TComponent* Sender);
    void Button1Click(TComponent* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Widens the box and lengthens its labels until every text fits whole.
    void AjustarATextos();
};

inline TfGENEACER* fGENEACER = nullptr;
