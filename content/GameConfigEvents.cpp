#include "GameConfigEvents.h"

#include "SafeFile.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomProcessingInstruction>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// Parses bytes into doc; false with the "XML invalido" text otherwise.
bool parse(const QByteArray& bytes, QDomDocument* doc, QString* error)
{
    QString message;
    int line = 0;
    int column = 0;
    if (doc->setContent(bytes, &message, &line, &column))
        return true;
    if (error)
        *error = QStringLiteral("XML invalido (%1:%2): %3").arg(line).arg(column).arg(message);
    return false;
}

// First child element of root with exactly this tag; direct children only.
QDomElement firstChild(const QDomElement& root, const QString& tag)
{
    return root.firstChildElement(tag);
}

// The flag's value as the server reads it: "1" for a missing attribute,
// anything that is not a whole int reads as 0.
bool readFlag(const QDomElement& element, const QString& attribute)
{
    const QString text = element.attribute(attribute, QStringLiteral("1"));
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value != 0;
}

// The XML declaration of the document, or a null node.
QDomProcessingInstruction declaration(const QDomDocument& doc)
{
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction()) {
            QDomProcessingInstruction pi = n.toProcessingInstruction();
            if (pi.target() == QLatin1String("xml"))
                return pi;
        }
        if (n.isElement())
            break;
    }
    return QDomProcessingInstruction();
}

const QRegularExpression& encodingPattern()
{
    static const QRegularExpression re(QStringLiteral("(encoding\\s*=\\s*)(\"([^\"]*)\"|'([^']*)')"));
    return re;
}

QString declaredEncoding(const QDomProcessingInstruction& pi)
{
    if (pi.isNull())
        return QString();
    const QRegularExpressionMatch m = encodingPattern().match(pi.data());
    if (!m.hasMatch())
        return QString();
    return m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
}

bool isUtf8Name(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n.isEmpty() || n == QLatin1String("utf-8") || n == QLatin1String("utf8");
}

} // namespace

void GameConfigEvents::resetDefaults()
{
    toggles.clear();
    ServerEventToggle hellGate;
    hellGate.id = QStringLiteral("hellGate");
    hellGate.title = QStringLiteral("Portao do Inferno");
    hellGate.description = QStringLiteral("Pista +4, itens 3328/3329 e registro no Uxmal (Pista Runas +4).");
    hellGate.note = QStringLiteral("/admin +hellgate status 0|1 (sem reiniciar)");
    hellGate.xmlElement = QStringLiteral("hellGate");
    hellGate.xmlAttribute = QStringLiteral("enabled");
    hellGate.enabled = true;
    toggles.append(hellGate);

    ServerEventToggle kefraDead;
    kefraDead.id = QStringLiteral("kefraDead");
    kefraDead.title = QStringLiteral("Kefra derrotado (estado)");
    kefraDead.description = QStringLiteral("Marca se o boss Kefra ja foi derrotado nesta temporada. Afeta drops/respawn.");
    kefraDead.note = QStringLiteral("Alterar reinicia estado — use com cuidado em producao.");
    kefraDead.xmlElement = QStringLiteral("kefra");
    kefraDead.xmlAttribute = QStringLiteral("kefraDead");
    kefraDead.enabled = false;
    toggles.append(kefraDead);

    ServerEventToggle firstKefra;
    firstKefra.id = QStringLiteral("firstKefra");
    firstKefra.title = QStringLiteral("Primeiro Kefra da season");
    firstKefra.description = QStringLiteral("Flag firstKefra do gameconfig (recompensa especial na 1a morte).");
    firstKefra.note = QStringLiteral("Verifique com GM apos alterar.");
    firstKefra.xmlElement = QStringLiteral("kefra");
    firstKefra.xmlAttribute = QStringLiteral("firstKefra");
    firstKefra.enabled = true;
    toggles.append(firstKefra);

    loadedValues.clear();
    for (const ServerEventToggle& t : toggles)
        loadedValues.append(t.enabled);
}

