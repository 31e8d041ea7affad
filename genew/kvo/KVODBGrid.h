#pragma once
// The suite's data grid. A TKVOTable holds one block of its table at a
// time; a plain grid would take the block for the whole table. This grid
// turns its keys and its scroll bar into the table's own moves (First,
// Last, Prior, Next, which load the blocks they need), keeps the scroll
// thumb at the top, the middle or the bottom by where the table stands,
// reloads the table with all its rows when multiple selection is switched
// on, and can give every row a fixed height. Over any other dataset it is
// the plain grid. Its context menu offers "Exportar a Excel" (a workbook or
// a CSV file of the visible columns and every row) and "Preguntar a la IA"
// (the workbook handed to the program's AI assistant).
#include "genew/kvo/KVOTable.h"
#include "platform/ui/TDBGrid.h"

class TField;

// The AI assistant's entry: the program installs it at start; while it is
// null, asking the AI from a grid does nothing.
using TPreguntarIAProc = void (*)(const QString& Archivo, const QString& Origen, QString& Respuesta);
inline TPreguntarIAProc OnPreguntarIA = nullptr;

// The click handlers of the two entries, shared by every grid.
class TKVODBGridPopupHandler : public TNonVisualComponent {
    Q_OBJECT
public:
    using TNonVisualComponent::TNonVisualComponent;
    // Act only for an entry of a context menu opened on a TKVODBGrid.
    Q_INVOKABLE void ExportarAExcelMenuClick(TComponent* Sender);
    Q_INVOKABLE void PreguntarIAMenuClick(TComponent* Sender);
};

// Made, without owner, the first time a grid adds its entries; it lives as
// long as the program.
inline TKVODBGridPopupHandler* ManejadorPopupGrid = nullptr;

// A CSV field: between double quotes (inner ones doubled) when it holds a
// double quote, ";", CR or LF; otherwise unchanged.
QString EntrecomillarCSV(const QString& Valor);
// ";" when Linea is not empty, then the quoted value.
void AgregarCampoCSV(QString& Linea, const QString& Valor);
// A date-time field whose name holds "Hora": exported as a time of day.
bool EsCampoHora(const TField* Field);
// The CSV text of a field: times "hh:nn:ss", dates "dd/mm/yyyy" (empty for
// the zero date), memos with LF line breaks and no "<ULTIMALINEA>", other
// fields their display text.
QString TextoCampoExportacion(const TField* Field);
// A field's value as text for another record: time fields as their time of
// day, others as text.
QString TextoCampoRegistro(const TField* Field);
// The reverse: an empty text clears the field, a time field reads a time.
void AsignarTextoCampoRegistro(TField* Field, const QString& Texto);

class TKVODBGrid : public TDBGrid, public TKVOGridTabla {
    Q_OBJECT
    Q_PROPERTY(int CustomRowHeight READ CustomRowHeight WRITE SetCustomRowHeight)
    Q_PROPERTY(bool UseCustomRowHeight READ UseCustomRowHeight WRITE SetUseCustomRowHeight)
public:
    explicit TKVODBGrid(TComponent* AOwner, QWidget* parent = nullptr);
    ~TKVODBGrid() override;

    // Reading: without column lines the titles take their columns' alignment.
    TDataSource* DataSource() const override;
    // A TKVODataSource left gets MyGrid cleared; a new one gets this grid.
    void SetDataSource(TDataSource* value) override;
    // Switching multiple selection on reloads the table with all its rows,
    // on the same record and with the same columns hidden.
    void SetOptions(TDBGridOptions value) override;

    // Pixels; values below 9 are ignored.
    int CustomRowHeight() const { return FCustomRowHeight; }
    void SetCustomRowHeight(int value);
    bool UseCustomRowHeight() const { return FUseCustomRowHeight; }
    void SetUseCustomRowHeight(bool value);
    Q_INVOKABLE void ApplyRowHeight() { AplicarAlturaFilas(); }

    // The thumb at the top at the table's beginning, at the bottom at its
    // end, in the middle otherwise.
    Q_INVOKABLE void SetScrollPosicion();

    // The key-down and vertical-scroll notifications.
    void Mensaje_KeyDown(int& Key, TShiftState Shift);
    void Mensaje_VScroll(TScrollCode Code, int Pos);

    // "-1;" for each visible column and "0;" for each hidden one, and back.
    Q_INVOKABLE QString ObtenerVisibilidadColumnas() const;
    Q_INVOKABLE void AsignarVisibilidadColumnas(const QString& Texto);

    // The visible columns and all rows of the dataset to a workbook (.xlsx)
    // or a CSV file. Opciones: "SinDialogo" (no dialog, no message, an
    // existing file replaced), "FormatoCSV". True when the file was written.
    bool ExportarAExcel(const QString& NombreFichero, const QString& Opciones);
    // The rows to a private workbook handed to OnPreguntarIA, then removed.
    Q_INVOKABLE void PreguntarIAGrid();
    // Visible columns with a field that is neither blob nor graphic.
    int NumeroColumnasExportables() const;
    // Adds the two entries on top of the grid's context menu (one is made
    // when the grid has none).
    void AgregarOpcionesPopup();

    // What the table asks of the grid that shows it.
    bool GridVisible() const override;
    bool MultiSeleccion() const override;
    int FilasVisibles() const override;

    void WMKeyDown(int& Key, TShiftState Shift) override { Mensaje_KeyDown(Key, Shift); }
    void WMVScroll(TScrollCode Code, int Pos) override { Mensaje_VScroll(Code, Pos); }

protected:
    void Loaded() override;
    void CreateWnd() override;
    void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    // The top, the bottom or the middle, as SetScrollPosicion puts it.
    int ThumbPosition() const override;

    void KeyDownInterno(TComponent* Sender, int& Key, TShiftState Shift);
    void AplicarAlturaFilas();
    // The grid's dataset when it is a TKVOTable.
    TKVOTable* Tabla() const;

    TKeyEvent FOldKeyDownEvent;
    int FCustomRowHeight = 20;
    bool FUseCustomRowHeight = false;
};
