#pragma once
// The personal configuration: the settings ZAVUVO.INI keeps in the user's
// own section (look, window, dashboard, start-up checks, certificates) and
// the change of the logged-in user's password.
#include "platform/ui/TForm.h"

class TButton;
class TCanvas;
class TCheckBox;
class TComboBox;
class TEdit;
class TListBox;
class TPageControl;
class TPanel;
class TTabSheet;

class TfGENECUSR : public TForm {
    Q_OBJECT
public:
    explicit TfGENECUSR(TComponent* owner = nullptr);
    ~TfGENECUSR() override;

    // The INI section of the user running the program.
    static QString Seccion();
    // The width and height of a window size ("VGA 640x480"); false for "FullScreen" or a text without them.
    static bool DimensionesDe(const QString& Dimension, int& Ancho, int& Alto);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* PaginaGeneral = nullptr;
    TTabSheet* PaginaDashboard = nullptr;
    TTabSheet* PaginaDiagnostico = nullptr;
    TTabSheet* PaginaCertificados = nullptr;
    TTabSheet* PaginaAdicional = nullptr;

    TCheckBox* cbAnularModalidadCoat = nullptr;
    TComboBox* cbAspectoAplicacion = nullptr;
    TComboBox* cbMagnificacionAplicacion = nullptr;
    TComboBox* cbDimensionesVentanaPrincipal = nullptr;
    TComboBox* cbModalidadInterfazOperativa = nullptr;
    TCheckBox* cbReinicializarValores = nullptr;

    TComboBox* cbSituacionInicialMiDashboard = nullptr;
    TListBox* lbCfgMiDashboardDefault = nullptr;
    TButton* pbSubir = nullptr;
    TButton* pbBajar = nullptr;
    TButton* pbBorrar = nullptr;
    TButton* pbAgregar = nullptr;
    TButton* pbRestablecer = nullptr;
    TCheckBox* cbForzarReinicioDashboard = nullptr;

    TCheckBox* cbDiagnosticoConfiguracionRegistro = nullptr;
    TCheckBox* cbDiagnosticoComprobacionDLLs = nullptr;
    TCheckBox* cbDiagnosticoRealizacionBackupBD = nullptr;
    TCheckBox* cbDiagnosticoAgenteMSSQL = nullptr;
    TCheckBox* cbDiagnosticoPswMSSQL = nullptr;

    TEdit* edCertificadoFirmaElectronica = nullptr;
    TEdit* edCertificadoOrganismoTributario = nullptr;
    TComboBox* cbTipoUbicacionCertificado = nullptr;

    TButton* pbCambiarClave = nullptr;

    TPanel* PanelControl = nullptr;
    TButton* pbAplicar = nullptr;
    TButton* pbCancelar = nullptr;

public slots:
    void CargarConfiguracion();
    void FormShow(TComponent* Sender = nullptr);
    void cbAnularModalidadCoatClick(TComponent* Sender = nullptr);
    void pbSubirClick(TComponent* Sender = nullptr);
    void pbBajarClick(TComponent* Sender = nullptr);
    void pbBorrarClick(TComponent* Sender = nullptr);
    void pbAgregarClick(TComponent* Sender = nullptr);
    void pbRestablecerClick(TComponent* Sender = nullptr);
    void pbAplicarClick(TComponent* Sender = nullptr);
    void pbCancelarClick(TComponent* Sender = nullptr);
    void pbCambiarClaveClick(TComponent* Sender = nullptr);

public:
    // Draws a style name with its words apart, and the new style's mark.
    void cbAspectoAplicacionDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, int State);

private:
    void FormCreate();
    // The panels of the list as stored: "title|address" joined by "·".
    QString PanelesDashboard() const;
    void Intercambiar(int Desplazamiento);
};

inline TfGENECUSR* fGENECUSR = nullptr;
