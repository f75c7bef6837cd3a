#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>

#include "QelTheme.h"
#include "TestMain.h"

namespace {

QSettings* openStore()
{
    return new QSettings(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
}

// The selectors of a sheet, rule by rule.
QStringList selectors(const QString& sheet)
{
    QStringList out;
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{[^{}]*\\}"));
    auto it = rule.globalMatch(sheet);
    while (it.hasNext())
        out << it.next().captured(1).trimmed();
    return out;
}

// Declarations of the first rule with exactly this selector.
QString rule(const QString& sheet, const QString& selector)
{
    const QRegularExpression re(QLatin1Char('(') + QRegularExpression::escape(selector)
                                + QStringLiteral(")\\s*\\{([^{}]*)\\}"));
    auto it = re.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        const int start = m.capturedStart(1);
        if (start == 0 || sheet.at(start - 1) == QLatin1Char('\n') || sheet.at(start - 1) == QLatin1Char('}'))
            return m.captured(2).trimmed();
    }
    return QString();
}

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

class TestQelTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void preferredModeDefaultsToDark();
    void preferredModeRoundTrip();
    void preferredModeIsExactText_data();
    void preferredModeIsExactText();
    void preferredModeSharedWithLauncher();

    void lineEditStyles_data();
    void lineEditStyles();
    void otherInputs();
    void nullWidgetsIgnored();

    void accentForType_data();
    void accentForType();
    void accentButtonStyle();
    void typeBadgeStyle();
    void headerBarStyle();

    void modeVariants();
    void globalSheetOrder_data();
    void globalSheetOrder();
    void focusKeepsOuterSize();
    void sheetsParse();
    void applyReplacesWholeSheet();
};

void TestQelTheme::init()
{
    QScopedPointer<QSettings> store(openStore());
    store->clear();
    store->sync();
}

// ---- preferred mode ---------------------------------------------------------

void TestQelTheme::preferredModeDefaultsToDark()
{
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Dark);
}

void TestQelTheme::preferredModeRoundTrip()
{
    QelTheme::savePreferredMode(QelTheme::Light);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Light);
    QCOMPARE(QScopedPointer<QSettings>(openStore())->value("theme").toString(), QStringLiteral("light"));

    QelTheme::savePreferredMode(QelTheme::Dark);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Dark);
    QCOMPARE(QScopedPointer<QSettings>(openStore())->value("theme").toString(), QStringLiteral("dark"));

    // Any value but Light is stored as dark.
    QelTheme::savePreferredMode(static_cast<QelTheme::Mode>(5));
    QCOMPARE(QScopedPointer<QSettings>(openStore())->value("theme").toString(), QStringLiteral("dark"));
}

void TestQelTheme::preferredModeIsExactText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("light") << "light" << int(QelTheme::Light);
    QTest::newRow("Light") << "Light" << int(QelTheme::Dark);
    QTest::newRow("LIGHT") << "LIGHT" << int(QelTheme::Dark);
    QTest::newRow("padded") << " light" << int(QelTheme::Dark);
    QTest::newRow("empty") << "" << int(QelTheme::Dark);
    QTest::newRow("other") << "blue" << int(QelTheme::Dark);
    QTest::newRow("dark") << "dark" << int(QelTheme::Dark);
}

void TestQelTheme::preferredModeIsExactText()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    {
        QScopedPointer<QSettings> store(openStore());
        store->setValue("theme", stored);
        store->sync();
    }
    QCOMPARE(int(QelTheme::loadPreferredMode()), expected);
}

void TestQelTheme::preferredModeSharedWithLauncher()
{
    const QString name = QCoreApplication::applicationName();
    QelTheme::savePreferredMode(QelTheme::Light);
    // The launcher runs under its own application name but reads the same key.
    QCoreApplication::setApplicationName(QStringLiteral("qel_launcher"));
    const QelTheme::Mode mode = QelTheme::loadPreferredMode();
    QCoreApplication::setApplicationName(name);
    QCOMPARE(mode, QelTheme::Light);
}

// ---- input widgets -------------------------------------------------------------

void TestQelTheme::lineEditStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("clearButton");
    QTest::newRow("plain") << 0 << "QelInput" << false;
    QTest::newRow("search") << 1 << "QelInputSearch" << false;
    QTest::newRow("path") << 2 << "QelInputPath" << true;
    QTest::newRow("header") << 3 << "QelInputHeader" << false;
    QTest::newRow("7 is plain") << 7 << "QelInput" << false;
    QTest::newRow("-1 is plain") << -1 << "QelInput" << false;
}

