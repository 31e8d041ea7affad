#pragma once
// The users of the installation (table USUARIO of the general database):
// code, name, password, category and profile, the companies each user may
// enter, the user's configuration values and favourites.
#include "manager/MantenimientoEstandar.h"
#include "platform/ui/TCanvas.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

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
class QPlainTextEdit;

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

public:
    void DataSource1DataChange(TComponent* Sender, TField* Field);
    void ListBoxDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);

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

    QMap<int, QString> m_empresas;
    // The memo as read, to tell an unchanged SMTP mask from a typed value.
    QStringList m_configuracionLeida;
    // Name and value of the lines changed, taken before the row is posted.
    QList<QPair<QString, QString>> m_configuracionPendiente;
};

inline TfGENEUSER* fGENEUSER = nullptr;
