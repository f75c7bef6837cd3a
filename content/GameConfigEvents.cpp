#include "GameConfigEvents.h"

#include "InPlaceXmlDocument.h"
#include "SafeFile.h"
#include "XmlTextPatch.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// Parses bytes into doc (a document nested beyond any config file is
// refused); false with the "XML invalido" text otherwise.
bool parse(const QByteArray& bytes, QDomDocument* doc, QString* error)
{
    InPlaceXmlDocument file;
    QString message;
    int line = 0;
    int column = 0;
    if (file.parse(bytes, &message, &line, &column)) {
        *doc = file.doc;
        return true;
    }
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

const QRegularExpression& encodingPattern()
{
    static const QRegularExpression re(QStringLiteral("(encoding\\s*=\\s*)(\"([^\"]*)\"|'([^']*)')"));
    return re;
}

// The XML declaration at the start of the text: its position and length,
// or false when there is none.
bool findDeclaration(const QString& text, int* start, int* length)
{
    if (!text.startsWith(QLatin1String("<?xml")) || (text.size() > 5 && !text.at(5).isSpace()))
        return false;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    if (end < 0)
        return false;
    *start = 0;
    *length = int(end + 2);
    return true;
}

// The encoding the declaration of the bytes names; empty when none. The
// declaration is ASCII in every encoding these files may use but UTF-16.
QString declaredEncoding(const QByteArray& bytes)
{
    const QString head = QString::fromLatin1(bytes.left(256));
    int start = 0;
    int length = 0;
    if (!findDeclaration(head, &start, &length))
        return QString();
    const QRegularExpressionMatch m = encodingPattern().match(head.mid(start, length));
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

// The file's bytes as text, and how to write text back as such bytes.
struct FileText
{
    QString text;
    QString encoding; // the name to encode with; "UTF-8" for UTF-8 and UTF-16 files
    bool utf8Bom = false;
    bool toUtf8 = false; // UTF-16: written as UTF-8, and the declaration says so
};

bool decodeFile(const QByteArray& bytes, FileText* file, QString* error)
{
    QByteArray body = bytes;
    if (bytes.startsWith(kUtf8Bom)) {
        file->utf8Bom = true;
        body = bytes.mid(3);
        file->encoding = QStringLiteral("UTF-8");
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        file->encoding = QStringLiteral("UTF-16");
        file->toUtf8 = true;
    } else {
        file->encoding = declaredEncoding(bytes);
        if (isUtf8Name(file->encoding))
            file->encoding = QStringLiteral("UTF-8");
        else if (file->encoding.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)
                 || file->encoding.startsWith(QLatin1String("UTF-32"), Qt::CaseInsensitive))
            file->toUtf8 = true;
    }
    const QByteArray name = file->encoding.toLatin1();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        *error = QStringLiteral("A codificacao %1 do arquivo nao e conhecida; nada foi gravado.").arg(file->encoding);
        return false;
    }
    file->text = decoder.decode(body);
    if (decoder.hasError()) {
        *error = QStringLiteral("O arquivo tem bytes que nao sao %1 validos; nada foi gravado.").arg(file->encoding);
        return false;
    }
    if (file->text.startsWith(QChar(0xFEFF)))
        file->text.remove(0, 1);
    if (file->toUtf8)
        file->encoding = QStringLiteral("UTF-8");
    return true;
}

// Bytes of the text in the file's encoding; when that encoding cannot hold
// it (or is UTF-16), UTF-8 with the declaration saying so.
QByteArray encodeFile(const FileText& file)
{
    if (!file.toUtf8 && !isUtf8Name(file.encoding)) {
        const QByteArray name = file.encoding.toLatin1();
        QStringEncoder encoder(name.constData());
        QStringDecoder decoder(name.constData());
        if (encoder.isValid() && decoder.isValid()) {
            const QByteArray bytes = encoder.encode(file.text);
            // Only when every character survives the way back: an encoding
            // that cannot hold a character would put a "?" in its place.
            if (!encoder.hasError() && QString(decoder.decode(bytes)) == file.text && !decoder.hasError())
                return bytes;
        }
    }
    QString text = file.text;
    if (!isUtf8Name(file.encoding) || file.toUtf8) {
        int start = 0;
        int length = 0;
        if (findDeclaration(text, &start, &length)) {
            QString declaration = text.mid(start, length);
            declaration.replace(encodingPattern(), QStringLiteral("\\1\"UTF-8\""));
            text.replace(start, length, declaration);
        }
    }
    QByteArray bytes = text.toUtf8();
    if (file.utf8Bom)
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
    FileText file;
    const bool exists = QFileInfo::exists(configPath);
    if (exists) {
        QByteArray bytes;
        if (!SafeFile::read(configPath, &bytes))
            return fail(QStringLiteral("Nao foi possivel ler %1").arg(configPath));
        QString why;
        if (!parse(bytes, &doc, &why))
            return fail(why);
        if (doc.documentElement().tagName() != QLatin1String("configs"))
            return fail(QStringLiteral("Raiz esperada: <configs>"));
        if (!decodeFile(bytes, &file, &why))
            return fail(why);
    } else {
        file.text = QStringLiteral("<configs>\n</configs>\n");
        file.encoding = QStringLiteral("UTF-8");
    }
    const QDomElement root = doc.documentElement();

    // An existing file keeps every value the operator did not change; with
    // nothing changed it is not rewritten at all. An element that is written
    // gets every flag it holds when it is new, or when it lacks one of them
    // (a missing attribute reads as on, which need not be what the page
    // showed the operator once other flags of the element are written).
    auto changed = [this](int i) { return i >= loadedValues.size() || loadedValues.at(i) != toggles.at(i).enabled; };
    QStringList elements;
    for (int i = 0; i < toggles.size(); ++i) {
        if ((!exists || changed(i)) && !elements.contains(toggles.at(i).xmlElement))
            elements.append(toggles.at(i).xmlElement);
    }
    if (elements.isEmpty())
        return true;

    XmlTextPatch patch(file.text);
    for (const QString& tag : elements) {
        const QDomElement element = root.isNull() ? QDomElement() : firstChild(root, tag);
        bool complete = !element.isNull();
        for (const ServerEventToggle& t : toggles) {
            if (t.xmlElement == tag && !element.isNull() && !element.hasAttribute(t.xmlAttribute))
                complete = false;
        }
        QList<QPair<QString, QString>> values;
        for (int i = 0; i < toggles.size(); ++i) {
            const ServerEventToggle& t = toggles.at(i);
            if (t.xmlElement == tag && (!complete || changed(i)))
                values.append({t.xmlAttribute, t.enabled ? QStringLiteral("1") : QStringLiteral("0")});
        }
        if (!patch.setAttributes(tag, values))
            return fail(QStringLiteral("Falha ao salvar %1").arg(configPath));
    }
    file.text = patch.text();

    QString why;
    if (!SafeFile::write(configPath, encodeFile(file), &why))
        return fail(QStringLiteral("Falha ao salvar %1\n%2").arg(configPath, why));
    return true;
}
