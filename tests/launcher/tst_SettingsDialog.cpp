/*
 * Checks how the launcher's settings form moves values between LauncherSettings and its input
 * fields. A typical test sets values on the shared LauncherSettings instance, builds a ProbeDialog
 * that copies them into widgets, edits some widgets, calls onAccept() and compares the instance or
 * the written store. Settings have to be in place before the dialog is built, since its fields are
 * filled at construction. The instance and the queued picker answers outlive a single test, so
 * init() resets both. Two tests also write Config.bin files to temporary folders to see which
 * folder's video options win.
 */
#include "ConfigBin.h"
#include "Dialogs.h"
#include "LauncherSettings.h"
#include "LauncherTestUtil.h"
#include "QelTheme.h"
#include "SettingsDialog.h"
#include "TestFiles.h"
#include "TestLook.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest>

namespace {
// Builds the bytes of a Config.bin from 16-bit words, lowest byte first, so word i sits at offset
// 2 * i. configWords({2, 4}) starts with the bytes 02 00 04 00 and the rest stays zero. In the
// tests below word 1 is the resolution index and word 8 the window mode.
QByteArray configWords(const QList<qint16>& w)
{
    // 30 bytes hold 15 words, so a list passed in may have at most 15 values; shorter lists leave
    // zero words at the end.
    QByteArray out(30, '\0');
    for (int i = 0; i < w.size(); ++i)
        qToLittleEndian<qint16>(w[i], reinterpret_cast<uchar*>(out.data()) + 2 * i);
    return out;
}
}

// Gives the tests access to the dialog's input widgets, which a derived class can reach. The
// accessors return the live widgets, so setting a value through them triggers the same signals as
// a player's edit of that value.
class ProbeDialog : public SettingsDialog
{
public:
    using SettingsDialog::SettingsDialog;
    QLineEdit* dir() const { return clientDirEdit; }
    QLineEdit* exe() const { return clientExeEdit; }
    QLineEdit* wine() const { return wineEdit; }
    QCheckBox* useWine() const { return wineCheck; }
    QLineEdit* patch() const { return patchUrlEdit; }
    QLineEdit* name() const { return serverNameEdit; }
    QLineEdit* ip() const { return serverIpEdit; }
    QSpinBox* group() const { return groupSpin; }
    QSpinBox* channel() const { return channelSpin; }
    QComboBox* resolution() const { return resolutionCombo; }
    QCheckBox* windowMode() const { return windowModeCheck; }
    QLineEdit* site() const { return websiteEdit; }
    QLineEdit* news() const { return newsUrlEdit; }
};

// Functions ending in _data fill the table for the test of the same name, which QtTest then runs
// once per row.
class SettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layoutAndFill();
    void unchangedOkRewritesStoreAsIs();
    void editedFieldsAreStoredTrimmed();
    void outOfRangeValuesSurviveOk_data();
    void outOfRangeValuesSurviveOk();
    void changedOutOfRangeValuesAreStored();
    void detectedWineIsNotStoredUntouched();
    void otherFolderReadsItsOwnConfig_data();
    void otherFolderReadsItsOwnConfig();
    void playerChoiceSurvivesFolderEdit_data();
    void playerChoiceSurvivesFolderEdit();
    void fitsALaptopScreen_data();
    void fitsALaptopScreen();
    void browsePickers();
    void cancelChangesNothing();
    void wheelOverTheFormChangesNothing();
};

// QtTest calls this before each test function and each data row, so a row does not see settings or
// queued paths left by the one before it.
void SettingsDialogTest::init()
{
    LauncherTestUtil::resetSettings();
    Dialogs::clear();
}

