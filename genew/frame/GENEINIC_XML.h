#pragma once
// The frame's XML document: a small read-only DOM filled by Qt's stream
// reader. Entities other than the predefined ones and character references
// are refused, and nothing outside the document is ever read.
#include "platform/component/TComponent.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

QUORIX_EXCEPTION_CLASS(EDOMParseError, Exception)

struct TXMLNode {
    enum Tipo { Documento, Elemento, Texto, CData, Comentario, Instruccion };
    Tipo tipo = Elemento;
    // The DOM node name: the qualified tag name, "#text", "#cdata-section",
    // "#comment" or the processing instruction's target.
    QString nombre;
    QString valor;
    // Name and value in document order; namespace declarations included.
    QList<QPair<QString, QString>> atributos;
    TXMLNode* padre = nullptr;
    std::vector<std::unique_ptr<TXMLNode>> hijos;
};

class TXMLDocument : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TXMLDocument(TComponent* owner = nullptr);
    ~TXMLDocument() override;

    // An unreadable file raises EFOpenError; the text is parsed on activation.
    void LoadFromFile(const QString& NombreArchivo);
    void SetXML(const QString& Texto);
    // The document's text as loaded (a file decoded with its own encoding).
    QString XML() const;

    // Activating parses (EDOMParseError when the text is not well-formed
    // XML); deactivating drops the tree.
    void SetActive(bool Activo);
    bool Active() const { return m_raiz != nullptr; }

    // The elements with that tag name, at any depth, in document order.
    QList<const TXMLNode*> GetElementsByTagName(const QString& Nombre) const;
    const TXMLNode* DocumentElement() const;

private:
    QByteArray m_bytes;  // from a file
    QString m_texto;     // from a text
    bool m_desdeArchivo = false;
    std::unique_ptr<TXMLNode> m_raiz;
};
