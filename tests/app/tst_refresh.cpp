#include "TestSupport.h"
class tst_refresh : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_refresh)
#include "tst_refresh.moc"
