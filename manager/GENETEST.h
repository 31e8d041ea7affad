#pragma once
// The installation's speed: how long creating working tables and writing
// records into a working table and into table TEST take, beside the times
// once measured on a slow reference machine.
#include "platform/ui/TForm.h"

#include <QString>

class QPlainTextEdit;
class TButton;
class TEdit;
class TKVOTable;
class TLabel;
class TStatusBar;

class TfGENETEST : public TForm {
    Q_OBJECT
public:
    explicit TfGENETEST(TComponent* owner = nullptr);
    ~TfGENETEST() override;

    TEdit* EditNumeroTablasTMP = nullptr;
    TEdit* EditNumeroRegistrosTMP = nullptr;
    TEdit* EditNumeroRegistrosBD = nullptr;
    TButton* pbEjecutar_Test1 = nullptr;
    TButton* pbEjecutar_Test2 = nullptr;
    TButton* pbEjecutar_Test3 = nullptr;
    TButton* pbEjecutar2_Todos = nullptr;
    TLabel* EditReferenciaTest1 = nullptr;
    TLabel* EditReferenciaTest2 = nullptr;
    TLabel* EditReferenciaTest3 = nullptr;
    TLabel* EditTiempoTest1 = nullptr;
    TLabel* EditTiempoTest2 = nullptr;
    TLabel* EditTiempoTest3 = nullptr;
    TLabel* EditRatioTest1 = nullptr;
    TLabel* EditRatioTest2 = nullptr;
    TLabel* EditRatioTest3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TKVOTable* Temporal = nullptr; // the working table of tests 1 and 2
    TKVOTable* Test = nullptr;     // TEST of the company database
    QString TextoReferencia;

    // Runs test 1, 2 or 3 and shows its reference, time and ratio.
    void EjecutarTest(int Numero);
    // A time of day as the panels show it: "hh:nn:ss ".
    static QString TextoTiempo(double Segundos);
    // Reference / elapsed × 100 by "#.## % "; an elapsed time of zero
    // counts as one second, so the ratio stays a number.
    static QString TextoRatio(double Referencia, double Transcurrido);

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void pbEjecutar_Test1Click(TComponent* Sender);
    void pbEjecutar_Test2Click(TComponent* Sender);
    void pbEjecutar_Test3Click(TComponent* Sender);
    void pbEjecutar2_TodosClick(TComponent* Sender);
};
