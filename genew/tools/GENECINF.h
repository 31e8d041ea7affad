#pragma once
// The custom report designer: configurators pick tables, columns,
// restrictions, joins, order, header groups and sums, and a page format; the
// form turns the choice into a SELECT and keeps both as one "GeneradorInformes"
// row of FILTRO. An MDI child created by class name (RegisterClass<TfGENECINF>())
// from the user menu's configuration entry.
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QPainter;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TButton;
class TCheckBox;
class TEdgeBrowser;
class TEdit;
class TKVOTable;
class TListBox;
class TPageControl;
class TPanel;
class TPopupMenu;
class TStringGrid;
class TTabSheet;

// Screen pixels per millimetre of paper on the format page; set when the
// designer is created (the frame's scaled value of 3).
inline int PixelesPorMilimetro = 3;

class TfGENECINF : public TForm {
    Q_OBJECT
public:
    explicit TfGENECINF(TComponent* owner = nullptr);
    ~TfGENECINF() override;

    // The kind of the FILTRO rows this form keeps.
    static QString TipoInforme() { return QStringLiteral("GeneradorInformes"); }

    TPageControl* PageControl1;
    TTabSheet* TabConfiguracion;
    TTabSheet* TabFormato;
    TListBox* LBTablas;
    TListBox* LBColumnas;
    TListBox* LBRestricciones;
    TListBox* LBOrdenacion;
    TListBox* LBVinculos;
    TListBox* LBGrupos;
    TListBox* LBSumatorios;
    TPopupMenu* PopMenuLB;
    QRadioButton* FormatoColumnar;
    QRadioButton* FormatoFicha;
    QSpinBox* NumeroColumnasFicha;
    QSpinBox* NumeroLineasMemoFicha;
    TCheckBox* OrientacionApaisada;
    TCheckBox* SepararPorPaginas;
    TPanel* PanelFormatoColumnas;
    QWidget* PaintBox1;
    // Row 0 the title, row 1 the column item, row 2 "Formato" once widths
    // count; the widths live in AnchosColumnas (-1: not printed as a column).
    TStringGrid* SGFormatoColumnas;
    TButton* pbAjustar_Auto;
    TEdit* edNombreInforme;
    QPlainTextEdit* MemoSentenciaSQL;
    TEdgeBrowser* WebBrowser1;
    TKVOTable* Filtro;
    TButton* pbBuscar;
    TButton* pbNuevo;
    TButton* pbGuardar;
    TButton* pbGuardar2_Como;
    TButton* pbEliminar;
    TButton* pbValidar_Informe;
    TButton* pbImprimir;
    TButton* pbCopiar2_AOtrasEmpresas;
    TButton* pbExportar;
    TButton* pbImportar;
    TButton* pbMaximizar;
    TButton* pbSalir;
    TButton* pbUsuarios_RestringirAUsuarios;
    TButton* pbConfigurar_PersonalizarMenu;
    TButton* pbCopiar_Configuracion;

    QString UsuariosAutorizados;
    QString AplicacionesContenedoras;
    // The grid's column widths in pixels, one per grid column.
    QList<int> AnchosColumnas;
    // The last page shown in the preview.
    QString HtmlSentencia;

    // --- Definition, statement and storage ---
    void LimpiarDefinicion();
    static QString GenerarSentenciaSQL(const QString& Definicion);
    void ActualizarSentenciaSQL(const QString& Opciones);
    static QString ParametrosSentencia(const QString& Sentencia);
    static QString TitulosSentencia(const QString& Sentencia);
    // The preview page of a statement.
    static QString HtmlDeSentencia(const QString& Sentencia);
    QString ValidarInforme(const QString& Opciones);
    bool GuardarInforme(const QString& Nombre, const QString& Opciones);
    void CargarInforme(const QString& Nombre);
    bool EsInformeModificado();
    QString TextoDefinicion() const;
    QString TextoOpciones() const;
    QString TextoFormatoColumnas() const;
    static QString TituloColumna(const QString& Columna);
    QString Sentencia() const;

    // --- Editing the lists ---
    void AgregarTablas();
    void AgregarColumnas();
    void AgregarRestriccion();
    void AgregarVinculo();
    void AgregarGrupos();
    void AgregarSumatorios();
    void AgregarOrdenacion();
    void EliminarElemento(TListBox* Lista);
    void MoverElemento(TListBox* Lista, int Desplazamiento);
    void CambiarTituloColumna();
    void CambiarSentidoOrdenacion();
    // The list that has the focus (the last list clicked or focused).
    TListBox* ListaConFoco() const;
    void AjustarAnchoColumnas(int Milimetros);
    // The ruler painted on a canvas of that width.
    void DibujarRegla(QPainter& Lienzo, int Ancho);
    // Row 1 of the grid in its visual order becomes the columns list.
    void ColumnasMovidas();

public slots:
    void pbAgregarClick();
    void pbEliminarListaClick();
    void pbSubirClick();
    void pbBajarClick();
    void Subir1Click();
    void Bajar1Click();
    void Agregar1Click();
    void Eliminar1Click();
    void pbBuscarClick();
    void pbNuevoClick();
    void pbGuardarClick();
    void pbGuardar2_ComoClick();
    void pbEliminarClick();
    void pbValidar_InformeClick();
    void pbImprimirClick();
    void pbCopiar2_AOtrasEmpresasClick();
    void pbExportarClick();
    void pbImportarClick();
    void pbMaximizarClick();
    void pbSalirClick();
    void pbAjustar_AutoClick();
    void pbUsuarios_RestringirAUsuariosClick();
    void pbConfigurar_PersonalizarMenuClick();
    void pbCopiar_ConfiguracionClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TListBox* CrearLista(QWidget* Pagina, const QString& Nombre, const QString& Titulo, const QString& Subtitulo);
    TListBox* ListaDeBoton(const QObject* Boton, const QString& Prefijo) const;
    void ReconstruirRejilla();
    void MostrarPanelFormato();
    QString PrimerInforme(const QString& Funcion, const QString& Condicion) const;
    bool GuardarSiModificado(const QString& Pregunta);
    int PapelMilimetros() const;
    QString CamposTablas(const QString& Opciones) const;
    QString TipoCampo(const QString& Referencia) const;
    QString Seleccionar(const QString& Titulo, const QString& Modo, const QString& Datos) const;
    static QStringList Items(const TListBox* Lista);
    static void Anadir(TListBox* Lista, const QString& Item, bool Seleccionar = false);
    static void Quitar(TListBox* Lista, const std::function<bool(const QString&)>& Condicion);
    void PausaEInformacion();

    TListBox* m_listaConFoco = nullptr;
    bool m_actualizando = false;
};

inline TfGENECINF* fGENECINF = nullptr;
