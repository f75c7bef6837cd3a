#pragma once

#include <QApplication>
#include <QTest>

#include "Dialogs.h"
#include "TestEnvironment.h"

// main() of every test binary: a private HOME and XDG_CONFIG_HOME for this run,
// the offscreen platform, the manager's application names and no modal dialogs.
#define QEL_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                \
    {                                                              \
        TestEnvironment::prepare();                                \
        QApplication app(argc, argv);                              \
        QApplication::setApplicationName(QStringLiteral("QEL Manager")); \
        QApplication::setOrganizationName(QStringLiteral("ZRProject"));  \
        Dialogs::setTestMode(true);                                \
        TestClass tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&tc, argc, argv);                      \
    }