ServerEventToggle* GameConfigEvents::findById(const QString& id)
{
    for (ServerEventToggle& t : toggles) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

bool GameConfigEvents::load(const QString& path)
{
    lastError.clear();
    configPath = path;
    resetDefaults();
    loadFailed = false;

    if (!QFileInfo::exists(path))
        return true;

    QByteArray bytes;
    QString why;
    if (!SafeFile::read(path, &bytes, &why)) {
        lastError = why.isEmpty() ? QStringLiteral("Nao foi possivel abrir %1").arg(path) : why;
        loadFailed = true;
        return false;
    }
    QDomDocument doc;
    if (!parse(bytes, &doc, &lastError)) {
        loadFailed = true;
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("configs")) {
        lastError = QStringLiteral("Raiz esperada: <configs>");
        loadFailed = true;
        return false;
    }
    for (int i = 0; i < toggles.size(); ++i) {
        ServerEventToggle& t = toggles[i];
        const QDomElement element = firstChild(root, t.xmlElement);
        if (!element.isNull())
            t.enabled = readFlag(element, t.xmlAttribute);
        loadedValues[i] = t.enabled;
    }
    return true;
}

QByteArray GameConfigEvents::encodeDocument(QDomDocument& doc, bool utf8Bom)
{
    QDomProcessingInstruction pi = declaration(doc);
    const QString encoding = declaredEncoding(pi);
    if (!isUtf8Name(encoding)) {
        const QByteArray name = encoding.toLatin1();
        QStringEncoder encoder(name.constData());
        QStringDecoder decoder(name.constData());
        if (encoder.isValid() && decoder.isValid()
            && QByteArray(encoder.encode(QStringLiteral("<?xml"))) == "<?xml") {
            const QString text = doc.toString(2);
            const QByteArray bytes = encoder.encode(text);
            // Only when every character survives the way back: an encoding
            // that cannot hold a character would put a "?" in its place.
            if (!encoder.hasError() && QString(decoder.decode(bytes)) == text && !decoder.hasError())
                return bytes;
        }
        // The document cannot be written in the declared encoding: write
        // UTF-8 and say so in the declaration.
        QString data = pi.data();
        data.replace(encodingPattern(), QStringLiteral("\\1\"UTF-8\""));
        pi.setData(data);
    }
    QByteArray bytes = doc.toByteArray(2);
    if (utf8Bom)
        bytes.prepend(kUtf8Bom);
    return bytes;
}

bool GameConfigEvents::save(QString* error) const
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (configPath.isEmpty())
        return fail(QStringLiteral("Caminho do gameconfig_v2.xml nao definido."));
    if (loadFailed)
        return fail(QStringLiteral("%1 nao foi lido (%2).\nNada foi gravado: corrija o arquivo e use Recarregar.")
                        .arg(configPath, lastError));

    QDomDocument doc;
    QDomElement root;
    bool utf8Bom = false;
    const bool exists = QFileInfo::exists(configPath);
    if (exists) {
        QByteArray bytes;
        if (!SafeFile::read(configPath, &bytes))
            return fail(QStringLiteral("Nao foi possivel ler %1").arg(configPath));
        QString why;
        if (!parse(bytes, &doc, &why))
            return fail(why);
        root = doc.documentElement();
        if (root.tagName() != QLatin1String("configs"))
            return fail(QStringLiteral("Raiz esperada: <configs>"));
        utf8Bom = bytes.startsWith(kUtf8Bom);
    } else {
        root = doc.createElement(QStringLiteral("configs"));
        doc.appendChild(root);
    }

    // An existing file keeps every value the operator did not change; with
    // nothing changed it is not rewritten at all.
    auto changed = [this](int i) { return i >= loadedValues.size() || loadedValues.at(i) != toggles.at(i).enabled; };
    if (exists) {
        bool any = false;
        for (int i = 0; i < toggles.size(); ++i)
            any = any || changed(i);
        if (!any)
            return true;
    }
    for (int i = 0; i < toggles.size(); ++i) {
        const ServerEventToggle& t = toggles.at(i);
        if (exists && !changed(i))
            continue;
        QDomElement element = firstChild(root, t.xmlElement);
        if (element.isNull()) {
            element = doc.createElement(t.xmlElement);
            root.appendChild(element);
        }
        element.setAttribute(t.xmlAttribute, t.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    }

    QString why;
    if (!SafeFile::write(configPath, encodeDocument(doc, utf8Bom), &why))
        return fail(QStringLiteral("Falha ao salvar %1\n%2").arg(configPath, why));
    return true;
}
