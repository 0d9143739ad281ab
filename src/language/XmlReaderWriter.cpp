#include "language/XmlReaderWriter.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>

namespace
{
// Status texts of the XML layer itself (the system's errno texts do not fit).
const char* const kNoDocument = "No XML document is loaded.";
const char* const kNodeNotFound = "The XPath expression selected no node.";

// The text of every text node below node, in document order. Walked without
// recursion, so no nesting depth of a file can exhaust the stack.
void AppendText(const pugi::xml_node& node, QString& out)
{
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            out += QString::fromUtf8(current.value());
        if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node)
            break;
        current = current.next_sibling();
    }
}
} // namespace

CXmlReaderWriter::CXmlReaderWriter() = default;
CXmlReaderWriter::~CXmlReaderWriter() = default;

void CXmlReaderWriter::Create()
{
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_node declaration = document->append_child(pugi::node_declaration);
    declaration.set_name("xml");
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    document->append_child("root");
    m_pDocument = std::move(document);
}

void CXmlReaderWriter::Load(const QString& path)
{
    // The reason is told in English by the program itself: a language file
    // that cannot be read has no texts to tell it with.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        const int code = !info.exists() ? ENOENT : info.isDir() ? EISDIR : EACCES;
        throw CPrivateException(
            QStringLiteral("The file cannot be opened: %1.").arg(QString::fromLocal8Bit(std::strerror(code))));
    }
    // Language files are some tens of kilobytes; what is far larger is no
    // language file, and is not read whole.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        throw CPrivateException(QStringLiteral("The file is larger than %1 bytes.").arg(kMaxBytes));
    if (bytes.isEmpty())
        throw CPrivateException(QStringLiteral("The file is empty."));
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                                pugi::parse_default | pugi::parse_declaration);
    if (!result)
        throw CPrivateException(QStringLiteral("The file is not well-formed XML: %1 (at byte %2).")
                                    .arg(QString::fromUtf8(result.description()))
                                    .arg(static_cast<qint64>(result.offset)));
    if (!document->document_element())
        throw CPrivateException(QStringLiteral("The file holds no XML element."));
    m_pDocument = std::move(document);
}

QString CXmlReaderWriter::RootName() const
{
    return m_pDocument ? QString::fromUtf8(m_pDocument->document_element().name()) : QString();
}

QString CXmlReaderWriter::GetNodeText(const QString& expression) const
{
    if (!m_pDocument)
        throw CPrivateException(QString::fromLatin1(kNoDocument));
    const pugi::xml_node root = m_pDocument->document_element();
    pugi::xpath_node found;
    try {
        found = root.select_node(expression.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        throw CPrivateException(QString::fromUtf8(e.what()));
    }
    if (!found)
        throw CPrivateException(QString::fromLatin1(kNodeNotFound));
    if (found.attribute())
        return QString::fromUtf8(found.attribute().value());
    const pugi::xml_node node = found.node();
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return QString::fromUtf8(node.value());
    QString text;
    AppendText(node, text);
    return text;
}