// Compares the freshly built form with the settings it was given: texts, ranges, group order and
// the choices shown. clientExe is not set here, so the expected "Qelvarin.exe" is the value left
// by the reset.
void SettingsDialogTest::layoutAndFill()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->clientDir = QStringLiteral("/jogos/qel");
    s->winePath = QStringLiteral("/opt/wine/bin/wine");
    s->useWine = false;
    s->serverGroup = 3;
    s->serverChannel = 5;
    s->clientConfig.resolutionIndex = 4;
    // A window mode of 9, not just 1, has to show as a ticked box.
    s->clientConfig.windowMode = 9;
    ProbeDialog d(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Configuracoes"));
    QCOMPARE(d.minimumWidth(), 560);
    QStringList groups;
    // findChildren() follows the order in which children were added, so this list also fixes the
    // order of the groups.
    for (QGroupBox* g : d.findChildren<QGroupBox*>())
        groups << g->title();
    QCOMPARE(groups, QStringList({"Cliente", "Servidor", "Video", "Patch / Links"}));
    QCOMPARE(d.dir()->objectName(), QStringLiteral("QelInputPath"));
    QCOMPARE(d.ip()->objectName(), QStringLiteral("QelInput"));
    QCOMPARE(d.dir()->text(), QStringLiteral("/jogos/qel"));
    QCOMPARE(d.exe()->text(), QStringLiteral("Qelvarin.exe"));
    QCOMPARE(d.wine()->text(), QStringLiteral("/opt/wine/bin/wine"));
    QVERIFY(!d.useWine()->isChecked());
    QCOMPARE(d.group()->value(), 3);
    QCOMPARE(d.group()->minimum(), 0);
    QCOMPARE(d.group()->maximum(), 9);
    QCOMPARE(d.channel()->value(), 5);
    QCOMPARE(d.channel()->minimum(), 1);
    QCOMPARE(d.channel()->maximum(), 10);
    QCOMPARE(d.resolution()->count(), 5);
    // The five entries have indices 0 to 4, so the stored index 4 selects the last one.
    QCOMPARE(d.resolution()->currentText(), QStringLiteral("1920 x 1080"));
    QVERIFY(d.windowMode()->isChecked());
    QCOMPARE(d.useWine()->text(), QStringLiteral("Usar Wine no Linux"));
    QCOMPARE(d.windowMode()->text(), QStringLiteral("Modo janela"));
}

// Pressing OK without an edit writes the full set of keys, yet changes no value on the way. Blanks
// around the address and the window mode 9 have to survive, although an edited address is trimmed
// and a ticked box gives 1.
void SettingsDialogTest::unchangedOkRewritesStoreAsIs()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->serverIp = QStringLiteral(" 10.0.0.1 "); // as stored, blanks and all
    s->clientConfig.windowMode = 9;
    ProbeDialog d(nullptr);
    d.onAccept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The key doubles as the failure message, so a missing entry is named in the test output.
    for (const char* key : {"client/dir", "client/exe", "client/wine", "client/useWine", "patch/baseUrl",
                            "server/name", "server/ip", "server/group", "server/channel", "links/website",
                            "links/news", "patch/localVersion"})
        QVERIFY2(LauncherTestUtil::storeHas(QLatin1String(key)), key);
    QCOMPARE(s->serverIp, QStringLiteral(" 10.0.0.1 "));
    QCOMPARE(s->clientConfig.windowMode, qint16(9));
    // Not set in this test: index 2 is what the reset leaves, and OK has to keep it.
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(2));
}

void SettingsDialogTest::editedFieldsAreStoredTrimmed()
{
    ProbeDialog d(nullptr);
    d.ip()->setText(QStringLiteral("  192.168.1.20  "));
    d.patch()->setText(QStringLiteral(" http://patch.local/ "));
    d.name()->setText(QStringLiteral("Novo"));
    d.group()->setValue(7);
    d.channel()->setValue(2);
    d.resolution()->setCurrentIndex(3);
    d.windowMode()->setChecked(true);
    d.useWine()->setChecked(false);
    d.onAccept();
    LauncherSettings* s = LauncherSettings::instance();
    QCOMPARE(s->serverIp, QStringLiteral("192.168.1.20"));
    QCOMPARE(LauncherTestUtil::storedValue(QStringLiteral("server/ip")), QStringLiteral("192.168.1.20"));
    QCOMPARE(s->patchBaseUrl, QStringLiteral("http://patch.local/"));
    QCOMPARE(s->serverName, QStringLiteral("Novo"));
    QCOMPARE(s->serverGroup, 7);
    QCOMPARE(s->serverChannel, 2);
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(3));
    QCOMPARE(s->clientConfig.windowMode, qint16(1));
    QCOMPARE(s->useWine, false);
}

// The usual choices are resolution 0 to 4, group 0 to 9 and channel 1 to 10. Each row puts at
// least one value outside them, above or below, and keeps the others ordinary.
void SettingsDialogTest::outOfRangeValuesSurviveOk_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("channel");
    QTest::newRow("resolution 7") << 7 << 0 << 1;
    QTest::newRow("resolution -1") << -1 << 0 << 1;
    QTest::newRow("group 15") << 2 << 15 << 1;
    QTest::newRow("group -2, channel 0") << 2 << -2 << 0;
    QTest::newRow("channel 40") << 2 << 0 << 40;
}

