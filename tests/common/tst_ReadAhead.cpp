#include "TestMain.h"

#include "ReadAhead.h"

#include <atomic>

class tst_ReadAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader of the same source takes the result, once; after that,
    // and for any other source, there is nothing to take.
    void takenOnceBySameSource()
    {
        ReadAhead<int> ahead;
        std::atomic<int> runs {0};
        ahead.start(QStringLiteral("/a"), [&runs] { return ++runs * 10; });
        const std::optional<int> got = ahead.take(QStringLiteral("/a"));
        QVERIFY(got.has_value());
        QCOMPARE(*got, 10);
        QVERIFY(!ahead.take(QStringLiteral("/a")).has_value());
        QCOMPARE(runs.load(), 1);
    }

    // A read of another source drops what was read ahead, so it can never
    // be taken later by a reader of the first source.
    void otherSourceDropsIt()
    {
        ReadAhead<int> ahead;
        ahead.start(QStringLiteral("/a"), [] { return 1; });
        QVERIFY(!ahead.take(QStringLiteral("/b")).has_value());
        QVERIFY(!ahead.take(QStringLiteral("/a")).has_value());
        ahead.start(QStringLiteral("/a"), [] { return 2; });
        ahead.discard();
        QVERIFY(!ahead.take(QStringLiteral("/a")).has_value());
    }
};

QEL_TEST_MAIN(tst_ReadAhead)
#include "tst_ReadAhead.moc"