void TestQelTheme::lineEditStyles()
{
    QFETCH(int, style);
    QFETCH(QString, name);
    QFETCH(bool, clearButton);

    QLineEdit edit;
    QelTheme::styleLineEdit(&edit, static_cast<QelTheme::InputStyle>(style));
    QCOMPARE(edit.objectName(), name);
    QCOMPARE(edit.isClearButtonEnabled(), clearButton);
    QCOMPARE(edit.minimumHeight(), 38);
    QVERIFY(!edit.hasFrame());

    QLineEdit byDefault;
    QelTheme::styleLineEdit(&byDefault);
    QCOMPARE(byDefault.objectName(), QStringLiteral("QelInput"));
}

void TestQelTheme::otherInputs()
{
    QSpinBox spin;
    QelTheme::styleSpinBox(&spin);
    QCOMPARE(spin.objectName(), QStringLiteral("QelInput"));
    QCOMPARE(spin.minimumHeight(), 38);
    QVERIFY(!spin.hasFrame());

    QComboBox combo;
    const bool frame = combo.hasFrame();
    QelTheme::styleComboBox(&combo);
    QCOMPARE(combo.objectName(), QStringLiteral("QelInput"));
    QCOMPARE(combo.minimumHeight(), 38);
    QCOMPARE(combo.hasFrame(), frame);

    QTextEdit text;
    QelTheme::styleTextArea(&text);
    QCOMPARE(text.objectName(), QStringLiteral("QelTextArea"));
    QCOMPARE(text.frameShape(), QFrame::NoFrame);
}

void TestQelTheme::nullWidgetsIgnored()
{
    QelTheme::styleLineEdit(nullptr, QelTheme::Path);
    QelTheme::styleSpinBox(nullptr);
    QelTheme::styleComboBox(nullptr);
    QelTheme::styleTextArea(nullptr);
}

// ---- accents and substitutions ----------------------------------------------------

void TestQelTheme::accentForType_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("colour");
    QTest::newRow("DB") << "DB" << "#4a90d9";
    QTest::newRow("GS") << "GS" << "#50b86c";
    QTest::newRow("API") << "API" << "#e67e22";
    QTest::newRow("CLIENT") << "CLIENT" << "#e74c3c";
    QTest::newRow("TOOL") << "TOOL" << "#9b59b6";
    QTest::newRow("db") << "db" << "#5b8def";
    QTest::newRow("Client") << "Client" << "#5b8def";
    QTest::newRow("empty") << "" << "#5b8def";
    QTest::newRow("padded") << " GS" << "#5b8def";
}

void TestQelTheme::accentForType()
{
    QFETCH(QString, kind);
    QFETCH(QString, colour);
    QCOMPARE(QelTheme::accentForType(kind), colour);
}

void TestQelTheme::accentButtonStyle()
{
    const QString sheet = QelTheme::accentButtonStyle(QStringLiteral("#9b59b6"));
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    QVERIFY(rule(sheet, "QPushButton").contains(QStringLiteral("background: #9b59b6;")));
    QVERIFY(rule(sheet, "QPushButton").contains(QStringLiteral("min-height: 20px")));
    QCOMPARE(rule(sheet, "QPushButton:hover"), QStringLiteral("background: #9b59b6;"));
    QVERIFY(rule(sheet, "QPushButton:disabled").contains(QStringLiteral("background: #444")));
    QCOMPARE(sheet.count(QStringLiteral("#9b59b6")), 2);
}

void TestQelTheme::typeBadgeStyle()
{
    QCOMPARE(QelTheme::typeBadgeStyle("TOOL"), QStringLiteral("QLabel#TypeBadge { background: #9b59b6; color: white; }"));
    QCOMPARE(QelTheme::typeBadgeStyle("x"), QStringLiteral("QLabel#TypeBadge { background: #5b8def; color: white; }"));
}

void TestQelTheme::headerBarStyle()
{
    const QString sheet = QelTheme::headerBarStyle(QStringLiteral("#3d5a9e"), QStringLiteral("#9b59b6"));
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    const QString bar = rule(sheet, "QWidget#HeaderBar");
    QVERIFY(bar.contains(QStringLiteral("x1:0, y1:0, x2:1, y2:0, stop:0 #3d5a9e, stop:1 #9b59b6")));
    QVERIFY(bar.contains(QStringLiteral("min-height: 72px")));
    QCOMPARE(rule(sheet, "QWidget#HeaderBar QPushButton"), QStringLiteral("min-height: 38px;"));
    QCOMPARE(selectors(sheet), (QStringList{"QWidget#HeaderBar", "QWidget#HeaderBar QLabel", "QWidget#HeaderBar QPushButton"}));

    // The first colour is not substituted again as if it were a placeholder.
    const QString odd = QelTheme::headerBarStyle(QStringLiteral("%2"), QStringLiteral("#000000"));
    QVERIFY(odd.contains(QStringLiteral("stop:0 %2, stop:1 #000000")));
}

