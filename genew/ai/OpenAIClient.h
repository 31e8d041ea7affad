#pragma once
// The assistant's client of the OpenAI web API: questions with the
// conversation's files, uploads, vector stores and audio transcription.
// Every failure is raised with a Spanish message; the key never appears in one.
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

QUORIX_EXCEPTION_CLASS(EFileNotFoundException, Exception)

// Word of a spoken number ("dos", "Tres", "7") to its digits; false when it is none.
bool NumberWordToDigits(const QString& Word, QString& Digits);
// What lies between the first start marker and the next end marker,
// trimmed; empty when either is missing.
QString ExtractBetween(const QString& Text, const QString& StartMarker, const QString& EndMarker);

// The start-up warm-up of the core documents' store: bare names found in the
// installation folder ignoring letter case ("Database.txt" is DATABASE.TXT).
// Runs on a worker thread; never raises.
void CalentarAlmacenNucleoIA(const QString& ApiKey, const QString& Modelo, const QStringList& ArchivosNucleo);

class TOpenAIClient {
public:
    TOpenAIClient(const QString& AApiKey, const QString& ALangModel);
    virtual ~TOpenAIClient();

    TOpenAIClient(const TOpenAIClient&) = delete;
    TOpenAIClient& operator=(const TOpenAIClient&) = delete;

    // The API's base address every request goes to (the setting of
    // ZAVUVO.INI unless set); the key goes only over HTTPS or to this machine.
    static QString BaseAddress();
    static void SetBaseAddress(const QString& address);

    void LoadInstructions(const QString& FileName);
    void ClearConversationFiles();
    void AddConversationFile(const QString& FileId);
    void AddDirectInputFile(const QString& FileId);
    void SetConversationFile(const QString& FileId);
    bool IsSupportedForRetrieval(const QString& FileName) const;
    QString FileToDataURI(const QString& FileName) const;
    QString AskAI(const QString& Question, QString& ConversationId, const QString& Options);
    QString TranscribeAudio(const QString& FileName, const QString& Model, const QString& Language);
    QString UploadFile(const QString& APIKey, const QString& FileName);

    // Cached uploads and the core documents' store (kept in the user's data folder).
    QString UploadFileCached(const QString& APIKey, const QString& FileName);
    static bool TryGetCoreVectorStore(const QString& AApiKey, const QStringList& ACoreFiles,
                                      QString& AVectorStoreId, QStringList& AFileIds, QString& ACacheKey);
    void SeedCoreVectorStore(const QString& ACacheKey, const QString& AVectorStoreId, const QStringList& AFileIds);
    // Never raises: a failure only leaves the first question to build the store.
    static void WarmUpCoreVectorStore(const QString& AApiKey, const QString& ALangModel,
                                      const QStringList& ACoreFiles);
    void ResetAllContext();
    static void ClearVectorStoreCacheFile();

    // Folder of both cache files (created on demand); set for tests, empty for the default.
    static QString CacheFolder();
    static void SetCacheFolder(const QString& folder);

    qint64 LastInputTokens() const { return FLastInputTokens; }
    qint64 LastOutputTokens() const { return FLastOutputTokens; }

protected:
    QString CreateStore();
    static bool StoreExists(const QString& AApiKey, const QString& StoreId);
    void DeleteStore();
    void DetachStoreFile(const QString& StoreId, const QString& FileId);
    void DeleteUploadedFile(const QString& FileId);
    void AttachStoreFile(const QString& StoreId, const QString& FileId);
    void WaitForIndexing(const QString& StoreId, const QString& FileId);
    void EnsureStoreFiles();
    QString ExtractOutputText(const QString& Data) const;
    QString ReplaceSpokenAtSign(const QString& Text) const;
    QString GetMimeType(const QString& FileName) const;

    QString GetUploadCachePath() const;
    static QString GetStoreCachePath();
    static QString GetFileCacheKey(const QString& FileName);
    static QString GetCoreCacheKey(const QString& APIKey, const QStringList& FileKeys);
    void LoadUploadCache();
    void SaveUploadCache();
    static bool ReadStoreCache(const QString& Key, QString& StoreId, QStringList& FileIds);
    static void WriteStoreCache(const QString& Key, const QString& StoreId, const QStringList& FileIds);
    static void RemoveStoreCacheEntry(const QString& Key);

    QString FApiKey;
    QString FLangModel;
    QString FInstructions;
    QStringList FConversationFileIds;
    QStringList FDirectInputFileIds;
    QString FVectorStoreId;
    QStringList FIndexedFileIds;
    QStringList FUploadCache;
    QString FCoreCacheKey;
    qint64 FLastInputTokens = 0;
    qint64 FLastOutputTokens = 0;
};
