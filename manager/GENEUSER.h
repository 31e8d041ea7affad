#pragma once
// The users of the installation (table USUARIO of the general database):
// code, name, password, category and profile, the companies each user may
// enter, the user's configuration values and favourites.
#include "manager/MantenimientoEstandar.h"
#include "platform/ui/TCanvas.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPair>
#include <QStringList>
#include <functional>

class TButton;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TEdit;
class TLabel;
class TListBox;
class TMenuItem;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TPopupMenu;
class TTreeView;
class QPlainTextEdit;
class QTreeWidgetItem;

class TfGENEUSER : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENEUSER(TComponent* owner = nullptr);
    ~TfGENEUSER() override;

    TPanel* PanelCabecera = nullptr;
    TDBEdit* EditCodigo = nullptr;
    TDBEdit* EditNombre = nullptr;
    TSpeedButton* pbDuplicar = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* PaginaGeneral = nullptr;
    TTabSheet* PaginaEmpresas = nullptr;
    TTabSheet* PagProgramas = nullptr;
    TTabSheet* PagConfiguracion = nullptr;
    TTabSheet* PagControlesNoVisibles = nullptr;
    TTabSheet* pagFavoritos = nullptr;
    // General: the password is typed here and never shown.
    TEdit* EditClaveAcceso = nullptr;
    TDBComboBox* EditCategoria = nullptr;
    TDBComboBox* EditCodigoUsuarioPerfil = nullptr;
    TButton* pbReinicializar = nullptr;
    // Companies.
    TListBox* ListBoxAccesibles = nullptr;
    TListBox* ListBoxNoAccesibles = nullptr;
    TButton* pb_ANoAccesibles = nullptr;
    TButton* pb_ANoAccesiblesTodo = nullptr;
    TButton* pb_AAccesibles = nullptr;
    TButton* pb_AAccesiblesTodo = nullptr;
    // Configuration values, one name=value line per key.
    QPlainTextEdit* EditConfiguracion = nullptr;
    // Favourites.
    TDBMemo* EditFavoritos = nullptr;
    TButton* pbLimpiar = nullptr;
    TMenuItem* CopiarDatosUsuariosDesdeArchivoConfiguracion = nullptr;
    // Programs: the titles of the help-topic map (or of the program map)
    // and the buttons that mark them for the current row's user.
    TListBox* LBProgramas = nullptr;
    TSpeedButton* pbMarcaSeleccionado = nullptr;
    TSpeedButton* pbMarcaSeleccionado2_ReadOnly = nullptr;
    TSpeedButton* pbMarcaDeseleccionado = nullptr;
    TSpeedButton* pbMarcaSeleccionado3_Activos = nullptr;
    TSpeedButton* pbDesmarcar = nullptr;
    QPixmap BMPSelected, BMPDeSelected, BMPReadOnly, BMPOpenActive;
    QStringList ListaProgramasActivos, ListaProgramasSoloLectura, ListaProgramasNoAccesibles;
    // Hidden controls of the current row's user, one node per path part.
    TTreeView* TreeView1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Expandirlalista1 = nullptr;
    TMenuItem* Colapsarlalista1 = nullptr;
    TMenuItem* BuscarunControl1 = nullptr;
    TMenuItem* Eliminardelalista1 = nullptr;
    // The executable's file name that decides the program-map mode (empty:
    // the running program's).
    static inline QString NombreEjecutable;

    // How a line of LBProgramas is drawn.
    struct TFormatoPrograma {
        bool Cabecera = false; // group header: bold
        bool Titulo = false;   // block title of the program map: italic
        int Sangria = 0;       // pixels after the three icon slots
        bool Iconos = true;
    };
    TFormatoPrograma FormatoPrograma(int Index) const;
    bool ModoMapaProgramas() const { return m_modoMapa; }

    // Where the per-user ".cfg" files are read (empty: the program's folder).
    static inline QString CarpetaArchivosConfiguracion;

    // The configuration keys in the memo's order.
    static const QStringList& ClavesConfiguracion();
    // What stands for a stored SMTP password in the memo and the editor.
    static QString MascaraClave() { return QStringLiteral("********"); }
    // An entry of the company lists as drawn: code, " - " and the name,
    // or " - No Definida".
    QString TextoEmpresa(const QString& Codigo) const;
    // The memo's lines for user CodUsuario, SMTP passwords masked.
    static QStringList LineasConfiguracion(const QString& CodUsuario);
    // The choice lists of the configuration editor.
    static QString OpcionesConfiguracion();

