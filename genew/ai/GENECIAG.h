#pragma once
// The AI conversation window: questions about the company's data, the
// statements the service writes run read-only on the main thread, their
// results kept as "@N" data sets for later questions; and the entry that
// checks the user's AI access and opens it.
#include "genew/ai/GENECIAG_Mapas.h"
#include "genew/ai/GENECIAG_Textos.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>
#include <memory>

class QPlainTextEdit;
class TEdgeBrowser;
class TLabel;
class TOpenAIClient;
class TPageControl;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TTabSheet;

// Tokens of one question of a conversation.
struct TTokenUsage {
    int ConversationId = 0;
    QString Prompt;
    qint64 InputTokens = 0;
    qint64 OutputTokens = 0;
};

// One question on its way: made on the main thread, filled by the worker,
// read by the completion.
struct TAIRequest {
    QString Question;
    QString TypedPrompt;
    QString QuestionMarkdown;
    QString Origin;
    int TokenIndex = -1;
    QString ResponseId;
    QString AnswerText;
    QString GeneratedSql;
    QString ResultText;
    QString DataSetLabel;
    QString SqlMarker;
    QString ErrorText;
    qint64 InputTokens = 0;
    qint64 OutputTokens = 0;
};

class TfGENECIAG : public TForm {
    Q_OBJECT
public:
    explicit TfGENECIAG(TComponent* owner = nullptr);
    ~TfGENECIAG() override;

    TPanel* PanelControl;
    TSpeedButton* pbMenu;
    TSpeedButton* pbMaximizar;
    TSpeedButton* pbNuevo;
    TSpeedButton* pbPrimero;
    TSpeedButton* pbAnterior;
    TSpeedButton* pbSiguiente;
    TSpeedButton* pbUltimo;
    TSpeedButton* pbSalir;
    TPageControl* PageControl1;
    TTabSheet* PagConversacion;
    TTabSheet* PagInformacion;
    TPanel* PanelPregunta;
    TPanel* Panel4;
    TLabel* LabelNumeroAlbaran;
    QPlainTextEdit* edPrompt;
    TSpeedButton* pbMicro;
    TSpeedButton* pbEnviar;
    TEdgeBrowser* EdgeBrowser;
    TEdgeBrowser* EdgeBrowserInformacion;
    TStatusBar* StatusBar1;

    // "Origen:General", "Origen:TKVODBGrid", "Origen:TfGENEPREV",
    // "Origen:GetTransactSQL" or "Origen:GetTransactSQL(FullAccess)".
    QString Params;
    // Files attached to every conversation, separated by ";".
    QString AttachedFile;
    QString APIKey;
    QString LangModel;
    // The last page, or the formatted statement in the SQL modes; empty after "&Salir".
    QString Answer;

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    // "&Salir" at the bar's right edge, or a square button without caption
    // where it would cover the navigation buttons.
    Q_INVOKABLE void FormResize(TComponent* Sender);
    void pbEnviarClick(TComponent* Sender);
    void pbNuevoClick(TComponent* Sender);
    void pbMaximizarClick(TComponent* Sender);
    void pbMicroClick(TComponent* Sender);
    void pbSalirClick(TComponent* Sender);

    void SetMarkdown(const QString& Markdown);
    // The conversation's Markdown shown as a page of the template.
    void RenderConversation(const QString& Markdown);

    void pbPrimeroClick(TComponent* Sender);
    void pbAnteriorClick(TComponent* Sender);
    void pbSiguienteClick(TComponent* Sender);
    void pbUltimoClick(TComponent* Sender);
    // Scrolls the page to the "first", "prev", "next" or "last" question.
    void NavigateQuestion(const QString& Direction);
    // Takes the question (its separator, question and answer) out of the
    // conversation and shows it again; an unknown id changes nothing.
    void DeleteQuestion(const QString& QuestionId);
    // The page script's installer followed by Call.
    static QString WrapPageScript(const QString& Call);

    void EdgeBrowserCreateWebViewCompleted(bool Success, quint32 ResultCode);
    void EdgeBrowserNavigationCompleted(bool IsSuccess, int WebErrorStatus);
    // A message the page posted, as JSON; anything but an object is ignored.
    void EdgeBrowserWebMessageReceived(const QString& Json);

    // Serves the page folder in the web view (once per view: Mapped).
    bool MapVirtualHost(TEdgeBrowser* WebView, bool Ready, bool& Mapped);
    // Writes the page into the page folder and shows it from there; false
    // when the folder cannot be served (the caller shows it from a string).
    bool WritePageAndNavigate(const QString& Page, const QString& PageName, bool& Mapped, bool Ready,
                              TEdgeBrowser* WebView);
    const QString& SecureHostName() const { return FSecureHostName; }
    const QString& SecureHostFolder() const { return FSecureHostFolder; }
    bool WebViewReady() const { return FWebViewReady; }
    bool PrintInProgress() const { return FPrintInProgress; }

    // What the form holds, for the caller and for checks.
    const QString& Conversation() const { return TheConversation; }
    const QString& Markdown() const { return FMarkdown; }
    const QString& LastResponseId() const { return FLastResponseId; }
    const QList<TStoredDataSet>& StoredDataSets() const { return FStoredDataSets; }
    const QList<TTokenUsage>& TokenUsage() const { return FTokenUsage; }
    bool RequestInProgress() const { return FRequestInProgress; }
    bool ConversationStarted() const { return FOpenAI != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ExecuteRequest(std::shared_ptr<TAIRequest> Request);
    void CompleteRequest(std::shared_ptr<TAIRequest> Request);
    void SetRequestInProgress(bool Busy);
    void StartConversation();
    QString StoreDataSet(const QString& Description, const QString& Result);
    int AddTokenUsage(const QString& Prompt);
    // The statement run as a read-only query on the company database.
    QString RunGeneratedSql(const QString& Sql);
    void SetStatus(const QString& Text);
    void PostStatus(const QString& Text);

    std::unique_ptr<TOpenAIClient> FOpenAI;
    QString TheConversation;
    QString FMarkdown;
    QString FLastResponseId;
    int FNextQuestionId = 0;
    QList<TStoredDataSet> FStoredDataSets;
    int FNextDataSetId = 0;
    QList<TTokenUsage> FTokenUsage;
    int FTokenConversationId = 0;
    bool FRequestInProgress = false;
    bool FPrintInProgress = false;
    QString FHTMLTemplate;
    // Places the page's maps have found, asked once while the form lives.
    TGeocodedLocations FGeocodedLocations;
    bool FClosingBySalir = false;
    bool FWebViewReady = false;
    bool FTokenWebViewReady = false;
    bool FSecureHostReady = false;
    bool FTokenSecureHostReady = false;
    QString FSecureHostName;
    QString FSecureHostFolder;
};

// Whether a user of that AI access level may ask from that origin.
bool AccesoIAPermitido(const QString& Nivel, const QString& Origen);
// The form's Params for a caller's origin text.
QString ParamsDeOrigenIA(const QString& Origen);
// The single entry to the assistant: checks the access, opens the form
// (modally for grids, previews and statement requests; as an MDI child for
// a general conversation) and hands back its answer.
void ConsultarIA(const QString& ArchivoAdjunto, const QString& Origen, QString& Respuesta);
// The bare installation file's path, its letter case as found on disk.
QString RutaArchivoIA(const QString& Nombre);