// A stored value the form does not normally offer has to be shown as it is and kept when something
// else is edited. QSpinBox clamps values to its range, so showing group 15 needs a range wider
// than the usual 0 to 9.
void SettingsDialogTest::outOfRangeValuesSurviveOk()
{
    QFETCH(int, resolution);
    QFETCH(int, group);
    QFETCH(int, channel);
    LauncherSettings* s = LauncherSettings::instance();
    s->clientConfig.resolutionIndex = qint16(resolution);
    s->serverGroup = group;
    s->serverChannel = channel;
    ProbeDialog d(nullptr);
    QCOMPARE(d.group()->value(), group);
    QCOMPARE(d.channel()->value(), channel);
    // An index without an entry of its own gets an extra one carrying the number, such as "Outra
    // (indice 7)" for 7 or "Outra (indice -1)" for -1.
    if (resolution > 4 || resolution < 0)
        QCOMPARE(d.resolution()->currentText(), QStringLiteral("Outra (indice %1)").arg(resolution));
    // An unrelated edit makes sure that saving a real change does not pull the odd values into
    // range.
    d.name()->setText(QStringLiteral("outra coisa muda"));
    d.onAccept();
    QCOMPARE(int(s->clientConfig.resolutionIndex), resolution);
    QCOMPARE(s->serverGroup, group);
    QCOMPARE(s->serverChannel, channel);
    QCOMPARE(LauncherTestUtil::storedValue(QStringLiteral("server/group")), QString::number(group));
}

// The counterpart of the test above: once the player picks an ordinary value, it replaces the odd
// one. Resolution 7 becomes 1 and group 15 becomes 4.
void SettingsDialogTest::changedOutOfRangeValuesAreStored()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->clientConfig.resolutionIndex = 7;
    s->serverGroup = 15;
    ProbeDialog d(nullptr);
    d.resolution()->setCurrentIndex(1);
    d.group()->setValue(4);
    d.onAccept();
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(1));
    QCOMPARE(s->serverGroup, 4);
}

// With no Wine path stored, the field shows the detected one. Storing that text on an untouched OK
// would pin the path and end detection at later starts, so winePath has to stay empty until the
// player edits the field.
void SettingsDialogTest::detectedWineIsNotStoredUntouched()
{
    LauncherSettings* s = LauncherSettings::instance();
    QVERIFY(s->winePath.isEmpty());
    ProbeDialog d(nullptr);
    QCOMPARE(d.wine()->text(), s->resolvedWine());
    d.onAccept();
    QVERIFY(s->winePath.isEmpty()); // still detected at each start
    ProbeDialog again(nullptr);
    again.wine()->setText(QStringLiteral(" /opt/wine "));
    again.onAccept();
    QCOMPARE(s->winePath, QStringLiteral("/opt/wine"));
}

// The third row adds a resolution picked after browsing, to show that a choice of the player wins
// over the value read from the new folder.
void SettingsDialogTest::otherFolderReadsItsOwnConfig_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("touchResolution");
    QTest::newRow("browsed") << true << false;
    QTest::newRow("typed") << false << false;
    QTest::newRow("browsed, resolution chosen") << true << true;
}

// Changing the client folder has to switch to the Config.bin of that folder. Otherwise OK would
// carry the words of the old folder's file over to the new one.
void SettingsDialogTest::otherFolderReadsItsOwnConfig()
{
    QFETCH(bool, browse);
    QFETCH(bool, touchResolution);
    QTemporaryDir first;
    QTemporaryDir second;
    // Word 1 is 0 and word 8 is 1: first resolution, window mode on. The remaining words are 1,
    // marking this file as their source.
    QVERIFY(TestFiles::write(QDir(first.path()).filePath("Config.bin"), configWords({1, 0, 1, 1, 1, 1, 1, 1, 1, 1})));
    // Here word 1 is 4 and word 8 is 0, with 2 as the marker in the other words, so both video
    // options differ from the first file.
    QVERIFY(TestFiles::write(QDir(second.path()).filePath("Config.bin"), configWords({2, 4, 2, 2, 2, 2, 2, 2, 0, 2})));
    LauncherTestUtil::writeStore({{"client/dir", first.path()}});
    LauncherSettings* s = LauncherSettings::instance();
    s->load();
    // Confirms that load() read the first folder's file; without this the later check for 2 would
    // prove less.
    QCOMPARE(s->clientConfig.rawWords.at(2), qint16(1));

    ProbeDialog d(nullptr);
    QCOMPARE(d.resolution()->currentIndex(), 0);
    QVERIFY(d.windowMode()->isChecked());
    if (browse) {
        // The queued path is the answer the next picker gives, so it has to be queued before the
        // browse call.
        Dialogs::queuePath(second.path());
        d.onBrowseClientDir();
        QCOMPARE(d.dir()->text(), second.path());
        // The video options now show the second folder's file.
        QCOMPARE(d.resolution()->currentIndex(), 4);
        QVERIFY(!d.windowMode()->isChecked());
    } else {
        // For a typed path the form is not checked in between; what counts is that the new file's
        // words are in the settings after OK.
        d.dir()->setText(second.path());
    }
    if (touchResolution)
        d.resolution()->setCurrentIndex(1);
    d.onAccept();
    QCOMPARE(s->clientDir, second.path());
    QCOMPARE(s->clientConfig.rawWords.at(2), qint16(2));
    QCOMPARE(s->clientConfig.word0, qint16(2));
    // An untouched resolution comes from the second file (4), a chosen one from the player (1).
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(touchResolution ? 1 : 4));
    QCOMPARE(s->clientConfig.windowMode, qint16(0));
}

