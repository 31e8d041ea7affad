#pragma once
// The shared base of the manager's maintenance forms: the control panel of
// ten buttons, the record menu "&Ficha", Table1 with DataSource1, and either
// a grid whose rows are edited in place or a record panel with a key edit.
// It keeps the buttons in step with the table's state, guards the key
// (range, uniqueness, no change on saved rows), and hands the form's own
// checks and defaults to the virtual hooks below.
#include "platform/db/TDataSet.h"
#include "platform/ui/TForm.h"

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>


class TButton;
class TDBEdit;
class TField;
class TKVODBGrid;
class TKVODataSource;
class TKVOTable;
class TListBox;
class TMainMenu;
class TMenuItem;
class TPanel;

// The help context of a caption in the help-topic map (0 when missing or
// not a number).
int ContextoAyuda(const QString& Caption);
// Opens the application's help file with the desktop's viewer; the viewers
// take no context number, so the file opens at its start. Returns the context.
int AbrirAyudaAplicacion(const QString& Caption);

class TfMantenimientoEstandar : public TForm {
    Q_OBJECT
public:
    enum class TVariante { Rejilla, Ficha };

    TfMantenimientoEstandar(TComponent* owner, TVariante Variante);
    ~TfMantenimientoEstandar() override;

    TVariante Variante() const { return m_variante; }

    TPanel* PanelControl = nullptr;
    TPanel* PanelNavegador = nullptr;
    TButton* pbPrimero = nullptr;
    TButton* pbAnterior = nullptr;
    TButton* pbSiguiente = nullptr;
    TButton* pbUltimo = nullptr;
    TButton* pbEliminar = nullptr;
    TButton* pbAgregar = nullptr;
    TButton* pbSalir = nullptr;
    TButton* pbCancelar = nullptr;
    TButton* pbConforme = nullptr;
    TButton* pbRefrescar = nullptr;

    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Ficha1 = nullptr;
    TMenuItem* IralPaneldeControl1 = nullptr;
    TMenuItem* Agregar = nullptr;
    TMenuItem* Eliminar1 = nullptr;
    TMenuItem* EliminacionMultiple1 = nullptr;
    TMenuItem* Buscar = nullptr;
    TMenuItem* FiltrarRegistros1 = nullptr;
    TMenuItem* CopiarRegistrosaOtrasEmpresas1 = nullptr;
    TMenuItem* CancelarEdicion1 = nullptr;
    TMenuItem* ListadoProgramable1 = nullptr;
    TMenuItem* DocumentacionElectronica1 = nullptr;
    TMenuItem* Cerrar1 = nullptr;

    TKVOTable* Table1 = nullptr;
    TKVODataSource* DataSource1 = nullptr;
    // Grid variant: the panel and its grid.
    TPanel* P1 = nullptr;
    TKVODBGrid* DBGrid1 = nullptr;
    // Record-panel variant: the key edit, set by the form (SetEditClave).
    TDBEdit* EditClave = nullptr;

    QString CampoClave;
    QString IndiceBusqueda;
    bool HayModificaciones = false;
    TDataSetState EstadoAnterior = dsInactive;
    QString PosicionRegistroDuplicacion;

