#include "TestSupport.h"
class tst_startup : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_startup)
#include "tst_startup.moc"
