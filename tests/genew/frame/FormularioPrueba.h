#pragma once
// A maintenance form as the suite designs them, built in code for the look
// and form-configuration tests, and the reset of the unit variables those
// services read.
#include "genew/frame/GENEINIC.h"
#include "platform/ui/TForm.h"

#include <QStringList>
#include <gtest/gtest.h>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TKVODBGrid;
class TDateTimeField;
class TEdit;
class TFloatField;
class TKVOTable;
class TLabel;
class TListBox;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TStatusBar;
class TStringGrid;
class TTabSheet;

class TfArticulosPrueba : public TForm {
    Q_OBJECT
public:
    // Designed at 96 DPI with the old system font, 640 × 480.
    explicit TfArticulosPrueba(TComponent* owner = nullptr, const QString& nombre = QStringLiteral("fARTICULOS"));

    TMainMenu* MainMenu1;
    TMenuItem *Ficha1, *Grabar1, *Eliminar1, *N1, *Salir1;
    TPopupMenu* PopupMenu1;
    TMenuItem *Buscar1, *FiltrarRegistrosporValorIgualA, *QuitarFiltro1;
    TPanel *PanelControl, *PanelNavegador;
    TBitBtn *pbGrabar2, *pb_Salir;
    TSpeedButton* pbx_Buscar;
    TLabel *LabelCodigo, *LabelDescripcion;
    TEdit *EditCodigo, *EditDescripcion;
    TComboBox* ComboFamilia;
    TPageControl* PageControl1;
    TTabSheet *TabGeneral, *TabPrecios, *TabNotas;
    TStringGrid* GridLineas;
    TListBox* ListaTarifas;
    TKVODBGrid* DBGrid1;
    TCheckBox* VisualizacionPrevia;
    TStatusBar* StatusBar1;
    TKVOTable* Table1;
    TDataSource* DataSource1;
    TFloatField *Table1PrecioVenta, *Table1ImporteNeto, *Table1TotalBruto, *Table1Peso, *Table1Coste, *Table1Cambio;
    TDateTimeField *Table1FechaAlta, *Table1HoraAlta;

    // What the form's own handlers received.
    QStringList Recibidos;

public slots:
    void FiltrarRegistrosporValorClick(TComponent* Sender);
    void FormActivate(TComponent* Sender);
};

// The unit variables of the look and the configuration back to a known
// state: styled mode, style "Donostia", 96 DPI, no language, no data
// module, the program's Styles folder; the system look when done.
class AspectoPrueba : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Styled mode at these DPI (forms at 96).
    static void Escala(int DPIAplicacion);
    // The folder for screenshots and tables of the build (not of the sources).
    static QString CarpetaArtefactos();
};