public slots:
    void pbDuplicarClick(TComponent* Sender = nullptr);
    void pb_ANoAccesiblesClick(TComponent* Sender = nullptr);
    void pb_ANoAccesiblesTodoClick(TComponent* Sender = nullptr);
    void pb_AAccesiblesClick(TComponent* Sender = nullptr);
    void pb_AAccesiblesTodoClick(TComponent* Sender = nullptr);
    void pbReinicializarClick(TComponent* Sender = nullptr);
    void pbLimpiarClick(TComponent* Sender = nullptr);
    void EditConfiguracionDblClick(TComponent* Sender = nullptr);
    void CopiarDatosUsuariosDesdeArchivoConfiguracionClick(TComponent* Sender = nullptr);
    void pbMarcaSeleccionadoClick(TComponent* Sender = nullptr);
    void pbMarcaSeleccionado2_ReadOnlyClick(TComponent* Sender = nullptr);
    void pbMarcaDeseleccionadoClick(TComponent* Sender = nullptr);
    void pbMarcaSeleccionado3_ActivosClick(TComponent* Sender = nullptr);
    void pbDesmarcarClick(TComponent* Sender = nullptr);
    void Expandirlalista1Click(TComponent* Sender = nullptr);
    void Colapsarlalista1Click(TComponent* Sender = nullptr);
    void BuscarunControl1Click(TComponent* Sender = nullptr);
    void Eliminardelalista1Click(TComponent* Sender = nullptr);

public:
    void DataSource1DataChange(TComponent* Sender, TField* Field);
    void ListBoxDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);
    void LBProgramasDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);
    // Leaves (controls) are drawn in red.
    void TreeView1CustomDrawItem(QTreeWidgetItem* Node);

protected:
    void FormCreatePropio() override;
    bool ValidarRegistro() override;
    void ValoresDefecto() override;
    void Table1AfterPost(TDataSet* DataSet) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Recargar();
    void ColorCategoria();
    void CargarEmpresas();
    void MoverEmpresas(TListBox* Origen, TListBox* Destino, bool Todas);
    void EstadoBotonesEmpresas();
    bool PonerEnEdicion();
    void TomarConfiguracionPendiente();
    // One user's values from its ".cfg" file; false when the row was not saved.
    bool ImportarArchivoConfiguracion(const QString& Carpeta, const QString& Codigo);
    void CrearPaginasProgramasControles();
    void CargarProgramas();
    void CargarIconosProgramas();
    void CargarListasProgramas(const QString& Codigo);
    void CargarControlesNoVisibles(const QString& Codigo);
    // Runs Marca on every selected, markable title, then writes the lists.
    void MarcarProgramas(const std::function<void(const QString&)>& Marca);
    // The help-topic map's line index of a title (-1: none).
    int LineaMapaAyuda(const QString& Titulo) const;
    bool EsCabeceraGrupo(const QString& Texto) const;

    QMap<int, QString> m_empresas;
    // The memo as read, to tell an unchanged SMTP mask from a typed value.
    QStringList m_configuracionLeida;
    // Name and value of the lines changed, taken before the row is posted.
    QList<QPair<QString, QString>> m_configuracionPendiente;
    bool m_modoMapa = false;
    QStringList m_cabeceras; // captions drawn as group headers
};

inline TfGENEUSER* fGENEUSER = nullptr;
