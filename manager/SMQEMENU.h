#pragma once
// The application manager's main window: an MDI parent with the menu of the
// whole program, a launcher of module buttons over its background picture,
// and a popup menu that hides or shows the menu bar. Its first show logs the
// user in; closing it ends the program.
#include "platform/ui/TForm.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <future>
#include <vector>

class QMdiArea;
class TImage;
class TImageList;
class TKVOTable;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;

// The launcher's looks: styled light, plain, styled dark.
enum class TAspectoLanzador { Claro, Sencillo, Oscuro };

// The database of a company: AliasBaseDatosModelo followed by the code
// (the model database alone for code 0).
QString NombreBaseDatosEmpresa(int CodEmpresa);

// The installation's executable of each program the manager starts
// (section "Aplicaciones" of the INI file; defaults beside the program).
enum class TProgramaGestor {
    Finanzas = 1,
    Comercial,
    Almacen,
    Compras,
    Calidad,
    Produccion,
    Obras,
    Personal,
    ConversorIBAN,
    ConversorIVA,
};
QString EjecutableProgramaGestor(TProgramaGestor Programa);
// The default command of special application n (1..5).
QString EjecutableApEspecialDefecto(int n);
// The names on the launcher's pictures are written in one size for all: the
// largest (17 pixels at most) at which every word of every name fits its
// tile.
int LetraImagenesLanzador(const QStringList& Nombres);
// The bold font of those names at that pixel size.
QFont FuenteImagenesLanzador(int Pixeles);

class TfSMQEMENU : public TForm {
    Q_OBJECT
public:
    explicit TfSMQEMENU(TComponent* owner = nullptr);
    ~TfSMQEMENU() override;

    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* VerMenu1 = nullptr;
    TKVOTable* Configuracion = nullptr; // CONFAPLI
    TKVOTable* Empresa = nullptr;       // EMPRESA
    TImageList* ImageList1 = nullptr;   // styled light look
    TImageList* ImageList2 = nullptr;   // plain look
    TImageList* ImageList3 = nullptr;   // styled dark look
    QMdiArea* ClienteMDI = nullptr;

    // Every menu item of the form by name (null when none).
    TMenuItem* Item(const QString& Nombre) const;

    // From creation until the first show has opened the tables.
    bool EsFormCreate = true;
    // The client size at the first show, before the launcher is laid out.
    int FormClientWidth = 0;
    int FormClientHeight = 0;

    // Special-application items and launcher buttons from CONFAPLI, and the
    // window's size for two or three rows of buttons.
    void ConstruirMenuAplicaciones();
    // Starts the special application the sender names ("AplicacionEspecial<n>").
    void EjecutarAplicacionEspecial(TComponent* Sender);
    // The handler of "Actualización de la Base de Datos"; true when an
    // update ran.
    bool ActualizacionBaseDatos();
    // The first show's question about a pending database update (INI key
    // "ActualizacionBDPendiente"), and the flag written back.
    void PreguntarActualizacionPendiente();

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormResize(TComponent* Sender);
    void FormClose(TComponent* Sender);
    void VerMenu1Click(TComponent* Sender);
    void Salir1Click(TComponent* Sender);
    void ImagenesClick(TComponent* Sender);
    void Finanzas1Click(TComponent* Sender);
    void Comercial1Click(TComponent* Sender);
    void Almacn1Click(TComponent* Sender);
    void Compras1Click(TComponent* Sender);
    void Calidad1Click(TComponent* Sender);
    void Produccin1Click(TComponent* Sender);
    void ControldeObras1Click(TComponent* Sender);
    void Personal1Click(TComponent* Sender);
    void ConversindeCCCaIBANyBIC1Click(TComponent* Sender);
    void AplicacionEspecial1Click(TComponent* Sender);
    void AplicacionEspecial2Click(TComponent* Sender);
    void AplicacionEspecial3Click(TComponent* Sender);
    void AplicacionEspecial4Click(TComponent* Sender);
    void AplicacionEspecial5Click(TComponent* Sender);
    void AcercadelGestordeAplicaciones1Click(TComponent* Sender);
    void GestindeCopiasdeSeguridad1Click(TComponent* Sender);
    void GestindeTareasVelnaNetExchange1Click(TComponent* Sender);
    void estdeRendimientodelSistema1Click(TComponent* Sender);
    void ConversordeJuegosdeCaracteres1Click(TComponent* Sender);
    void CamposdeUsuarioPersonalizadosClick(TComponent* Sender);
    void Empresas1Click(TComponent* Sender);
    void ConfiguracindeAplicaciones1Click(TComponent* Sender);
    void ConfiguracindeUsuarios1Click(TComponent* Sender);
    void AyudadelGestordeAplicaciones1Click(TComponent* Sender);
    // Administration entries without a form of their own, and the system configuration.
    void VerlaUbicacindelosArchivosdeCopiadeSeguridad1Click(TComponent* Sender);
    void ConversindeTiposdeIVA1Click(TComponent* Sender);
    void CopiadeSeguridadInstantneadeunaEmpresa1Click(TComponent* Sender);
    void RestaurarCopiadeSeguridadsobreunaEmpresa1Click(TComponent* Sender);
    void InformacindeConflictosdeBloqueo1Click(TComponent* Sender);
    void InformacindelSistema1Click(TComponent* Sender);
    void RegistrarunaLibreradeEnlaceDinmicoDLL1Click(TComponent* Sender);
    void DesregistrarunaLibreradeEnlaceDinmicoDLL1Click(TComponent* Sender);
    void RegistrarlasLibrerasdeKVOPDFCreator1Click(TComponent* Sender);
    void ConfiguracindelSistema1Click(TComponent* Sender);
    void ConfiguracindeInternacionalizacin1Click(TComponent* Sender);
    // Incidents and the mobility sessions (SMQEMENU_Sesiones.cpp).
    void IntroduccindeIncidenciasdelaAplicacin1Click(TComponent* Sender);
    void ConsultadeIncidenciasdelaAplicacin1Click(TComponent* Sender);
    void MonitordeSesionesdeMovilidad1Click(TComponent* Sender);
    // The latest version's packages, checked before they are installed.
    void DescargadelaUltimaVersindeQuorixERP1Click(TComponent* Sender);
    void ConfiguracindeFormatosdeCorreoElectrnico1Click(TComponent* Sender);
    void ConfiguracindeResponsabilidadDocumental1Click(TComponent* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CrearMenu();
    // The launcher's pictures for the look in use: started before the login
    // check, taken when the launcher is built.
    TAspectoLanzador AspectoLanzador() const;
    TImageList* ListaImagenes(TAspectoLanzador Aspecto) const;
    void EmpezarImagenesLanzador();
    void CrearImagenesLanzador(TAspectoLanzador Aspecto);
    void RefrescarFormularioActivo();
    // The user is an administrator; otherwise the data module has said so.
    bool Administrador() const;
    void LanzarPrograma(TProgramaGestor Programa);
    // The launcher buttons 1..12 (index 0 unused).
    std::array<TSpeedButton*, 13> Imagenes{};
    std::future<std::vector<QImage>> m_imagenesEnCurso;
    TAspectoLanzador m_aspectoEnCurso = TAspectoLanzador::Sencillo;
    bool m_cerrando = false;
};

inline TfSMQEMENU* fSMQEMENU = nullptr;