// ---- mode variants and the global sheet --------------------------------------------

void TestQelTheme::modeVariants()
{
    const QelTheme::Mode other = static_cast<QelTheme::Mode>(3);
    QVERIFY(QelTheme::primaryButtonStyle(QelTheme::Dark).contains(QStringLiteral("#5b8def")));
    QVERIFY(QelTheme::primaryButtonStyle(QelTheme::Light).contains(QStringLiteral("#007AFF")));
    QCOMPARE(QelTheme::primaryButtonStyle(other), QelTheme::primaryButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::secondaryButtonStyle(other), QelTheme::secondaryButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::dangerButtonStyle(other), QelTheme::dangerButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::cardStyle(other), QelTheme::cardStyle(QelTheme::Light));
    QCOMPARE(QelTheme::sidebarButtonStyle(true, other), QelTheme::sidebarButtonStyle(true, QelTheme::Light));
    QCOMPARE(QelTheme::globalStyleSheet(other), QelTheme::globalStyleSheet(QelTheme::Light));
    QVERIFY(QelTheme::globalStyleSheet(QelTheme::Dark) != QelTheme::globalStyleSheet(QelTheme::Light));

    QVERIFY(rule(QelTheme::cardStyle(QelTheme::Dark), "QWidget#Card").contains(QStringLiteral("border-radius: 14px")));
    QVERIFY(rule(QelTheme::cardStyle(QelTheme::Light), "QWidget#Card").contains(QStringLiteral("border-radius: 16px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(false, QelTheme::Dark), "QPushButton").contains(QStringLiteral("padding: 11px 14px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(false, QelTheme::Light), "QPushButton").contains(QStringLiteral("padding: 10px 14px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(true, QelTheme::Dark), "QPushButton")
                .contains(QStringLiteral("x1:0, y1:0, x2:1, y2:0, stop:0 #3d5a9e, stop:1 #5b4a9e")));
    QVERIFY(rule(QelTheme::logViewStyle(), "QTextEdit").contains(QStringLiteral("#0d0d14")));
}

void TestQelTheme::globalSheetOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("generalRules");
    QTest::addColumn<int>("inputRules");
    QTest::addColumn<QString>("lastGeneral");
    QTest::newRow("dark") << int(QelTheme::Dark) << 31 << 19 << "QToolTip";
    QTest::newRow("light") << int(QelTheme::Light) << 19 << 14 << "QHeaderView::section";
}

void TestQelTheme::globalSheetOrder()
{
    QFETCH(int, mode);
    QFETCH(int, generalRules);
    QFETCH(int, inputRules);
    QFETCH(QString, lastGeneral);

    const QStringList all = selectors(QelTheme::globalStyleSheet(static_cast<QelTheme::Mode>(mode)));
    QCOMPARE(all.size(), generalRules + inputRules);
    QCOMPARE(all.first(), QStringLiteral("QMainWindow"));
    QCOMPARE(all.at(generalRules - 1), lastGeneral);
    // The input part follows the general part as a block.
    QVERIFY(all.at(generalRules).startsWith(QStringLiteral("QLineEdit#QelInput, QSpinBox#QelInput, QComboBox#QelInput")));
    for (int i = 0; i < generalRules; ++i)
        QVERIFY2(!all.at(i).contains(QStringLiteral("#Qel")), qPrintable(all.at(i)));
    for (int i = generalRules; i < all.size(); ++i)
        QVERIFY2(all.at(i).contains(QStringLiteral("#Qel")), qPrintable(all.at(i)));
    // Both modes draw the spin buttons and the combo's drop-down inside the
    // input's padding (Fusion's own buttons would stick out of it).
    QVERIFY(all.contains(QStringLiteral("QSpinBox#QelInput::up-button, QSpinBox#QelInput::down-button")));
    QVERIFY(all.contains(QStringLiteral("QComboBox#QelInput::drop-down")));
}

// A focused input trades one pixel of padding for one pixel of border.
void TestQelTheme::focusKeepsOuterSize()
{
    static const QRegularExpression paddingRe(QStringLiteral("padding: ([0-9 px]+);"));
    static const QRegularExpression borderRe(QStringLiteral("border: ([0-9])px"));
    const QList<QPair<QString, QString>> pairs = {
        {"QLineEdit#QelInputSearch", "QLineEdit#QelInputSearch:focus"},
        {"QLineEdit#QelInputPath", "QLineEdit#QelInputPath:focus"},
        {"QLineEdit#QelInputHeader", "QLineEdit#QelInputHeader:focus"},
        {"QTextEdit#QelTextArea", "QTextEdit#QelTextArea:focus"},
        {"QLineEdit#QelInput, QSpinBox#QelInput, QComboBox#QelInput",
         "QLineEdit#QelInput:focus, QSpinBox#QelInput:focus, QComboBox#QelInput:focus"},
    };
    for (QelTheme::Mode mode : {QelTheme::Dark, QelTheme::Light}) {
        const QString sheet = QelTheme::globalStyleSheet(mode);
        for (const auto& pair : pairs) {
            const QString plain = rule(sheet, pair.first);
            const QString focus = rule(sheet, pair.second);
            QVERIFY2(!plain.isEmpty() && !focus.isEmpty(), qPrintable(pair.first));
            const QStringList a = paddingRe.match(plain).captured(1).remove(QStringLiteral("px")).split(' ');
            const QStringList b = paddingRe.match(focus).captured(1).remove(QStringLiteral("px")).split(' ');
            QCOMPARE(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i)
                QCOMPARE(b.at(i).toInt(), a.at(i).toInt() - 1);
            QCOMPARE(borderRe.match(plain).captured(1), QStringLiteral("1"));
            QCOMPARE(borderRe.match(focus).captured(1), QStringLiteral("2"));
        }
    }
}

// Every sheet must be accepted by Qt's style sheet parser.
void TestQelTheme::sheetsParse()
{
    QStringList sheets;
    for (QelTheme::Mode mode : {QelTheme::Dark, QelTheme::Light}) {
        sheets << QelTheme::primaryButtonStyle(mode) << QelTheme::secondaryButtonStyle(mode)
               << QelTheme::dangerButtonStyle(mode) << QelTheme::cardStyle(mode)
               << QelTheme::sidebarButtonStyle(true, mode) << QelTheme::sidebarButtonStyle(false, mode);
    }
    sheets << QelTheme::logViewStyle() << QelTheme::accentButtonStyle("#e67e22")
           << QelTheme::typeBadgeStyle("GS") << QelTheme::headerBarStyle("#111111", "#222222");

    g_warnings.clear();
    g_previous = qInstallMessageHandler(collect);
    for (const QString& sheet : sheets) {
        QPushButton button;
        button.setStyleSheet(sheet);
        button.ensurePolished();
    }
    for (QelTheme::Mode mode : {QelTheme::Dark, QelTheme::Light}) {
        QelTheme::apply(*qApp, mode);
        QLineEdit edit;
        edit.ensurePolished();
    }
    qInstallMessageHandler(g_previous);
    qApp->setStyleSheet(QString());
    for (const QString& w : g_warnings)
        QVERIFY2(!w.contains(QStringLiteral("style"), Qt::CaseInsensitive), qPrintable(w));
}

void TestQelTheme::applyReplacesWholeSheet()
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QelTheme::apply(*qApp, QelTheme::Dark);
    QCOMPARE(qApp->styleSheet(), QelTheme::globalStyleSheet(QelTheme::Dark));
    {
        // Behind a style sheet the application style is a wrapper; without
        // the sheet the installed base style shows.
        qApp->setStyleSheet(QString());
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        QelTheme::apply(*qApp, QelTheme::Dark);
    }
    const QFont font = QApplication::font();
    QCOMPARE(font.pointSize(), 10);
    QCOMPARE(font.families(), (QStringList{"Inter", "Segoe UI", "Ubuntu", "Cantarell", "Helvetica Neue", "sans-serif"}));

    QelTheme::apply(*qApp, QelTheme::Light);
    QCOMPARE(qApp->styleSheet(), QelTheme::globalStyleSheet(QelTheme::Light));
    QVERIFY(!qApp->styleSheet().contains(QStringLiteral("#1a1a2e")));
    QVERIFY(!qApp->styleSheet().contains(QStringLiteral("#2a2a42")));
    qApp->setStyleSheet(QString());
}

QEL_TEST_MAIN(TestQelTheme)
#include "tst_QelTheme.moc"
