#include "TestMain.h"
class tst_ScheduledEditorWidget : public QObject
{
    Q_OBJECT
};
QEL_TEST_MAIN(tst_ScheduledEditorWidget)
#include "tst_ScheduledEditorWidget.moc"
