#include "TestMain.h"
class tst_MissionsEditorWidget : public QObject
{
    Q_OBJECT
};
QEL_TEST_MAIN(tst_MissionsEditorWidget)
#include "tst_MissionsEditorWidget.moc"
