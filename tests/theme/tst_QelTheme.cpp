/*
 * Checks the theme from three sides: the text of the sheets it returns, the palette it builds, and
 * the properties and pixels of widgets styled by it. Sheet text is taken apart by small
 * regular-expression helpers, and drawn colours are sampled through TestLook. The stored mode is
 * cleared before each test, while the application object with its sheet and palette is shared by
 * the whole run, so tests that call apply() clear the application sheet as their last step.
 * Data-driven tests receive the mode as an int and cast it back.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>

#include "QelTheme.h"
#include "TestLook.h"
#include "TestMain.h"

namespace {

// Opens the organization and application pair under which the theme's mode is found. The caller
// owns the object; the tests hold it in a QScopedPointer, whose end also writes out pending
// values.
QSettings* openStore()
{
    return new QSettings(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
}

// The selectors of a sheet, rule by rule.
QStringList selectors(const QString& sheet)
{
    QStringList out;
    // Group 1 takes the whole text before a brace, so a comma list such as "QTableView,
    // QTreeWidget, QListWidget" stays one entry and counts as one rule.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{[^{}]*\\}"));
    auto it = rule.globalMatch(sheet);
    while (it.hasNext())
        out << it.next().captured(1).trimmed();
    return out;
}

// Declarations of the first rule with exactly this selector.
QString rule(const QString& sheet, const QString& selector)
{
    // The selector is escaped so that its characters are not read as pattern syntax. Group 1 is
    // the selector, group 2 the body. As a brace must follow, "QPushButton" does not match
    // "QPushButton:hover".
    const QRegularExpression re(QLatin1Char('(') + QRegularExpression::escape(selector)
                                + QStringLiteral(")\\s*\\{([^{}]*)\\}"));
    auto it = re.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        const int start = m.capturedStart(1);
        // The match must begin the sheet or follow a newline or a closing brace. A search for
        // "QPushButton" therefore skips the tail of "QWidget#HeaderBar QPushButton", where a space
        // stands before it.
        if (start == 0 || sheet.at(start - 1) == QLatin1Char('\n') || sheet.at(start - 1) == QLatin1Char('}'))
            return m.captured(2).trimmed();
    }
    // Not found. Callers that compare or search the result see this as an empty rule, so a renamed
    // selector makes their check fail.
    return QString();
}

// The first "#rrggbb" colour of a declaration in a rule, e.g. ("background").
QColor declared(const QString& declarations, const QString& property)
{
    // The property must start the text or follow a semicolon or white space, so "color" does not
    // match inside "background-color". The colon must come next, so "background" does not match
    // "background-color" either.
    const QRegularExpression re(QStringLiteral("(?:^|[;\\s])") + QRegularExpression::escape(property)
                                + QStringLiteral("\\s*:\\s*(#[0-9A-Fa-f]{6})"));
    // Without a match the capture is empty and the colour invalid. That also happens for a
    // gradient, as no '#' follows its colon directly.
    return QColor(re.match(declarations).captured(1));
}

// Counts style changes reaching one widget.
class StyleChangeCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Either event is taken as a sign that the widget is being restyled.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
            ++count;
        // False passes the event on, so the widget is still styled as usual while it is being
        // watched.
        return false;
    }
};

// Filled by collect() and read by sheetsParse(), which clears it first. It sits at file level
// because a Qt message handler is a plain function with no object to carry state.
QStringList g_warnings;
// The handler that was in place before collect(), kept for passing messages on and for putting it
// back afterwards.
QtMessageHandler g_previous = nullptr;

// Records the text of warnings and hands each message, whatever its type, to the earlier handler
// if there is one, so the test log still shows it.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named with the suffix
// _data fills the rows that its partner fetches one by one, and init() runs before each of those
// rows too.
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

    void paletteCoversEveryRole_data();
    void paletteCoversEveryRole();
    void paletteMatchesSheet_data();
    void paletteMatchesSheet();
    void unstyledWidgetsFollowTheMode_data();
    void unstyledWidgetsFollowTheMode();
    void applyTwiceRestylesNothing();
    void browseButtonShowsItsText_data();
    void browseButtonShowsItsText();
    void sidebarTextReadable_data();
    void sidebarTextReadable();
    void checkBoxDrawsItsBox_data();
    void checkBoxDrawsItsBox();
    void fixedColourTextsLegible_data();
    void fixedColourTextsLegible();
    void logViewLooksTheSameInBothKinds_data();
    void logViewLooksTheSameInBothKinds();
};

void TestQelTheme::init()
{
    // Empties the store so that no test inherits a mode from the one before; sync() writes the
    // removal out at once. On Unix the files lie under XDG_CONFIG_HOME, which
    // TestEnvironment::prepare() has pointed at the temporary home, so the user's own settings are
    // not touched.
    QScopedPointer<QSettings> store(openStore());
    store->clear();
    store->sync();
}

// ---- preferred mode ---------------------------------------------------------

void TestQelTheme::preferredModeDefaultsToDark()
{
    // init() has just cleared the store, so this loads with the key missing.
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Dark);
}

void TestQelTheme::preferredModeRoundTrip()
{
    QelTheme::savePreferredMode(QelTheme::Light);
    QCOMPARE(QelTheme::loadPreferredMode(), QelTheme::Light);
    // Looks at the stored text itself through a separate settings object. Loading alone would also
    // pass if save and load agreed on some other spelling, which another program reading the key
    // would not know.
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
    // The comparison is exact: a different case, a leading space, an empty text or an unknown word
    // all fall back to dark.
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
        // The inner scope destroys this object before the theme reads the key, so the value has
        // left it by then.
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
    // The name goes back before the comparison, because a failing QCOMPARE returns from the
    // function and would leave the launcher's name in place for the tests that follow.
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
    // Numbers on either side of the listed styles 0 to 3 must fall back to the plain style,
    // without a clear button.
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

    // Leaving the style argument out must give the plain style as well.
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
    // The combo's frame flag is compared with its value before styling, not with a fixed one:
    // unlike the line edit and the spin box, the combo must keep its frame setting.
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
    // There is nothing to compare here; the test passes when the calls return without a crash. The
    // browse button's null case is covered in its own test.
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
    // From this row on the kinds are near misses: wrong case, empty or padded. They must all get
    // the default accent #5b8def, so callers have to pass the exact upper-case kind.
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
    // A '%' left in the sheet would mean a placeholder that was not filled in.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    QVERIFY(rule(sheet, "QPushButton").contains(QStringLiteral("background: #9b59b6;")));
    QVERIFY(rule(sheet, "QPushButton").contains(QStringLiteral("min-height: 20px")));
    QCOMPARE(rule(sheet, "QPushButton:hover"), QStringLiteral("background: #9b59b6;"));
    QVERIFY(rule(sheet, "QPushButton:disabled").contains(QStringLiteral("background: #444")));
    // The accent appears twice, once in the normal rule and once in the hover rule. The disabled
    // rule has its own grey, so a third use would mean the accent had leaked into it or into a new
    // rule.
    QCOMPARE(sheet.count(QStringLiteral("#9b59b6")), 2);
}

void TestQelTheme::typeBadgeStyle()
{
    // The badge colours are those of accentForType(): the kind's own accent for "TOOL" and the
    // default for the unknown "x". The whole text is compared, so spacing counts too.
    QCOMPARE(QelTheme::typeBadgeStyle("TOOL"), QStringLiteral("QLabel#TypeBadge { background: #9b59b6; color: white; }"));
    QCOMPARE(QelTheme::typeBadgeStyle("x"), QStringLiteral("QLabel#TypeBadge { background: #5b8def; color: white; }"));
}

void TestQelTheme::headerBarStyle()
{
    const QString sheet = QelTheme::headerBarStyle(QStringLiteral("#3d5a9e"), QStringLiteral("#9b59b6"));
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    const QString bar = rule(sheet, "QWidget#HeaderBar");
    // Checks the order of the two arguments: the first colour belongs at stop 0, the left end, and
    // the second at stop 1. Swapped arguments would still leave no '%' behind and would pass the
    // check above.
    QVERIFY(bar.contains(QStringLiteral("x1:0, y1:0, x2:1, y2:0, stop:0 #3d5a9e, stop:1 #9b59b6")));
    QVERIFY(bar.contains(QStringLiteral("min-height: 72px")));
    QCOMPARE(rule(sheet, "QWidget#HeaderBar QPushButton"), QStringLiteral("min-height: 38px;"));
    // The list is compared whole and in order, so an added, dropped or moved rule fails here.
    QCOMPARE(selectors(sheet), (QStringList{"QWidget#HeaderBar", "QWidget#HeaderBar QLabel", "QWidget#HeaderBar QPushButton"}));

    // The first colour is not substituted again as if it were a placeholder.
    const QString odd = QelTheme::headerBarStyle(QStringLiteral("%2"), QStringLiteral("#000000"));
    // With two chained arg() calls the "%2" brought in by the first colour would be replaced by
    // the second one, giving #000000 at both stops. Filling both places in one arg() call keeps
    // it.
    QVERIFY(odd.contains(QStringLiteral("stop:0 %2, stop:1 #000000")));
}

// ---- mode variants and the global sheet --------------------------------------------

void TestQelTheme::modeVariants()
{
    // A value outside the two named modes. The styles must treat it as light, whereas
    // savePreferredMode() stores such a value as dark.
    const QelTheme::Mode other = static_cast<QelTheme::Mode>(3);
    QVERIFY(QelTheme::primaryButtonStyle(QelTheme::Dark).contains(QStringLiteral("#5b8def")));
    QVERIFY(QelTheme::primaryButtonStyle(QelTheme::Light).contains(QStringLiteral("#007AFF")));
    QCOMPARE(QelTheme::primaryButtonStyle(other), QelTheme::primaryButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::secondaryButtonStyle(other), QelTheme::secondaryButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::dangerButtonStyle(other), QelTheme::dangerButtonStyle(QelTheme::Light));
    QCOMPARE(QelTheme::cardStyle(other), QelTheme::cardStyle(QelTheme::Light));
    QCOMPARE(QelTheme::sidebarButtonStyle(true, other), QelTheme::sidebarButtonStyle(true, QelTheme::Light));
    QCOMPARE(QelTheme::globalStyleSheet(other), QelTheme::globalStyleSheet(QelTheme::Light));
    // Gives the comparison before it a meaning: if both modes returned the same sheet, that one
    // would pass whatever the fallback was.
    QVERIFY(QelTheme::globalStyleSheet(QelTheme::Dark) != QelTheme::globalStyleSheet(QelTheme::Light));

    // The two modes differ in small measures as well as in colours, here in corner radius and
    // button padding, so a sheet shared by mistake is noticed even where the colours are not
    // looked at.
    QVERIFY(rule(QelTheme::cardStyle(QelTheme::Dark), "QWidget#Card").contains(QStringLiteral("border-radius: 14px")));
    QVERIFY(rule(QelTheme::cardStyle(QelTheme::Light), "QWidget#Card").contains(QStringLiteral("border-radius: 16px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(false, QelTheme::Dark), "QPushButton").contains(QStringLiteral("padding: 11px 14px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(false, QelTheme::Light), "QPushButton").contains(QStringLiteral("padding: 10px 14px")));
    QVERIFY(rule(QelTheme::sidebarButtonStyle(true, QelTheme::Dark), "QPushButton")
                .contains(QStringLiteral("x1:0, y1:0, x2:1, y2:0, stop:0 #3d5a9e, stop:1 #5b4a9e")));
    QVERIFY(rule(QelTheme::logViewStyle(), "QTextEdit").contains(QStringLiteral("#0d0d14")));
    // Both kinds of text view must have the same rule body; logViewLooksTheSameInBothKinds()
    // checks the same thing in drawn pixels.
    QCOMPARE(rule(QelTheme::logViewStyle(), "QPlainTextEdit"), rule(QelTheme::logViewStyle(), "QTextEdit"));
}

void TestQelTheme::globalSheetOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("generalRules");
    QTest::addColumn<int>("inputRules");
    QTest::addColumn<QString>("lastGeneral");
    QTest::addColumn<int>("componentRules");
    // The numbers count rules, with a comma list as one: dark has 37 + 22 + 8 = 67, light 25 + 17
    // + 8 = 50. Adding or removing a rule in the theme means changing its number here, and a new
    // last general rule means changing the name.
    QTest::newRow("dark") << int(QelTheme::Dark) << 37 << 22 << "QToolTip" << 8;
    QTest::newRow("light") << int(QelTheme::Light) << 25 << 17 << "QHeaderView::section" << 8;
}

void TestQelTheme::globalSheetOrder()
{
    QFETCH(int, mode);
    QFETCH(int, generalRules);
    QFETCH(int, inputRules);
    QFETCH(QString, lastGeneral);
    QFETCH(int, componentRules);

    // One flat list in sheet order, cut into three parts by index. For dark, 0 to 36 are the
    // general rules, 37 to 58 the input rules and 59 to 66 the component rules.
    const QStringList all = selectors(QelTheme::globalStyleSheet(static_cast<QelTheme::Mode>(mode)));
    QCOMPARE(all.size(), generalRules + inputRules + componentRules);
    QCOMPARE(all.first(), QStringLiteral("QMainWindow"));
    QCOMPARE(all.at(generalRules - 1), lastGeneral);
    // The input part follows the general part as a block.
    QVERIFY(all.at(generalRules).startsWith(QStringLiteral("QLineEdit#QelInput, QSpinBox#QelInput, QComboBox#QelInput")));
    // The "#Qel" mark tells the parts apart: absent from the general selectors, present in the
    // input ones. A rule placed in the wrong part is named in the failure message.
    for (int i = 0; i < generalRules; ++i)
        QVERIFY2(!all.at(i).contains(QStringLiteral("#Qel")), qPrintable(all.at(i)));
    for (int i = generalRules; i < generalRules + inputRules; ++i)
        QVERIFY2(all.at(i).contains(QStringLiteral("#Qel")), qPrintable(all.at(i)));
    // Both modes draw the spin buttons and the combo's drop-down inside the
    // input's padding (Fusion's own buttons would stick out of it).
    QVERIFY(all.contains(QStringLiteral("QSpinBox#QelInput::up-button, QSpinBox#QelInput::down-button")));
    QVERIFY(all.contains(QStringLiteral("QComboBox#QelInput::drop-down")));
    // Then the shared widgets: the card (dark in both modes, as the pages ask
    // for), the browse button, the sidebar and the events navigation.
    const QStringList components = all.mid(generalRules + inputRules);
    QCOMPARE(components.first(), QStringLiteral("QWidget#Card"));
    QVERIFY(components.contains(QStringLiteral("QPushButton#QelBrowseButton")));
    QVERIFY(components.contains(QStringLiteral("QFrame#Sidebar")));
    QVERIFY(components.contains(QStringLiteral("QWidget#EventsNav QPushButton:checked")));
    const QString sheet = QelTheme::globalStyleSheet(static_cast<QelTheme::Mode>(mode));
    // Rebuilds the card's sheet from the body found in the global one and compares it whole, so
    // spacing and the final newline have to agree as well.
    QCOMPARE(QStringLiteral("QWidget#Card { ") + rule(sheet, QStringLiteral("QWidget#Card")) + QStringLiteral(" }\n"),
             QelTheme::cardStyle(QelTheme::Dark));
}

// A focused input trades one pixel of padding for one pixel of border.
void TestQelTheme::focusKeepsOuterSize()
{
    // Captures the digits, blanks and "px" up to the semicolon, so shorthand with one to four
    // values can be read.
    static const QRegularExpression paddingRe(QStringLiteral("padding: ([0-9 px]+);"));
    static const QRegularExpression borderRe(QStringLiteral("border: ([0-9])px"));
    // Each plain rule with its focused partner. The last pair spells out the comma lists because
    // rule() needs the selector text exactly as it stands in the sheet.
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
            // Checked before the numbers, so a renamed selector is reported by name and not as a
            // puzzling padding mismatch.
            QVERIFY2(!plain.isEmpty() && !focus.isEmpty(), qPrintable(pair.first));
            // As an example, "8px 12px" becomes 8 and 12. The focused rule must then say 7 and 11,
            // and with a border of 2 instead of 1 the sums stay 9 and 13, so the text does not
            // jump when the field gets the focus.
            const QStringList a = paddingRe.match(plain).captured(1).remove(QStringLiteral("px")).split(' ');
            const QStringList b = paddingRe.match(focus).captured(1).remove(QStringLiteral("px")).split(' ');
            // Comes before the loop, which uses the same index in both lists.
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

    // Other tests may have left warnings behind only if they used collect(); clearing here also
    // keeps the result right when this test is run more than once.
    g_warnings.clear();
    // No check stands between this line and the one that restores the handler. A failing check
    // would return at once and leave collect() installed for the rest of the run.
    g_previous = qInstallMessageHandler(collect);
    for (const QString& sheet : sheets) {
        // The sheet is parsed when the widget is polished, and ensurePolished() brings that about
        // without showing it. The selectors need not fit a button for bad syntax to be reported.
        QPushButton button;
        button.setStyleSheet(sheet);
        button.ensurePolished();
    }
    // The global sheet goes in through apply(), as in normal use; polishing a widget then makes Qt
    // read the application's sheet.
    for (QelTheme::Mode mode : {QelTheme::Dark, QelTheme::Light}) {
        QelTheme::apply(*qApp, mode);
        QLineEdit edit;
        edit.ensurePolished();
    }
    qInstallMessageHandler(g_previous);
    qApp->setStyleSheet(QString());
    // Qt's parse warnings speak of a stylesheet, so warnings without "style" in them are left
    // aside as unrelated. The checks wait until the handler and the sheet are back in their
    // earlier state.
    for (const QString& w : g_warnings)
        QVERIFY2(!w.contains(QStringLiteral("style"), Qt::CaseInsensitive), qPrintable(w));
}

void TestQelTheme::applyReplacesWholeSheet()
{
    // Starts from a different base style, so that finding Fusion further down shows that apply()
    // installed it.
    QApplication::setStyle(QStringLiteral("Windows"));
    QelTheme::apply(*qApp, QelTheme::Dark);
    QVERIFY(!qApp->styleSheet().isEmpty());
    {
        // Behind a style sheet the application style is a wrapper; without
        // the sheet the installed base style shows.
        qApp->setStyleSheet(QString());
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        // Puts back the sheet that was removed to look at the base style; the window below has to
        // be built in the dark mode.
        QelTheme::apply(*qApp, QelTheme::Dark);
    }
    const QFont font = QApplication::font();
    QCOMPARE(font.pointSize(), 10);
    QCOMPARE(font.families(), (QStringList{"Inter", "Segoe UI", "Ubuntu", "Cantarell", "Helvetica Neue", "sans-serif"}));

    // What a shown window draws follows the mode, and nothing of a previous
    // mode survives a switch: the window's ground, a group box's ground, a
    // tab's and a title's text, in a window built in the other mode.
    QWidget window;
    window.resize(400, 300);
    auto* mainWindow = new QMainWindow(&window);
    // A QMainWindow is a top-level window even when it has a parent. The Qt::Widget flag turns it
    // into an ordinary child, so it lies inside the test window with the other samples.
    mainWindow->setWindowFlags(Qt::Widget);
    mainWindow->setGeometry(0, 0, 400, 100);
    auto* box = new QGroupBox(QStringLiteral("Caminhos"), &window);
    box->setGeometry(0, 100, 400, 100);
    auto* title = new QLabel(QStringLiteral("Servidores"), &window);
    title->setObjectName(QStringLiteral("SectionTitle"));
    title->setGeometry(0, 200, 400, 40);
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("Editor"));
    tabs->addTab(QStringLiteral("Skills"));
    tabs->setGeometry(0, 240, 400, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString sheet = qApp->styleSheet();
    // Dark is installed at this point, so the three steps cover dark to light, light to dark and
    // back to light. A leftover from either mode would show in the next step.
    for (QelTheme::Mode mode : {QelTheme::Light, QelTheme::Dark, QelTheme::Light}) {
        QelTheme::apply(*qApp, mode);
        // One sheet holds both modes.
        QCOMPARE(qApp->styleSheet(), sheet);
        const QString own = QelTheme::globalStyleSheet(mode);
        // The two grounds are read from the mode's own sheet, so changing them in the theme needs
        // no change here. The title and tab values further down are fixed and have to follow the
        // theme by hand.
        const QColor ground = declared(rule(own, QStringLiteral("QMainWindow")), QStringLiteral("background-color"));
        const QColor boxGround = declared(rule(own, QStringLiteral("QGroupBox")), QStringLiteral("background-color"));
        // Both points lie well inside their widgets, away from borders and from the group box's
        // title.
        QCOMPARE(TestLook::pixel(mainWindow, QPoint(200, 50)), ground);
        QCOMPARE(TestLook::pixel(box, QPoint(200, 60)), boxGround);
        QCOMPARE(title->palette().color(QPalette::WindowText), mode == QelTheme::Dark ? QColor("#ffffff") : QColor("#1D1D1F"));
        QCOMPARE(title->font().pixelSize(), mode == QelTheme::Dark ? 18 : 17);
        QCOMPARE(tabs->tabRect(0).width() > 0, true);
        // The first tab added becomes the current one, so index 1 is the unselected tab. The point
        // lies close to its corner, on the ground and not on the text.
        const QColor tabGround = TestLook::pixel(tabs, tabs->tabRect(1).topLeft() + QPoint(10, 3));
        QCOMPARE(tabGround, mode == QelTheme::Dark ? QColor("#252538") : QColor("#EBEBEF"));
    }
    qApp->setStyleSheet(QString());
}

// Two rows holding just the mode. Several other data slots call this one, so a column added here
// reaches their tests as well.
void TestQelTheme::paletteCoversEveryRole_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("dark") << int(QelTheme::Dark);
    QTest::newRow("light") << int(QelTheme::Light);
}

// Every role of every group is the theme's own, and every text role is
// readable on the ground it is drawn on.
void TestQelTheme::paletteCoversEveryRole()
{
    QFETCH(int, mode);
    const QPalette p = QelTheme::palette(static_cast<QelTheme::Mode>(mode));
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (QPalette::ColorGroup group : groups) {
        // NColorRoles is the number of roles, so the loop also takes in roles that a newer Qt
        // adds. NoRole lies within that range but stands for no colour and is skipped.
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole)
                continue;
            // isBrushSet() asks whether the role was set explicitly for this group. A role left to
            // Qt's defaults fails here even when its colour happens to look right.
            QVERIFY2(p.isBrushSet(group, role), qPrintable(QStringLiteral("group %1 role %2").arg(group).arg(r)));
        }
    }
    // The text role comes first, the role it is drawn on second. Text is listed twice, because
    // rows of a view alternate between two grounds.
    const QList<QPair<QPalette::ColorRole, QPalette::ColorRole>> pairs = {
        {QPalette::WindowText, QPalette::Window},   {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},  {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto& pair : pairs) {
            const double c = TestLook::contrast(p.color(group, pair.first), p.color(group, pair.second));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("roles %1 on %2: %3").arg(pair.first).arg(pair.second).arg(c)));
        }
        // Placeholders and selections (the sheet's own selection blue in the
        // light mode) at the large-text level.
        QVERIFY(TestLook::contrast(p.color(group, QPalette::PlaceholderText), p.color(group, QPalette::Base)) >= 3.0);
        // Measured for the active and the inactive group, since a selection stays visible when its
        // window loses the focus.
        QVERIFY(TestLook::contrast(p.color(group, QPalette::HighlightedText), p.color(group, QPalette::Highlight)) >= 3.0);
    }
    // Disabled text is dimmer than enabled text, yet still there.
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        const QPalette::ColorRole ground = text == QPalette::Text ? QPalette::Base
                                           : text == QPalette::ButtonText ? QPalette::Button : QPalette::Window;
        // The enabled contrast is the yardstick for the disabled one: dimmer than this, yet not
        // under 1.5. A value of 1.0 would mean text in the colour of its ground.
        const double enabled = TestLook::contrast(p.color(QPalette::Active, text), p.color(QPalette::Active, ground));
        const double disabled =
            TestLook::contrast(p.color(QPalette::Disabled, text), p.color(QPalette::Disabled, ground));
        QVERIFY(disabled < enabled);
        QVERIFY(disabled >= 1.5);
    }
    // A dark palette for the dark mode, a light one for the light mode.
    for (QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        // Luminance runs from 0 for black to 1 for white. With the limits at 0.05 and 0.8, a
        // middle grey fits neither mode.
        const double l = TestLook::luminance(p.color(QPalette::Active, ground));
        QVERIFY2(mode == QelTheme::Dark ? l < 0.05 : l > 0.8, qPrintable(QString::number(ground)));
    }
}

void TestQelTheme::paletteMatchesSheet_data()
{
    paletteCoversEveryRole_data();
}

// The palette takes its colours from the sheet of the same mode.
void TestQelTheme::paletteMatchesSheet()
{
    QFETCH(int, mode);
    const auto m = static_cast<QelTheme::Mode>(mode);
    const QPalette p = QelTheme::palette(m);
    const QString sheet = QelTheme::globalStyleSheet(m);
    QCOMPARE(p.color(QPalette::Window), declared(rule(sheet, QStringLiteral("QMainWindow")), QStringLiteral("background-color")));
    QCOMPARE(p.color(QPalette::WindowText), declared(rule(sheet, QStringLiteral("QWidget")), QStringLiteral("color")));
    const QString views = rule(sheet, QStringLiteral("QTableView, QTreeWidget, QListWidget"));
    // The two sheets name this property differently. Asking for the wrong name would give an
    // invalid colour and fail the comparison, so the choice must follow the sheets.
    const QColor base = declared(views, mode == QelTheme::Dark ? QStringLiteral("background-color") : QStringLiteral("background"));
    QCOMPARE(p.color(QPalette::Base), base);
    QCOMPARE(p.color(QPalette::AlternateBase), declared(views, QStringLiteral("alternate-background-color")));
}

void TestQelTheme::unstyledWidgetsFollowTheMode_data()
{
    paletteCoversEveryRole_data();
}

// Widgets no rule of the sheet reaches (a plain button, a plain field, a
// message box's buttons) are drawn in the mode's colours, readable.
void TestQelTheme::unstyledWidgetsFollowTheMode()
{
    QFETCH(int, mode);
    const auto m = static_cast<QelTheme::Mode>(mode);
    QelTheme::apply(*qApp, m);
    // Compares the whole palette: apply() has to install the one that palette() returns, because
    // widgets without a rule take their colours from there.
    QCOMPARE(QApplication::palette(), QelTheme::palette(m));

    // Comparing this answer with the mode tests both ways: dark in the dark mode, and not dark in
    // the light one.
    auto dark = [](const QColor& c) { return TestLook::luminance(c) < 0.1; };
    QPushButton button(QStringLiteral("Atualizar"));
    // A sheet of its own that sets padding but no colour. The button's face and text must still
    // come out in the mode's colours.
    button.setStyleSheet(QStringLiteral("padding:2px 10px;"));
    button.resize(140, 40);
    // At x = 8 the sample lies within the 10 px side padding, so it hits the face of the button
    // and not a letter.
    const QColor face = TestLook::pixel(&button, QPoint(8, 20));
    QCOMPARE(dark(face), m == QelTheme::Dark);
    QVERIFY(TestLook::contrast(face, button.palette().color(QPalette::ButtonText)) >= 4.5);

    QLineEdit field;
    field.resize(300, 32);
    // The sample is taken near the right end of the field, clear of its edge.
    const QColor ground = TestLook::pixel(&field, QPoint(290, 16));
    QCOMPARE(dark(ground), m == QelTheme::Dark);
    QVERIFY(TestLook::contrast(ground, field.palette().color(QPalette::Text)) >= 4.5);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Sair"), QStringLiteral("Parar servidores e fechar?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Uses show(), since exec() would wait in its own event loop for an answer that nobody gives.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAbstractButton* yes = box.button(QMessageBox::Yes);
    // A point near the left edge at half height, beside the caption. The button belongs to the
    // message box and is not deleted here.
    const QColor yesFace = TestLook::pixel(yes, QPoint(6, yes->height() / 2));
    QCOMPARE(dark(yesFace), m == QelTheme::Dark);
    QVERIFY(TestLook::contrast(yesFace, yes->palette().color(QPalette::ButtonText)) >= 4.5);
    qApp->setStyleSheet(QString());
}

// Applying the mode that is already installed restyles no widget: the
// settings page re-selects the stored mode while the window is being built.
// A switch restyles what shows at once and a hidden widget when it is shown,
// before it paints, as a widget first styled in that mode looks.
void TestQelTheme::applyTwiceRestylesNothing()
{
    // Dark goes in before the window is built, so the next apply() of dark finds it already
    // installed.
    QelTheme::apply(*qApp, QelTheme::Dark);
    QWidget window;
    window.resize(300, 200);
    auto* shown = new QLabel(QStringLiteral("Servidores"), &window);
    shown->setObjectName(QStringLiteral("SectionTitle"));
    auto* hidden = new QGroupBox(QStringLiteral("Caminhos"), &window);
    hidden->setGeometry(0, 40, 300, 160);
    auto* inside = new QLabel(QStringLiteral("Pasta"), hidden);
    inside->setGeometry(20, 40, 200, 30);
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Styles the hidden box in the dark mode before counting starts. The later switch then has an
    // old look to replace; a box polished for the first time on show() would prove nothing about
    // that.
    hidden->ensurePolished();
    StyleChangeCounter shownCount;
    StyleChangeCounter hiddenCount;
    // The counters go in only now, so the styling done while the window was built and shown is not
    // counted.
    shown->installEventFilter(&shownCount);
    hidden->installEventFilter(&hiddenCount);
    const QStyle* style = QApplication::style();
    QelTheme::apply(*qApp, QelTheme::Dark);
    // Compares pointers: the style object itself must still be the same, not just one of the same
    // kind.
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(shownCount.count, 0);
    QCOMPARE(hiddenCount.count, 0);

    QelTheme::apply(*qApp, QelTheme::Light);
    QVERIFY(shownCount.count > 0);
    QCOMPARE(QApplication::palette(), QelTheme::palette(QelTheme::Light));
    QCOMPARE(shown->palette().color(QPalette::WindowText), QColor("#1D1D1F"));
    QCOMPARE(shown->font().pixelSize(), 17);
    // Remembers what the switch to light has cost so far; applying light again must add nothing to
    // it.
    const int before = shownCount.count;
    QelTheme::apply(*qApp, QelTheme::Light);
    QCOMPARE(shownCount.count, before);

    hidden->show();
    QVERIFY(hiddenCount.count > 0);
    // In the box's own coordinates the label ends at y = 70, so this point lies below it on bare
    // ground.
    QCOMPARE(TestLook::pixel(hidden, QPoint(150, 100)), QColor("#FFFFFF"));
    QCOMPARE(inside->palette().color(QPalette::WindowText), QColor("#1D1D1F"));

    // The same box built in the light mode draws the same.
    QWidget freshWindow;
    freshWindow.resize(300, 200);
    auto* fresh = new QGroupBox(QStringLiteral("Caminhos"), &freshWindow);
    fresh->setGeometry(0, 40, 300, 160);
    auto* freshInside = new QLabel(QStringLiteral("Pasta"), fresh);
    freshInside->setGeometry(20, 40, 200, 30);
    freshWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&freshWindow));
    // Compares every pixel of both boxes, which is why size, title, label text and label position
    // repeat those of the first box exactly. A trace of the dark mode in border, title or label
    // would fail here.
    QCOMPARE(hidden->grab().toImage(), fresh->grab().toImage());

    // The counters are declared after the window and so are destroyed before it. They are detached
    // here while both sides exist, and before the last line restyles the widgets again.
    shown->removeEventFilter(&shownCount);
    hidden->removeEventFilter(&hiddenCount);
    qApp->setStyleSheet(QString());
}

void TestQelTheme::browseButtonShowsItsText_data()
{
    paletteCoversEveryRole_data();
}

// The "…" beside a path field fits in its 36 px once the style's padding
// and border are taken.
void TestQelTheme::browseButtonShowsItsText()
{
    QFETCH(int, mode);
    QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
    // A null button must be ignored, like the null widgets of the other style calls.
    QelTheme::styleBrowseButton(nullptr);
    QPushButton button(QStringLiteral("…"));
    QelTheme::styleBrowseButton(&button);
    QCOMPARE(button.objectName(), QStringLiteral("QelBrowseButton"));
    QCOMPARE(button.minimumWidth(), 36);
    QCOMPARE(button.maximumWidth(), 36);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    button.ensurePolished();
    // The width is the one both limits enforce; the height is what the styled button asks for,
    // hence the polishing before it.
    button.resize(36, button.sizeHint().height());
    QStyleOptionButton option;
    // initFrom() copies the widget's state, rectangle and font metrics but not its caption, which
    // is why the text is set separately.
    option.initFrom(&button);
    option.text = button.text();
    // The style's own answer to how much room the caption gets. If padding or border grow in the
    // sheet, this rectangle shrinks and the check reports both widths.
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    QVERIFY2(contents.width() >= button.fontMetrics().horizontalAdvance(button.text()),
             qPrintable(QStringLiteral("%1 < %2").arg(contents.width()).arg(button.fontMetrics().horizontalAdvance(button.text()))));
    // The dark secondary look, as the other buttons of the cards.
    const QString look = rule(QelTheme::globalStyleSheet(static_cast<QelTheme::Mode>(mode)),
                              QStringLiteral("QPushButton#QelBrowseButton"));
    // The expected colour comes from the dark style in the light row too, so the browse button
    // must not follow the mode.
    QCOMPARE(declared(look, QStringLiteral("background")), declared(rule(QelTheme::secondaryButtonStyle(QelTheme::Dark), QStringLiteral("QPushButton")), QStringLiteral("background")));
    qApp->setStyleSheet(QString());
}

void TestQelTheme::sidebarTextReadable_data()
{
    paletteCoversEveryRole_data();
}

// The sidebar buttons of each mode are readable on that mode's sidebar.
void TestQelTheme::sidebarTextReadable()
{
    QFETCH(int, mode);
    const auto m = static_cast<QelTheme::Mode>(mode);
    const QColor sidebar = declared(rule(QelTheme::globalStyleSheet(m), QStringLiteral("QFrame#Sidebar")), QStringLiteral("background"));
    // A missing rule must stop the test here: an invalid colour has zero components, would count
    // as black in contrast(), and could let the following checks pass.
    QVERIFY(sidebar.isValid());
    const QColor idle = declared(rule(QelTheme::sidebarButtonStyle(false, m), QStringLiteral("QPushButton")), QStringLiteral("color"));
    QVERIFY(TestLook::contrast(idle, sidebar) >= 4.5);
    const QString selected = rule(QelTheme::sidebarButtonStyle(true, m), QStringLiteral("QPushButton"));
    const QColor selectedText = declared(selected, QStringLiteral("color"));
    // In the dark mode the selected ground is a gradient, which declared() cannot read. Its first
    // stop, #3d5a9e, is used instead; if the gradient changes, this value has to change with it.
    const QColor selectedGround = m == QelTheme::Dark ? QColor(QStringLiteral("#3d5a9e")) : declared(selected, QStringLiteral("background"));
    QVERIFY(TestLook::contrast(selectedText, selectedGround) >= 4.5);
    // The events navigation too.
    const QString nav = rule(QelTheme::globalStyleSheet(m), QStringLiteral("QWidget#EventsNav QPushButton"));
    // The events navigation is measured against the main window's ground, not against the
    // sidebar's.
    const QColor page = declared(rule(QelTheme::globalStyleSheet(m), QStringLiteral("QMainWindow")), QStringLiteral("background-color"));
    QVERIFY(TestLook::contrast(declared(nav, QStringLiteral("color")), page) >= 4.5);
}

void TestQelTheme::checkBoxDrawsItsBox_data()
{
    paletteCoversEveryRole_data();
}

// Fault: an unticked check box showed no box at all, only its text; the
// indicator is drawn in both modes: a border that stands out from the
// ground, a filled box with a tick when ticked, dimmer when disabled.
void TestQelTheme::checkBoxDrawsItsBox()
{
    QFETCH(int, mode);
    QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
    QWidget ground;
    // Makes the parent paint its palette's ground, so the border has a defined colour to be
    // measured against.
    ground.setAutoFillBackground(true);
    ground.resize(220, 40);
    QCheckBox box(QStringLiteral("Rolagem automática"), &ground);
    box.move(10, 10);
    ground.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ground));
    // Resized after showing, when the sheet's indicator size and spacing are part of the hint.
    box.resize(box.sizeHint());

    QStyleOptionButton option;
    option.initFrom(&box);
    // Asks the style where it puts the indicator, so the samples below follow its size and place.
    // The rectangle is in the check box's own coordinates.
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    QVERIFY(indicator.width() >= 12 && indicator.height() >= 12);
    const QColor back = TestLook::pixel(&ground, QPoint(5, 5));
    // Each call grabs the check box anew, so a change of state shows in the next sample without
    // waiting for a repaint.
    auto at = [&](const QPoint& p) { return TestLook::pixel(&box, p); };
    // The darkest or lightest pixel along the box's left edge: its border.
    auto border = [&] {
        // 1.0 is the contrast of a colour with itself and the lowest possible ratio, so a missing
        // border leaves the value there.
        double best = 1.0;
        // Skips 3 px at the top and bottom, where rounded corners may blend into the ground, and
        // looks at the two leftmost columns. The strongest pixel decides, so a thin line in either
        // column is enough.
        for (int y = indicator.top() + 3; y <= indicator.bottom() - 3; ++y)
            for (int x = indicator.left(); x <= indicator.left() + 1; ++x)
                best = qMax(best, TestLook::contrast(at(QPoint(x, y)), back));
        return best;
    };
    const double unticked = border();
    // 3:1 is the WCAG level for parts of a control that are not text.
    QVERIFY2(unticked >= 3.0, qPrintable(QString::number(unticked)));
    // Kept from the unticked state, to be compared with the fill once the box is ticked.
    const QColor emptyInside = at(indicator.center());

    box.setChecked(true);
    // Three pixels in from the corner is past the border but still short of the tick.
    const QColor filled = at(indicator.topLeft() + QPoint(3, 3));
    QVERIFY2(TestLook::contrast(filled, emptyInside) >= 2.0, qPrintable(filled.name()));
    // The tick: white pixels inside the filled box.
    int tick = 0;
    // A margin of 2 px on each side keeps the border out of the count; an indicator of 16 px
    // leaves 12 by 12 samples. Six pixels that stand out from the fill are enough for a thin tick.
    for (int y = indicator.top() + 2; y <= indicator.bottom() - 2; ++y)
        for (int x = indicator.left() + 2; x <= indicator.right() - 2; ++x)
            tick += TestLook::contrast(at(QPoint(x, y)), filled) >= 3.0 ? 1 : 0;
    QVERIFY2(tick >= 6, qPrintable(QString::number(tick)));

    // Disabled: still a box, but not the enabled fill.
    box.setEnabled(false);
    // Sampled at the same point as the enabled fill and while still ticked, so the two colours can
    // be compared directly.
    const QColor dimmed = at(indicator.topLeft() + QPoint(3, 3));
    QVERIFY(dimmed != filled);
    // Unticked again, since border() is to find the outline of an empty box and not the edge of a
    // filled one.
    box.setChecked(false);
    // A lower bar than the 3.0 of the enabled box: dimmed, but still above the 1.0 of no border at
    // all.
    QVERIFY(border() >= 1.3);
    qApp->setStyleSheet(QString());
}

void TestQelTheme::fixedColourTextsLegible_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("kept");
    // The last column says whether the colour already reads on the mode's ground. The two greys
    // change places: #9898b0 stays on dark and is replaced on light, #6a6a88 the other way round.
    QTest::newRow("dark, grey written for the light ground") << int(QelTheme::Dark) << "#6a6a88" << false;
    QTest::newRow("dark, grey written for the dark ground") << int(QelTheme::Dark) << "#9898b0" << true;
    QTest::newRow("light, grey written for the dark ground") << int(QelTheme::Light) << "#9898b0" << false;
    QTest::newRow("light, grey written for the light ground") << int(QelTheme::Light) << "#6a6a88" << true;
    QTest::newRow("dark, green success") << int(QelTheme::Dark) << "#2d6a2d" << false;
    QTest::newRow("dark, red stopped") << int(QelTheme::Dark) << "#8b2020" << false;
}

// A label's own colour is kept where it reads on its ground and replaced by
// a legible shade of the same hue where it does not; the label's sheet stays
// as written, and a later mode gets its own shade.
void TestQelTheme::fixedColourTextsLegible()
{
    QFETCH(int, mode);
    QFETCH(QString, colour);
    QFETCH(bool, kept);
    const auto m = static_cast<QelTheme::Mode>(mode);
    QelTheme::apply(*qApp, m);
    QWidget page;
    QLabel label(QStringLiteral("Pasta: /srv/release"), &page);
    const QString sheet = QStringLiteral("color: %1; font-size: 11px;").arg(colour);
    label.setStyleSheet(sheet);
    page.resize(300, 60);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QColor ground = QelTheme::palette(m).color(QPalette::Window);
    // The palette holds the colour in effect, while the label's sheet holds the one asked for. The
    // test needs both to tell a replaced colour from a rewritten sheet.
    const QColor shown = label.palette().color(QPalette::WindowText);
    QCOMPARE(label.styleSheet(), sheet);
    QVERIFY2(TestLook::contrast(shown, ground) >= 4.5, qPrintable(shown.name()));
    QCOMPARE(shown == QColor(colour), kept);
    // Rounding to whole colour steps can shift the hue a little, so 3 degrees are allowed. Colours
    // with a saturation below 10 are exempt, because the hue of a near-grey says little.
    if (!kept) {
        // The same hue, a shade lighter or darker.
        QVERIFY(qAbs(shown.hslHue() - QColor(colour).hslHue()) <= 3 || QColor(colour).hslSaturation() < 10);
    }
    // The other mode, switched while the label is shown.
    const auto other = m == QelTheme::Dark ? QelTheme::Light : QelTheme::Dark;
    QelTheme::apply(*qApp, other);
    // Lets the event loop run for a moment, so that work queued by the switch is done before the
    // palette is read.
    QTest::qWait(10);
    const QColor after = label.palette().color(QPalette::WindowText);
    // Measured against the other mode's ground; the variable from above still holds the first
    // mode's.
    QVERIFY2(TestLook::contrast(after, QelTheme::palette(other).color(QPalette::Window)) >= 4.5, qPrintable(after.name()));

    // Rich text keeps its inline colours legible too.
    QLabel rich(&page);
    // The other mode is installed at this point, so the inline colour has to suit that one first.
    QelTheme::setRichText(&rich, QStringLiteral("<p style='color:%1'>Fonte</p>").arg(colour));
    // Reads the colour back from the label's current text. No blank is allowed after the colon,
    // which fits the way the text above is written.
    const QRegularExpression inline_(QStringLiteral("color:(#[0-9a-fA-F]{6})"));
    const QColor inlineShown(inline_.match(rich.text()).captured(1));
    QVERIFY2(TestLook::contrast(inlineShown, QelTheme::palette(other).color(QPalette::Window)) >= 4.5,
             qPrintable(rich.text()));
    QelTheme::apply(*qApp, m);
    // Back in the first mode, whose ground applies again. The text is read anew, since the switch
    // may have put another shade into it.
    QVERIFY(TestLook::contrast(QColor(inline_.match(rich.text()).captured(1)), ground) >= 4.5);
    qApp->setStyleSheet(QString());
}

// Supplies main(), which prepares the environment before the application object exists and then
// runs the slots. It needs only the class definition, so the last two slots can be defined below
// it.
QEL_TEST_MAIN(TestQelTheme)
// The logs are plain text views: they take the log look in both modes, as a
// rich text view does.
void TestQelTheme::logViewLooksTheSameInBothKinds_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("dark") << int(QelTheme::Dark);
    QTest::newRow("light") << int(QelTheme::Light);
}

void TestQelTheme::logViewLooksTheSameInBothKinds()
{
    QFETCH(int, mode);
    QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
    QTextEdit rich;
    QPlainTextEdit plain;
    QList<QImage> shots;
    // Both views are handled through their common base class, the rich one first, so shot 0 is the
    // rich view and shot 1 the plain one.
    for (QAbstractScrollArea* view : {static_cast<QAbstractScrollArea*>(&rich), static_cast<QAbstractScrollArea*>(&plain)}) {
        view->setStyleSheet(QelTheme::logViewStyle());
        view->resize(240, 120);
        // Neither view is shown, so the style has to be applied by hand before the palette is
        // read.
        view->ensurePolished();
        shots << view->grab().toImage();
        // Asks the viewport, the child widget on which a scroll area's text is drawn, and not the
        // view around it.
        QCOMPARE(view->viewport()->palette().color(QPalette::Text), QColor(QStringLiteral("#e0e0f0")));
    }
    // (120, 60) is the middle of the 240 by 120 view. The fixed value ensures that two views which
    // merely agree on a wrong ground do not pass.
    QCOMPARE(shots.at(1).pixelColor(120, 60), QColor(QStringLiteral("#0d0d14")));
    // x = 1 lies at the left edge, so the edge has to match as well as the ground in the middle.
    QCOMPARE(shots.at(1).pixelColor(1, 60), shots.at(0).pixelColor(1, 60));
    QCOMPARE(shots.at(1).pixelColor(120, 60), shots.at(0).pixelColor(120, 60));
    QCOMPARE(plain.font().family(), rich.font().family());
    qApp->setStyleSheet(QString());
}

#include "tst_QelTheme.moc"