void SettingsDialogTest::playerChoiceSurvivesFolderEdit_data()
{
    QTest::addColumn<bool>("browse");
    QTest::newRow("typed") << false;
    QTest::newRow("browsed") << true;
}

// The reverse order of the test above: the video options are chosen before the folder changes, and
// reading the new folder's file must not overwrite them.
void SettingsDialogTest::playerChoiceSurvivesFolderEdit()
{
    QFETCH(bool, browse);
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(TestFiles::write(QDir(first.path()).filePath("Config.bin"), configWords({1, 2, 1, 1, 1, 1, 1, 1, 0, 1})));
    // The files hold resolutions 2 and 3 and window mode 0 in both, so the choice of 4 with window
    // mode on cannot be mistaken for a value from either file.
    QVERIFY(TestFiles::write(QDir(second.path()).filePath("Config.bin"), configWords({2, 3, 2, 2, 2, 2, 2, 2, 0, 2})));
    LauncherTestUtil::writeStore({{"client/dir", first.path()}});
    LauncherSettings* s = LauncherSettings::instance();
    s->load();

    ProbeDialog d(nullptr);
    QCOMPARE(d.resolution()->currentIndex(), 2);
    QVERIFY(!d.windowMode()->isChecked());
    // The player chooses first, then changes the folder.
    d.resolution()->setCurrentIndex(4);
    d.windowMode()->setChecked(true);
    if (browse) {
        Dialogs::queuePath(second.path());
        d.onBrowseClientDir();
        QCOMPARE(d.resolution()->currentIndex(), 4);
        QVERIFY(d.windowMode()->isChecked());
    } else {
        d.dir()->setText(second.path());
    }
    d.onAccept();
    QCOMPARE(s->clientDir, second.path());
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(4));
    QCOMPARE(s->clientConfig.windowMode, qint16(1));
    // The words the dialog does not edit come from the new folder's file.
    QCOMPARE(s->clientConfig.word0, qint16(2));
    QCOMPARE(s->clientConfig.rawWords.at(2), qint16(2));
}

void SettingsDialogTest::fitsALaptopScreen_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("dark") << false;
    QTest::newRow("light") << true;
}

