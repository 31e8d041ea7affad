#pragma once
// The system configuration form: the installation-wide keys of the INI file,
// one control per key named as the key, the page it sits on giving the
// section; saving writes them and restarts the program so they take effect.
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>
#include <memory>

class QPlainTextEdit;
class TArchivoINI;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TPageControl;
class TTabSheet;

// How the form was opened ("Menu": from the main menu); set by the caller
// before creating it.
inline QString ModoConfiguracionSistema;

class TfGENECSIS : public TForm {
    Q_OBJECT
public:
    explicit TfGENECSIS(TComponent* owner = nullptr);
    ~TfGENECSIS() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabGeneral = nullptr;
    TTabSheet* TabAplicaciones = nullptr;
    TTabSheet* TabEntorno = nullptr;
    TTabSheet* TabBaseDatos = nullptr;
    TTabSheet* TabVisor = nullptr;

    // General
    TEdit* CarpetaFTPClienteWebKVO = nullptr;
    TCheckBox* ModoAdministradorActivado = nullptr;
    TCheckBox* ModoControlesNoVisiblesActivado = nullptr;
    TComboBox* NivelCapturaIncidencias = nullptr;
    // Aplicaciones
    TCheckBox* VisualizarLogoEmpresaEnMenu = nullptr;
    TCheckBox* RegistroAccesosActivado = nullptr;
    QPlainTextEdit* RegistrarAccesoATablas = nullptr;
    TCheckBox* RegistrarAccesoATodasTablas = nullptr;
    TEdit* RegistroAccesoHorizonte = nullptr;
    TCheckBox* MensajeriaInternaActivada = nullptr;
    TCheckBox* DesactivarIndicesPorUsuarioEnBusquedas = nullptr;
    TCheckBox* VisualizacionPreviaActivada = nullptr;
    TCheckBox* DesactivarFechaHoraEnListados = nullptr;
    TCheckBox* BusquedaClasicaActivada = nullptr;
    // Entorno
    TComboBox* TiempoForzarTerminacionAplicacion = nullptr;
    TComboBox* FormatoFechaSQL = nullptr;
    TCheckBox* DesactivarDiagnostico = nullptr;
    TComboBox* EnviarIncidenciasAKVO = nullptr;
    TComboBox* URLAccesoMenuWebDistribuidor = nullptr;
    TComboBox* AspectoAplicacion = nullptr;
    TComboBox* MagnificacionAplicacion = nullptr;
    TComboBox* DimensionesVentanaPrincipal = nullptr;
    TComboBox* ModalidadInterfazOperativa = nullptr;
    TCheckBox* AnularModalidadCoat = nullptr;
    // Base de Datos (MSSQL)
    TComboBox* NombreIntercalacionMSSQL = nullptr;
    TComboBox* NivelAislamientoTransaccionesMSSQL = nullptr;
    TComboBox* ReplicacionBDActivada = nullptr;
    TComboBox* NombreServicioAgenteMSSQL = nullptr;
    TEdit* AliasBaseDatosGeneral = nullptr;
    TEdit* PathBaseDatosGeneral = nullptr;
    TEdit* AliasBaseDatos = nullptr;
    TEdit* PathArchivosTemporales = nullptr;
    TComboBox* TipoBaseDatos = nullptr;
    TCheckBox* AutenticacionWindows = nullptr;
    // Visor (ZAVUVO.INI)
    QPlainTextEdit* MemoVisorZAVUVOINI = nullptr;

    TBitBtn* pbGrabar = nullptr;
    TBitBtn* pbSalir = nullptr;
    TBitBtn* pbAyuda = nullptr;

    // The controls bound to INI keys, in page order.
    QList<QWidget*> ControlesConfiguracion() const;
    // The section of a bound control: its page's.
    QString SeccionControl(const QWidget* Control) const;
    // The text a control stores, and showing a stored text in it.
    static QString ValorControl(const QWidget* Control);
    static void MostrarValor(QWidget* Control, const QString& Valor);

    // The horizon check and the tables always logged; false (told) when the
    // horizon is not a whole number of weeks.
    bool ValidarConfiguracion();

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void pbGrabarClick(TComponent* Sender);
    void pbSalirClick(TComponent* Sender);
    void pbAyudaClick(TComponent* Sender);
    void RegistroAccesosActivadoClick(TComponent* Sender);
    void RegistrarAccesoATodasTablasClick(TComponent* Sender);
    void RegistroAccesoHorizonteExit(TComponent* Sender);
    void CambioDatoBaseDatos(TComponent* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CrearControles();
    void CargarConfiguracion();
    std::unique_ptr<TArchivoINI> m_ini;
    bool m_validandoHorizonte = false;
};

inline TfGENECSIS* fGENECSIS = nullptr;
