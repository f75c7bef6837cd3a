/*
 * Checks that installing Qt's own catalogue turns the standard message box buttons Portuguese.
 */
#include "TestMain.h"

#include "QtTranslations.h"

#include <QMessageBox>
#include <QPushButton>

class tst_QtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Standard buttons speak Portuguese once the catalogue is installed.
    void standardButtonsInPortuguese()
    {
        QVERIFY2(QtTranslations::install(*qApp), "qtbase_pt_BR is not installed (qt6-translations-l10n)");
        // Built after the install, since the buttons take their texts when they are created.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The ampersand marks the keyboard mnemonic, so it is dropped before the comparison.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    }
};

QEL_TEST_MAIN(tst_QtTranslations)
#include "tst_QtTranslations.moc"