// The form has to fit a height of 700 pixels in both themes, with its buttons in view and its
// groups scrolling. The theme is applied before the dialog is built, so the sizes and colours
// measured belong to it.
void SettingsDialogTest::fitsALaptopScreen()
{
    QFETCH(bool, light);
    const QelTheme::Mode mode = light ? QelTheme::Light : QelTheme::Dark;
    QelTheme::savePreferredMode(mode);
    QelTheme::apply(*qApp, mode);
    ProbeDialog d(nullptr);
    // 1366 x 768 leaves about 700 for a window: the dialog shrinks to that.
    const int shortest = qMax(d.minimumHeight(), d.minimumSizeHint().height());
    QVERIFY2(shortest <= 700, qPrintable(QString::number(shortest)));
    QVERIFY(d.height() <= d.screen()->availableGeometry().height());
    d.resize(d.width(), 700);
    d.show();
    // Geometry and visibility are checked once the window is exposed, because layouts may not have
    // settled earlier.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.height(), 700);
    auto* box = d.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    for (QPushButton* b : {box->button(QDialogButtonBox::Ok), box->button(QDialogButtonBox::Cancel)}) {
        QVERIFY(b->isVisible());
        // The button's rectangle is mapped to dialog coordinates, since its own position is
        // relative to its parent.
        const QRect where(b->mapTo(&d, QPoint(0, 0)), b->size());
        QVERIFY2(d.rect().contains(where), qPrintable(b->text()));
    }
    auto* scroll = d.findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The scroll bar's handle (at the top) stands out from its groove (at
    // the bottom) in both themes.
    QScrollBar* bar = scroll->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    // The colour samples below rely on this: at value 0 the handle is at the top, and with a
    // maximum above 0 it leaves part of the groove free.
    QVERIFY(bar->value() == 0 && bar->maximum() > 0);
    const QImage shot = d.grab().toImage();
    const QPoint at = bar->mapTo(&d, QPoint(bar->width() / 2, 0));
    // Both samples lie on the middle line of the bar: 40 pixels below its top for the handle, 12
    // above its bottom for the groove.
    const QColor handle = shot.pixelColor(at.x(), at.y() + 40);
    const QColor groove = shot.pixelColor(at.x(), at.y() + bar->height() - 12);
    QVERIFY2(TestLook::contrast(handle, groove) >= 1.6,
             qPrintable(QStringLiteral("%1 on %2").arg(handle.name(), groove.name())));

    // The last field is one scroll away, inside the dialog.
    QVERIFY(scroll->isAncestorOf(d.news()));
    scroll->ensureWidgetVisible(d.news());
    QTRY_VERIFY(!d.news()->visibleRegion().isEmpty());
    QVERIFY(d.rect().contains(QRect(d.news()->mapTo(&d, QPoint(0, 0)), d.news()->size())));
    // The theme belongs to the whole application, so the dark one is put back for the tests that
    // follow.
    QelTheme::savePreferredMode(QelTheme::Dark);
    QelTheme::apply(*qApp, QelTheme::Dark);
}

// Each browse button puts the picked path in its own field. A picker with no path queued behaves
// as cancelled, and the field then keeps its text.
void SettingsDialogTest::browsePickers()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->clientDir = QStringLiteral("/jogos/qel");
    ProbeDialog d(nullptr);
    Dialogs::queuePath(QStringLiteral("/jogos/qel/Jogo.exe"));
    d.onBrowseClientExe();
    QCOMPARE(d.exe()->text(), QStringLiteral("/jogos/qel/Jogo.exe"));
    QCOMPARE(Dialogs::last().kind, QStringLiteral("open"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Executavel do jogo"));
    // For a file picker the recorded text is the folder it starts in, here the client folder from
    // the settings.
    QCOMPARE(Dialogs::last().text, QStringLiteral("/jogos/qel"));

    d.onBrowseWine(); // cancelled: nothing changes
    QCOMPARE(Dialogs::last().title, QStringLiteral("Wine"));
    QCOMPARE(d.wine()->text(), s->resolvedWine());

    d.onBrowseClientDir(); // cancelled
    QCOMPARE(Dialogs::last().kind, QStringLiteral("dir"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Pasta do cliente"));
    QCOMPARE(d.dir()->text(), QStringLiteral("/jogos/qel"));
}

// Closing with reject() drops the edit: the address in memory is the one left by the reset. The
// missing key shows that nothing was saved, because even an unchanged OK writes "server/ip".
void SettingsDialogTest::cancelChangesNothing()
{
    ProbeDialog d(nullptr);
    d.ip()->setText(QStringLiteral("1.2.3.4"));
    d.reject();
    QCOMPARE(LauncherSettings::instance()->serverIp, QStringLiteral("127.0.0.1"));
    QVERIFY(!LauncherTestUtil::storeHas(QStringLiteral("server/ip")));
}

// The groups scroll inside the dialog: a wheel passing over a field the
// player has not clicked scrolls on, and the field keeps its value.
void SettingsDialogTest::wheelOverTheFormChangesNothing()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->serverGroup = 3;
    s->serverChannel = 5;
    s->clientConfig.resolutionIndex = 2;
    ProbeDialog d(nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Focus goes to a text field first, so none of the three fields under the wheel counts as
    // clicked.
    d.name()->setFocus();
    // Sends the event straight to the widget and returns after it was handled, so the values can
    // be compared at once. A delta of 120 is one notch up, -120 one notch down.
    const auto wheel = [](QWidget* w, int delta) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // If the fields took these notches, the group would go from 3 to 4, the channel from 5 to 4
    // and the resolution from entry 2 to 3.
    wheel(d.group(), 120);
    wheel(d.channel(), -120);
    wheel(d.resolution(), -120);
    QCOMPARE(d.group()->value(), 3);
    QCOMPARE(d.channel()->value(), 5);
    QCOMPARE(d.resolution()->currentIndex(), 2);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
QEL_TEST_MAIN(SettingsDialogTest)
#include "tst_SettingsDialog.moc"