    // Saves the pending edit or insert (see the handlers); false when it was
    // not saved.
    bool GrabarDatos();
    // The checks of leaving the selected grid column or the key edit; false
    // (warned) keeps the user there.
    bool SalirColumna();
    bool SalirEditClave();
    // The key's range: 1..9999 for a small integer, 1..999999999 for an
    // integer; other types are not checked. False is warned.
    static bool ValidarRangoClave(const TField* Campo);
    // The grid's cell editor while a cell is being typed into (null otherwise).
    QLineEdit* EditorCelda() const { return m_editor; }
    // Number of the grid's first columns that hold the primary key.
    int ColumnasClave() const;

public slots:
    void FormShow(TComponent* Sender = nullptr);
    void FormActivate(TComponent* Sender = nullptr);
    void pbPrimeroClick(TComponent* Sender = nullptr);
    void pbAnteriorClick(TComponent* Sender = nullptr);
    void pbSiguienteClick(TComponent* Sender = nullptr);
    void pbUltimoClick(TComponent* Sender = nullptr);
    void Eliminar1Click(TComponent* Sender = nullptr);
    void AgregarClick(TComponent* Sender = nullptr);
    void pbConformeClick(TComponent* Sender = nullptr);
    void pbCancelarClick(TComponent* Sender = nullptr);
    void Salir1Click(TComponent* Sender = nullptr);
    void Cerrar1Click(TComponent* Sender = nullptr);
    void pbRefrescarClick(TComponent* Sender = nullptr);
    void IralPaneldeControl1Click(TComponent* Sender = nullptr);
    void EliminacionMultiple1Click(TComponent* Sender = nullptr);
    void Buscar1Click(TComponent* Sender = nullptr);
    void FiltrarRegistros1Click(TComponent* Sender = nullptr);
    void CopiarRegistrosaOtrasEmpresas1Click(TComponent* Sender = nullptr);
    void ListadoProgramable1Click(TComponent* Sender = nullptr);
    void DocumentacionElectronica1Click(TComponent* Sender = nullptr);
    void BuscarDatosDBEdit(TComponent* Sender = nullptr);
    void DataSource1StateChange(TComponent* Sender = nullptr);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);

public:
    void Table1BeforeInsert(TDataSet* DataSet);
    void Table1NewRecord(TDataSet* DataSet);
    void Table1BeforePost(TDataSet* DataSet);
    virtual void Table1AfterPost(TDataSet* DataSet);
    void Table1AfterScroll(TDataSet* DataSet);

protected:
    // Runs the set-up (FormCreate) once the derived form has made its
    // components; call it at the end of the derived constructor.
    void CrearFormulario();
    // The record-panel form's key edit: writable only while inserting.
    void SetEditClave(TDBEdit* Edit);

    // The form's own hooks.
    virtual void FormCreatePropio() {}
    // Leaving grid column Columna (edit or insert state); false refuses.
    virtual bool ValidarColumna(int Columna);
    // Before every post; false aborts it silently (the check has warned).
    virtual bool ValidarRegistro() { return true; }
    // A new row's values, after the duplication rule.
    virtual void ValoresDefecto() {}
    // Shown on close when rows were saved or deleted (empty: nothing).
    virtual QString AvisoCierre() const { return QString(); }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where an editor over the grid's current cell goes.
    QRect RectanguloCeldaActual() const;
    // The frame's company choice for forms whose tables live in one
    // company's database: the chosen company's abbreviation goes before the
    // caption; false when none was chosen.
    bool ElegirEmpresaEnTitulo();
    // Moving lines between two lists: the selected lines of Origen (all with
    // Todas) taken out in order, Primera the first row taken; then the
    // selection placed: Destino's first line when all went, else the row
    // that took the first moved line's place.
    static QStringList QuitarLineas(TListBox* Origen, bool Todas, int& Primera);
    static void SituarTrasMover(TListBox* Origen, TListBox* Destino, bool Todas, int Primera);

private:
    void FormCreate();
    void EstadoBotones();
    bool Editando() const;
    // Typing into the selected cell: opens the editor with Texto.
    bool EditarCelda(const QString& Texto);
    // Writes the editor's text into its field; false (warned) keeps it open.
    bool AceptarEditorCelda();
    void CerrarEditorCelda();
    void EliminarLineaRejilla();
    // Before saving: the typed cell is written and the grid's key is in range.
    bool ClaveEnRango();
    void MoverEnRejilla(int Key, Qt::KeyboardModifiers Shift);
    // F1 (help) and F3 (the control panel); true when the key was taken.
    bool TeclaPropia(int& Key, TShiftState Shift);
    bool ClaveNuevaExiste();
    void SiguienteNuevo();

    TVariante m_variante;
    QPointer<QLineEdit> m_editor;
    bool m_cerrando = false;
};
