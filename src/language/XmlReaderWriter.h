#pragma once

#include <QString>
#include <memory>

namespace pugi
{
class xml_document;
}

// The program's only XML access: a new empty document, a document loaded
// from a file, and the text of the first node an XPath expression selects.
// Every failure throws CPrivateException; a missing node is a failure.
class CXmlReaderWriter
{
public:
    CXmlReaderWriter();
    CXmlReaderWriter(const CXmlReaderWriter&) = delete;
    CXmlReaderWriter& operator=(const CXmlReaderWriter&) = delete;
    virtual ~CXmlReaderWriter();

    // A document holding only the declaration and an empty "root" element.
    void Create();
    // Replaces the document by the file's; on failure the previous one stays.
    void Load(const QString& path);
    // Text content of the first node selected with the root element as
    // context node. Safe to call from several threads at once while no
    // Create or Load runs.
    QString GetNodeText(const QString& expression) const;

    bool HasDocument() const { return m_pDocument != nullptr; }
    // The name of the document's root element; empty without a document.
    QString RootName() const;

private:
    std::unique_ptr<pugi::xml_document> m_pDocument;
};
